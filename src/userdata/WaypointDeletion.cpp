/*
 * Deletes waypoints from data storage without leaving routes short of a leg. Deleting one waypoint
 * first gives each leg that uses it a route-point copy at the same place and renumbers that
 * route's automatic names, then removes the original. Deleting a list works the other way: it
 * marks the slots that routes use and leaves those waypoints stored.
 */
#include "userdata/WaypointDeletion.h"

#include "events/PackageEventGenerator.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/String.h"
#include "search/PackageDataSearch.h"
#include "storage/datastorage/DataStorageEntries.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

constexpr int32_t kRoutePointSymbol = 10043;
constexpr int32_t kRoutePointKind = 1;
// Room for "(1)" up to "(999)".
constexpr int32_t kMaxAutomaticNameLength = 5;
constexpr int32_t kUserDataChanged = 49;

// A name the pages gave ("(3)") or none: the user typed anything else.
bool IsAutomaticName(const tString& name) {
  const int32_t n = name.Length();
  // Answered first, because the test of the last character needs at least one.
  if (n == 0) return true;
  return n <= kMaxAutomaticNameLength && name.CodeAt(0) == '(' && name.CodeAt(n - 1) == ')';
}

}  // namespace

int32_t CountRoutesUsingWaypoint(int32_t slot) {
  int16_t count = 0, route = -1;
  tPackageDataSearch().CountRoutesUsingWaypoint(slot, count, route);
  return count;
}

// Names each route point after its place in the route, leaving names the user typed. False means a
// store failed; names changed before that stay changed.
bool RenumberRoutePointNames(int32_t routeSlot, bool notify) {
  tInterfaceDataStorage storage;
  int16_t n = 0;
  uint8_t reversed = 0;
  storage.GetRouteLegCount(routeSlot, n);
  storage.GetRouteFlag(routeSlot, reversed);
  for (int32_t i = 0; i < n; ++i) {
    int16_t slot = -1;
    if (storage.GetRouteLeg(routeSlot, i, slot) != 0) continue;
    tWaypointRecord point;
    if (storage.GetWaypoint(slot, point) != 0 || point.Kind != kRoutePointKind) continue;
    if (!IsAutomaticName(point.Name)) continue;
    // Other waypoints use up a number too, so a typed name between two route points gives (1),
    // Harbour, (3). In a reversed route of 4 legs, leg 0 becomes (4) and leg 3 becomes (1).
    const int32_t number = reversed ? n - i : i + 1;
    tString name("(");
    name.AppendNumber(number);
    name.AppendChar(')');
    // A name that is already right is neither stored nor announced again.
    if (name == point.Name) continue;
    point.Name = name;
    if (storage.StoreWaypoint(slot, point) != 0) return false;
    if (notify) tPackageEventGenerator().WaypointRenamed(slot, name);
  }
  return true;
}

bool DeleteWaypoint(int32_t slot, bool notify) {
  tInterfaceDataStorage storage;
  bool keepVisiting = true;
  bool replaced = true;
  const bool used = CountRoutesUsingWaypoint(slot) > 0;
  if (used) {
    int16_t routes = 0;
    storage.GetRouteCount(routes);
    for (int32_t position = routes - 1; position >= 0 && keepVisiting; --position) {
      int16_t route = 0;
      if (storage.GetRouteSlot(position, route) != 0) continue;
      int16_t legs = 0;
      storage.GetRouteLegCount(route, legs);
      for (int32_t leg = legs - 1; leg >= 0 && keepVisiting; --leg) {
        int16_t usedSlot = -1;
        if (storage.GetRouteLeg(route, leg, usedSlot) != 0 || usedSlot != slot) continue;
        tWaypointRecord point;
        storage.GetWaypoint(slot, point);
        // The copy keeps the waypoint's other fields. "(1)" only has to pass IsAutomaticName, so
        // that the renumbering below gives the leg its real number.
        point.Name = tString("(1)");
        point.Symbol = kRoutePointSymbol;
        point.Kind = kRoutePointKind;
        int16_t copy = 0;
        if (storage.AddWaypoint(point, copy) != 0) {
          // No room for the route point: the leg keeps the waypoint, so the
          // waypoint must stay.
          replaced = false;
          keepVisiting = false;
          break;
        }
        // The copy is already stored when the leg is taken out, and it goes in at the same index,
        // so the later legs keep their places.
        storage.DeleteRouteLeg(route, leg);
        storage.InsertRouteLeg(route, leg, copy);
        keepVisiting = RenumberRoutePointNames(route, notify);
      }
    }
  }
  if (!replaced) return false;
  // Announced while the slot still holds the waypoint.
  if (notify) tPackageEventGenerator().WaypointDeleted(int16_t(slot));
  storage.DeleteWaypoint(slot);
  if (notify) {
    if (used) tInterfaceGroupManager().OptionsChanged();
    tPackageEventGenerator().PostRedrawEvent(kUserDataChanged);
  }
  return keepVisiting;
}

// Walks the routes once to mark the used slots, then checks each requested slot against the marks.
// For slots 4, 9 and 12 with a leg on 9, it deletes 4 and 12 and answers 2. Unlike DeleteWaypoint
// it posts no events.
int32_t DeleteWaypointsNoRouteUses(const std::vector<int16_t>& slots) {
  tInterfaceDataStorage storage;
  std::vector<bool> used(size_t(kMaxWaypointSlots), false);
  int16_t routes = 0;
  storage.GetRouteCount(routes);
  for (int32_t position = 0; position < routes; ++position) {
    int16_t route = -1;
    if (storage.GetRouteSlot(position, route) != 0) continue;
    int16_t legs = 0;
    storage.GetRouteLegCount(route, legs);
    for (int32_t leg = 0; leg < legs; ++leg) {
      int16_t slot = -1;
      // The slot indexes the table, so it must lie in range.
      if (storage.GetRouteLeg(route, leg, slot) == 0 && slot >= 0 && slot < kMaxWaypointSlots)
        used[size_t(slot)] = true;
    }
  }
  int32_t deleted = 0;
  for (const int16_t slot : slots) {
    if (slot < 0 || slot >= kMaxWaypointSlots || used[size_t(slot)]) continue;
    storage.DeleteWaypoint(slot);
    ++deleted;
  }
  return deleted;
}
