/*
 * Solves both intersections in single precision: the line as a quadratic in its parameter t, the
 * circles through the foot of their common chord and an offset at right angles to the line of
 * centres. Results are truncated and limited to the int32 range. An output pointer may be null,
 * and the outputs stay untouched when there is no point to report.
 */
#include "kernel/Circles.h"

#include <cmath>
#include <cstdlib>

#include "kernel/Maths.h"

namespace {

int32_t Truncate(float value) {
  // The negated comparison lets NaN in, which then gives 0. 2147483520 is the largest float below
  // 2^31; limiting there keeps the cast in range, since converting a larger value is undefined.
  if (!(value > -2147483520.0f)) return value != value ? 0 : INT32_MIN;
  if (!(value < 2147483520.0f)) return INT32_MAX;
  return static_cast<int32_t>(value);
}

void Put(int32_t* out, int32_t value) {
  if (out != nullptr) *out = value;
}

}  // namespace

int32_t CircleLineIntersection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy,
                               int32_t r, int32_t* xa, int32_t* ya, int32_t* xb, int32_t* yb) {
  // The terms are formed in 64 bits: squares of coordinates beyond 46340
  // would overflow 32.
  const int64_t dx = static_cast<int64_t>(x2) - x1;
  const int64_t dy = static_cast<int64_t>(y2) - y1;
  const int64_t a = dx * dx + dy * dy;
  if (a == 0) return 0;
  const int64_t b = 2 * ((static_cast<int64_t>(x1) - cx) * dx + (static_cast<int64_t>(y1) - cy) * dy);
  const int64_t ox = static_cast<int64_t>(x1) - cx;
  const int64_t oy = static_cast<int64_t>(y1) - cy;
  const int64_t c = ox * ox + oy * oy - static_cast<int64_t>(r) * r;
  const float fa = static_cast<float>(a);
  const float fb = static_cast<float>(b);
  const float d = fb * fb - 4.0f * fa * static_cast<float>(c);
  // A tangent has one root; xb and yb keep their old values.
  if (d == 0.0f) {
    float t = -fb / (2.0f * fa);
    Put(xa, Truncate(static_cast<float>(x1) + static_cast<float>(dx) * t));
    Put(ya, Truncate(static_cast<float>(y1) + static_cast<float>(dy) * t));
    return 1;
  }
  if (d < 0.0f) return 0;
  const float s = static_cast<float>(CachedSqrt(d));
  // The first point lies further along the direction from point 1 to point 2. For the line (0,0)
  // to (10,0) and radius 3 around (5,0), a is 100, b is -100, c is 16 and the root is 60, so t is
  // 0.8 and 0.2 and x is 8 and 2.
  const float t1 = (s - fb) / (2.0f * fa);
  const float t2 = (-fb - s) / (2.0f * fa);
  Put(xa, Truncate(static_cast<float>(x1) + static_cast<float>(dx) * t1));
  Put(ya, Truncate(static_cast<float>(y1) + static_cast<float>(dy) * t1));
  Put(xb, Truncate(static_cast<float>(x1) + static_cast<float>(dx) * t2));
  Put(yb, Truncate(static_cast<float>(y1) + static_cast<float>(dy) * t2));
  return 2;
}

int32_t CircleCircleIntersection(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2,
                                 int32_t* xa, int32_t* ya, int32_t* xb, int32_t* yb) {
  const float ex = static_cast<float>(static_cast<int64_t>(x2) - x1);
  const float ey = static_cast<float>(static_cast<int64_t>(y2) - y1);
  const float d = std::sqrt(ex * ex + ey * ey);
  const float fr1 = static_cast<float>(r1);
  const float fr2 = static_cast<float>(r2);
  if (d > fr1 + fr2) return 0;
  // Concentric circles lie one inside the other (equal ones count as the
  // first inside the second).
  if (d < std::fabs(fr1 - fr2) || d == 0.0f) return fr1 - fr2 < 1.0f ? 3 : 4;
  // a is the distance from the first centre to the chord, h half the chord's length. Radii of 5
  // around (0,0) and (6,0) give a = 3 and h = 4, hence the points (3,4) and (3,-4).
  const float a = (fr1 * fr1 + d * d - fr2 * fr2) / (2.0f * d);
  const float hSquared = fr1 * fr1 - a * a;
  // For touching circles rounding can push the square slightly below zero, where sqrt would give
  // NaN.
  const float h = hSquared > 0.0f ? std::sqrt(hSquared) : 0.0f;
  const int32_t footX = Truncate(static_cast<float>(x1) + ex * a / d);
  const int32_t footY = Truncate(static_cast<float>(y1) + ey * a / d);
  const int32_t offsetX = Truncate(-ey * h / d);
  const int32_t offsetY = Truncate(ex * h / d);
  Put(xa, footX + offsetX);
  Put(ya, footY + offsetY);
  Put(xb, footX - offsetX);
  Put(yb, footY - offsetY);
  // Judged after truncation: circles whose offsets are both below one unit count as touching, and
  // both outputs then hold the same point.
  return (offsetX == 0 && offsetY == 0) ? 1 : 2;
}
