// Segment clipping and the flat-to-perspective mappings of the view.

#include <cstdlib>

#include "plotter/Viewport.h"
#include "plotter/ViewportMath.h"

using namespace viewport_math;

namespace {

// Both ends at or beyond the same edge of 0..limit: a segment lying on an
// edge is rejected.
bool BothBeyond(int32_t a, int32_t b, int32_t limit) {
  // Two ends on or past opposite edges, such as -5 and 120 with limit 99, are not rejected here,
  // because the part between them may be visible.
  return (a <= 0 && b <= 0) || (a >= limit && b >= limit);
}

// Moves end to x = edge along the segment; false when the segment has no
// extent in x (nothing to interpolate along).
bool CutAtX(tScreenPoint32& end, const tScreenPoint32& other, int32_t edge) {
  // The differences are taken in 64 bits because saturated ends can lie a full 32-bit range apart.
  // From (-10, 0) towards (30, 20) with edge 0 the offset is 20 * 10 / 40 = 5, so the end becomes
  // (0, 5).
  const int64_t run = int64_t(other.x) - end.x;
  if (run == 0) return false;
  const double y = double(int64_t(other.y) - end.y) * double(int64_t(edge) - end.x) / double(run);
  end.y = SaturateToInt32(int64_t(end.y) + Truncate(y));
  end.x = edge;
  return true;
}

bool CutAtY(tScreenPoint32& end, const tScreenPoint32& other, int32_t edge) {
  const int64_t rise = int64_t(other.y) - end.y;
  if (rise == 0) return false;
  const double x = double(int64_t(other.x) - end.x) * double(int64_t(edge) - end.y) / double(rise);
  end.x = SaturateToInt32(int64_t(end.x) + Truncate(x));
  end.y = edge;
  return true;
}

tScreenPoint32 Shifted(tScreenPoint32 p, int32_t dx, int32_t dy) {
  return {SaturateToInt32(int64_t(p.x) + dx), SaturateToInt32(int64_t(p.y) + dy)};
}

}  // namespace

// Cuts in four passes, left, right, top and bottom, trying both ends in each. A false return can
// leave p and q partly cut, so callers should not use them then.
bool tViewport::ClipSegmentToRect(tScreenPoint32& p, tScreenPoint32& q, tScreenPoint32 limit) {
  if (BothBeyond(p.x, q.x, limit.x) || BothBeyond(p.y, q.y, limit.y)) return false;
  tScreenPoint32* ends[2][2] = {{&p, &q}, {&q, &p}};
  // The other end lies strictly inside this edge, or the test above would have rejected the
  // segment, so the cut has a run to divide by. The other axis is tested again because a cut can
  // reveal a miss past a corner: with limit (99, 99), (-50, 40)-(10, -20) becomes (0, -10)-(10,
  // -20), which is wholly above.
  for (auto& [end, other] : ends)
    if (end->x < 0 && (!CutAtX(*end, *other, 0) || BothBeyond(p.y, q.y, limit.y))) return false;
  for (auto& [end, other] : ends)
    if (end->x > limit.x && (!CutAtX(*end, *other, limit.x) || BothBeyond(p.y, q.y, limit.y))) return false;
  for (auto& [end, other] : ends)
    if (end->y < 0 && (!CutAtY(*end, *other, 0) || BothBeyond(p.x, q.x, limit.x))) return false;
  for (auto& [end, other] : ends)
    if (end->y > limit.y && (!CutAtY(*end, *other, limit.y) || BothBeyond(p.x, q.x, limit.x))) return false;
  return true;
}

// Takes points that are already relative and rotated, northing first. Clipping happens in metres,
// before the conversion to 16-bit screen points, so a far end is cut along the line instead of
// being saturated off it. The outputs are untouched on false.
bool tViewport::ClipRelativeSegment(int32_t y1, int32_t x1, int32_t y2, int32_t x2, tScreenPoint& out1,
                                    tScreenPoint& out2) const {
  if (IsEmpty()) return false;
  tScreenPoint32 p{x1, y1}, q{x2, y2};
  if (!ClipSegmentToRect(p, q, {extent.x, extent.y})) return false;
  out1 = RelativeToScreen({p.y, p.x});
  out2 = RelativeToScreen({q.y, q.x});
  return true;
}

bool tViewport::ClipWorldSegment(const tMercatorPoint& a, const tMercatorPoint& b, tScreenPoint& out1,
                                 tScreenPoint& out2) const {
  if (IsEmpty()) return false;
  tMercatorPoint p = a, q = b;
  MakeRelative(p, origin);
  MakeRelative(q, origin);
  // MakeRelative wraps each end separately, which can put neighbours on opposite sides. Relative
  // eastings 19900000 and -19900000 differ by 39800000; with the view's middle at 5000 the second
  // is farther away and gains one circumference.
  if (std::llabs(int64_t(p.x) - q.x) > kMercatorHalfCircumference) {
    // The segment crosses the date line: the end farther from the view's
    // middle goes round the world towards the other.
    const int64_t middle = extent.x / 2;
    tMercatorPoint& far = std::llabs(p.x - middle) > std::llabs(q.x - middle) ? p : q;
    const tMercatorPoint& near = &far == &p ? q : p;
    far.x = SaturateToInt32(far.x > near.x ? int64_t(far.x) - kMercatorCircumference
                                           : int64_t(far.x) + kMercatorCircumference);
  }
  // Rotation comes after the wrap correction, since a circumference is a shift along the unrotated
  // easting.
  Rotate(p);
  Rotate(q);
  return ClipRelativeSegment(p.y, p.x, q.y, q.x, out1, out2);
}

void tViewport::ClipWorldSegmentWrapped(const tMercatorPoint& a, const tMercatorPoint& b, bool& visible1,
                                        tScreenPoint (&points1)[2], bool& visible2,
                                        tScreenPoint (&points2)[2]) const {
  visible1 = visible2 = false;
  if (IsEmpty()) return;
  tMercatorPoint p = a, q = b;
  MakeRelativeNoWrap(p, origin);
  MakeRelativeNoWrap(q, origin);
  // The rotated copies serve the direct form; p and q stay unrotated for the easting tests and the
  // shift below.
  tMercatorPoint rp = p, rq = q;
  Rotate(rp);
  Rotate(rq);
  visible1 = ClipRelativeSegment(rp.y, rp.x, rq.y, rq.x, points1[0], points1[1]);
  // A negative easting at either end asks for a copy one circumference to the right; otherwise an
  // end beyond the width asks for one to the left. With both ends within 0..extent.x there is no
  // second form. Both ends get the same shift, which keeps the segment's direction.
  int64_t step = 0;
  if (p.x < 0 || q.x < 0)
    step = kMercatorCircumference;
  else if (p.x <= extent.x && q.x <= extent.x)
    return;
  else
    step = -int64_t(kMercatorCircumference);
  p.x = SaturateToInt32(p.x + step);
  q.x = SaturateToInt32(q.x + step);
  Rotate(p);
  Rotate(q);
  visible2 = ClipRelativeSegment(p.y, p.x, q.y, q.x, points2[0], points2[1]);
}

bool tViewport::ClipScreenSegment(tScreenPoint32& p, tScreenPoint32& q) const {
  if (IsEmpty()) return false;
  // The limit is the last pixel, so a canvas 400 wide clips to 0..399. A line running exactly
  // along row 0 is rejected by ClipSegmentToRect.
  return ClipSegmentToRect(p, q, {screenSize.first - 1, screenSize.second - 1});
}

bool tViewport::ClipScreenSegmentExtended(tScreenPoint32& p, tScreenPoint32& q) const {
  if (IsEmpty()) return false;
  const int32_t w = screenSize.first, h = screenSize.second;
  // The grown rectangle is moved to start at 0, as ClipSegmentToRect needs, and moved back
  // afterwards. A width of 401 gives a shift of 200 and a limit of 800, which is -200..600 in
  // screen coordinates.
  p = Shifted(p, w / 2, h / 2);
  q = Shifted(q, w / 2, h / 2);
  const bool visible = ClipSegmentToRect(p, q, {w + 2 * (w / 2) - 1, h + 2 * (h / 2) - 1});
  p = Shifted(p, -(w / 2), -(h / 2));
  q = Shifted(q, -(w / 2), -(h / 2));
  return visible;
}

bool tViewport::ClipRelativeSegmentYX(tMercatorPoint& p, tMercatorPoint& q) const {
  if (IsEmpty()) return false;
  tScreenPoint32 a{p.x, p.y}, b{q.x, q.y};
  // The result is copied back even when nothing is visible, so p and q may then hold partly cut
  // points.
  const bool visible = ClipSegmentToRect(a, b, {extent.x, extent.y});
  p = {a.y, a.x};
  q = {b.y, b.x};
  return visible;
}

int32_t tViewport::PerspectiveBase() const {
  const int32_t h = perspectiveSize.second;
  return h <= 1 ? 0 : Nearest(float(h) * 0.28f);
}

// Maps a flat canvas point into the tilted picture, leaving it unchanged on failure. For a 400 x
// 240 picture b is 67; point (250, 0) has r = 240, d = 50 * 240 / 117 = 102 and x = 50 * 138 / 67
// = 102, giving (302, 137).
bool tViewport::FlatToPerspective(tScreenPoint32& point) const {
  if (!perspective) return true;
  const int64_t h = perspectiveSize.second, halfW = perspectiveSize.first / 2, b = PerspectiveBase();
  if (b <= 0) return false;
  const int64_t r = h - point.y;  // rows above the bottom
  // Accepts r from 171 to 439; other rows have no image.
  if (!(r - 190 > -20 && r - 190 < 250)) return false;
  // A very short picture can bring the divisor to 0 for rows just below
  // the horizon line; such a row has no image.
  const int64_t divisor = b + r - 190;
  if (divisor == 0) return false;
  const int64_t d = (r - 190) * h / divisor;  // the perspective row from the bottom
  const int64_t x = (point.x - halfW) * (h - d) / b;
  // A margin of 100 pixels around the picture is accepted, so a successful result can still lie
  // outside it and needs clipping by whoever writes pixels. The bound also keeps the narrowing
  // below within range.
  if (d < -100 || d > h + 100 || x < -halfW - 100 || x > halfW + 100) return false;
  point = {int32_t(x + halfW), int32_t(h - d - 1)};
  return true;
}

bool tViewport::PerspectiveToFlat(tScreenPoint32& point) const {
  if (!perspective) return true;
  const int64_t h = perspectiveSize.second, halfW = perspectiveSize.first / 2, b = PerspectiveBase();
  if (b <= 0) return false;
  const int64_t d = h - point.y - 1;
  // This is the row just above the picture, y = -1, where the divisor h - d would be 0. Unlike the
  // other failure, it overwrites the point.
  if (d == h) {
    point = {-1000, -1000};
    return false;
  }
  // Integer division makes the inverse approximate: in the 400 x 240 picture (302, 137) gives q =
  // 102 * 67 / 138 = 49 and comes back as (249, 1), not (250, 0).
  const int64_t q = d * b / (h - d);
  point.y = SaturateToInt32(h - q - 190);
  point.x = SaturateToInt32((point.x - halfW) * b / (h - d) + halfW);
  return true;
}
