/*
 * Answers geometric questions about line segments on the integer chart plane and measures the
 * distance between two chart points along a rhumb line. Differences of coordinates are widened to
 * 64 bits before use, while slopes and projections pass through single precision and are rounded
 * back to whole units. NavPointSegmentDistance2 builds on NavSegmentFoot; the rectangle test and
 * the distance stand on their own.
 */
#include "chartlib/core/NavSegments.h"

#include <cmath>
#include <cstdlib>

#include "chartlib/NavPositions.h"
#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace {

constexpr int64_t kScreenXLimit = kNavHalfTurn;

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, and results beyond int32 stop at its limits.
int32_t RoundAway(float v) {
  const double r =
      v >= 0.0f ? std::floor(static_cast<double>(v) + 0.5) : std::ceil(static_cast<double>(v) - 0.5);
  if (r > INT32_MAX) return INT32_MAX;
  if (r < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(r);
}

bool Between(int32_t v, int32_t a, int32_t b) { return a <= b ? (v >= a && v <= b) : (v >= b && v <= a); }

// The line's value at t along the other axis: single-precision slope, +0.5
// and truncation; saturated into int32.
int64_t LineAt(int32_t from, float slope, int64_t steps) {
  const double v = static_cast<double>(from) + static_cast<double>(slope) * static_cast<double>(steps) + 0.5;
  // Written as negated comparisons so that a NaN is caught here as well and never reaches the
  // cast.
  if (!(v < 4.0e18) || !(v > -4.0e18)) return v > 0 ? INT64_MAX / 2 : INT64_MIN / 2;
  return static_cast<int64_t>(v);
}

}  // namespace

// The foot is written even when the answer is 0; it then lies on the line beyond the segment. For
// a = (0, 0), b = (10, 0) and p = (3, 4), t is 30 / 100, the foot (3, 0) and the answer 1.
int32_t NavSegmentFoot(NavPoint32 p, NavPoint32 a, NavPoint32 b, NavPoint32& foot) {
  const int64_t dx = static_cast<int64_t>(b.X) - a.X;
  const int64_t dy = static_cast<int64_t>(b.Y) - a.Y;
  const int64_t length2 = dx * dx + dy * dy;
  if (length2 == 0) {
    // No direction to drop a perpendicular on: the point itself is the
    // segment's nearest point, and the foot lies on it.
    foot = a;
    return 1;
  }
  const double dot = static_cast<double>(static_cast<int64_t>(p.X) - a.X) * static_cast<double>(dx) +
                     static_cast<double>(static_cast<int64_t>(p.Y) - a.Y) * static_cast<double>(dy);
  const float t = static_cast<float>(dot / static_cast<double>(length2));
  foot.X = RoundAway(static_cast<float>(a.X) + t * static_cast<float>(dx));
  foot.Y = RoundAway(static_cast<float>(a.Y) + t * static_cast<float>(dy));
  return Between(foot.X, a.X, b.X) && Between(foot.Y, a.Y, b.Y) ? 1 : 0;
}

// Takes one end of the segment in a and hands back the nearest point in it, so the caller's end is
// overwritten. For p = (14, 3) and a segment from (0, 0) to (10, 0), the foot (14, 0) lies
// outside, b is nearer, and the result is 16 + 9 = 25.
int64_t NavPointSegmentDistance2(NavPoint32 p, NavPoint32 b, NavPoint32& a) {
  NavPoint32 foot;
  if (NavSegmentFoot(p, a, b, foot) == 0) {
    const int64_t toA =
        std::llabs(static_cast<int64_t>(foot.X) - a.X) + std::llabs(static_cast<int64_t>(foot.Y) - a.Y);
    const int64_t toB =
        std::llabs(static_cast<int64_t>(foot.X) - b.X) + std::llabs(static_cast<int64_t>(foot.Y) - b.Y);
    foot = toB < toA ? b : a;
  }
  a = foot;
  const int64_t dx = static_cast<int64_t>(p.X) - a.X;
  const int64_t dy = static_cast<int64_t>(p.Y) - a.Y;
  return dx * dx + dy * dy;
}

int32_t NavSegmentMeetsRect(const NavRect& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // A segment without length answers 0 even when its point lies inside the rectangle.
  if (x0 == x1 && y0 == y1) return 0;
  const int32_t c0 = NavRectOutcode(x0, y0, r);
  const int32_t c1 = NavRectOutcode(x1, y1, r);
  if (c0 == 0 || c1 == 0) return 1;
  if ((c0 & c1) != 0) return 0;
  const int64_t dx = static_cast<int64_t>(x1) - x0;
  const int64_t dy = static_cast<int64_t>(y1) - y0;
  // The edge tests below use the endless line. That is enough because the ends are not both beyond
  // one side: a line that met the rectangle only outside the segment would have put them there.
  if (dx != 0) {
    const float slope = static_cast<float>(static_cast<double>(dy) / static_cast<double>(dx));
    for (int32_t x : {r.X1, r.X0}) {
      const int64_t y = LineAt(y0, slope, static_cast<int64_t>(x) - x0);
      if (y >= r.Y0 && y <= r.Y1) return 1;
    }
  }
  if (dy != 0) {
    const float slope = static_cast<float>(static_cast<double>(dx) / static_cast<double>(dy));
    for (int32_t y : {r.Y1, r.Y0}) {
      const int64_t x = LineAt(x0, slope, static_cast<int64_t>(y) - y0);
      if (x >= r.X0 && x <= r.X1) return 1;
    }
  }
  return 0;
}

uint32_t NavScreenDistance(const NavChartContext& context, NavGeoPoint p, NavGeoPoint q, int32_t mercator,
                           double& distance) {
  distance = 0.0;
  if (mercator == 0) {
    for (NavGeoPoint* point : {&p, &q}) {
      NavGeoPoint world;
      NavCoreScreenToWorld(context, NavFinePoint{point->X, point->Y}, world);
      int64_t x = world.X;
      // Brings x back by a single turn, so a point just past the half turn reappears on the
      // opposite side.
      if (x > kScreenXLimit) x -= kNavTurn;
      if (x < -kScreenXLimit) x += kNavTurn;
      *point = NavGeoPoint{static_cast<int32_t>(x), world.Y};
    }
  }
  float course = 0.0f;
  NavMercatorBearing(p, q, course);
  NavLatLon from;
  NavLatLon to;
  uint32_t result = NavMercatorToLatLon(p, from);
  if (result != kNavOk) return result;
  result = NavMercatorToLatLon(q, to);
  if (result != kNavOk) return result;
  result = NavRhumbDistance(from, to, course, distance);
  if (result != kNavOk) distance = 0.0;
  return result;
}

}  // namespace Orvane
