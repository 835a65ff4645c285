/*
 * Keeps the one table of navigation callbacks: installing replaces it whole, readers get a
 * reference to it, and the registered check holds only when all seven pointers are set.
 */
#include "windows/NavigationCommands.h"

#include "kernel/UpwardHooks.h"

namespace {
tNavigationCommands Installed;
const tUpwardHook NavigationCommandsEntry("SetNavigationCommands", [] {
  const tNavigationCommands& c = Installed;
  return c.GotoWaypoint && c.GotoWaypointFlagged && c.GotoPositionNamed && c.GotoMapFeature &&
         c.ActivateRoute && c.ActivateRouteWithFlag && c.ReadVesselFix;
});
}  // namespace

void SetNavigationCommands(const tNavigationCommands& commands) { Installed = commands; }

const tNavigationCommands& NavigationCommands() { return Installed; }
