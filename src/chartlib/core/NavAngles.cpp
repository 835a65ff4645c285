/*
 * Reduces angles to one turn, tests clockwise sectors on the reduced values, and converts units
 * through one shared multiply-or-divide helper.
 */
#include "chartlib/core/NavAngles.h"

#include <cmath>

namespace Orvane {

namespace {

double ScaledByFactor(double value, int inverse, double factor) {
  return inverse != 0 ? value / factor : value * factor;
}

}  // namespace

double NavNormalizeDegrees(double a) {
  const double r = std::fmod(a, 360.0);
  // fmod keeps the sign of a, so -30 arrives here as -30 and leaves as 330.
  return r < 0 ? r + 360.0 : r;
}

double NavSignedDegrees(double a) {
  const double r = std::fmod(a, 360.0);
  // Both 180 and -180 stay as they are, while 190 becomes -170.
  if (r > 180.0) return r - 360.0;
  if (r < -180.0) return r + 360.0;
  return r;
}

double NavFeetFactor(double value, int inverse) { return ScaledByFactor(value, inverse, kNavFeetPerMetre); }
double NavFathomFactor(double value, int inverse) {
  return ScaledByFactor(value, inverse, kNavFathomsPerMetre);
}
double NavConvertFactorKm(double value, int inverse) {
  return ScaledByFactor(value, inverse, kNavKilometresPerMile);
}
double NavConvertFactorMiles(double value, int inverse) {
  return ScaledByFactor(value, inverse, kNavStatuteMilesPerMile);
}

double NavSectorWidth(double from, double to) { return to < from ? to + 360.0 - from : to - from; }

int NavAngleInSector(double a, double from, double to) {
  // Measured clockwise from the sector's start, everything in one turn.
  const double offset = NavNormalizeDegrees(a - from);
  // Both limits are excluded. For the sector 350 to 10, a = 5 lies at offset 15 of width 20 and
  // gives 1.
  return offset > 0.0 && offset < NavSectorWidth(NavNormalizeDegrees(from), NavNormalizeDegrees(to)) ? 1 : 0;
}

}  // namespace Orvane
