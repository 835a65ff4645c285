#pragma once
// Map datums: the 26 reference ellipsoids, the 192 datums a position may be
// shown and typed in, and the Molodensky shift between WGS 84 and a datum.
// Positions inside the unit are always WGS 84; the position texts shift
// into the selected datum before formatting and back after parsing, and the
// grids and Loran-C compute on the selected datum's ellipsoid.
//
// Constant tables and re-entrant computations; any thread.

#include <cstdint>

#include "kernel/LatLon.h"

struct tEllipsoid {
  double a;                  // semi-major axis, metres
  double inverseFlattening;  // 1/f
};

// Three-parameter shift from the datum to WGS 84, in metres.
struct tDatum {
  int32_t ellipsoid;  // row of Ellipsoids
  int16_t dx;
  int16_t dy;
  int16_t dz;
  const char* name;
};

inline constexpr int32_t kEllipsoidCount = 26;
inline constexpr int32_t kDatumCount = 192;
inline constexpr int32_t kWGS84Datum = 0;

extern const tEllipsoid Ellipsoids[kEllipsoidCount];
extern const tDatum Datums[kDatumCount];

enum eShiftDirection : int32_t {
  kShiftToWGS84 = 0,
  kShiftFromWGS84 = 1,
};

// The ellipsoid of a datum row (rows are not range-checked: callers keep
// them in 0..191, as for every lookup here).
const tEllipsoid& DatumEllipsoid(int32_t row);

// WGS 84 into the row's datum, in place; row 0 leaves the position as it
// is. Always answers 0.
int32_t ShiftDatumFromWGS84(int32_t row, tLatLon& position);
// The row's datum into WGS 84, in place; row 0 leaves the position as it is.
int32_t ShiftDatumToWGS84(int32_t row, tLatLon& position);
// The standard Molodensky transformation at height 0 between WGS 84 and the
// ellipsoid (a, 1/f) shifted by (dx, dy, dz) metres to WGS 84; the result is
// normalised (gps/Positions.h).
void MolodenskyShift(double a, double inverseFlattening, int32_t dx, int32_t dy, int32_t dz,
                     tLatLon& position, eShiftDirection direction);
