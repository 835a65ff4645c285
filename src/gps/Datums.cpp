/*
 * Moves positions between WGS 84 and the datum of a table row. Both row functions look up the
 * datum's ellipsoid and offsets and leave the work to MolodenskyShift, which changes the position
 * in place.
 */
#include "gps/Datums.h"

#include <cmath>

#include "gps/Positions.h"
#include "kernel/Maths.h"

namespace {
// The shift's WGS 84 flattening is this rounded value, not the table's
// 1/298.257223563.
constexpr double kWGS84A = 6378137.0;
constexpr double kWGS84F = 0.0033528107;
}  // namespace

const tEllipsoid& DatumEllipsoid(int32_t row) { return Ellipsoids[Datums[row].ellipsoid]; }

int32_t ShiftDatumFromWGS84(int32_t row, tLatLon& position) {
  // Row 0 must not go through the formula: the table's flattening differs slightly from kWGS84F,
  // so the position would creep.
  if (row == kWGS84Datum) return 0;
  const tDatum& datum = Datums[row];
  const tEllipsoid& ellipsoid = Ellipsoids[datum.ellipsoid];
  MolodenskyShift(ellipsoid.a, ellipsoid.inverseFlattening, datum.dx, datum.dy, datum.dz, position,
                  kShiftFromWGS84);
  return 0;
}

int32_t ShiftDatumToWGS84(int32_t row, tLatLon& position) {
  if (row == kWGS84Datum) return 0;
  const tDatum& datum = Datums[row];
  const tEllipsoid& ellipsoid = Ellipsoids[datum.ellipsoid];
  MolodenskyShift(ellipsoid.a, ellipsoid.inverseFlattening, datum.dx, datum.dy, datum.dz, position,
                  kShiftToWGS84);
  return 0;
}

void MolodenskyShift(double a, double inverseFlattening, int32_t dx, int32_t dy, int32_t dz,
                     tLatLon& position, eShiftDirection direction) {
  const double datumF = 1.0 / inverseFlattening;
  // The differences are set up for datum to WGS 84, matching the sign of the table's offsets; the
  // other direction swaps the source ellipsoid and negates all five.
  double sourceA = a, sourceF = datumF, deltaA = kWGS84A - a, deltaF = kWGS84F - datumF;
  double shiftX = dx, shiftY = dy, shiftZ = dz;
  if (direction == kShiftFromWGS84) {
    sourceA = kWGS84A;
    sourceF = kWGS84F;
    deltaA = -deltaA;
    deltaF = -deltaF;
    shiftX = -shiftX;
    shiftY = -shiftY;
    shiftZ = -shiftZ;
  }
  const double e2 = 2.0 * sourceF - sourceF * sourceF;
  // Every term uses the position as it was given.
  const double sinLat = CachedSin(position.latitude);
  const double cosLat = CachedCos(position.latitude);
  const double sinLon = CachedSin(position.longitude);
  const double cosLon = CachedCos(position.longitude);
  const double w = 1.0 - e2 * sinLat * sinLat;
  // Radii of curvature, rn east-west and rm along the meridian. On the WGS 84 equator they are
  // 6378137 m and about 6335439 m.
  const double rn = sourceA / std::sqrt(w);
  const double rm = sourceA * (1.0 - e2) / (w * std::sqrt(w));

  // Metres divided by rm give radians: at latitude and longitude 0, a shiftZ of 100 alone moves
  // the position about 3.3 seconds of arc north.
  const double deltaLat = (-shiftX * sinLat * cosLon - shiftY * sinLat * sinLon + shiftZ * cosLat +
                           deltaA * (rn * e2 * sinLat * cosLat) / sourceA +
                           deltaF * (rm / (1.0 - sourceF) + rn * (1.0 - sourceF)) * sinLat * cosLat) /
                          rm;
  position.latitude += deltaLat;
  // At a pole cos φ is 0 and the longitude shift is skipped.
  if (rn != 0.0 && cosLat != 0.0) {
    const double deltaLon = (-shiftX * sinLon + shiftY * cosLon) / (rn * cosLat);
    // Close to a pole the tiny cosLat can inflate the shift; one of a full turn or more is
    // dropped.
    if (deltaLon > -kTwoPi && deltaLon < kTwoPi) position.longitude += deltaLon;
  }
  NormaliseLatLon(position);
}
