#pragma once
// The route navigator: where navigation goes next. Not built yet: the
// notices of route and waypoint edits change nothing and no goto starts.
//
// Guarded by the event generator's lock.

#include <cstdint>

#include "kernel/String.h"

struct tLatLon;

class tRouteNavigator {
public:
  void RouteLegInserted(int16_t route, int16_t index) {}
  void RouteReversed(int16_t route) {}
  void AllWaypointsDeleted() {}
  // A goto to a position, named, with the destination value and the
  // arrival alarm switch.
  void GotoPosition(const tLatLon& from, const tLatLon& to, const tString& name, int32_t value,
                    bool arrivalAlarm) {}
};
