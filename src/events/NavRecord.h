#pragma once
// The navigation record the navigation state keeps: the navigation
// package's update (the fix it repeats, the active leg's values and the
// leg itself), copied out of its message.
//
// A plain value; the navigation state's copies are guarded by the event
// generator's lock.

#include <cstdint>

#include "gps/GPSFix.h"
#include "kernel/LatLon.h"

class tMsgNVNavUpdate;

struct tNavRecord {
  tGPSFix Fix;
  uint8_t Navigating = 0;
  double DistanceToDestination = 0.0;  // nautical miles
  double Reserved = 0.0;
  double BearingToDestination = 0.0;    // radians
  double BearingFromDestination = 0.0;  // radians
  double LegCourseAbeam = 0.0;          // radians
  double CrossTrackError = 0.0;         // nautical miles, signed
  double DistanceToGo = 0.0;            // along the leg; negative once past the perpendicular
  double VelocityMadeGood = 0.0;        // knots
  int32_t TimeToGo = 0;                 // seconds
  tLatLon LegOrigin;
  tLatLon LegDestination;

  static tNavRecord From(const tMsgNVNavUpdate& update);
  tLatLon Position() const { return tLatLon{Fix.Latitude, Fix.Longitude}; }
};
