#include "chartlib/OrvaneHost.h"

#include "gps/Positions.h"

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
}  // namespace

tOrvanePosition ToOrvanePosition(const tMercatorPoint& point) {
  const tLatLon position = MercatorToLatLon(point);
  return {position.latitude * kDegreesPerRadian, position.longitude * kDegreesPerRadian};
}

tMercatorPoint OrvaneToMercator(int32_t x, int32_t y) {
  return LatLonToMercator(tLatLon{y * kRadiansPerDegree, x * kRadiansPerDegree});
}

void LoadOrvaneDrawSettings(int16_t) {}

void DrawOrvaneMaps(tMapDrawJob&, int32_t) {}

bool FillOrvanePortInformation(const tResourceID&, tOrvanePortInformation&) { return false; }

bool FillOrvanePointInformation(const tResourceID&, tRef<tOrvanePointInformation>&, int32_t&) {
  return false;
}
