#pragma once
// The route settings (data-storage record 45, slot 0): how the route
// editor lists a route's points.
//
// Any task; every step goes through the DataStorage proxy.

#include <cstdint>

enum : int32_t {
  kRouteListCumulative = 0,  // the running total of the leg distances
  kRouteListLegs = 1,        // each leg's own distance
  kRouteListPositions = 2,   // each point's position
};

// The stored list mode; an absent or short record reads as the leg
// distances (the default is not written back).
int32_t ReadRouteSettings();
void WriteRouteSettings(int32_t setting);
