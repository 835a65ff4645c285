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

#include "events/SettingsRecords.h"
#include "events/SonarLogSettings.h"

class tResourceID;
class tString;
struct tCursorTarget;
struct tLatLon;

// The focused chart page's cursor as other windows see it: whether it is
// on, where it is and the page's instance (0..3).
struct tChartCursor {
  bool Active = false;
  tMercatorPoint Position;
  int32_t Instance = 0;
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

  // Settings records: each load fills the record with its defaults, then
  // the stored fields, and writes a missing or short record back
  // completed; each save stores the record and hands it to the component
  // that works with it. A storage failure is not reported.
  void SaveSonarAlarms(const tSonarAlarmSettings& record);
  void LoadSonarAlarms(tSonarAlarmSettings& record);
  void SaveSonarInstallation(const tSonarInstallationSettings& record);
  void LoadSonarInstallation(tSonarInstallationSettings& record);
  void SaveSonarLogging(const tSonarLogSettings& record);
  void LoadSonarLogging(tSonarLogSettings& record);
  // The water-distance log: a short record is left as read, not written.
  void SaveSettings13(double log);
  void LoadSettings13(double& log);
  void SaveNavigationAlarms(const tNavigationAlarmSettings& record);
  void LoadNavigationAlarms(tNavigationAlarmSettings& record);
  // Record 25 as stored, else the default position (stored only when it is
  // not the second default); the course is always 0.
  void SaveLastPosition(const tLastPosition& record);
  void LoadLastPosition(tLastPosition& record);
  void SaveRecordingTrail(int16_t slot);
  void LoadRecordingTrail(int16_t& slot);
  void SaveSettings38(const tTimerSettings& record);
  void LoadSettings38(tTimerSettings& record);
  void SaveSettings39(const tTimerSettings& record);
  void LoadSettings39(tTimerSettings& record);
  void SaveSettings40(const tAlarmClockSettings& record);
  void LoadSettings40(tAlarmClockSettings& record);
  void SaveSettings41(const tTripSettings& record);
  void LoadSettings41(tTripSettings& record);
  void SaveSettings42(const tTripValues& record);
  void LoadSettings42(tTripValues& record);
  void SaveTrailRecording(const tTrailRecordingSettings& record);
  void LoadTrailRecording(tTrailRecordingSettings& record);
  void SaveSettings65(bool differentialOnly);
  void LoadSettings65(bool& differentialOnly);
  void SaveSettings76(const tAlarmLatches& record);
  void LoadSettings76(tAlarmLatches& record);
  void SaveSettings83(bool on);
  void LoadSettings83(bool& on);
  // Settings record 85: the flag takes effect when the event generator's
  // task handles the message the save posts.
  void SaveDemoMode(bool on);
  void LoadDemoMode(bool& on);
  // The distance log and running seconds of the event generator's core.
  void SaveSettings86(const tEventGeneratorCore& record);
  void LoadSettings86(tEventGeneratorCore& record);
  void SaveSettings89(int32_t value);
  void LoadSettings89(int32_t& value);
  // The default symbol of a new waypoint as the generator keeps it.
  int32_t GetNewWaypointValue();
  void SaveNetworkSettings162(const tNetworkSettings162& record);
  void LoadNetworkSettings162(tNetworkSettings162& record);
  void SaveNetworkSettings166(const tNetworkSettings166& record);
  void LoadNetworkSettings166(tNetworkSettings166& record);
  void SaveNetworkSettings167(const tNetworkSettings167& record);
  void LoadNetworkSettings167(tNetworkSettings167& record);
  void SaveNetworkSettings168(const tNetworkSettings168& record);
  void LoadNetworkSettings168(tNetworkSettings168& record);
  void GotoWaypoint(int16_t slot);
  void GotoWaypointFlagged(int16_t slot);
  void GotoPosition(const tMercatorPoint& position);
  void GotoStoredPosition();
  void GotoMarkedPosition();
  void GotoMapFeature(const tResourceID& feature);
  void CancelNavigation();
  void RestartNavigation(const tLatLon& origin);
  // The navigation restarted from where the vessel is now.
  void RestartNavigationHere();
  // The magnetic variation the navigation keeps for the position (radians,
  // east positive), read under the event generator's lock.
  double GetMagneticVariation();
  // The same without a lock, for any thread under any lock (the NMEA 2000
  // node's conversions); the navigation state publishes each new value.
  static double AutomaticVariation();
  static void PublishVariation(double radians);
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
  void SetEditedWaypoint(int16_t slot);
  // A value of the unit's own sources (sonar depth and water speed,
  // temperatures, NMEA 0183), read under the event generator's lock; false
  // when none holds it valid.
  bool GetOwnValue(int32_t dataType, uint8_t modifier, double& value);
  // The network's water temperature for the sonar log.
  void SetNetworkTemperature(float celsius, bool valid);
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
  // The chart cursor the focused chart page publishes and other windows
  // read; both under the kernel lock.
  static void PublishChartCursor(const tChartCursor& cursor);
  static tChartCursor GetChartCursor();
  // The current-sonar-slot word, under the event generator's lock: the
  // focused sonar chart page writes its page kind on every draw, the page
  // menus read it.
  static int32_t GetCurrentSonarSlot();
  static void SetCurrentSonarSlot(int32_t slot);
  // The slot of the waypoint the editor stored last, under the same lock.
  static int32_t GetLastStoredWaypoint();
  static void SetLastStoredWaypoint(int32_t slot);
  // What the selection searches of chart page instance 0..3 found under
  // its cursor (events/CursorTarget.h), read under the event generator's
  // lock; false, and the target left alone, for another instance.
  bool GetCursorTarget(int32_t instance, tCursorTarget& target);
  // Whether the navigation state holds a valid position fix.
  bool IsPositionFixValid();
  // The fix's position (radians) and the UTC date (seconds since 2000), read
  // under the event generator's lock; false while the fix is not valid.
  // simulated, when given, says whether the fix is the simulator's (the
  // demonstration's), read under the same hold.
  bool GetFixAndDate(tLatLon& position, int32_t& seconds, bool* simulated = nullptr);
  // The current fix's speed over ground (knots) and altitude (feet), read
  // once under the event generator's lock (the chart renderer, per job).
  void GetSpeedAndAltitude(double& knots, double& feet);
  // The menus chose the GPS source on the bus: the end of the selection
  // pass they start hands its position choice to the GPS package.
  void MarkGpsSourcePending();
  // Hands the network's GPS source to the GPS package when the menus asked
  // for it (see tEventGenerator::ApplyPendingGpsSource).
  void ApplyPendingGpsSource();
  // The version text of the chart render settings and the sonar
  // configuration file, "0.0" while neither gave one; the last one read
  // holds. The chart scan sets it from the render settings.
  void GetVersionText(tString& text);
  void SetVersionText(const tString& text);
};

// Message 1 to the alarms package; message 11 to the event generator itself
// (the NMEA 2000 test link paces its sending by it).
void PostAlarmAcknowledged(int32_t alarm);
void PostAteCommand();
