// Canvas operations of the drawing interface that work on rows in place:
// the centred bar, the flasher page's mirrored ring and the in-place zoom.
// Each is cut to the canvas (the callers mean to stay inside it, but a
// window near the edge must not reach past the pixels); the ring, like the
// polygon fills, also to the clip rectangle.

#include <algorithm>
#include <utility>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/GraphicsState.h"

void tCanvas::FillRowCentred(int32_t x1, int32_t y, int32_t x2, int32_t x3) {
  if (x3 < x1) return;
  const int64_t margin = (int64_t(x3) - x2) / 2;
  const int64_t barStart = int64_t(x1) + margin, barEnd = barStart + (int64_t(x2) - x1) - 1;
  auto span = [&](int64_t a, int64_t b, uint16_t colour) {
    a = std::max<int64_t>(a, 0);
    b = std::min<int64_t>(b, GetWidth() - 1);
    if (a <= b) Span(int32_t(a), y, int32_t(b), colour);
  };
  if (x2 < x3) {
    span(x1, barStart - 1, state_.Colours[kSlotFill]);
    span(barEnd + 1, x3, state_.Colours[kSlotFill]);
  }
  span(barStart, barEnd, state_.Colours[kSlotDraw]);
}

void tCanvas::FillMirroredRing(int32_t cx, int32_t cy, const uint8_t* runs, int32_t width, int32_t rows,
                               const uint8_t* colours, int32_t length) {
  if (!runs || !colours || width <= 0 || rows <= 0 || length < 0) return;
  std::vector<uint16_t> table(size_t(length) + 1);
  for (int32_t i = 0; i <= length; ++i) table[size_t(i)] = GraphicsState.ColourTableEntry(colours[i]);
  // An angle step past the table's middle would index before or after it.
  auto colour = [&](int64_t index) { return table[size_t(std::clamp<int64_t>(index, 0, length))]; };
  int32_t skip = 0;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* row = runs + int64_t(r) * width;
    while (skip < width && row[skip] == 255) ++skip;
    for (int32_t j = skip; j < width; ++j) {
      const int32_t a = row[j];
      if (a == 255) break;
      PlotClipped(cx + j, cy - rows + r, colour(a));
      PlotClipped(cx + j, cy + rows - 1 - r, colour(length / 2 - a));
      PlotClipped(cx - 1 - j, cy + rows - 1 - r, colour(length / 2 + a));
      PlotClipped(cx - 1 - j, cy - rows + r, colour(length - a));
    }
  }
}

void tCanvas::ZoomRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t e, int32_t f, int32_t g,
                       int32_t h) {
  if (!pixels_.HasPixels() || e <= 0 || f <= 0 || g <= 0 || h <= 0) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min<int32_t>(x2, GetWidth() - 1);
  y2 = std::min<int32_t>(y2, GetHeight() - 1);
  if (x1 > x2 || y1 > y2) return;
  const int32_t rowCount = y2 - y1 + 1, columnCount = x2 - x1 + 1;
  const uint16_t fill = state_.Colours[kSlotFill];
  auto read = [&](int32_t x, int32_t y) {
    const int32_t i = pixels_.IndexOf(x, y);
    return eightBit_ ? uint16_t(pixels_.Pixels8()[i]) : pixels_.Pixels16()[i];
  };
  auto write = [&](int32_t x, int32_t y, uint16_t value) { Plot(x, y, value); };
  // Which old line each new line takes (-1: filled), by the accumulator
  // rule: shrinking walks down from the top, growing up from the bottom.
  auto mapLines = [](int32_t count, int32_t g, int32_t h) {
    std::vector<int32_t> source(static_cast<size_t>(count));
    if (g > h) {
      int32_t from = 0;
      int64_t sum = 0;
      for (int32_t k = 0; k < count; ++k) {
        source[size_t(k)] = from < count ? from : -1;
        sum += g;
        int32_t advance = 0;
        while (sum >= h) sum -= h, ++advance;
        from += std::max(advance, 1);
      }
    } else if (g < h) {
      int64_t from = (int64_t(count) * g + h - 1) / h - 1;
      int64_t sum = h;
      for (int32_t k = count - 1; k >= 0; --k) {
        source[size_t(k)] = int32_t(std::max<int64_t>(from, 0));
        sum -= g;
        if (sum < g) --from, sum += h;
      }
    } else {
      for (int32_t k = 0; k < count; ++k) source[size_t(k)] = k;
    }
    return source;
  };
  // One pass of lines (rows, or columns) of length cells each; at(k, c) is
  // cell c of line k. Shrinking reads lines at or below the one written,
  // growing at or above: the walk order keeps every line read before it is
  // overwritten.
  auto zoomLines = [&](int32_t count, int32_t length, int32_t p, int32_t q, auto at) {
    const std::vector<int32_t> source = mapLines(count, p, q);
    std::vector<uint16_t> line(static_cast<size_t>(length));
    auto copyLine = [&](int32_t k) {
      const int32_t from = source[size_t(k)];
      for (int32_t c = 0; c < length; ++c) {
        if (from < 0) {
          line[size_t(c)] = fill;
        } else {
          const auto [x, y] = at(from, c);
          line[size_t(c)] = read(x, y);
        }
      }
      for (int32_t c = 0; c < length; ++c) {
        const auto [x, y] = at(k, c);
        write(x, y, line[size_t(c)]);
      }
    };
    if (p > q)
      for (int32_t k = 0; k < count; ++k) copyLine(k);
    else
      for (int32_t k = count - 1; k >= 0; --k) copyLine(k);
  };
  if (g != h)
    zoomLines(rowCount, columnCount, g, h, [&](int32_t k, int32_t c) { return std::pair{x1 + c, y1 + k}; });
  if (e != f)
    zoomLines(columnCount, rowCount, e, f, [&](int32_t k, int32_t r) { return std::pair{x1 + k, y1 + r}; });
}
