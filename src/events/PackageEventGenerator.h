#pragma once
// The event generator's proxy (package 22), built on the caller's stack:
// posting operations, which send one of the package's messages to the
// "EventGenerator" task, and direct operations, which run on the caller's
// thread under the event generator's lock. Small on purpose: lower floors
// call the event generator through it.
//
// Posting operations may be called from any thread and touch no state; a
// post to a package that is not there is lost silently. Direct operations
// take the event generator's recursive lock themselves, so a caller may
// already hold it.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Package.h"

class tResourceID;
class tString;
struct tLatLon;

// Settings record 25: the last known position.
struct tLastPosition {
  double Latitude = 0.63092808884;   // radians
  double Longitude = -1.6727756241;  // radians
  double Altitude = 700.0;           // feet
  double Course = 0.0;               // radians; never returned as stored
};

class tPackageEventGenerator : public tPackage {
public:
  tPackageEventGenerator();

  // Posting operations.
  void RequestPulseUpdate(int32_t interval, tMailAddress requester);
  void CancelPulseUpdate(int32_t interval, tMailAddress requester);
  void RequestDelayedCallback(int32_t delay, uint16_t key, tMailAddress requester);
  void CancelDelayedCallback(uint16_t key, tMailAddress requester);
  void NavigateRoute(int16_t route, int16_t leg, uint8_t first, uint8_t second, uint8_t third);
  // The event is copied into the message before the send.
  void PostRedrawEvent(const int32_t& event);

  // Direct operations.
  void ResetToDefaults();
  void EnterDemoMode();
  void SetSoundRecord(int32_t first, int32_t second, int32_t third);
  void SetGpsInput(const int32_t record[6]);
  // The receiver's power-saving values last handed over (mode, interval ms,
  // four more).
  static void GetGpsInput(int32_t (&values)[6]);
  // Settings record 85, the demo mode: switching it off also ends the demo.
  void SaveDemoMode(bool on);
  void LoadDemoMode(bool& on);
  // Record 25 as stored, else the default position; the course is always 0.
  void LoadLastPosition(tLastPosition& record);
  void GotoWaypoint(int16_t slot);
  void GotoWaypointFlagged(int16_t slot);
  void GotoPosition(const tMercatorPoint& position);
  void GotoStoredPosition();
  void GotoMarkedPosition();
  void GotoMapFeature(const tResourceID& feature);
  void CancelNavigation();
  void RestartNavigation(const tLatLon& origin);
  void RouteLegInserted(int16_t route, int16_t index);
  void RouteLegRemoved(int16_t route, int16_t index);
  void RouteReversed(int16_t route);
  void RouteDeleted(int16_t route);
  void WaypointChanged(int16_t slot);
  void WaypointRenamed(int16_t slot, const tString& name);
  void WaypointDeleted(int16_t slot);
  void AllRoutesDeleted();
  void AllWaypointsDeleted();
  void SetTrailPageSlot(int16_t slot);
  // Settings record 86, the trail recorder's last points and the sonar
  // log's final flush; the group manager's shutdown calls it before it
  // saves everything.
  void SaveStateForShutdown();
  // A heading received in an HDG or HDM sentence (radians; a magnetic one is
  // made true with the current variation) for the NMEA 0183 data source:
  // item 54 and the heading in whole degrees, due again in 6000 ms.
  void StoreNmeaHeading(double radians, bool valid, bool magnetic);
  void ResetData35();
  void ClearSonarViewIds();
};

// Message 1 to the alarms package; message 11 to the event generator itself
// (the NMEA 2000 test link paces its sending by it).
void PostAlarmAcknowledged(int32_t alarm);
void PostAteCommand();
