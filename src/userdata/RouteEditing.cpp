#include "userdata/RouteEditing.h"

#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/WaypointDeletion.h"

bool DeleteRoutePoint(int32_t routeSlot, int32_t leg) {
  tInterfaceDataStorage storage;
  int16_t waypoint = -1;
  if (storage.GetRouteLeg(routeSlot, leg, waypoint) != 0 || waypoint < 0) return false;
  storage.DeleteRouteLeg(routeSlot, leg);
  tWaypointRecord record;
  if (storage.GetWaypoint(waypoint, record) == 0 && record.Kind != 0 &&
      CountRoutesUsingWaypoint(waypoint) == 0)
    storage.DeleteWaypoint(waypoint);
  RenumberRoutePointNames(routeSlot, true);
  storage.SaveRoute(routeSlot);
  return true;
}

void DeleteRoute(int32_t routeSlot) { tInterfaceDataStorage().DeleteRoute(routeSlot); }

void SetRouteVisible(int32_t routeSlot, bool visible) {
  tInterfaceDataStorage storage;
  storage.SetRouteVisible(routeSlot, visible ? 1 : 0);
  storage.SaveRoute(routeSlot);
}
