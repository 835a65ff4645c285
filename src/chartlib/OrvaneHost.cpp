/*
 * Converts between Mercator points and degrees by way of radians, and gives the draw and fill
 * routines bodies that do nothing or return false.
 */
#include "chartlib/OrvaneHost.h"

#include "gps/Positions.h"
#include "kernel/Maths.h"

tOrvanePosition ToOrvanePosition(const tMercatorPoint& point) {
  const tLatLon position = MercatorToLatLon(point);
  return {position.latitude * 360.0 / kTwoPi, position.longitude * 360.0 / kTwoPi};
}

tMercatorPoint OrvaneToMercator(int32_t x, int32_t y) {
  // x is the longitude, but tLatLon takes the latitude first.
  return LatLonToMercator(tLatLon{y * kTwoPi / 360.0, x * kTwoPi / 360.0});
}

void LoadOrvaneDrawSettings(int16_t) {}

void DrawOrvaneMaps(tMapDrawJob&, int32_t) {}

bool FillOrvanePortInformation(const tResourceID&, tOrvanePortInformation&) { return false; }

bool FillOrvanePointInformation(const tResourceID&, tRef<tOrvanePointInformation>&, int32_t&) {
  return false;
}
