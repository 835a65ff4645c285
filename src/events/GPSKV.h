#pragma once
// The event generator's navigation state (tGPSKV), as far as it is built:
// the flags that gate the calculated data items, the values behind them,
// the destination and the automatic magnetic variation, which the data-value
// layer reads; the route navigator and the trail recorder it holds; and the
// operations the event generator's proxy, start-up and tick call, which do
// nothing yet apart from the navigation-changed notice.
//
// Everything is guarded by the event generator's lock
// (tEventGenerator::Lock); the operations take it themselves.

#include <cstdint>

#include "events/RouteNavigator.h"
#include "events/TrailRecorder.h"
#include "kernel/DateTime.h"
#include "kernel/MailAddress.h"
#include "kernel/Maths.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Message.h"
#include "kernel/String.h"

struct tLatLon;
class tResourceID;

class tGPSKV {
public:
  // Start-up and reset.
  void RestoreLastPosition() {}
  void LoadSettings() {}
  void ApplyGpsSettings() {}
  // Subscribes address to the GPS and navigation packages, applies the GPS
  // settings and restores the route navigator.
  void Start(tMailAddress address) {}
  // Refreshes the chart highlights and notifies event 50. Called without the
  // event generator's lock.
  void NotifyNavigationChanged();

  // The event generator's task.
  void OnDemoTick() {}
  void BuildNmeaOutput(uint32_t sentenceFlags) {}
  void OnGpsMessage(int16_t number, const tMessageRef& message) {}
  void OnNavigationUpdate(const tMessageRef& message) {}
  void StartRoute(int16_t route, int16_t leg, uint8_t first, uint8_t second, uint8_t third) {}

  // Gotos and the notices of route and waypoint edits.
  void GotoWaypoint(int16_t slot) {}
  void GotoWaypointFlagged(int16_t slot) {}
  void GotoPosition(const tLatLon& position) {}
  void GotoMapFeature(const tResourceID& feature) {}
  void CancelNavigation() {}
  void RestartNavigation(const tLatLon& origin) {}
  void RouteLegRemoved(int16_t route, int16_t index) {}
  void RouteDeleted(int16_t route) {}
  void WaypointChanged(int16_t slot) {}
  void WaypointRenamed(int16_t slot, const tString& name) {}
  void WaypointDeleted(int16_t slot) {}
  void AllRoutesDeleted() {}
  // Switches the anchor alarm off; true when it was on.
  bool SwitchAnchorAlarmOff() { return false; }
  // Settings record 24.
  void SaveNavigationAlarms() {}
  // The navigation alarm latches of a marked-position goto.
  void ResetAlarmLatchesForGoto() {}
  // The vessel position of the last navigation record; clears the flag
  // every goto clears.
  void TakeVesselPositionForGoto(tLatLon& position) {}

  // The trail the trails page shows; its loaded points start again.
  void SetTrailPageSlot(int16_t slot) { TrailPageSlot = slot; }

  // The GPS receiver's power-saving record (mode first, interval second).
  int32_t GpsInput[6] = {};
  // The trail the trails page shows, and what goes with it.
  int16_t TrailPageSlot = -1;

  tRouteNavigator RouteNavigator;
  tTrailRecorder TrailRecorder;

  // The destination's name, empty when not navigating. Caller holds the
  // event generator's lock.
  tString GetDestinationName() const { return Navigating ? DestinationName : tString(); }

  bool Navigating = false;  // a destination is being navigated to
  bool RouteData = false;   // the second navigation flag: leg data known
  bool ClockKnown = false;  // the navigation times are known
  bool TripValid = false;   // gates trip items (21, 22, 30/4, 30/5)

  // The navigation doubles, one per calculated data type (11 also serves 12).
  double BearingToWaypoint = 0.0;   // 6, radians
  double CourseToSteer = 0.0;       // 8, radians
  double CrossTrackError = 0.0;     // 9, nm, signed (positive: to the right)
  double DistanceToWaypoint = 0.0;  // 11, 12, nm
  double DistanceToRouteEnd = 0.0;  // 19, nm
  double TripDistance = 0.0;        // 21, nm
  double VelocityMadeGood = 0.0;    // 30/3, knots
  double TripAverageSpeed = 0.0;    // 30/4, knots
  double TripMaximumSpeed = 0.0;    // 30/5, knots
  int32_t TripTime = 0;             // 22, seconds

  // Date-time records of the calculated times (13 to 18), the current date
  // (24, 97 and the date fields) and a further date (25).
  tDateTime WaypointEta;       // 13
  tDateTime WaypointTimeToGo;  // 14
  tDateTime WaypointEtaUtc;    // 15
  tDateTime RouteEta;          // 16
  tDateTime RouteTimeToGo;     // 17
  tDateTime RouteEtaUtc;       // 18
  tDateTime CurrentDate;       // 24, 97
  tDateTime UtcDate;           // 25

  tAngleOffset AutomaticVariation;  // magnetic variation of the position
  double SteerSide = 0.0;           // its sign picks "From" or "To" for the destination caption
  tString DestinationName;
};
