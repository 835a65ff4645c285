#pragma once
// The two forms of a position: latitude and longitude in radians (tLatLon)
// for geodesy, navigation and text, and whole Mercator metres on a sphere
// (tMercatorPoint) for charts, user data and searches; the conversions
// between them, the wrap and normalisation rules and moving a position along
// a great circle.
//
// Plain re-entrant computations without state of their own.

#include <cstdint>

#include "kernel/LatLon.h"
#include "kernel/Maths.h"
#include "kernel/MercatorPoint.h"

inline constexpr double kMercatorRadius = 6356752.3142;
// A nautical mile is a minute of latitude.
inline constexpr double kNauticalMilesPerRadian = 60.0 * kDegreesPerRadian;
inline constexpr int32_t kMercatorPoleY = 1073741823;

// x is not wrapped (a longitude of π gives 19970326); latitudes at or past
// a pole give y = ±kMercatorPoleY.
tMercatorPoint LatLonToMercator(const tLatLon& position);
tLatLon MercatorToLatLon(const tMercatorPoint& point);
// One step of 39940650 towards -19970325..19970325; answers the new x.
int32_t WrapMercatorX(tMercatorPoint& point);
// Into -π..π by at most one turn.
void WrapLongitude(tLatLon& position);
// Folds the latitude over the poles and reduces the longitude fully into
// -π..π (after a simulator step and after every datum shift).
void NormaliseLatLon(tLatLon& position);
// Moves position along a great circle by distance nautical miles on the
// bearing (radians, true north, clockwise). From a pole only the latitude
// changes: the longitude is kept as given.
void MovePosition(tLatLon& position, double distance, double bearing);
