#pragma once
// The least of the event generator's navigation state (tGPSKV) that the
// data-value layer reads, until the navigation state is built here: the
// flags that gate the calculated data items, the values behind them, the
// destination and the automatic magnetic variation. Everything is guarded by
// the event generator's lock (events/EventGeneratorSources.h).

#include <cstdint>

#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "kernel/String.h"

class tGPSKV {
public:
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
  double Odometer = 0.0;            // 20, nm
  double TripDistance = 0.0;        // 21, nm
  double VelocityMadeGood = 0.0;    // 30/3, knots
  double TripAverageSpeed = 0.0;    // 30/4, knots
  double TripMaximumSpeed = 0.0;    // 30/5, knots
  int32_t TripTime = 0;             // 22, seconds
  uint32_t RunningSeconds = 0;      // 26, seconds (shown in hours)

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
