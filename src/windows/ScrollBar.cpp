/*
 * Paints two kinds of bar: a scroll bar with end buttons and a thumb, and a level bar coloured by
 * bands. The scroll bar's range setters recompute the thumb through UpdateThumb, so Draw merely
 * paints stored offsets, counted from the end of the first button. The level bar draws a wedge row
 * by row or stacked segments; both ask ColoursOf for a level's colours and finish with DrawEdges.
 */
#include "windows/ScrollBar.h"

#include <algorithm>

namespace {

constexpr int32_t kBoxPattern = 13;
constexpr int32_t kBoxButton = 16;
constexpr int32_t kBoxThumbHighlighted = 17;
constexpr int32_t kTrackPatternImage = 0;
constexpr int32_t kImageArrowUp = 14;
constexpr int32_t kImageArrowDown = 15;
constexpr int32_t kImageArrowRight = 16;
constexpr int32_t kImageArrowLeft = 17;
constexpr int32_t kEdgeDark = 8;
constexpr int32_t kEdgeLight = 15;
constexpr int32_t kBoxCorner = 0;

}  // namespace

tScrollBar::tScrollBar(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool vertical)
    : tControl(topLeft, size, graphics), IsVertical(vertical ? 1 : 0) {
  UpdateThumb();
}

void tScrollBar::SetRange(int32_t a, int32_t b) {
  RangeMinimum = std::min(a, b);
  RangeMaximum = std::max(a, b);
  UpdateThumb();
}

void tScrollBar::SetVisibleRange(int32_t first, int32_t last) {
  FirstVisible = first;
  LastVisible = last;
  UpdateThumb();
}

void tScrollBar::SetMinThumbLength(int32_t length) {
  MinThumbLength = int16_t(std::max(length, 1));
  UpdateThumb();
}

void tScrollBar::Show(uint32_t topLeft, uint32_t bottomRight, int32_t content, int32_t first, int32_t shown) {
  // The rectangle comes first because UpdateThumb, run by the next two calls, reads Width and
  // Height.
  SetRect(topLeft, bottomRight);
  SetRange(0, content);
  SetVisibleRange(first, first + shown);
  SetVisible(true);
}

void tScrollBar::Reset() {
  SetRange(0, 0);
  SetVisibleRange(0, 0);
  SetVisible(false);
}

void DrawScrollBars(tPackageGraphics& g, tScrollBar& vertical, tScrollBar& horizontal) {
  for (tScrollBar* bar : {&vertical, &horizontal}) {
    if (!bar->Visible) continue;
    g.SaveState();
    g.SetClipRect(bar->GetRect());
    bar->Draw(false);
    g.RestoreState();
  }
  if (vertical.Visible && horizontal.Visible)
    g.DrawBox(vertical.X1, horizontal.Y1, vertical.X2, horizontal.Y2, kBoxCorner);
}

void tScrollBar::UpdateThumb() {
  Hidden = 0;
  // The - 1 makes track the largest inclusive offset, so a thumb ending there stops just before
  // the far button. Height 233 with ButtonSize 16 gives 200.
  const int32_t track = (IsVertical ? Height : Width) - 2 * ButtonSize - 1;
  if (track <= MinThumbLength) {
    Hidden = 1;
    ThumbStart = ThumbEnd = 0;
    return;
  }
  int64_t start = 0, end = 0;
  if (RangeMaximum > RangeMinimum) {
    // Both ends of the range count, hence the + 1. Range 0..99 with 20..39 in view on a track of
    // 200 puts the thumb at 40..80; the 64-bit products keep large ranges from overflowing.
    const int64_t n = int64_t(RangeMaximum) - RangeMinimum + 1;
    start = int64_t(FirstVisible) * track / n;
    end = (int64_t(LastVisible) + 1) * track / n;
  }
  // A thumb under the minimum grows on both sides: with minimum 10, 100..102 becomes 96..106. Near
  // the start, 0..2 becomes -4..6 and is then shifted whole to 0..10.
  if (end - start < MinThumbLength) {
    const int64_t shortfall = MinThumbLength - (end - start);
    end += shortfall / 2;
    start -= (shortfall + 1) / 2;
    if (start < 0) {
      if (end - start < track) {
        end -= start;
        start = 0;
      } else {
        Hidden = 1;
        end = track;
      }
    }
  }
  if (end > track) {
    // A thumb past the end slides back with its length kept, 196..206 to 190..200 on a track of
    // 200. If that leaves no room before it, the bar is marked Hidden, and Draw then skips it
    // unless AlwaysShow is set.
    if (start - (end - track) > 0) {
      start -= end - track;
      end = track;
    } else {
      Hidden = 1;
      start = 0;
    }
  }
  ThumbStart = int16_t(std::clamp<int64_t>(start, INT16_MIN, INT16_MAX));
  ThumbEnd = int16_t(std::clamp<int64_t>(end, INT16_MIN, INT16_MAX));
}

void tScrollBar::Draw(bool) {
  if (!Visible || !Graphics || (Hidden && !AlwaysShow)) return;
  tPackageGraphics& g = *Graphics;
  g.SetFillPattern(kTrackPatternImage);
  const int32_t thumbStyle = Highlighted ? kBoxThumbHighlighted : kBoxButton;
  if (IsVertical) {
    g.DrawBox(X1, Y1 + ButtonSize, X2, Y2 - ButtonSize, kBoxPattern);
    g.DrawBox(X1, Y1 + ButtonSize + ThumbStart, X2, Y1 + ButtonSize + ThumbEnd, thumbStyle);
    g.DrawBox(X1, Y1, X2, Y1 + ButtonSize - 1, kBoxButton);
    g.DrawImage(X1 + Width / 2 - 4, Y1 + ButtonSize / 2 - 2, kImageArrowUp);
    g.DrawBox(X1, Y2 - ButtonSize + 1, X2, Y2, kBoxButton);
    g.DrawImage(X1 + Width / 2 - 4, Y2 - ButtonSize / 2 - 2, kImageArrowDown);
  } else {
    g.DrawBox(X1 + ButtonSize, Y1, X2 - ButtonSize, Y2, kBoxPattern);
    g.DrawBox(X1 + ButtonSize + ThumbStart, Y1, X1 + ButtonSize + ThumbEnd, Y2, thumbStyle);
    g.DrawBox(X1, Y1, X1 + ButtonSize - 1, Y2, kBoxButton);
    g.DrawImage(X1 + ButtonSize / 2 - 2, Y1 + Height / 2 - 4, kImageArrowLeft);
    g.DrawBox(X2 - ButtonSize + 1, Y1, X2, Y2, kBoxButton);
    g.DrawImage(X2 - ButtonSize / 2 - 2, Y1 + Height / 2 - 4, kImageArrowRight);
  }
}

tVBar::tVBar(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics)
    : tControl(topLeft, size, graphics) {
  // Width 25 gives 2 segments, and Height 108 then a pitch of 50 with 48 rows drawn and 2 left as
  // the gap. A width under 17 gives no segments, and DrawSegments draws nothing.
  SegmentCount = int16_t((Width - 9) / 8);
  if (SegmentCount > 0) {
    SegmentPitch = int16_t((Height - 8) / SegmentCount);
    FirstSegmentHeight = int16_t(SegmentPitch - 2);
  }
}

void tVBar::SetBand(int32_t band, int16_t low, int16_t high) {
  if (band < 0 || band > 2) return;
  Bands[band][0] = low;
  Bands[band][1] = high;
  // The three bands are checked again together, since one reversed band turns off the band colours
  // of the whole bar.
  BandsValid = 1;
  for (const auto& b : Bands)
    if (b[0] > b[1]) BandsValid = 0;
}

tVBarColours tVBar::ColoursOf(int32_t level) const {
  if (level > Value) return AboveValue;
  if (BandsValid)
    for (int32_t band = 2; band >= 0; --band) {
      // A band colours a level only if it holds Value too; its low end is excluded. With bands
      // 0..30, 30..60 and 60..100 and Value 50, levels 31..50 take the middle band's colours and
      // lower ones Outside.
      const auto holds = [&](int32_t v) { return Bands[band][0] < v && v <= Bands[band][1]; };
      if (holds(level) && holds(Value)) return BandColours[band];
    }
  return Outside;
}

void tVBar::Draw(bool) {
  if (!Visible || !Graphics) return;
  if (Style == 2)
    DrawSegments();
  else
    DrawWedge();
}

// Levels rise from the wedge's bottom row to its top row. A bar too small
// to hold a wedge (no rows between its insets) draws nothing.
void tVBar::DrawWedge() {
  tPackageGraphics& g = *Graphics;
  const int32_t top = Y1 + 4, bottom = Y2 - 4, rows = bottom - top;
  if (rows <= 0) return;
  const int32_t left = X1 + 2, topX = X2 - 3, bottomX = X1 + Width / 2 + 1;
  const int32_t range = RangeMaximum - RangeMinimum;
  for (int32_t row = top; row <= bottom; ++row) {
    const int32_t level = RangeMinimum + (bottom - row) * range / rows;
    // The right edge slants evenly from topX to bottomX: with 40 and 20 over 100 rows, row 50 ends
    // at 30.
    const int32_t x = topX + (bottomX - topX) * (row - top) / rows;
    const tVBarColours colours = ColoursOf(level);
    g.SetColour(kSlotDraw, ((row - top) & 1) ? colours.Odd : colours.Even);
    g.DrawHorizontalLineClipped(left, x, row);
  }
  DrawEdges(top, bottom, left, topX, bottomX);
}

void tVBar::DrawSegments() {
  tPackageGraphics& g = *Graphics;
  if (SegmentCount <= 0 || FirstSegmentHeight <= 0) return;
  const int32_t range = RangeMaximum - RangeMinimum;
  const int32_t left = X1 + 2, right = X2 - 3, base = Y2 - 4;
  for (int32_t k = 0; k < SegmentCount; ++k) {
    // A segment is judged by its upper level: range 0..100 in 4 segments gives 25, 50, 75 and 100,
    // so Value 60 leaves the upper two in AboveValue.
    const int32_t level = RangeMinimum + (k + 1) * range / SegmentCount;
    const tVBarColours colours = ColoursOf(level);
    g.SetColour(kSlotDraw, (k & 1) ? colours.Odd : colours.Even);
    const int32_t segmentBottom = base - k * SegmentPitch;
    for (int32_t row = segmentBottom - FirstSegmentHeight + 1; row <= segmentBottom; ++row)
      g.DrawHorizontalLineClipped(left, right, row);
  }
  // Passing the same x for top and bottom makes the right edge upright.
  DrawEdges(base - SegmentCount * SegmentPitch + 1, base, left, right, right);
}

void tVBar::DrawEdges(int32_t top, int32_t bottom, int32_t left, int32_t diagonalTopX,
                      int32_t diagonalBottomX) {
  tPackageGraphics& g = *Graphics;
  g.SetColour(kSlotDraw, kEdgeDark);
  g.DrawLine(diagonalTopX, top, diagonalBottomX, bottom, 0, true);
  g.DrawHorizontalLineClipped(left, diagonalBottomX, bottom);
  g.SetColour(kSlotDraw, kEdgeLight);
  g.DrawHorizontalLineClipped(left, diagonalTopX, top);
  g.DrawVerticalLineClipped(left, top, bottom);
}
