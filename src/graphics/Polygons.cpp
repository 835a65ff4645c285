// The edge-flag polygon filler: every edge toggles, in each row it enters,
// the canvas's 1-bit mask from its x to the end of the row; the fill then
// paints the bits that remain set. Rows outside the canvas are never
// visited, so an edge thousands of screens long costs only the rows that
// show; toggles left of the canvas start at column 0 and toggles right of
// its last mask word do nothing, which keeps every row's parity exact.
//
// The fill and the directly painted horizontal edges are cut to the clip
// rectangle, as every other primitive is: a window's ring, pie or chart area
// never paints over what lies outside the clip it set.

#include <algorithm>
#include <bit>
#include <cstring>

#include "graphics/Canvas.h"
#include "graphics/Colours.h"
#include "graphics/GraphicsState.h"

namespace {

// floor(a / b) for b > 0.
__int128 FloorDivide(__int128 a, __int128 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The average of a pattern's first four pixels per 5-bit channel; a pixel
// of 255 counts as red 31, green 31, blue 16. Dimmed in the night theme.
uint16_t AveragePattern(const tPixelBuffer& pattern) {
  int32_t red = 0, green = 0, blue = 0;
  const int32_t width = pattern.GetWidth();
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t index = pattern.IndexOf(i % width, i / width);
    const uint16_t value = pattern.IsEightBit() ? pattern.Pixels8()[index] : pattern.Pixels16()[index];
    if (value == 255) {
      red += 31, green += 31, blue += 16;
    } else {
      red += value >> 10 & 31, green += value >> 5 & 31, blue += value & 31;
    }
  }
  red /= 4, green /= 4, blue /= 4;
  if (GraphicsState.ColourTheme == kNightTheme && (red + green + blue) / 3 > 16)
    red >>= 1, green >>= 1, blue >>= 1;
  return uint16_t(red << 10 | green << 5 | blue);
}

bool IsCheckerboard(const tPixelBuffer& pattern) {
  const int32_t width = pattern.GetWidth(), height = pattern.GetHeight();
  if (width <= 2 || height <= 2 || pattern.IsEightBit()) return false;
  const uint16_t* p = pattern.Pixels16();
  const uint16_t first = p[pattern.IndexOf(0, 0)], second = p[pattern.IndexOf(1, 0)];
  if (first == second) return false;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (p[pattern.IndexOf(x, y)] != ((x + y) % 2 ? second : first)) return false;
  return true;
}

}  // namespace

void tCanvas::SetFillMode(int32_t mode) {
  lastDirection_ = firstDirection_ = 0;
  hasCurrent_ = false;
  currentX_ = currentY_ = firstEdgeX_ = firstEdgeY_ = -1;
  const tPixelBuffer& pattern = state_.FillPattern;
  int32_t chosen = pattern.HasPixels() ? mode : 0;
  if (mode == 1 && pattern.HasPixels() &&
      ((pattern.GetWidth() == 2 && pattern.GetHeight() == 2) || IsCheckerboard(pattern))) {
    // A fine two-colour pattern is drawn as its average colour.
    chosen = 0;
    state_.Colours[kSlotFill] = AveragePattern(pattern);
  } else if (mode != 1 && GraphicsState.ColourTheme == kNightTheme) {
    const uint16_t fill = state_.Colours[kSlotFill];
    const int32_t red = fill >> 10 & 31, green = fill >> 5 & 31, blue = fill & 31;
    if ((red + green + blue) / 3 > 16)
      state_.Colours[kSlotFill] = uint16_t((red >> 1) << 10 | (green >> 1) << 5 | blue >> 1);
  }
  state_.FillMode = chosen;
}

void tCanvas::BeginPolygon() {
  const int32_t width = GetWidth(), height = GetHeight();
  if (width <= 0 || height <= 0) return;
  if (!mask_) {
    maskWordsPerRow_ = (width + 31) / 32;
    if (!mask_.Allocate(maskWordsPerRow_ * height)) return;
  }
  std::memset(mask_.Get(), 0, size_t(maskWordsPerRow_) * height * sizeof(uint32_t));
  PolygonTop = height + 1;
  PolygonBottom = -1;
  state_.FillMode = 2;
  lastDirection_ = firstDirection_ = 0;
  hasCurrent_ = false;
}

void tCanvas::MaskXorSpan(int32_t x, int32_t y) {
  uint32_t* row = MaskRow(y);
  if (!row) return;
  PolygonTop = std::min(PolygonTop, y);
  PolygonBottom = std::max(PolygonBottom, y);
  x = std::max(x, 0);
  if (x >= maskWordsPerRow_ * 32) return;
  row[x >> 5] ^= ~0u << (x & 31);
  for (int32_t word = (x >> 5) + 1; word < maskWordsPerRow_; ++word) row[word] = ~row[word];
}

void tCanvas::PaintPolygonRun(int32_t x1, int32_t x2, int32_t y, bool includeRight) {
  if (y < state_.ClipY1 || y > state_.ClipY2) return;
  if (!includeRight) --x2;
  const int32_t left = std::max<int32_t>(x1, state_.ClipX1), right = std::min<int32_t>(x2, state_.ClipX2);
  if (left > right) return;
  if (state_.FillMode == 0) {
    Span(left, y, right, state_.Colours[kSlotFill]);
    return;
  }
  const tPixelBuffer& pattern = state_.FillPattern;
  const int32_t pw = pattern.GetWidth(), ph = pattern.GetHeight();
  if (pw <= 0 || ph <= 0) return;
  for (int32_t x = left; x <= right; ++x) {
    const int32_t index = pattern.IndexOf(x % pw, y % ph);
    const uint16_t value = pattern.IsEightBit() ? pattern.Pixels8()[index] : pattern.Pixels16()[index];
    if (value != 255) Plot(x, y, value);
  }
}

void tCanvas::PolygonLineTo(int32_t x, int32_t y) {
  if (!hasCurrent_) {
    hasCurrent_ = true;
    currentX_ = x;
    currentY_ = y;
    return;
  }
  PolygonEdgeTo(x, y);
  currentX_ = x;
  currentY_ = y;
}

void tCanvas::PolygonEdgeTo(int32_t x, int32_t y) {
  const int32_t x0 = currentX_, y0 = currentY_;
  if (y == y0) {
    // Horizontal edges are painted at once; they never change the parity.
    if (state_.FillMode != 2) PaintPolygonRun(std::min(x0, x), std::max(x0, x), y0, state_.FillMode == 0);
    return;
  }
  const int32_t s = y > y0 ? 1 : -1;
  // A vertex where the edges turn back vertically is crossed twice: its row
  // takes one toggle more so that both edges count.
  if (lastDirection_ == -s) MaskXorSpan(x0, y0);
  // The rows the edge enters: y0 + s .. y, cut to the canvas.
  const int64_t from = int64_t(y0) + s, to = y;
  int64_t first = std::min(from, to), last = std::max(from, to);
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, GetHeight() - 1);
  const __int128 dx = int64_t(x) - x0, dy = int64_t(y) - y0;
  for (int64_t row = first; row <= last; ++row) {
    // The edge's x in this row, rounded to the nearest pixel.
    const __int128 numerator = 2 * (row - y0) * dx * (dy > 0 ? 1 : -1) + (dy > 0 ? dy : -dy);
    const __int128 rowX = x0 + FloorDivide(numerator, 2 * (dy > 0 ? dy : -dy));
    const int32_t clamped = rowX < -1                         ? -1
                            : rowX > int64_t(GetWidth()) + 32 ? GetWidth() + 32
                                                              : int32_t(rowX);
    MaskXorSpan(clamped, int32_t(row));
  }
  lastDirection_ = s;
  if (firstDirection_ == 0) {
    firstDirection_ = s;
    firstEdgeX_ = x0;
    firstEdgeY_ = y0;
  }
}

void tCanvas::ClosePolygon() {
  if (firstDirection_ != 0 && firstDirection_ != lastDirection_) MaskXorSpan(firstEdgeX_, firstEdgeY_);
}

void tCanvas::FillPolygon() {
  if (!mask_ || state_.FillMode == 2 || !pixels_.HasPixels()) return;
  const int32_t top = std::max<int32_t>(PolygonTop, state_.ClipY1);
  const int32_t bottom = std::min<int32_t>(PolygonBottom, state_.ClipY2);
  const int32_t clipLeft = state_.ClipX1, clipRight = std::min<int32_t>(state_.ClipX2, GetWidth() - 1);
  for (int32_t y = top; y <= bottom; ++y) {
    const uint32_t* row = MaskRow(y);
    if (!row) continue;
    for (int32_t word = 0; word < maskWordsPerRow_; ++word) {
      uint32_t bits = row[word];
      while (bits) {
        const int32_t start = std::countr_zero(bits);
        const uint32_t shifted = bits >> start;
        const int32_t length = shifted == ~0u >> start ? 32 - start : std::countr_zero(~shifted);
        const int32_t x1 = std::max(word * 32 + start, clipLeft);
        const int32_t x2 = std::min(word * 32 + start + length - 1, clipRight);
        if (x1 <= x2) PaintPolygonRun(x1, x2, y, true);
        bits = length >= 32 ? 0 : bits & ~(((length == 32 ? 0u : (1u << length)) - 1) << start);
      }
    }
  }
}
