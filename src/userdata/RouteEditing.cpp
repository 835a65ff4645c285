/*
 * Edits stored routes and keeps the navigator, the waypoint store and the windows in step. Both
 * deletions drop points that no route needs any more, judged by CountRoutesUsingWaypoint, and tell
 * the event generator of a waypoint's removal before the store loses it. Starting a route saves a
 * changed direction first.
 */
#include "userdata/RouteEditing.h"

#include "events/PackageEventGenerator.h"
#include "groups/InterfaceGroupManager.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/WaypointDeletion.h"

namespace {
constexpr int32_t kUserDataChangedEvent = 49;
constexpr int32_t kRouteOnlyPointKind = 1;
}  // namespace

bool DeleteRoutePoint(int32_t routeSlot, int32_t leg) {
  tInterfaceDataStorage storage;
  int16_t waypoint = -1;
  // The waypoint slot has to be read first, because the leg that names it is deleted below.
  if (storage.GetRouteLeg(routeSlot, leg, waypoint) != 0 || waypoint < 0) return false;
  tWaypointRecord record;
  const bool known = storage.GetWaypoint(waypoint, record) == 0;
  storage.DeleteRouteLeg(routeSlot, leg);
  tPackageEventGenerator events;
  events.RouteLegRemoved(int16_t(routeSlot), int16_t(leg));
  // The count runs after the leg is gone: any use left (this route again,
  // or another) keeps the point.
  if (known && record.Kind == kRouteOnlyPointKind && CountRoutesUsingWaypoint(waypoint) == 0) {
    events.WaypointDeleted(waypoint);
    storage.DeleteWaypoint(waypoint);
  }
  RenumberRoutePointNames(routeSlot, true);
  storage.SaveRoute(routeSlot);
  tInterfaceGroupManager().OptionsChanged();
  return true;
}

void DeleteRoute(int32_t routeSlot) {
  tInterfaceDataStorage storage;
  tPackageEventGenerator events;
  events.RouteDeleted(int16_t(routeSlot));
  int16_t legs = 0;
  storage.GetRouteLegCount(routeSlot, legs);
  for (int32_t leg = 0; leg < legs; ++leg) {
    int16_t waypoint = -1;
    tWaypointRecord record;
    if (storage.GetRouteLeg(routeSlot, leg, waypoint) != 0 || storage.GetWaypoint(waypoint, record) != 0 ||
        record.Kind == 0)
      continue;
    // This route counts once however often it passes the point.
    if (CountRoutesUsingWaypoint(waypoint) > 1) continue;
    // The route is still stored here, so a point only it uses counts 1, where DeleteRoutePoint,
    // counting after the removal, looks for 0.
    events.WaypointDeleted(waypoint);
    storage.DeleteWaypoint(waypoint);
  }
  // Goes last, since the loop above reads the legs from the stored route.
  storage.DeleteRoute(routeSlot);
  events.PostRedrawEvent(kUserDataChangedEvent);
  tInterfaceGroupManager().OptionsChanged();
}

void SetRouteVisible(int32_t routeSlot, bool reversed) {
  tInterfaceDataStorage storage;
  uint8_t stored = 0;
  storage.GetRouteFlag(routeSlot, stored);
  // Any nonzero flag means reversed, so a stored 2 with reversed true writes nothing.
  if ((stored != 0) != reversed) {
    storage.SetRouteFlag(routeSlot, reversed ? 1 : 0);
    storage.SaveRoute(routeSlot);
  }
  tPackageEventGenerator().NavigateRoute(int16_t(routeSlot), 0, 0, 1, 0);
}
