#pragma once
// A data box: one live data value (depth, speed, a position, the steering
// arrow ...) drawn over a chart, sonar or steer view. tDataBoxOptions is
// one box: which item it shows, how large, where and with which flags;
// tDataBoxOptionsArray is the boxes of one view with the rectangle they may
// occupy. Settings record 84 keeps the boxes packed, 33 bytes a box.
//
// Plain values: a box is copied member by member and never shared. An
// array's copy shares the other array's element block (a counted arena
// block), so a copy sees and makes changes of the boxes it shares; the
// owner of an array orders its use (the view's task, the group manager's).

#include <cstdint>

#include "kernel/Rect.h"
#include "kernel/Ref.h"
#include "kernel/String.h"
#include "storage/values/DataIdent.h"

class tSerialize;

// Flag bits of a box.
inline constexpr uint16_t kBoxOnlyWhenValid = 0x0002;
inline constexpr uint16_t kBoxSwapTexts = 0x0004;  // every new box; with data type 10 value and caption swap
inline constexpr uint16_t kBoxBackground = 0x0008;
inline constexpr uint16_t kBoxPlacedByUser = 0x0010;
inline constexpr uint16_t kBoxRightEdge = 0x0020;   // x is the right edge
inline constexpr uint16_t kBoxBottomEdge = 0x0040;  // y is the bottom edge
inline constexpr uint16_t kBoxCentredTexts = 0x0080;
inline constexpr uint16_t kBoxSelected = 0x0100;  // being moved: drawn even when it would be hidden
inline constexpr uint16_t kBoxValueValid = 0x0400;
inline constexpr uint16_t kBoxFixedSize = 0x0800;
inline constexpr uint16_t kBoxVisible = 0x1000;          // in the current drawing pass
inline constexpr uint16_t kBoxCaptionFromFile = 0x2000;  // an overlay file gave the caption

// Record 84 holds at most this many boxes; a view never holds more.
inline constexpr int32_t kMaxDataBoxes = 99;
inline constexpr int32_t kDataBoxRecordSize = 33;
inline constexpr int32_t kDataOverlaysRecord = 84;
// Sizes 0 (hidden) to 4; size 5 is a box of fixed width and height.
inline constexpr int32_t kLargestBoxSize = 4;
inline constexpr int32_t kFixedBoxSize = 5;

// The texts of a formatted box with their measured sizes.
struct tDataText {
  tString Value;
  int16_t ValueWidth = 0;
  int16_t ValueHeight = 0;
  // The rows the box grew by under the value's baseline: the value's ink
  // (a decimal comma, a descender) that reaches further below the baseline
  // than the 3 pixels the box leaves there.
  int16_t ValueDepth = 0;
  int32_t ValueFont = 0;
  tString Unit;
  int16_t UnitWidth = 0;
  int16_t UnitHeight = 0;
  tString Caption;
  int16_t CaptionWidth = 0;
  int16_t CaptionHeight = 0;
  int32_t CaptionFont = 0;
  int32_t LayoutKind = 0;  // 0 a number with a unit, 1 a text item, 2 a time or date
  uint8_t HasText = 0;
  uint8_t Scrolling = 0;  // a text value that slides when wider than its box
  uint8_t ValueValid = 0;
};

struct tDataBoxOptions {
  // Sets size and style, the only-when-valid and background flags and the
  // item; with anySource the item is taken from whichever source is
  // selected (data flag 0x10), otherwise from the source it names.
  void SetDefaults(const tDeviceDataIdent& ident, int32_t size, int32_t style, bool onlyWhenValid,
                   bool background, bool anySource);

  // The edges of the box as its anchors place it.
  int32_t Left() const { return Flags & kBoxRightEdge ? X - Width : X; }
  int32_t Right() const { return Flags & kBoxRightEdge ? X : X + Width; }
  int32_t Top() const { return Flags & kBoxBottomEdge ? Y - Height : Y; }
  int32_t Bottom() const { return Flags & kBoxBottomEdge ? Y : Y + Height; }

  tDeviceDataIdent Ident;
  int32_t Size = 0;
  int32_t Style = 0;  // 0, 1 or 2; not 0: centred on its position when kept on screen
  uint16_t Flags = kBoxSwapTexts;
  int16_t Width = 0;
  int16_t Height = 0;
  tDataText Texts;
  int32_t FontOverride = 0;
  int16_t X = 0;
  int16_t Y = 0;
};

// The area a view's boxes may occupy until the view sets its own.
inline constexpr tRect kWholeScreenArea{0, 0, 799, 479};

class tDataBoxOptionsArray {
public:
  tDataBoxOptionsArray() = default;
  // Copies every field and shares the element block.
  tDataBoxOptionsArray(const tDataBoxOptionsArray& other) = default;
  tDataBoxOptionsArray& operator=(const tDataBoxOptionsArray& other) = default;

  // The n-th box; callers first grow the array to reach n.
  tDataBoxOptions& operator[](int32_t n) { return Boxes[n]; }
  const tDataBoxOptions& operator[](int32_t n) const { return Boxes[n]; }

  // A block of n default boxes with the held ones copied over; false (the
  // array unchanged) when the arena has no room.
  bool Reserve(int32_t n);
  // Copies the box into the slot after the last, growing a full array to
  // count + count / 2 + 1; false when there was no room.
  bool Append(const tDataBoxOptions& box);
  // Removes box i, moving the later ones down; nothing for an i outside
  // the held boxes.
  void RemoveAt(int32_t i);
  void Clear();
  // Makes index i a held box, growing the block when it is too small;
  // false when there was no room.
  bool GrowToReach(int32_t i);
  // Empty again with the whole screen as its area, as a view starts.
  void Reset();

  int32_t Count = 0;
  int32_t Capacity = 0;
  tRef<tDataBoxOptions> Boxes;
  int32_t SetIndex = 0;  // the slot of record 84 the boxes came from
  tRect Area = kWholeScreenArea;
  int32_t DrawCount = 0;  // drawing passes since the last load or change; 0 lays the boxes out again
  uint32_t RefreshTime = 0;
  int32_t LastField = 1;
};

// Record 84's form of one box (33 bytes) and of a whole array: an int16
// count, then the boxes. The writer writes at most kMaxDataBoxes.
void WriteDataBoxOptions(tSerialize& stream, const tDataBoxOptions& box);
void WriteDataBoxOptionsArray(tSerialize& stream, const tDataBoxOptionsArray& array);

// How a record's boxes were read.
enum eDataBoxRead : int32_t {
  kDataBoxesRead = 0,      // as many boxes as the count said
  kDataBoxesShort = 1,     // the record ended early: the whole boxes before its end were kept
  kDataBoxesCapped = 2,    // a count above kMaxDataBoxes: the first kMaxDataBoxes were kept
  kDataBoxesNone = 3,      // a count below 1
  kDataBoxesNoCount = 4,   // not even the count was there
  kDataBoxesNoMemory = 5,  // the arena had no room for them
};
// Reads one box over the defaults; false when its 33 bytes are not all
// there (the box is then unchanged).
bool ReadDataBoxOptions(tSerialize& stream, tDataBoxOptions& box);
// Appends the record's boxes to the array.
eDataBoxRead ReadDataBoxOptionsArray(tSerialize& stream, tDataBoxOptionsArray& array);
