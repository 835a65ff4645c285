#include "search/RouteLengths.h"

#include "gps/CourseLine.h"
#include "gps/Positions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

constexpr int32_t kStored = 0;

// The position of the waypoint that route point index names.
bool RoutePointPosition(tInterfaceDataStorage& storage, int32_t route, int32_t index, tLatLon& position) {
  int16_t waypoint = -1;
  tWaypointRecord record;
  if (storage.GetRouteLeg(route, index, waypoint) != kStored ||
      storage.GetWaypoint(waypoint, record) != kStored)
    return false;
  position = MercatorToLatLon(record.Position);
  return true;
}

double DistanceNm(const tLatLon& from, const tLatLon& to) {
  return GreatCircleDistanceNm(from.latitude, from.longitude, to.latitude, to.longitude);
}

}  // namespace

bool TotalRouteLength(int32_t route, double& lengthNm) {
  tInterfaceDataStorage storage;
  int16_t points = 0;
  tLatLon previous;
  if (storage.GetRouteLegCount(route, points) != kStored || !RoutePointPosition(storage, route, 0, previous))
    return false;
  double total = 0.0;
  for (int32_t i = 1; i < points; ++i) {
    tLatLon next;
    if (!RoutePointPosition(storage, route, i, next)) return false;
    total += DistanceNm(previous, next);
    previous = next;
  }
  lengthNm = total;
  return true;
}

bool RouteLegLength(int32_t route, int32_t leg, double& lengthNm) {
  if (leg < 1) return false;
  tInterfaceDataStorage storage;
  tLatLon start, end;
  if (!RoutePointPosition(storage, route, leg - 1, start) || !RoutePointPosition(storage, route, leg, end))
    return false;
  lengthNm = DistanceNm(start, end);
  return true;
}
