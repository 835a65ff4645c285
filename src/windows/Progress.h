#pragma once
// tProgress: a bar in three styles (solid, segmented, marker) and four
// orientations, with threshold colours, a caption and a value text.
//
// Thread ownership: driven by its window's code under the window lock; the
// group manager's status message writes Value and Percent directly.

#include <cstdint>

#include "windows/Control.h"

enum eProgressStyle : int32_t { kProgressSolid = 0, kProgressSegmented = 1, kProgressMarker = 2 };
enum eProgressOrientation : int32_t {
  kLeftToRight = 0,
  kBottomToTop = 1,
  kTopToBottom = 2,
  kRightToLeft = 3,
};
enum eProgressPlacement : int32_t { kPlaceAbove = 0, kPlaceBelow = 1, kPlaceInside = 2 };

class tProgress : public tControl {
public:
  tProgress(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics);

  int32_t GetKind() const override { return kControlProgress; }
  void Draw(bool focused) override;
  // A caption widens the control to at least its width.
  void SetCaption(const tString& text, bool fit) override;

  // Percent follows: 100 at or above the maximum, 0 at or below the
  // minimum, else the truncated share.
  void SetValue(int32_t value);
  // Each keeps minimum below maximum.
  void SetMinimum(int32_t value);
  void SetMaximum(int32_t value);
  void SetBarStyle(int32_t style) { BarStyle = style; }
  // Moves the control keeping its size and draws it there.
  void SetPosition(uint32_t topLeft);

  // The bar's colour for the value: entries 1 and 4 give 11, 2 and 5 give
  // 43 when enabled and holding the value (the later entry wins).
  int32_t ThresholdColour() const;

  uint8_t ThresholdEnabled[6] = {};
  int32_t ThresholdLow[6] = {};
  int32_t ThresholdHigh[6] = {};
  int32_t ValueFont = 0;
  tRect BarRect;
  int16_t Percent = 0;  // negative: no bar
  int32_t Value = 0;
  int32_t Minimum = 0;
  int32_t Maximum = 100;
  int32_t BarStyle = kProgressSolid;
  int32_t CaptionPlacement = kPlaceAbove;
  uint8_t ShowCaption = 0;
  int32_t ValuePlacement = kPlaceInside;
  uint8_t ShowValue = 1;
  tString ValueSuffix;
  uint8_t Bevel = 0;
  uint8_t OutlineCaption = 0;
  int32_t Orientation = kLeftToRight;
  int32_t BarColour = 10;
  int32_t BackgroundColour = 1;
  int16_t SegmentCount = 20;

private:
  tString ValueText() const;
  void DrawSolid(int32_t colour);
  void DrawSegmented(int32_t colour);
  void DrawMarker(int32_t colour);
  void DrawValueInside(int32_t cx, int32_t cy, int32_t font);
};
