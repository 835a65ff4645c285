#pragma once
// tScrollBar: the bar that list boxes and list views embed, with a thumb
// over the visible part of a range and arrow buttons at both ends; and
// tVBar, a level bar in coloured bands (no window of the unit builds one).
//
// Thread ownership: driven by the owning control's or window's code under
// the window lock.

#include <cstdint>

#include "windows/Control.h"

class tScrollBar : public tControl {
public:
  tScrollBar(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool vertical);

  int32_t GetKind() const override { return kControlScrollBar; }
  void Draw(bool focused) override;
  // Every scroll bar is this thick.
  static int16_t GetThickness() { return 15; }

  // Each recomputes the thumb. The range is stored in ascending order; a
  // minimum thumb below 1 becomes 1.
  void SetRange(int32_t a, int32_t b);
  void SetVisibleRange(int32_t first, int32_t last);
  void SetMinThumbLength(int32_t length);
  void UpdateThumb();
  // Places the bar from topLeft to bottomRight over a range of 0 .. content
  // with `shown` of it in view from `first`, and shows it.
  void Show(uint32_t topLeft, uint32_t bottomRight, int32_t content, int32_t first, int32_t shown);
  // An emptied control's bar: no range, nothing in view, hidden.
  void Reset();

  int16_t ButtonSize = 15;
  uint8_t IsVertical = 0;
  uint8_t Highlighted = 0;
  int32_t RangeMinimum = 0;
  int32_t RangeMaximum = 100;
  int32_t FirstVisible = 0;
  int32_t LastVisible = 0;
  int16_t MinThumbLength = 20;
  // The track is too short or the thumb cannot be placed.
  uint8_t Hidden = 0;
  // Pixel offsets along the track.
  int16_t ThumbStart = 0;
  int16_t ThumbEnd = 0;
  uint8_t AlwaysShow = 0;
};

// Draws a scrolling control's bars that show, each clipped to itself, and
// fills the corner between them when both show.
void DrawScrollBars(tPackageGraphics& g, tScrollBar& vertical, tScrollBar& horizontal);

// The pair of colour indices of a tVBar row, alternating by row.
struct tVBarColours {
  int32_t Even;
  int32_t Odd;
};

class tVBar : public tControl {
public:
  tVBar(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics);

  int32_t GetKind() const override { return kControlVBar; }
  void Draw(bool focused) override;
  // Bands hold a level when low < level <= high; every band needs low <= high.
  void SetBand(int32_t band, int16_t low, int16_t high);
  // The colours of a row at that level: above the value, or the first band
  // (three, two, one) holding both the level and the value, or outside.
  tVBarColours ColoursOf(int32_t level) const;

  int16_t RangeMinimum = 0;
  int16_t RangeMaximum = 10;
  int16_t Value = 5;
  int16_t Bands[3][2] = {{0, 3}, {3, 6}, {6, 10}};
  uint8_t ShowValue = 1;
  uint8_t BandsValid = 1;
  tVBarColours BandColours[3] = {{2, 10}, {6, 14}, {4, 12}};
  tVBarColours AboveValue = {0, 2};
  tVBarColours Outside = {2, 10};
  int16_t Style = 1;  // 1 wedge, 2 segments
  int16_t SegmentCount = 0;
  int16_t SegmentPitch = 0;
  int16_t FirstSegmentHeight = 0;

private:
  void DrawWedge();
  void DrawSegments();
  void DrawEdges(int32_t top, int32_t bottom, int32_t left, int32_t diagonalTopX, int32_t diagonalBottomX);
};
