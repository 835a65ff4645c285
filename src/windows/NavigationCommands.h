#pragma once
// What the window keys ask of the navigation state (the event generator's
// tGPSKV): the gotos, the temporary route leg and the vessel's fix. The
// navigation state sits above the windows, so the event generator installs
// its operations here at start-up. Until then nothing navigates, a route
// leg cannot be made and there is no fix (both zoom keys then show the
// no-fix box).
//
// Any task; the table is set once before windows open. Each operation takes
// the locks it needs itself (the event generator's before the navigation
// state's), never the window lock.

#include <cstdint>

#include "kernel/MercatorPoint.h"

class tResourceID;
class tString;

struct tNavigationCommands {
  void (*GotoWaypoint)(int16_t slot) = nullptr;
  // The man-overboard goto: flagged, with every alarm latch set.
  void (*GotoWaypointFlagged)(int16_t slot) = nullptr;
  // The position is converted to latitude and longitude on the far side.
  void (*GotoPositionNamed)(const tMercatorPoint& position, const tString& name) = nullptr;
  void (*GotoMapFeature)(const tResourceID& feature) = nullptr;
  // A route leg to the waypoint (flag 0 and 1); true on a failure.
  bool (*ActivateRoute)(int16_t slot) = nullptr;
  bool (*ActivateRouteWithFlag)(int16_t slot) = nullptr;
  // The vessel's position from the current navigation record: whether it
  // is valid, where (Mercator metres) and the altitude (whole feet).
  void (*ReadVesselFix)(bool& valid, tMercatorPoint& position, int32_t& altitude) = nullptr;
};

void SetNavigationCommands(const tNavigationCommands& commands);
const tNavigationCommands& NavigationCommands();
