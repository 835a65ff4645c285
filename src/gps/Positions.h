#pragma once
// The two forms of a position: latitude and longitude in radians (tLatLon)
// for geodesy, navigation and text, and whole Mercator metres on a sphere
// (tMercatorPoint) for charts, user data and searches; the conversions
// between them and moving a position along a great circle.
//
// Plain re-entrant computations without state of their own.

#include <cstdint>

#include "kernel/MercatorPoint.h"

struct tLatLon {
  double latitude = 0.0;   // radians, north positive
  double longitude = 0.0;  // radians, east positive
};

inline constexpr double kMercatorRadius = 6356752.3142;
inline constexpr double kNauticalMilesPerRadian = 3437.746770784939;
inline constexpr int32_t kMercatorPoleY = 1073741823;

tMercatorPoint LatLonToMercator(const tLatLon& position);
tLatLon MercatorToLatLon(const tMercatorPoint& point);
// One step of 39940650 towards -19970325..19970325; answers the new x.
int32_t WrapMercatorX(tMercatorPoint& point);
// Into -π..π by at most one turn.
void WrapLongitude(tLatLon& position);
// Moves position along a great circle by distance nautical miles on the
// bearing (radians, true north, clockwise).
void MovePosition(tLatLon& position, double distance, double bearing);
