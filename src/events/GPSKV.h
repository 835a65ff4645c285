#pragma once
// The navigation state (tGPSKV): the system's one picture of where the
// vessel is and where it goes. It takes the navigation package's update
// after every fix and the GPS package's time, satellite and differential
// broadcasts; raises and clears the GPS, anchor, arrival, off-course and
// passing alarms, the alarm clock and the two timers; keeps the last
// position, the distance log, the trip computer, ETA and time-to-go;
// publishes position, speed, course and altitude as data items; carries
// every goto and route command to its route navigator and tells windows
// about changes (events 12 to 15 and 50).
//
// Everything is guarded by the event generator's lock; the handlers and
// commands take it themselves and raise their events after leaving it.

#include <cstdint>

#include "events/NavRecord.h"
#include "events/RouteNavigator.h"
#include "events/SettingsRecords.h"
#include "events/TrailRecorder.h"
#include "gps/GPSFix.h"
#include "gps/MagneticModel.h"
#include "kernel/DateTime.h"
#include "kernel/MailAddress.h"
#include "kernel/Maths.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Message.h"
#include "kernel/String.h"
#include "storage/values/DataSourceTable.h"

#include "kernel/LatLon.h"
class tMsgGPSatUpdate;
class tResourceID;

inline constexpr int32_t kTimeToGoCap = 360000;  // seconds (100 hours)
inline constexpr uint32_t kDemoPositionSaveMs = 10000;
inline constexpr uint32_t kHeadingChangeMs = 1000;

class tGPSKV {
public:
  // Start-up and reset.
  void RestoreLastPosition();
  void LoadSettings();
  // The GPS package's settings as the navigation state starts them.
  void ApplyGpsSettings();
  // Subscribes address to the GPS and navigation packages and restores the
  // route navigator.
  void Start(tMailAddress address);
  void RestoreNavigation();
  // Refreshes the chart highlights and notifies event 50. Called without the
  // event generator's lock.
  void NotifyNavigationChanged();

  // The event generator's task.
  // Every 5 ms tick, first thing of the demo tick: the trail replay runs its
  // step once a second.
  void TrailReplayTick();
  void BuildNmeaOutput(uint32_t sentenceFlags);
  void OnGpsMessage(int16_t number, const tMessageRef& message);
  void OnNavigationUpdate(const tMessageRef& message);
  void OnNavigationRecord(tNavRecord record);
  void OnTimeUpdate(const tDateTime& utc, const tDateTime& local);
  // The satellites the GPS package broadcast. They belong to their report:
  // those that came with a fix wait for its record, which follows them
  // through the navigation package (or came first); those of a report
  // without a fix wait while the unit still shows a fix, bridged, until it
  // is lost or a fix comes.
  void OnSatelliteUpdate(const tMessageRef& message);
  // The event generator's tick: a heading change held back by the once a
  // second limit is announced (event 12, raised by the caller) once its
  // time is up; true when it is due now. Under the lock.
  bool AnnounceHeldHeading();
  // Milliseconds until that is due; -1 when nothing is held. Under the lock.
  int32_t MsUntilHeldHeading() const;
  // Data from the selected GPS source came in.
  void RestartNoDataCountdown();
  void StartRoute(int16_t route, int16_t leg, uint8_t choose, uint8_t legFromVessel, uint8_t suppressPassing);

  // Gotos and the notices of route and waypoint edits.
  void GotoWaypoint(int16_t slot);
  void GotoWaypointFlagged(int16_t slot);
  void GotoPosition(const tLatLon& position);
  void GotoPositionNamed(const tLatLon& position, const tString& name);
  // To the feature's place under its name (line breaks as blanks); nothing
  // changes when the chart database no longer knows the feature.
  void GotoMapFeature(const tResourceID& feature);
  void CancelNavigation();
  void RestartNavigation(const tLatLon& origin);
  // A waypoint added to the active route (flag 1: at the active leg) or to
  // a new "Temporary Route" that starts at the current target; true on a
  // data-storage failure.
  bool ActivateRoute(int16_t waypoint) { return Activate(waypoint, false); }
  bool ActivateRouteWithFlag(int16_t waypoint) { return Activate(waypoint, true); }
  void RouteLegInserted(int16_t route, int16_t index);
  void RouteLegRemoved(int16_t route, int16_t index);
  void RouteDeleted(int16_t route);
  void WaypointChanged(int16_t slot);
  void WaypointRenamed(int16_t slot, const tString& name);
  void WaypointDeleted(int16_t slot);
  void AllRoutesDeleted();
  void AllWaypointsDeleted();
  // Switches the anchor alarm off; true when it was on.
  bool SwitchAnchorAlarmOff();
  // Settings record 24 as it stands now.
  void SaveNavigationAlarms();
  // The navigation alarm latches of a marked-position goto.
  void ResetAlarmLatchesForGoto();
  // The vessel position of the current navigation record.
  void TakeVesselPositionForGoto(tLatLon& position);

  // The copies the settings records' saves hand over.
  void SetNavigationAlarms(const tNavigationAlarmSettings& record);
  void SetCountUpTimer(const tTimerSettings& record);
  void SetCountdownTimer(const tTimerSettings& record);
  void SetAlarmClock(const tAlarmClockSettings& record);
  void SetTripSettings(const tTripSettings& record);
  void SetDifferentialOnly(bool on);
  void SetAlarmLatches(const tAlarmLatches& record);
  void SetKind1Alarms(bool on);

  // The trail the trails page replays (-1 none); the replay starts again
  // from its first point.
  void SetTrailPageSlot(int16_t slot);
  // The waypoint being edited (-1 none), under the event generator's lock.
  void SetEditedWaypoint(int16_t slot);

  // The GPS receiver's power-saving record (mode first, interval second).
  int32_t GpsInput[6] = {};
  int16_t TrailPageSlot = -1;
  int16_t EditedWaypoint = -1;
  // The trail replay: a window of up to 100 points from its base index.
  int32_t ReplayBase = 0;
  int32_t ReplayStep = 0;
  tLatLon ReplayPrevious;
  tTrailPoints ReplayWindow;
  int32_t ReplayCountdown = 0;

  tRouteNavigator RouteNavigator;
  tTrailRecorder TrailRecorder;

  // The destination's name, empty when not navigating. Caller holds the
  // event generator's lock.
  tString GetDestinationName() const { return Navigating ? DestinationName : tString(); }

  // What the data items and pages read.
  bool Navigating = false;  // a destination is being navigated to
  bool RouteData = false;   // leg data known
  bool ClockKnown = false;  // the navigation times are known
  bool TripValid = false;   // gates trip items (21, 22, 30/4, 30/5)
  // An arrival time only while the boat closes on the destination (and, for
  // the waypoint, within the shown time to go): 13 and 15, 16 and 18.
  bool WaypointEtaKnown = false;
  bool RouteEtaKnown = false;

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

  tDateTime WaypointEta;       // 13
  tDateTime WaypointTimeToGo;  // 14
  tDateTime WaypointEtaUtc;    // 15
  tDateTime RouteEta;          // 16
  tDateTime RouteTimeToGo;     // 17
  tDateTime RouteEtaUtc;       // 18
  tDateTime CurrentDate;       // 24, 97 (local)
  tDateTime UtcDate;           // 25

  // The magnetic variation of the position the unit shows: the one the RMC
  // sends and every conversion between true and magnetic uses. Set through
  // TakeModelVariation, which also hands it to readers that take no lock.
  tAngleOffset AutomaticVariation;
  tMagneticModel MagneticModel;  // gives the variation its base angle
  // The clock time (seconds since 2000) the model was last set to; until
  // then the model stands at its priming time, 2000.
  bool VariationTimeSet = false;
  int32_t VariationTime = 0;
  // Where the variation is taken while the unit shows no fix: its last real
  // fix; before any in this run, the one an earlier run kept (record 168,
  // which a factory reset and so the demonstration leave), else the last
  // position. With a fix, simulated or real, it is the fix's place.
  tLatLon VariationPlace;
  tLatLon VariationPosition() const {
    return Current.Fix.PositionValid != 0 ? Current.Position() : VariationPlace;
  }
  double SteerSide = 0.0;  // its sign picks "To" or "From" for the destination caption
  tString DestinationName;

  // The navigation records and the fix state.
  tNavRecord Current;
  tNavRecord Previous;
  // When a record was last announced (event 12); a heading that turns
  // alone is announced at most once every kHeadingChangeMs. HeadingHeld:
  // Current's heading turned from Previous's within that time; the tick
  // announces it when the time is up, whether or not a record follows.
  uint32_t PreviousAnnouncedAt = 0;
  bool HeadingHeld = false;
  // The report of the last record (its ReportNumber), and the satellite
  // broadcasts waiting for theirs: PendingSatellites for the record of
  // their fix, HeldSatellites (a report without a fix) while Current
  // carries the last fix over updates without one, until the fix time-out.
  uint32_t RecordReportNumber = 0;
  tMessageRef PendingSatellites;
  tMessageRef HeldSatellites;
  // The clock when the unit last held a fix: the time and date of its last
  // fix once it is lost.
  bool FixClockKnown = false;
  tDateTime FixClock;
  int16_t FixTimeout = 0;  // seconds until the position is declared invalid
  bool PositionSeen = true;
  bool PositionUnmoved = false;
  int32_t DifferentialLossCount = 0;
  // The no-data watch: seconds left before the GPS source counts as silent.
  int16_t NoDataCountdown = 10;
  bool NoData = false;
  bool TimeSettingsOffered = false;
  int32_t DemoCountdown = 800;  // ticks to the next demo step
  uint32_t LastUpdateTime = 0;
  tLastPosition LastPosition;
  // In demo mode the simulated position is kept as the last position, at
  // most every kDemoPositionSaveMs; when it was last stored.
  bool DemoPositionStored = false;
  uint32_t DemoPositionStoredAt = 0;
  // The satellite broadcast and the differential status, for the pages and
  // the GGA, GSA and GSV sentences.
  tGPSSatellite Satellites[kGPSSatelliteCount] = {};
  tGPSSatelliteTrack SatelliteTracks[kGPSSatelliteCount] = {};
  tGPSDops Dops;
  int32_t SatellitesInView = 0;
  int32_t SatellitesUsed = 0;  // the receiver's own count, 0 when it gave none
  int32_t CorrectionAge = 0;
  int32_t ReferenceStation = 0;
  // The unit's own position items (types 0, 2, 3, 4, 5, 30, 54).
  tDataSourceEntry PositionSource{tDeviceIdent(0)};

  // Copies of the settings records the navigation state works with.
  tNavigationAlarmSettings NavigationAlarms;  // 24
  tTimerSettings CountUpTimer;                // 38
  int32_t CountUpCount = 0;
  tTimerSettings CountdownTimer;  // 39
  int32_t CountdownRemaining = 0;
  tAlarmClockSettings AlarmClock;  // 40
  tTripSettings Trip;              // 41
  tTripValues TripData;            // 42
  bool DifferentialOnly = false;   // 65
  tAlarmLatches AlarmLatches;      // 76
  bool AlarmSwitch83 = false;      // 83: kind-1 differential alarms
  // Latches that are not stored.
  bool WithinArrivalRadius = false;
  bool PassedPerpendicular = false;
  bool SuppressPassing = false;
  bool FlaggedGoto = false;
  bool NavigationCancelled = false;
  bool NavigationShown = false;

  // Demo mode's tour (the event generator's 5 ms tick). OnDemoTick runs under
  // the event generator's lock and says what AfterDemoTick, without the
  // lock, must do: the step's page and windows, the restart, the burn-in.
  struct tDemoTickResult {
    bool NextPage = false;
    bool Restart = false;
  };
  tDemoTickResult OnDemoTick();
  void AfterDemoTick(const tDemoTickResult& result);
  // Ticks until OnDemoTick or AfterDemoTick next has work (the trail
  // replay's step, a demo step, the burn-in step); under the lock.
  int64_t TicksUntilDemoWork() const;
  // One tour step: the next row's page, chart view and slide; the row's
  // caption. Without the lock.
  const char* NextDemoPage();
  int32_t DemoTourIndex = 0;
  int32_t DemoStepCounter = 1;
  int32_t DemoIdleCounter = 6;
  bool DemoPaused = false;
  // The slide the slide viewer shows (the current card path).
  tString DemoSlide;

private:
  bool Activate(int16_t waypoint, bool atActiveLeg);
  // Every goto: goto state reset, latches, the vessel as origin.
  tLatLon PrepareGoto(bool flagged);
  void ResetGotoState();
  void SaveLatches();
  void UpdateNavigation(const tNavRecord& record);
  // Demo mode on arrival at a route's last waypoint: the route is reversed
  // in data storage and the navigator told. False when the active leg is
  // not a route's last, or the route has fewer than two points.
  bool ReverseRouteAtItsEnd();
  void StoreDemoPosition(const tNavRecord& record, const tMercatorPoint& gpsPosition);
  void PublishItems(const tNavRecord& record, const tDeviceIdent& selected);
  // The fix timed out: the published items that hold only with a position
  // are no longer valid, wherever they were published.
  void InvalidatePositionItems();
  // Takes a satellite broadcast. Caller holds the lock.
  void TakeSatellites(const tMsgGPSatUpdate& update);
  // A broadcast whose record is here: taken, or held while the unit shows
  // a real fix its report did not have. True when taken. Under the lock.
  bool PlaceSatellites(const tMessageRef& message);
  // After the record changed: the pending broadcast of its report placed,
  // the held one taken once no real fix is shown. True when any was taken.
  bool PlaceWaitingSatellites();
  bool ShowsRealFix() const { return Current.Fix.PositionValid != 0 && Current.Fix.Simulated == 0; }
  bool OfferTimeSettings();
  void WatchForNoData();
  // Every second: the variation of the position the unit shows, at the
  // clock's date.
  void FollowVariationClock(int32_t seconds);
  // The model's declination becomes the variation.
  void TakeModelVariation();
  void ReplayTrailStep();
  // False when the replay ended.
  bool LoadReplayWindow();

  tMailAddress address_;
};
