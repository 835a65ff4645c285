// Shapes the lines hand work to: turned points, the filled triangle, arrow
// heads, tick-marked lines and lines drawn with a round pen.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chartlib/core/NavRasterSpans.h"

namespace Orvane {

namespace {

// Turns points in integer arithmetic and draws triangles, arrows, ticked lines and thick lines
// into the context's pixels. The public drawing functions refuse an aborted context, cut their
// work to the clip rectangle and report kNavRasterOutside when something fell outside, even if the
// rest was drawn. Ticked and thick lines are first cut to a slightly widened clip, then their
// pixels are tested against the real one. The arrow builds on the triangle fill and the solid
// line, starts at the context's current point and leaves that point at its tip.
int32_t RoundedQuotient(int64_t v) { return NavSaturate64(v >= 0 ? (v + 512) / 1024 : (v - 512) / 1024); }

int32_t RoundHalfUp(double v) { return NavSaturate(std::floor(v + 0.5)); }

// The clip rectangle widened by `reach`, for cutting walks that would run
// far outside before any pixel could land.
NavRasterContext Widened(const NavRasterContext& c, int32_t reach) {
  // Use the copy for cutting only. It shares the pixels, but its clip can reach past the raster,
  // and the pixel writers test nothing else.
  NavRasterContext w = c;
  w.clipX0 = NavSaturate64(int64_t(c.clipX0) - reach), w.clipX1 = NavSaturate64(int64_t(c.clipX1) + reach);
  w.clipRow0 = NavSaturate64(int64_t(c.clipRow0) - reach),
  w.clipRow1 = NavSaturate64(int64_t(c.clipRow1) + reach);
  return w;
}

// True proves that the segment misses the clip; false proves nothing, since a segment can pass a
// corner with its ends beyond different edges.
bool BeyondOneEdge(const NavRasterContext& c, int32_t x0, int32_t r0, int32_t x1, int32_t r1) {
  return (x0 < c.clipX0 && x1 < c.clipX0) || (x0 > c.clipX1 && x1 > c.clipX1) ||
         (r0 < c.clipRow0 && r1 < c.clipRow0) || (r0 > c.clipRow1 && r1 > c.clipRow1);
}

// The pen: offsets (0,2), (1,2), (2,1), (2,0) mirrored, filled row by row.
constexpr int32_t kPenHalfWidth[5] = {1, 2, 2, 2, 1};

bool Stamp(NavRasterContext& c, int64_t x, int64_t r) {
  bool outside = false;
  for (int32_t dr = -2; dr <= 2; ++dr)
    for (int32_t dx = -kPenHalfWidth[dr + 2]; dx <= kPenHalfWidth[dr + 2]; ++dx) {
      // Tested per pixel, so a stamp that is only partly cut still reports true.
      outside |= !NavInClip(c, x + dx, r + dr);
      NavPutClipped(c, x + dx, r + dr);
    }
  return outside;
}

}  // namespace

void NavRotatePoint(const NavRotationPair& r, int32_t& x, int32_t& y) {
  // Both results need both old coordinates, and x is overwritten first. The 64-bit copies also
  // keep the products from overflowing.
  const int64_t px = x, py = y;
  // The pair is scaled by 1024. Halves round away from zero: a sum of 1536 gives 2, and -1536
  // gives -2.
  x = RoundedQuotient(px * r.cosine + py * r.sine);
  y = RoundedQuotient(py * r.cosine - px * r.sine);
}

void NavUnrotatePoint(const NavRotationPair& r, int32_t& x, int32_t& y) {
  const int64_t px = x, py = y;
  // The same pair with the sine's sign swapped turns the other way, but both directions round, so
  // a round trip can be slightly off.
  x = RoundedQuotient(px * r.cosine - py * r.sine);
  y = RoundedQuotient(px * r.sine + py * r.cosine);
}

uint32_t NavFillTriangle(NavRasterContext& c, const int32_t xs[3], const int32_t rows[3]) {
  if (c.abort) return kNavRasterAborted;
  if (!NavCanDraw(c)) return kNavRasterOutside;
  int32_t order[3] = {0, 1, 2};
  std::sort(order, order + 3, [rows](int32_t a, int32_t b) { return rows[a] < rows[b]; });
  const double tx = xs[order[0]], ty = rows[order[0]], mx = xs[order[1]], my = rows[order[1]];
  const double bx = xs[order[2]], by = rows[order[2]];
  auto slope = [](double x0, double y0, double x1, double y1) {
    // A flat edge has no slope; 0 avoids the division, and the edge then counts only at its own
    // row.
    return y1 == y0 ? 0.0 : (x1 - x0) / (y1 - y0);
  };
  const double longSlope = slope(tx, ty, bx, by), upper = slope(tx, ty, mx, my),
               lower = slope(mx, my, bx, by);
  bool outside = ty < c.clipRow0 || by > c.clipRow1;
  // Rows are cut before the loop, so a huge triangle costs no more than the clip's height.
  const int64_t first = std::max<int64_t>(rows[order[0]], c.clipRow0);
  const int64_t last = std::min<int64_t>(rows[order[2]], c.clipRow1);
  for (int64_t r = first; r <= last; ++r) {
    const int64_t a = NavSaturate(tx + (double(r) - ty) * longSlope + 0.5);
    // The short side changes edge at the middle corner. With corners (0,0), (8,4), (0,8), row 2
    // gives a = 0 and b = 4, so five pixels; row 6 gives the same from the lower edge.
    const int64_t b = r < my ? NavSaturate(tx + (double(r) - ty) * upper + 0.5)
                             : NavSaturate(mx + (double(r) - my) * lower + 0.5);
    // The middle corner may lie on either side of the long edge, so the ends are ordered here.
    const int64_t lo = std::min(a, b), hi = std::max(a, b);
    outside |= lo < c.clipX0 || hi > c.clipX1;
    const int64_t from = std::max<int64_t>(lo, c.clipX0), to = std::min<int64_t>(hi, c.clipX1);
    if (from <= to) NavRasterHSpan(c, int32_t(from), int32_t(r), int32_t(to - from + 1));
  }
  return outside ? kNavRasterOutside : kNavOk;
}

uint32_t NavDrawArrow(NavRasterContext& c, NavArrowShape shape) {
  if (c.abort) return kNavRasterAborted;
  const int64_t x0 = c.x, r0 = c.row;
  const double ddx = double(shape.x) - double(x0), ddy = double(shape.y) - double(r0);
  const double length = std::floor(std::hypot(ddx, ddy) + 0.5);
  // The head may be one pixel longer than the arrow, which keeps `along` from going negative.
  if (length - shape.length < -1) return kNavRasterArrowTooShort;
  const double cosine = length > 0 ? ddx / std::hypot(ddx, ddy) : 1,
               sine = length > 0 ? ddy / std::hypot(ddx, ddy) : 0;
  // The added 1 makes the head cover its length in pixels, tip included: an arrow from column 0 to
  // 10 with a head of 4 has its base at 7 and fills columns 7 to 10.
  const double along = length - shape.length + 1, half = shape.width / 2.0;
  const int32_t baseX = RoundHalfUp(double(x0) + along * cosine),
                baseR = RoundHalfUp(double(r0) + along * sine);
  // The two base corners lie half the width to either side of the shaft, at right angles to it.
  const int32_t xs[3] = {shape.x, RoundHalfUp(baseX - half * sine), RoundHalfUp(baseX + half * sine)};
  const int32_t rs[3] = {shape.y, RoundHalfUp(baseR + half * cosine), RoundHalfUp(baseR - half * cosine)};
  uint32_t result = kNavOk;
  auto keep = [&result](uint32_t r) {
    // A later plain "outside" must not hide an error already held.
    if (r != kNavOk && !NavRasterIsError(result)) result = r;
  };
  if (shape.kind == 1) {
    keep(NavRasterSolidLine(c, int32_t(x0), int32_t(r0), baseX, baseR, 1));
    keep(NavFillTriangle(c, xs, rs));
  } else if (shape.kind == 2) {
    keep(NavFillTriangle(c, xs, rs));
  } else {
    keep(NavRasterSolidLine(c, int32_t(x0), int32_t(r0), shape.x, shape.y, 1));
    keep(NavRasterSolidLine(c, xs[1], rs[1], shape.x, shape.y, 1));
    keep(NavRasterSolidLine(c, xs[2], rs[2], shape.x, shape.y, 1));
    if (NavInClip(c, shape.x, shape.y))
      NavPut(c, shape.x, shape.y);
    else
      result = kNavRasterOutside;
  }
  c.x = shape.x, c.row = shape.y;
  return result;
}

uint32_t NavRasterDrawArrow(NavRasterContext& c, NavArrowShape shape) {
  if (c.abort) return kNavRasterAborted;
  if (shape.kind < 0 || shape.kind > 2) return kNavRasterBadArrowKind;
  if (shape.width <= 1) return kNavRasterArrowTooNarrow;
  if (shape.length <= 1) return kNavRasterArrowTooShort;
  // Callers' y counts up from the bottom row, so with a height of 100, y = 0 becomes row 99. The
  // current point is already a row and is not flipped.
  shape.y = NavFlip(c, shape.y);
  return NavDrawArrow(c, shape);
}

uint32_t NavDrawTickLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1, bool gaps) {
  if (c.abort) return kNavRasterAborted;
  if (!NavCanDraw(c) || BeyondOneEdge(c, x0, row0, x1, row1)) return kNavRasterOutside;
  const bool xMajor = std::llabs(int64_t(x1) - x0) >= std::llabs(int64_t(row1) - row0);
  const int64_t majorStart = xMajor ? x0 : row0;
  int32_t a0 = x0, b0 = row0, a1 = x1, b1 = row1;
  bool outside = false;
  if (!NavInClip(c, a0, b0) || !NavInClip(c, a1, b1)) {
    outside = true;  // cut to the ticks' reach, keeping the tick phase of the whole line
    if (!NavRasterClipSegment(Widened(c, 3), a0, b0, a1, b1)) return kNavRasterOutside;
  }
  const int64_t major = xMajor ? int64_t(a1) - a0 : int64_t(b1) - b0;
  const int64_t minor = xMajor ? int64_t(b1) - b0 : int64_t(a1) - a0;
  const int64_t steps = std::llabs(major), majorStep = major >= 0 ? 1 : -1;
  // Pixels cut off the start still count towards the seven-pixel tick cycle, so clipping does not
  // shift the ticks.
  const int64_t offset = std::llabs((xMajor ? a0 : b0) - majorStart);
  const int64_t step16 = steps ? minor * 65536 / steps : 0;  // 16.16 minor advance per pixel
  // The tick leans by the line's slope, measured over seven steps.
  const double lean = std::round(double(step16) * 7 / 65536.0) / 7.0;
  const int32_t saved = c.patternOn;
  // A return added between here and the restore would leave the caller's dash switch off.
  c.patternOn = 0;
  auto plot = [&](int64_t m, int64_t n) {
    const int64_t x = xMajor ? m : n, r = xMajor ? n : m;
    outside |= !NavInClip(c, x, r);
    NavPutClipped(c, x, r);
  };
  // The added half makes the shift below round to the nearest pixel.
  int64_t minor16 = int64_t(xMajor ? b0 : a0) * 65536 + 32768;
  int64_t m = xMajor ? a0 : b0;
  for (int64_t n = 0; n <= steps; ++n, m += majorStep, minor16 += step16) {
    const int64_t phase = (n + offset) % 7, p = minor16 >> 16;
    if (phase == 0) {
      plot(m, p);
      // Moving back along the line as k grows sets the tick square to it: with a lean of 3/7, k =
      // 2 lands one pixel back and two across.
      for (int32_t k : {-2, -1, 1, 2}) plot(m - std::llround(k * lean * majorStep), p + k);
    } else if (!gaps || (phase != 3 && phase != 4)) {
      plot(m, p);
    }
  }
  c.patternOn = saved;
  return outside ? kNavRasterOutside : kNavOk;
}

uint32_t NavDrawRoundPenLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1) {
  if (c.abort) return kNavRasterAborted;
  if (!NavCanDraw(c)) return kNavRasterOutside;
  // A line without length is one pixel, not a pen stamp.
  if (x0 == x1 && row0 == row1) {
    if (!NavInClip(c, x0, row0)) return kNavRasterOutside;
    NavPut(c, x0, row0);
    return kNavOk;
  }
  bool outside = false;
  if (!NavInClip(c, x0, row0) || !NavInClip(c, x1, row1)) {
    outside = true;
    if (!NavRasterClipSegment(Widened(c, 2), x0, row0, x1, row1)) return kNavRasterOutside;
  }
  const int64_t dx = std::llabs(int64_t(x1) - x0), dy = std::llabs(int64_t(row1) - row0);
  const int64_t sx = x1 >= x0 ? 1 : -1, sy = row1 >= row0 ? 1 : -1;
  // Steep diagonals cover more ground per step, so they are spaced by distance: at 45 degrees a
  // stamp falls every 3 steps (4.24 pixels) instead of every 4.
  const bool byDistance = dx > 20 && dy > 20;
  int64_t x = x0, r = row0, lastX = x0, lastR = row0, since = 0, err = dx - dy;
  outside |= Stamp(c, x, r);
  while (x != x1 || r != row1) {
    // Both tests use the error from before the step, so one step can move diagonally.
    const int64_t e2 = 2 * err;
    if (e2 > -dy) err -= dy, x += sx;
    if (e2 < dx) err += dx, r += sy;
    ++since;
    const bool due = byDistance ? std::hypot(double(x - lastX), double(r - lastR)) >= 4.0 : since >= 4;
    // The end point is stamped even when no stamp is due, so the line reaches its full length.
    if (due || (x == x1 && r == row1)) outside |= Stamp(c, x, r), lastX = x, lastR = r, since = 0;
  }
  return outside ? kNavRasterOutside : kNavOk;
}

}  // namespace Orvane
