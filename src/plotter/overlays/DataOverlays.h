#pragma once
// The data boxes drawn over a view (the chart page over the chart, the
// sonar and flasher pages over the sonar picture): each view keeps its
// boxes in a counted tDataBoxOptionsArray and a drawing context
// (tDataOverlay) beside it. A view
//   - loads its boxes with LoadDataOverlays (record 84, or the unit's
//     default boxes), publishes the array for the chart data options window
//     with PublishEditedDataOverlays, copies record 153 into the shown flag
//     (SetDataOverlaysShown(ReadDataOverlaysShown()));
//   - gives its context the drawing interface and language with
//     SetDataOverlayContext;
//   - on every redraw calls DrawDataOverlays with its corner count (the
//     chart page 1, the sonar pages 1, 3 or 4), which formats every box from
//     its live value, lays out the boxes not placed by the user in the
//     corners and draws the visible ones.
// The chart data options window edits the published array and saves it
// with SaveDataOverlays.
//
// Thread ownership: views, their arrays and contexts belong to the group
// manager's task. The shown, reformat and editing flags are atomics that
// any task may read; the published array is a counted handle guarded by
// its own lock.

#include <cstdint>

#include "gps/PositionFormat.h"
#include "kernel/Ref.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "plotter/overlays/DataBoxOptions.h"
#include "storage/values/DataValue.h"

class tPackageGraphics;

inline constexpr int32_t kDataOverlaysShownRecord = 153;

// The drawing context of one view.
struct tDataOverlay {
  tDataOverlay();
  ~tDataOverlay();
  // A view keeps one; it is not copied.
  tDataOverlay(const tDataOverlay&) = delete;
  tDataOverlay& operator=(const tDataOverlay&) = delete;

  tRef<tPackageGraphics> Graphics;
  int32_t PhraseSelector = 0;  // the view's language selector
  tUnitOptions Units;
  int32_t TimeStyle = 0;
  int32_t DateOrder = 0;
  tDataValue Value;          // the last value formatted
  tPositionFormat Position;  // kind -1 until the context is set
  int32_t PhraseSelectorCopy = 0;
  tString Line1;  // the position lines of the last position box formatted
  tString Line2;
  int16_t Line1Width = 0, Line1Height = 0, Line2Width = 0, Line2Height = 0;
  uint8_t LastByte = 1;
};

// The fonts of a box size (rows 0..4).
struct tDataBoxFonts {
  int32_t Caption;
  int32_t Value[3];  // by unit layout kind 0, 1, 2
  int32_t PositionLines;
};
inline constexpr tDataBoxFonts kDataBoxFonts[kLargestBoxSize + 1] = {
    {15, {18, 15, 16}, 16}, {15, {18, 15, 16}, 16}, {15, {20, 16, 9}, 9},
    {15, {21, 9, 19}, 18},  {15, {22, 18, 20}, 19},
};

// The flags every view shares.
// Shown: DrawDataOverlays draws nothing while it is clear (views copy
// record 153 into it). Reformat: the blink argument of the formatting (on
// for the first two passes after a load and while boxes are moved, else the
// blink phase). Editing: set while the chart data options window moves a
// box; every pass then lays the boxes out again.
void SetDataOverlaysShown(bool shown);
bool DataOverlaysShown();
bool DataOverlaysReformat();
void SetDataOverlaysReformat(bool on);
void SetDataOverlaysEditing(bool editing);
bool DataOverlaysEditing();

// Every view of the unit uses set 0.
int32_t GetDataOverlaySetIndex();

// Rebuilds the array from record 84 at that slot, or from the unit's
// default boxes when the record is absent (the defaults are not stored).
void LoadDataOverlays(tDataBoxOptionsArray& array, int32_t setIndex);
// The unit's default boxes: a depth box and, unless the sonar's setup is
// 8, a water temperature box when it has a sonar; a speed box when it has a
// chart.
void AppendDefaultDataBoxes(tDataBoxOptionsArray& array);
// Writes the array as record 84 at that slot (kept in memory and marked
// unsaved); data storage's result.
int32_t SaveDataOverlays(int32_t setIndex, const tDataBoxOptionsArray& array);

// Record 153, slot 0: whether the boxes show; an absent record reads as
// shown and is not written back.
bool ReadDataOverlaysShown();
void WriteDataOverlaysShown(bool shown);

// Stores the drawing interface and the language selector, and loads the
// unit, date and time and position-format settings into the context.
void SetDataOverlayContext(tDataOverlay& context, int32_t phraseSelector,
                           const tRef<tPackageGraphics>& graphics);

// Formats, lays out and draws the array with the context's drawing
// interface; nothing when the array is empty or the boxes are hidden. The
// boxes are laid out on the first pass after a load, on every pass while
// boxes are moved, and on a pass where a box's size or visibility changed
// (a value that came after the first pass).
void DrawDataOverlays(tDataBoxOptionsArray& array, int32_t corners, tDataOverlay& context);
// The texts and, when it has any, the size of one box from its item's
// current value.
void FormatDataBox(tDataBoxOptions& box, tDataOverlay& context);
// The unit stands this far right of a box's width; the layout keeps boxes
// this far from the area's edges.
inline constexpr int32_t kDataBoxUnitOverhang = 3;
inline constexpr int32_t kDataBoxCornerMargin = 5;
// A formatted box that the layout places and that is wider than the room
// across its view's area (a narrow pane of a page of three) takes the
// fonts of the next smaller sizes until it fits or is the smallest; its
// size stays its own (what record 84 keeps).
void FitDataBox(tDataBoxOptions& box, tDataOverlay& context, int32_t room);
// One box at its position; nothing for a box of no width or height.
void DrawDataBox(const tDataBoxOptions& box, tDataOverlay& context);
// Places the visible boxes that the user has not placed in the area's
// corners (box i in corner (i mod corners) mod 4), down from the top corners
// and up from the bottom ones in columns, around the boxes the user placed,
// which are only kept on the screen. No corners: nothing is laid out.
void LayoutDataOverlays(int32_t corners, tDataOverlay& context, tDataBoxOptionsArray& array);
// Moves a corner's point past the box: down (top corners) or up (bottom
// corners) by the box and 5 pixels, or to the next column when the area
// ends; true when a new column began (the head is then the box there).
bool AdvanceOverlayCorner(tShortPair& point, int32_t corner, tDataBoxOptions& head,
                          const tDataBoxOptions& box, const tRect& area);
// Binds the boxes to the sources that have their items (every 5 s and on
// the first pass) and saves the array.
void RefreshDataOverlaySources(tDataBoxOptionsArray& array);

// The array the chart data options window edits: the one the view showing
// the boxes published. The window keeps its own counted reference, so a
// view that closes under it leaves it editing an array of its own.
void PublishEditedDataOverlays(const tRef<tDataBoxOptionsArray>& array);
// Withdraws the array when it is the published one.
void WithdrawEditedDataOverlays(const tDataBoxOptionsArray* array);
tRef<tDataBoxOptionsArray> GetEditedDataOverlays();
