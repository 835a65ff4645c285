/*
 * Computes the ground distance between two Mercator rows by turning each into a latitude, and
 * rounds a number up to a power of two from its binary exponent; the two share nothing.
 */
#include "chartlib/core/NavViewMaths.h"

#include <cmath>
#include <cstdlib>

#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace {

constexpr int32_t kGroundRowLimit = kNavYLimit - 1;
constexpr double kMetresPerDegree = 111136.2;

// Inverse Mercator on a sphere, after which the tangent of the latitude is scaled by
// kNavLatitudeFactor.
double LatitudeOfRow(int32_t y) {
  return std::atan(std::tan(2.0 * std::atan(std::exp(y / kNavEarthRadius)) - 1.570796327) *
                   kNavLatitudeFactor) *
         kNavDegreesPerRadian;
}

}  // namespace

uint32_t NavCoreGroundDistance(int32_t y1, int32_t y2, int32_t a, int32_t b, float& metres) {
  if (std::abs(static_cast<int64_t>(y1)) > kGroundRowLimit ||
      std::abs(static_cast<int64_t>(y2)) > kGroundRowLimit) {
    metres = 0.0f;
    return kNavWorldOutside;
  }
  const double degrees = std::fabs(LatitudeOfRow(y1) - LatitudeOfRow(y2));
  // Rows one degree apart with a - b = 2 give 111136.2 / 4 = 27784.05 m; a negative a - b
  // multiplies instead.
  metres = static_cast<float>(std::ldexp(degrees * kMetresPerDegree, -(a - b)));
  return kNavOk;
}

void NavPowerOfTwoAbove(double x, float& out) {
  if (!(x > 0.0)) {
    out = 0.0f;
    return;
  }
  if (std::isinf(x)) {
    out = static_cast<float>(x);
    return;
  }
  int exponent = 0;
  const double fraction = std::frexp(x, &exponent);  // x = fraction · 2^exponent, fraction in [0.5, 1)
  // 8 is 0.5 · 2^4, so the exponent drops to 3 and 8 stays; 9 is 0.5625 · 2^4 and gives 16.
  out = static_cast<float>(std::ldexp(1.0, fraction == 0.5 ? exponent - 1 : exponent));
}

}  // namespace Orvane
