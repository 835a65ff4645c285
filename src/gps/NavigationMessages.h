#pragma once
// The navigation package's one message (package 14, number 0): the fix with
// the active leg's values, sent on every fix to each NavUpdate subscriber.
//
// A message belongs to its sender until it is sent, then to its receiver.

#include <cstdint>

#include "kernel/LatLon.h"
#include "kernel/Message.h"

inline constexpr int32_t kNavigationPackageId = 14;
inline constexpr int16_t kMsgNVNavUpdate = 0;
// The task's table covers numbers 0..6; none has a handler.
inline constexpr int16_t kNavigationMessageSlots = 7;

class tMsgNVNavUpdate : public tMessage {
public:
  explicit tMsgNVNavUpdate(int16_t key) : tMessage(kNavigationPackageId, kMsgNVNavUpdate), Key(key) {}

  int16_t Key;
  // From the last fix.
  uint8_t Valid = 0;
  uint8_t PositionValid = 0;
  uint8_t AltitudeValid = 0;
  uint8_t HeadingValid = 0;
  uint8_t Differential = 0;
  uint8_t Simulated = 0;
  uint8_t SimulatorMarker = 0;
  int32_t DifferentialMode = 0;
  double Latitude = 0.0;                // radians
  double Longitude = 0.0;               // radians
  double Altitude = 0.0;                // feet
  double SpeedOverGround = 0.0;         // knots
  double VerticalSpeed = 0.0;           // feet per minute
  double CourseOverGround = 0.0;        // radians
  double EstimatedPositionError = 0.0;  // feet
  // The active leg.
  uint8_t Navigating = 0;
  double DistanceToDestination = 0.0;  // nautical miles
  double Reserved = 0.0;
  double BearingToDestination = 0.0;    // radians, [0, 2π)
  double BearingFromDestination = 0.0;  // radians, [0, 2π)
  double LegCourseAbeam = 0.0;          // radians, [0, 2π)
  double CrossTrackError = 0.0;         // nautical miles, signed
  double DistanceToGo = 0.0;            // nautical miles along the leg; negative once past
  double VelocityMadeGood = 0.0;        // knots
  int32_t TimeToGo = 0;                 // seconds; 2147483647 when it cannot be reached
  // From the last fix.
  double RateOfTurn = 0.0;    // degrees per second
  double Heading = 0.0;       // degrees
  uint32_t ReportNumber = 0;  // the fix's (tGPSFix::ReportNumber)
  tLatLon LegOrigin;
  tLatLon LegDestination;
};
