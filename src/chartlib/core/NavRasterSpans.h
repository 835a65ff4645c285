#pragma once
// The raster's unclipped spans and the helpers its line and fill code share.
// Callers pass coordinates already cut to the clip rectangle (which always
// lies inside the raster): these write without a test.

#include <cmath>
#include <cstdint>
#include <limits>

#include "chartlib/core/NavRasterContext.h"

namespace Orvane {

void NavRasterFillBlock(NavRasterContext& c, int32_t x, int32_t row, int32_t dx, int32_t drow);
void NavRasterVSpan(NavRasterContext& c, int32_t x, int32_t row, int32_t count);

// Pixels xa .. xe - 1 (xa < xe) of one row in replace mode; colours holds the
// pen in both halves. Inline: the thick pen and the fills write tens of
// thousands of short runs a frame, where a call and a mode switch per run
// cost more than the words written.
inline void NavReplaceRun(uint32_t* line, int32_t xa, int32_t xe, uint32_t colours) {
  int32_t w = xa >> 1;
  const int32_t last = xe >> 1;
  // An odd start owns the high half of its word; the run then reaches the
  // next word, since xe > xa.
  if (xa & 1) line[w] = (line[w] & 0x0000FFFFu) | (colours & 0xFFFF0000u), ++w;
  for (; w < last; ++w) line[w] = colours;
  if (xe & 1) line[last] = (line[last] & 0xFFFF0000u) | (colours & 0x0000FFFFu);
}

// Pixels xa .. xe - 1 of a row in the context's mode.
void NavRasterModeSpan(NavRasterContext& c, int32_t xa, int32_t xe, int32_t row);

// count pixels from x (leftwards for a negative count).
inline void NavRasterHSpan(NavRasterContext& c, int32_t x, int32_t row, int32_t count) {
  if (count == 0) return;
  const int32_t xa = count > 0 ? x : x + count + 1, xe = count > 0 ? x + count : x + 1;
  if (c.mode == kNavModeReplace)
    NavReplaceRun(c.pixels + size_t(row) * size_t(c.wordsPerRow), xa, xe, uint32_t(c.foreground) * 0x10001u);
  else
    NavRasterModeSpan(c, xa, xe, row);
}

// Float to int, saturating; not-a-number gives 0 (callers test finiteness first).
inline int32_t NavSaturate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
inline int32_t NavSaturate64(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
inline bool NavInClip(const NavRasterContext& c, int64_t x, int64_t row) {
  return x >= c.clipX0 && x <= c.clipX1 && row >= c.clipRow0 && row <= c.clipRow1;
}
inline bool NavCanDraw(const NavRasterContext& c) {
  return c.pixels != nullptr && c.clipX0 <= c.clipX1 && c.clipRow0 <= c.clipRow1;
}
// One pixel with the pen, unchecked.
inline void NavPut(NavRasterContext& c, int32_t x, int32_t row) {
  uint32_t& word = c.pixels[size_t(row) * size_t(c.wordsPerRow) + size_t(x >> 1)];
  word = NavRasterPixelOp(word, (x & 1) * 16, c.foreground, c.mode);
}
inline void NavPutClipped(NavRasterContext& c, int64_t x, int64_t row) {
  if (NavInClip(c, x, row)) NavPut(c, int32_t(x), int32_t(row));
}
inline int32_t NavFlip(const NavRasterContext& c, int32_t y) {
  return NavSaturate64(int64_t(c.height) - 1 - y);
}
// Counts the pattern set registrations: whatever was worked out from a
// pattern before the count moved may be stale.
uint32_t NavRasterPatternGeneration();
// Pattern bit at pattern column col and row of the selected pattern.
bool NavPatternBit(const NavRasterContext& c, int64_t col, int64_t row);

}  // namespace Orvane
