#pragma once
// The route navigator: what the vessel navigates to (a position, a stored
// waypoint, a chart feature, or a route and its active leg). It hands each
// leg to the navigation package, advances along a route on arrival or
// passing, follows edits of routes and waypoints, and keeps its whole state
// in settings record 27 so that navigation survives a restart.
//
// A member of the navigation state (tGPSKV), guarded by the event
// generator's lock; every operation takes it (recursive).

#include <cstdint>

#include "kernel/LatLon.h"
#include "kernel/String.h"

inline constexpr int32_t kRouteNavigatorRecord = 27;

// The destination tags of the gotos that name no stored waypoint.
enum : int32_t {
  kPositionGotoTag = 127,
  kMarkedPositionTag = 128,
  kMapFeatureTag = 20000,
};

// How a single-target goto was started.
enum : uint16_t {
  kGotoStoredWaypoint = 0,
  kGotoPositionKind = 1,
  kGotoMapFeatureKind = 2,
};

// Settings record 27, field for field in its stream order.
struct tRouteNavigationState {
  bool Navigating = false;
  bool NoSteer = false;
  bool WaypointMode = false;
  bool RouteMode = false;
  tLatLon Origin;
  tLatLon Destination;
  tString DestinationName;
  int32_t DestinationTag = 0;
  int16_t RouteSlot = -1;
  int16_t ActiveLeg = -1;
  bool LegFromVessel = false;
  int16_t TargetWaypoint = 0;
  uint16_t GotoKind = kGotoStoredWaypoint;
  bool Flagged = false;
  bool ReservedFlag = false;
  int16_t ReservedValue = 0;
  tLatLon FinalDestination;
  tString FinalDestinationName;
  int32_t FinalDestinationTag = 0;
};

// The saved navigation state, for every reader of record 27; a missing or
// corrupt record gives the defaults, which are stored back.
void LoadRouteNavigationState(tRouteNavigationState& state);

class tRouteNavigator {
public:
  // Accessors.
  bool IsNavigating() const { return state_.Navigating; }
  int16_t GetActiveRoute() const { return state_.RouteMode ? state_.RouteSlot : int16_t(-1); }
  int16_t GetActiveLeg() const;
  int16_t GetFromLeg() const;
  tLatLon GetOrigin() const;
  tLatLon GetDestination() const;
  tLatLon GetFinalDestination() const;
  tString GetDestinationName() const;
  tString GetFinalDestinationName() const;
  bool IsFlaggedWaypointGoto() const;
  const tRouteNavigationState& State() const { return state_; }
  double RemainingDistance() const { return remainingDistance_; }

  // Commands; origin is the vessel's position.
  void GotoPosition(const tLatLon& destination, const tLatLon& origin, const tString& name, int32_t tag,
                    bool noSteer);
  bool GotoWaypoint(int16_t slot, const tLatLon& origin, bool flagged);
  void GotoMapFeature(uint16_t kind, const tLatLon& destination, const tLatLon& origin, const tString& name,
                      int32_t tag);
  bool StartRoute(int16_t route, int16_t leg, bool chooseNearest, const tLatLon& origin, bool legFromVessel);
  void Restart(const tLatLon& origin);
  void Stop();
  void Restore();
  bool AdvanceOnArrival();
  bool AdvanceOnPassing() { return AdvanceOnArrival(); }
  void WaypointChanged(int16_t slot);
  void WaypointRenamed(int16_t slot, const tString& name);
  // These answer true when they stopped navigation.
  bool WaypointDeleted(int16_t slot);
  void RouteLegInserted(int16_t route, int16_t index);
  bool RouteLegRemoved(int16_t route, int16_t index);
  void RouteReversed(int16_t route);
  bool RouteDeleted(int16_t route);
  bool AllRoutesDeleted();
  bool AllWaypointsDeleted();
  void RecomputeRemainingDistance();

  // The leg of a route nearest to position (0: head for the first
  // waypoint first).
  static int16_t NearestLeg(int16_t route, const tLatLon& position);

private:
  bool StartLegToWaypoint(int16_t slot, const tLatLon& origin, bool immediate, const tString& fallbackName,
                          bool addRecent, const tString& finalName);
  bool SetActiveLeg(int16_t leg, bool fromPrevious, bool immediate);
  void SetFinalFromRoute();
  void SaveState();
  void ClearModes();

  tRouteNavigationState state_;
  double remainingDistance_ = 0.0;
};
