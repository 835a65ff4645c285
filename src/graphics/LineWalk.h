#pragma once
// The integer line steppers of the raster code, inlined as templates so that
// a line costs no indirect call per pixel. They walk exactly the points of the
// kernel's BresenhamLine and BresenhamParallelLines: the extra -1 in the
// starting error for a negative minor step makes a line drawn from either end
// cover the same pixels, so joined polylines and redraws over old lines match.
//
// Callers pass coordinates already limited to a few times the canvas size:
// the walks are as long as the lines.

#include <cstdint>
#include <cstdlib>

namespace graphics_detail {

// Calls step(x, y) for every point from (x0, y0) to (x1, y1), both ends included.
template <class Step>
inline void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Step&& step) {
  const int32_t dx = std::abs(x1 - x0);
  const int32_t dy = std::abs(y1 - y0);
  const int32_t sx = x1 < x0 ? -1 : 1;
  const int32_t sy = y1 < y0 ? -1 : 1;
  int32_t x = x0;
  int32_t y = y0;
  step(x, y);
  if (dx < dy) {
    int32_t error = -dy - (sx < 0 ? 1 : 0);
    while (y != y1) {
      error += 2 * dx;
      if (error >= 0) x += sx;
      y += sy;
      step(x, y);
      if (error >= 0) error -= 2 * dy;
    }
  } else {
    int32_t error = -dx - (sy < 0 ? 1 : 0);
    while (x != x1) {
      x += sx;
      error += 2 * dy;
      if (error >= 0) y += sy;
      step(x, y);
      if (error >= 0) error -= 2 * dx;
    }
  }
}

// Walks the edge (x0, y0)-(x1, y1) and the parallel edge that starts at
// (x2, y2), one step along the major axis at a time, and calls
// step(major-axis position on the first edge, its cross coordinate, the cross
// coordinate of the second edge) as step(x, y, y') for an x-major edge
// (|dx| >= |dy|) and step(x, y, x') for a y-major one. The second edge must
// start level with the first or ahead of it along the walk direction; the
// walk ends where the second edge ends. Returns false, walking nothing, when
// it starts behind.
template <class Step>
inline bool WalkParallelLines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              Step&& step) {
  int32_t dx = std::abs(x1 - x0);
  int32_t dy = std::abs(y1 - y0);
  const int32_t sx = x1 < x0 ? -1 : 1;
  const int32_t sy = y1 < y0 ? -1 : 1;
  const bool xMajor = dx >= dy;
  // Name the axes for the x-major case; the y-major one exchanges them.
  int32_t a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
  const int32_t a1 = xMajor ? x1 : y1;
  const int32_t a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
  const int32_t sa = xMajor ? sx : sy, sb = xMajor ? sy : sx;
  const int32_t da = xMajor ? dx : dy, db = xMajor ? dy : dx;
  const int32_t aEnd = a2 + (a1 - a0);
  if ((aEnd - a0) * sa < 0 || (a2 - a0) * sa < 0) return false;

  const int64_t r = int64_t(std::abs(a2 - a0)) * 2 * db;
  int64_t t = -da - (sb < 0 ? 1 : 0);
  int64_t u = t - r;
  int32_t a = a0, b = b0, w = b2;
  for (;;) {
    if (xMajor)
      step(a, b, w);
    else
      step(b, a, w);
    if (a == aEnd) break;
    t += 2 * db;
    if (a == a1) t -= r;
    u += 2 * db;
    a += sa;
    if (t >= 0) {
      b += sb;
      t -= 2 * da;
    }
    if (u >= 0) {
      w += sb;
      u -= 2 * da;
    }
  }
  return true;
}

// Calls step(i, j) for the points of one octant of a midpoint circle of
// radius r, from (0, r) until i meets j; the caller mirrors them.
template <class Step>
inline void WalkCircleOctant(int32_t r, Step&& step) {
  int32_t i = 0, j = r, d = 3 - 2 * r;
  while (i < j) {
    step(i, j);
    if (d < 0) {
      d += 4 * i + 6;
    } else {
      d += 4 * (i - j) + 10;
      --j;
    }
    ++i;
  }
  if (i == j) step(i, j);
}

}  // namespace graphics_detail
