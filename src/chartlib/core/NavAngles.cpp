#include "chartlib/core/NavAngles.h"

#include <cmath>

namespace Orvane {

double NavNormalizeDegrees(double a) {
  const double r = std::fmod(a, 360.0);
  return r < 0 ? r + 360.0 : r;
}

}  // namespace Orvane
