/*
 * Holds the state of the one navigation under way, whether along a route or to a single target,
 * and passes its changes to the navigation package and the data storage. Route starts, arrivals
 * and route edits meet in SetActiveLeg, which works out both ends of the leg and starts it through
 * StartLegToWaypoint. If that fails, the saved record replaces the state in memory, so accepted
 * changes have to be saved. Methods call one another with the event generator's lock held, which
 * relies on that lock being recursive.
 */
#include "events/RouteNavigator.h"

#include "events/EventGenerator.h"
#include "events/SettingsFields.h"
#include "gps/CourseLine.h"
#include "gps/PackageNavigation.h"
#include "gps/Positions.h"
#include "kernel/StartupFlags.h"
#include "search/PackageDataSearch.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

constexpr int32_t kCommandLineTestMode = 1;

tLatLon WaypointPosition(const tWaypointRecord& record) { return MercatorToLatLon(record.Position); }

// A goto puts its destination first in the data search's recent places.
void RememberGotoPlace(const tMercatorPoint& position, const tString& name) {
  tPackageDataSearch().AddRecentPlaceToStore(position, name);
}

// Goes from the leg to a waypoint slot and from the slot to the record. A leg's number is the
// index of the waypoint it ends at, so leg 3 runs from waypoint 2 to waypoint 3. slotOut is
// written as soon as the slot is known, even if reading the record then fails.
bool ReadRouteWaypoint(int16_t route, int32_t leg, tWaypointRecord& record, int16_t* slotOut = nullptr) {
  tInterfaceDataStorage storage;
  int16_t slot = -1;
  if (storage.GetRouteLeg(route, leg, slot) != 0 || slot < 0) return false;
  if (slotOut != nullptr) *slotOut = slot;
  return storage.GetWaypoint(slot, record) == 0;
}

// A storage error counts as an empty route, so callers need only one test.
int16_t LegCount(int16_t route) {
  int16_t count = 0;
  if (tInterfaceDataStorage().GetRouteLegCount(route, count) != 0) return 0;
  return count;
}

}  // namespace

void LoadRouteNavigationState(tRouteNavigationState& state) { LoadRecord(kRouteNavigatorRecord, state); }

int16_t tRouteNavigator::GetActiveLeg() const {
  return state_.Navigating && state_.RouteMode ? state_.ActiveLeg : int16_t(-1);
}

// Gives -1 for a leg that began at the vessel, as leg 0 does, since no waypoint lies behind it;
// otherwise active leg 3 gives 2.
int16_t tRouteNavigator::GetFromLeg() const {
  return state_.Navigating && state_.RouteMode && !state_.LegFromVessel ? int16_t(state_.ActiveLeg - 1)
                                                                        : int16_t(-1);
}

tLatLon tRouteNavigator::GetOrigin() const { return state_.Origin; }
tLatLon tRouteNavigator::GetDestination() const { return state_.Destination; }
tLatLon tRouteNavigator::GetFinalDestination() const { return state_.FinalDestination; }

// Stop leaves the old name in the state, so Navigating decides whether it still counts.
tString tRouteNavigator::GetDestinationName() const {
  return state_.Navigating ? state_.DestinationName : tString();
}

tString tRouteNavigator::GetFinalDestinationName() const {
  return state_.Navigating ? state_.FinalDestinationName : tString();
}

// Among the methods that start a navigation only GotoWaypoint writes Flagged, so an older value
// can outlive its goto; the mode and kind tests keep it from counting.
bool tRouteNavigator::IsFlaggedWaypointGoto() const {
  return state_.Navigating && state_.WaypointMode && state_.GotoKind == kGotoStoredWaypoint && state_.Flagged;
}

void tRouteNavigator::SaveState() {
  int32_t id = kRouteNavigatorRecord;
  tInterfaceDataStorage storage;
  // The record is committed only when it was stored; a failure is not reported. The remaining
  // distance is worked out again in both cases.
  if (SaveRecord(kRouteNavigatorRecord, state_) == 0) storage.CommitObject(id, 0);
  RecomputeRemainingDistance();
}

// Sums the legs after the active one; the way to the active target itself is not included. With
// four waypoints and active leg 1 it adds 1 to 2 and 2 to 3, and on the last leg it gives 0. A
// waypoint that cannot be read ends the sum with what was added so far.
void tRouteNavigator::RecomputeRemainingDistance() {
  tLockScope lock(EventGenerator().Lock);
  remainingDistance_ = 0.0;
  if (!state_.Navigating || !state_.RouteMode) return;
  const int16_t count = LegCount(state_.RouteSlot);
  tWaypointRecord previous;
  if (!ReadRouteWaypoint(state_.RouteSlot, state_.ActiveLeg, previous)) return;
  for (int32_t leg = state_.ActiveLeg + 1; leg < count; ++leg) {
    tWaypointRecord next;
    if (!ReadRouteWaypoint(state_.RouteSlot, leg, next)) break;
    const tLatLon a = WaypointPosition(previous), b = WaypointPosition(next);
    remainingDistance_ += GreatCircleDistanceNm(a.latitude, a.longitude, b.latitude, b.longitude);
    previous = next;
  }
}

// Changes the state in memory only; the new navigation's own save stores the result.
void tRouteNavigator::ClearModes() {
  state_.Navigating = state_.NoSteer = state_.WaypointMode = state_.RouteMode = false;
  tPackageNavigation().CancelNavigation();
}

// RouteMode and WaypointMode keep their values, so they mean something only together with
// Navigating. Other methods test that flag first.
void tRouteNavigator::Stop() {
  tLockScope lock(EventGenerator().Lock);
  state_.Navigating = false;
  SaveState();
  tPackageNavigation().CancelNavigation();
  state_.FinalDestinationName = tString();
}

// Starts the leg and fills in its ends and names, but neither sets the mode flags nor saves;
// SetActiveLeg and GotoWaypoint do that after it returns true. On false the state is untouched.
bool tRouteNavigator::StartLegToWaypoint(int16_t slot, const tLatLon& origin, bool immediate,
                                         const tString& fallbackName, bool addRecent,
                                         const tString& finalName) {
  tWaypointRecord record;
  if (slot < 0 || tInterfaceDataStorage().GetWaypoint(slot, record) != 0) return false;
  const tLatLon target = WaypointPosition(record);
  tPackageNavigation().StartNavigation(origin, target, immediate ? 1 : 0);
  state_.Origin = origin;
  state_.Destination = target;
  // An unnamed waypoint shows the route's name when it is a route leg; for a plain goto the
  // fallback is empty.
  state_.DestinationName = record.Name.IsEmpty() ? fallbackName : record.Name;
  state_.DestinationTag = record.Symbol;
  state_.TargetWaypoint = slot;
  state_.GotoKind = kGotoStoredWaypoint;
  state_.FinalDestinationName = finalName;
  if (addRecent) RememberGotoPlace(record.Position, state_.DestinationName);
  return true;
}

// Takes the route's last waypoint as the final destination. For an empty or unreadable route the
// previous values stay.
void tRouteNavigator::SetFinalFromRoute() {
  const int16_t count = LegCount(state_.RouteSlot);
  tWaypointRecord last;
  if (count < 1 || !ReadRouteWaypoint(state_.RouteSlot, count - 1, last)) return;
  state_.FinalDestination = WaypointPosition(last);
  state_.FinalDestinationName = last.Name;
  state_.FinalDestinationTag = last.Symbol;
}

// fromPrevious makes the leg start at the waypoint before it; without it LegFromVessel keeps its
// value, so an edit to the route does not change where the leg began. On arrival at waypoint 2 the
// call is leg 3 with fromPrevious true, which gives a course from waypoint 2 to waypoint 3.
bool tRouteNavigator::SetActiveLeg(int16_t leg, bool fromPrevious, bool immediate) {
  state_.ActiveLeg = leg;
  // Leg 0 has no waypoint before it, so it starts at the stored origin whatever the caller asked.
  if (leg == 0)
    state_.LegFromVessel = true;
  else if (fromPrevious)
    state_.LegFromVessel = false;
  tLatLon origin = state_.Origin;
  tWaypointRecord previous;
  bool ok = true;
  if (!state_.LegFromVessel) {
    ok = ReadRouteWaypoint(state_.RouteSlot, leg - 1, previous);
    if (ok) origin = WaypointPosition(previous);
  }
  // Has to precede the start of the leg, which is given the final destination's name from the
  // state.
  SetFinalFromRoute();
  int16_t slot = -1;
  tWaypointRecord target;
  // A leg past the route's end fails here; AdvanceOnArrival relies on this to notice that the
  // route is finished.
  if (ok && ReadRouteWaypoint(state_.RouteSlot, leg, target, &slot)) {
    state_.RouteMode = true;
    tString routeName;
    tInterfaceDataStorage().GetRouteName(state_.RouteSlot, routeName);
    if (StartLegToWaypoint(slot, origin, immediate, routeName, false, state_.FinalDestinationName)) {
      state_.Navigating = true;
      state_.NoSteer = false;
      state_.WaypointMode = false;
      SaveState();
      return true;
    }
    state_.RouteMode = false;
  }
  // The change is dropped: back to what was saved.
  LoadRouteNavigationState(state_);
  RecomputeRemainingDistance();
  return false;
}

int16_t tRouteNavigator::NearestLeg(int16_t route, const tLatLon& position) {
  const int16_t count = LegCount(route);
  // One waypoint makes no segment to measure, so leg 0 leads straight to it.
  if (count < 2) return 0;
  const tMercatorPoint vessel = LatLonToMercator(position);
  int16_t best = 0;
  int32_t bestDistance = INT32_MAX;
  bool bestAtStart = false;
  tWaypointRecord previous;
  if (!ReadRouteWaypoint(route, 0, previous)) return 0;
  for (int16_t leg = 1; leg < count; ++leg) {
    tWaypointRecord next;
    if (!ReadRouteWaypoint(route, leg, next)) break;
    int32_t distance = 0;
    bool atStart = false;
    SegmentDistance(previous.Position, next.Position, vessel, &distance, &atStart);
    // A later leg wins a tie.
    if (distance <= bestDistance) {
      // Outside the corner at waypoint 2, the segments 1 to 2 and 2 to 3 can be equally far. Leg 3
      // is then chosen, so the vessel goes on instead of back to the corner.
      best = leg;
      bestDistance = distance;
      bestAtStart = atStart;
    }
    previous = next;
  }
  // If the nearest point is the start of the first segment, the route begins with leg 0, to
  // waypoint 0, instead of leg 1.
  return best == 1 && bestAtStart ? int16_t(0) : best;
}

bool tRouteNavigator::StartRoute(int16_t route, int16_t leg, bool chooseNearest, const tLatLon& origin,
                                 bool legFromVessel) {
  tLockScope lock(EventGenerator().Lock);
  if (chooseNearest) {
    // The caller's leg and legFromVessel are both replaced: leg 0 starts at the vessel, a later
    // leg at the waypoint before it.
    leg = NearestLeg(route, origin);
    legFromVessel = leg == 0;
  }
  state_.LegFromVessel = legFromVessel;
  ClearModes();
  state_.RouteSlot = route;
  SetFinalFromRoute();
  // Set before SetActiveLeg, which reads the origin from the state when the leg starts at the
  // vessel.
  state_.Origin = origin;
  const bool started = SetActiveLeg(leg, false, true);
  if (LegCount(route) > 0)
    RememberGotoPlace(LatLonToMercator(state_.FinalDestination), state_.FinalDestinationName);
  tPackageNavigation().SetNavigationMode(1);
  return started;
}

// RouteMode and WaypointMode both stay false, and that is how Restart recognises a goto to a plain
// position.
void tRouteNavigator::GotoPosition(const tLatLon& destination, const tLatLon& origin, const tString& name,
                                   int32_t tag, bool noSteer) {
  tLockScope lock(EventGenerator().Lock);
  ClearModes();
  state_.GotoKind = kGotoPositionKind;
  state_.Navigating = true;
  state_.NoSteer = noSteer;
  tPackageNavigation navigation;
  navigation.StartNavigation(origin, destination, 1);
  navigation.SetNavigationMode(noSteer ? 0 : 1);
  state_.DestinationName = name;
  state_.Origin = origin;
  state_.Destination = destination;
  state_.DestinationTag = tag;
  state_.FinalDestinationName = tString();
  RememberGotoPlace(LatLonToMercator(destination), name);
  SaveState();
}

bool tRouteNavigator::GotoWaypoint(int16_t slot, const tLatLon& origin, bool flagged) {
  tLockScope lock(EventGenerator().Lock);
  ClearModes();
  if (!StartLegToWaypoint(slot, origin, true, tString(), true, tString())) return false;
  state_.Flagged = flagged;
  state_.Navigating = true;
  state_.WaypointMode = true;
  // A flagged goto gets navigation mode 0, any other mode 1; Restore makes the same choice after a
  // start.
  tPackageNavigation().SetNavigationMode(flagged ? 0 : 1);
  SaveState();
  return true;
}

void tRouteNavigator::GotoMapFeature(uint16_t kind, const tLatLon& destination, const tLatLon& origin,
                                     const tString& name, int32_t tag) {
  tLockScope lock(EventGenerator().Lock);
  ClearModes();
  state_.Navigating = true;
  state_.WaypointMode = true;
  tPackageNavigation navigation;
  navigation.StartNavigation(origin, destination, 1);
  navigation.SetNavigationMode(1);
  state_.DestinationName = name;
  state_.Origin = origin;
  state_.Destination = destination;
  // TargetWaypoint is not written here and may hold an older slot, so WaypointChanged and
  // WaypointDeleted test the kind before they compare slots.
  state_.GotoKind = kind;
  state_.DestinationTag = tag;
  state_.FinalDestinationName = tString();
  RememberGotoPlace(LatLonToMercator(destination), name);
  SaveState();
}

// A route resumes its current leg with the given origin as the start, so GetFromLeg then gives -1.
// NoSteer is passed by value and therefore survives ClearModes, which resets it inside
// GotoPosition.
void tRouteNavigator::Restart(const tLatLon& origin) {
  tLockScope lock(EventGenerator().Lock);
  if (!state_.Navigating) return;
  if (state_.RouteMode)
    StartRoute(state_.RouteSlot, state_.ActiveLeg, false, origin, true);
  else if (state_.WaypointMode)
    GotoWaypoint(state_.TargetWaypoint, origin, state_.Flagged);
  else
    GotoPosition(state_.Destination, origin, tString(state_.DestinationName), state_.DestinationTag,
                 state_.NoSteer);
}

// The only caller that passes immediate as false. On the last leg of four waypoints, leg 4 cannot
// be read, so SetActiveLeg restores the saved state with leg 3 active; Navigating stays set and
// only the navigation mode drops to 0.
bool tRouteNavigator::AdvanceOnArrival() {
  tLockScope lock(EventGenerator().Lock);
  if (state_.Navigating && state_.RouteMode && SetActiveLeg(int16_t(state_.ActiveLeg + 1), true, false))
    return true;
  // The route has ended (or this is no route): stay on the last target.
  tPackageNavigation().SetNavigationMode(0);
  return false;
}

// The stored route must already contain the new waypoint. Inserted at or before the active target,
// it moves that target up by one: with active leg 2 and index 2 the same waypoint is now leg 3.
// Inserted after it, only the remaining distance changes.
void tRouteNavigator::RouteLegInserted(int16_t route, int16_t index) {
  tLockScope lock(EventGenerator().Lock);
  if (state_.Navigating && state_.RouteMode && state_.RouteSlot == route) {
    if (state_.ActiveLeg < index)
      RecomputeRemainingDistance();
    else
      SetActiveLeg(int16_t(state_.ActiveLeg + 1), false, true);
  }
  SaveState();
}

// Called after the waypoint has left the stored route. If it lay before the target, the target
// moves down by one. If it was the target, the same number now names the next waypoint, and the
// leg starts at the one before. Removing the last of four while leg 3 is active leaves a count of
// 3, so there is no next waypoint and navigation stops.
bool tRouteNavigator::RouteLegRemoved(int16_t route, int16_t index) {
  tLockScope lock(EventGenerator().Lock);
  bool stopped = false;
  if (state_.Navigating && state_.RouteMode && state_.RouteSlot == route) {
    if (index < state_.ActiveLeg) {
      SetActiveLeg(int16_t(state_.ActiveLeg - 1), false, true);
    } else if (index == state_.ActiveLeg) {
      if (LegCount(route) > state_.ActiveLeg) {
        SetActiveLeg(state_.ActiveLeg, true, true);
      } else {
        Stop();
        stopped = true;
      }
    }
  }
  // Also serves a removal beyond the active leg, as saving recomputes the remaining distance.
  SaveState();
  return stopped;
}

void tRouteNavigator::RouteReversed(int16_t route) {
  tLockScope lock(EventGenerator().Lock);
  if (!state_.Navigating || !state_.RouteMode || state_.RouteSlot != route) return;
  const int16_t count = LegCount(route);
  const bool fromVessel = state_.LegFromVessel;
  // Expects the route to be reversed in the store already. With five waypoints and active leg 3
  // from waypoint 2, the result is 5 - 3 - 1 + 1 = 2, the same segment travelled the other way. A
  // leg from the vessel gives 1, which is the old waypoint 3, so its target stays the same.
  SetActiveLeg(int16_t(count - state_.ActiveLeg - 1 + (fromVessel ? 0 : 1)), !fromVessel, true);
}

bool tRouteNavigator::RouteDeleted(int16_t route) {
  tLockScope lock(EventGenerator().Lock);
  if (!state_.Navigating || !state_.RouteMode || state_.RouteSlot != route) return false;
  Stop();
  return true;
}

bool tRouteNavigator::AllRoutesDeleted() {
  tLockScope lock(EventGenerator().Lock);
  bool stopped = false;
  if (state_.Navigating && state_.RouteMode) {
    Stop();
    stopped = true;
  }
  SaveState();
  return stopped;
}

bool tRouteNavigator::AllWaypointsDeleted() {
  tLockScope lock(EventGenerator().Lock);
  bool stopped = false;
  // A goto to a plain position has neither mode set and goes on, since it needs no stored
  // waypoint.
  if (state_.Navigating && (state_.RouteMode || state_.WaypointMode)) {
    Stop();
    stopped = true;
  }
  SaveState();
  return stopped;
}

bool tRouteNavigator::WaypointDeleted(int16_t slot) {
  tLockScope lock(EventGenerator().Lock);
  if (!state_.Navigating) return false;
  if (state_.RouteMode) {
    const int16_t route = state_.RouteSlot;
    tInterfaceDataStorage storage;
    int16_t count = LegCount(route);
    for (int16_t leg = 0; leg < count;) {
      int16_t used = -1;
      if (storage.GetRouteLeg(route, leg, used) == 0 && used == slot) {
        // The leg leaves the store before RouteLegRemoved looks at the route. The index is not
        // advanced, because the next waypoint has moved into it; this also catches a waypoint used
        // twice in a row.
        storage.DeleteRouteLeg(route, leg);
        RouteLegRemoved(route, leg);
        --count;
      } else {
        ++leg;
      }
    }
    return false;
  }
  if (state_.WaypointMode && state_.GotoKind == kGotoStoredWaypoint && state_.TargetWaypoint == slot) {
    Stop();
    return true;
  }
  return false;
}

void tRouteNavigator::WaypointChanged(int16_t slot) {
  tLockScope lock(EventGenerator().Lock);
  if (slot < 0 || !state_.Navigating) return;
  if (state_.RouteMode) {
    // A leg from the vessel leaves from at -1, which cannot match, as slot is not negative here.
    // If either end of the active leg moved, the leg is started again with the new position.
    int16_t target = -1, from = -1;
    tInterfaceDataStorage storage;
    storage.GetRouteLeg(state_.RouteSlot, state_.ActiveLeg, target);
    if (state_.ActiveLeg > 0 && !state_.LegFromVessel)
      storage.GetRouteLeg(state_.RouteSlot, state_.ActiveLeg - 1, from);
    if (slot == target || slot == from)
      SetActiveLeg(state_.ActiveLeg, false, true);
    else
      RecomputeRemainingDistance();
    return;
  }
  if (state_.WaypointMode && state_.GotoKind == kGotoStoredWaypoint && state_.TargetWaypoint == slot)
    GotoWaypoint(slot, tLatLon(state_.Origin), state_.Flagged);
}

void tRouteNavigator::WaypointRenamed(int16_t slot, const tString& name) {
  tLockScope lock(EventGenerator().Lock);
  if (!state_.Navigating || state_.TargetWaypoint != slot || !(state_.RouteMode || state_.WaypointMode))
    return;
  state_.DestinationName = name;
  SaveState();
}

void tRouteNavigator::Restore() {
  tLockScope lock(EventGenerator().Lock);
  LoadRouteNavigationState(state_);
  // In this start mode a stored navigation is not resumed: it is stopped, and the stop is saved.
  if (GetStartMode() == kCommandLineTestMode) {
    if (!state_.Navigating) {
      RecomputeRemainingDistance();
      return;
    }
    Stop();
  }
  // A leg beyond the route's end cannot be navigated.
  if (state_.Navigating && state_.RouteMode &&
      (state_.ActiveLeg < 0 || state_.ActiveLeg >= LegCount(state_.RouteSlot)))
    Stop();
  if (state_.Navigating) {
    tPackageNavigation navigation;
    navigation.StartNavigation(state_.Origin, state_.Destination, 1);
    // Flagged counts only for a goto to a stored waypoint, so an old flag does not affect a route
    // or a map feature.
    const bool steer = !state_.NoSteer &&
                       (!state_.WaypointMode || state_.GotoKind != kGotoStoredWaypoint || !state_.Flagged);
    navigation.SetNavigationMode(steer ? 1 : 0);
  }
  // The distance is held outside the state record, so loading the record does not bring it back.
  RecomputeRemainingDistance();
}
