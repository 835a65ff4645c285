// The navigation state's start-up, settings, goto and route commands, and
// its NMEA 0183 sentences.

#include <cmath>

#include "alarms/InterfaceAlarms.h"
#include "database/PackageDatabase.h"
#include "events/ChartHighlights.h"
#include "events/EventGenerator.h"
#include "events/EventListeners.h"
#include "events/GPSKV.h"
#include "events/NmeaSentenceSink.h"
#include "events/PackageEventGenerator.h"
#include "gps/GPSReceiverStart.h"
#include "gps/NMEAOutput.h"
#include "gps/PackageGPS.h"
#include "gps/PackageNavigation.h"
#include "gps/Positions.h"
#include "kernel/Phrase.h"
#include "kernel/StartupFlags.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

// Restores position, settings and navigation when the event generator starts, carries out goto and
// route commands, and queues NMEA 0183 sentences from the resulting state. Start must come before
// navigation updates are needed, as it stores the mailbox address under which RestoreNavigation
// subscribes. Goto and route starts share one path: PrepareGoto clears the previous goto under the
// event generator's lock, RouteNavigator takes the new target, and listeners are told once that
// lock scope has closed. Storage and GPS settings are mostly read into locals first and copied
// into the shared members under the lock. BuildNmeaOutput works the other way, copying the members
// out before it formats most sentences.
constexpr int32_t kEventNavigationChanged = 50;
constexpr int32_t kPositionGotoPhrase = 355;
constexpr int32_t kCommandLineTestMode = 1;
constexpr double kOffCourseLowest = 0.001;
constexpr double kOffCourseHighest = 20.0;
constexpr const char* kTemporaryRouteName = "Temporary Route";
constexpr int32_t kNewWaypointKindFallback = 1;
constexpr tLastPosition kTestModePosition{0.6317762218722393, -1.6735748883232446, 0.0, 0.0};
// Start makes sure the position source has one reading for each of these types, so a type added
// here gets its placeholder there.
constexpr int32_t kDataItemTypes[] = {0, 2, 3, 4, 30, 5, 54};

// Shared with the event generator itself, so these methods exclude its ticks too. The holder takes
// it again in nested calls, as when PrepareGoto reaches SwitchAnchorAlarmOff, so it has to stay a
// lock its owner can re-enter.
tCriticalSection& CommandsLock() { return EventGenerator().Lock; }

int32_t Language() {
  // Language 34 uses the phrases of language 0; other values pass through unchanged.
  const int32_t language = tEventGenerator::ChosenLanguage();
  return language == 34 ? 0 : language;
}

}  // namespace

// The commands that notify call this after their own lock scope has closed, so listeners are not
// run inside it. Keep a new call outside the braces too.
void tGPSKV::NotifyNavigationChanged() {
  SendChartHighlights();
  tEventListeners::NotifyEvent(kEventNavigationChanged);
}

// Storage is read before the lock is taken; the members are then set in one hold, so a thread that
// takes the lock never finds a new latitude beside an old longitude.
void tGPSKV::RestoreLastPosition() {
  tLastPosition position;
  if (GetStartMode() == kCommandLineTestMode) {
    position = kTestModePosition;
    // The test position also replaces the stored one, so a later load finds the same place this
    // run started from.
    tPackageEventGenerator().SaveLastPosition(position);
  } else {
    tPackageEventGenerator().LoadLastPosition(position);
  }
  tNetworkSettings168 network;
  tPackageEventGenerator().LoadNetworkSettings168(network);
  const tLatLon kept{network.FirstDouble, network.SecondDouble};
  tLockScope lock(CommandsLock());
  LastPosition = position;
  Current.Fix.Latitude = position.Latitude;
  Current.Fix.Longitude = position.Longitude;
  Current.Fix.Altitude = position.Altitude;
  Current.Fix.CourseOverGround = position.Course;
  // The variation is there before anything converts an angle (the NMEA
  // 2000 node starts next): at the last real fix the node kept, unless it
  // kept none (0, 0), else at the last position.
  VariationPlace = kept.latitude != 0.0 || kept.longitude != 0.0 ? kept : Current.Position();
  // The model needs its time and place before TakeModelVariation takes the result from it; moved
  // up, that call would work from the model's earlier inputs.
  MagneticModelSetTime(MagneticModel, 0);
  MagneticModelSetPosition(MagneticModel, VariationPosition());
  TakeModelVariation();
}

// Records are loaded and corrected in locals, and the lock is taken only for the final copy.
// Storage access therefore does not hold up the ticks, and lock holders see the settings change
// together.
void tGPSKV::LoadSettings() {
  tPackageEventGenerator proxy;
  tNavigationAlarmSettings alarms;
  proxy.LoadNavigationAlarms(alarms);
  // Both limits are themselves allowed: 20.0 stays, while 0.0 or 25.0 becomes 1.0. The corrected
  // record is saved at once, so the next start loads a value in range.
  if (alarms.OffCourseLimit < kOffCourseLowest || alarms.OffCourseLimit > kOffCourseHighest) {
    alarms.OffCourseLimit = 1.0;
    proxy.SaveNavigationAlarms(alarms);
  }
  tTripSettings trip;
  proxy.LoadSettings41(trip);
  tTripValues tripData;
  proxy.LoadSettings42(tripData);
  tAlarmLatches latches;
  proxy.LoadSettings76(latches);
  // The anchor latch stands for the anchor alarm raised in this run, as the
  // sonar data's depth latches do. The alarm list starts empty, so the latch
  // starts clear: a boat still outside its circle raises the alarm again.
  // The other three stay as stored: they hold back what the goto has
  // announced already or was started without.
  latches.Anchor = false;
  tTrailRecordingSettings trails;
  proxy.LoadTrailRecording(trails);
  proxy.SaveTrailRecording(trails);
  tTimerSettings countdown;
  proxy.LoadSettings39(countdown);
  // A timer that was running at shutdown comes back stopped, in storage as well as in memory. The
  // same is done for the count-up timer below.
  countdown.On = false;
  proxy.SaveSettings39(countdown);
  tTimerSettings countUp;
  proxy.LoadSettings38(countUp);
  countUp.On = false;
  proxy.SaveSettings38(countUp);
  tAlarmClockSettings clock;
  proxy.LoadSettings40(clock);
  bool differentialOnly = false;
  proxy.LoadSettings65(differentialOnly);
  proxy.SaveSettings65(differentialOnly);
  bool kind1 = true;
  proxy.LoadSettings83(kind1);
  tPackageGPS gps;
  int32_t powerSaving[kPowerSavingValueCount];
  gps.ReadPowerSavingOptions(powerSaving);
  gps.WritePowerSavingOptions(powerSaving);
  tLockScope lock(CommandsLock());
  for (int32_t i = 0; i < kPowerSavingValueCount; ++i) GpsInput[i] = powerSaving[i];
  NavigationAlarms = alarms;
  Trip = trip;
  TripData = tripData;
  AlarmLatches = latches;
  CountdownTimer = countdown;
  // The countdown begins again from its full stored length; time that had already run off before
  // the restart is not restored.
  CountdownRemaining = countdown.Seconds;
  CountUpTimer = countUp;
  CountUpCount = 0;
  AlarmClock = clock;
  DifferentialOnly = differentialOnly;
  AlarmSwitch83 = kind1;
}

void tGPSKV::ApplyGpsSettings() {
  tPackageGPS gps;
  // The simulator never survives a restart.
  tSimulatorSettings simulator;
  gps.ReadSimulatorSettings(simulator);
  simulator.Simulate = false;
  gps.WriteSimulatorSettings(simulator);
  bool flag = false;
  gps.ReadOption21(flag);
  gps.WriteOption21(flag);
  gps.ReadOption68(flag);
  gps.WriteOption68(flag);
  gps.ReadOption80(flag);
  gps.WriteOption80(flag);
  gps.ApplyStoredSource();
  gps.ReadOption79(flag);
  // Test mode forces this option off whatever was stored, and the write below makes that the
  // stored choice.
  if (GetStartMode() == kCommandLineTestMode) flag = false;
  gps.WriteOption79(flag);
  tLockScope lock(CommandsLock());
  TimeSettingsOffered = false;
}

// Applies a pending choice of position source once the node has a result for it. The pending flag
// is tested twice because the lock is left in between: the first test avoids needless work, the
// second decides which caller goes on.
void tEventGenerator::ApplyPendingGpsSource() {
  {
    tLockScope lock(Lock);
    if (!GpsSourcePending) return;
  }
  // The selection is read under the NMEA 2000 host lock, with this one
  // left; the node calls this only after leaving the host lock. Without a
  // running node, or before the pass reported the position, the choice
  // waits.
  tVekt2kSourceSelection* selection = GetNmea2000SourceSelection();
  tVekt2kSourceResult result;
  // Returning here leaves GpsSourcePending set, so a later call tries again.
  if (selection == nullptr || !selection->GetEntry(kPositionSelection, result)) return;
  {
    tLockScope lock(Lock);
    // Another thread may have applied the choice while the lock was free. Testing and clearing in
    // one hold lets a single caller through for each pending choice.
    if (!GpsSourcePending) return;
    GpsSourcePending = false;
  }
  tDeviceIdent source;
  // The source is identified by its name alone; the class, type, address and flags are filled with
  // 0.
  source.DeviceClass = 0;
  source.DeviceType = 0;
  source.Name = tDeviceName{result.Name.Low, result.Name.High};
  source.SourceAddress = 0;
  source.DeviceFlags = 0;
  tPackageGPS().SetSourceSettings(source);
  // Comes after the source settings are set, so whatever the event starts finds the new source.
  TriggerNmea2000Event16();
}

void tGPSKV::Start(tMailAddress address) {
  tReceiverStart start;
  start.SetsClock = false;
  {
    tLockScope lock(CommandsLock());
    // Must be set before RestoreNavigation at the end, which subscribes with this member rather
    // than with the parameter.
    address_ = address;
    const tLatLon last{LastPosition.Latitude, LastPosition.Longitude};
    start.Position = last;
    start.Altitude = LastPosition.Altitude;
    for (int32_t type : kDataItemTypes) {
      const tDataIdent ident{type, 0, 0, 0};
      int32_t index = 0;
      // Only missing readings are added, as not valid and 0.0. A reading already present keeps its
      // value if Start runs again.
      if (!PositionSource.Readings.IndexOf(ident, index))
        PositionSource.Readings.Add(tDataValue(ident, false, 0.0));
    }
    // Follows the loop so that the table's entry is updated from the complete set of readings.
    EventGenerator().SourceTable.UpdateEntry(PositionSource);
  }
  // The receiver's set-up pauses two seconds: on a thread of its own, so
  // the event generator's ticks and pulses go on meanwhile.
  RequestReceiverStart(start);
  tPackageGPS gps;
  gps.SubscribeTime(0, address);
  gps.SubscribeSatellites(0, address);
  gps.SubscribeDGPSStatus(0, address);
  RestoreNavigation();
}

// Takes up the navigation that was active before the restart. The members set here mirror
// RouteNavigator, so they are read only after its Restore.
void tGPSKV::RestoreNavigation() {
  tLockScope lock(CommandsLock());
  tPackageNavigation navigation;
  // Dropping the subscription first lets this run again without adding a second one for the same
  // mailbox.
  navigation.UnsubscribeNavUpdate(0, address_);
  navigation.SubscribeNavUpdate(0, address_);
  RouteNavigator.Restore();
  FlaggedGoto = RouteNavigator.IsFlaggedWaypointGoto();
  Navigating = RouteNavigator.IsNavigating();
  DestinationName = RouteNavigator.GetDestinationName();
  // With nothing to resume, the shown and cancelled flags keep the values they had.
  if (Navigating || FlaggedGoto) {
    NavigationShown = true;
    NavigationCancelled = false;
  }
}

// Reads AlarmLatches without locking, so the caller must hold the lock, as both callers here do.
void tGPSKV::SaveLatches() { tPackageEventGenerator().SaveSettings76(AlarmLatches); }

// Clears what belongs to the goto being left, including the anchor alarm. It writes flags without
// locking, so call it with the lock held. Storage is written and committed only if the anchor
// alarm was really on, which spares a write on every ordinary goto.
void tGPSKV::ResetGotoState() {
  NavigationCancelled = true;
  NavigationShown = false;
  FlaggedGoto = false;
  if (SwitchAnchorAlarmOff()) {
    SaveNavigationAlarms();
    int32_t id = kNavigationAlarmsRecord;
    tInterfaceDataStorage().CommitObject(id, 0);
  }
}

// Returns whether the alarm was on before, so the caller knows if the stored record is now out of
// date. A second call in a row returns false.
bool tGPSKV::SwitchAnchorAlarmOff() {
  tLockScope lock(CommandsLock());
  const bool wasOn = NavigationAlarms.AnchorOn;
  NavigationAlarms.AnchorOn = false;
  return wasOn;
}

// The record is stored from a copy, so this method adds no hold of its own during the write. A
// caller that already holds the lock, as PrepareGoto's callers do, still holds it throughout.
void tGPSKV::SaveNavigationAlarms() {
  tNavigationAlarmSettings copy;
  {
    tLockScope lock(CommandsLock());
    copy = NavigationAlarms;
  }
  tPackageEventGenerator().SaveNavigationAlarms(copy);
}

// Unlike PrepareGoto, leaves the first latch clear and sets the other three, and does not touch
// the goto or anchor alarm settings.
void tGPSKV::ResetAlarmLatchesForGoto() {
  tLockScope lock(CommandsLock());
  AlarmLatches = tAlarmLatches{false, true, true, true};
  WithinArrivalRadius = PassedPerpendicular = SuppressPassing = false;
  SaveLatches();
}

void tGPSKV::TakeVesselPositionForGoto(tLatLon& position) {
  tLockScope lock(CommandsLock());
  position = Current.Position();
  NavigationCancelled = false;
}

// Common first step of a goto or route start; returns the vessel's position as the origin. Call it
// with the lock held and keep holding it until RouteNavigator has the new target, so nobody sees
// the old goto cleared without its successor. A set latch holds its alarm back: a flagged goto
// starts with all four set, an ordinary one with all four clear.
tLatLon tGPSKV::PrepareGoto(bool flagged) {
  ResetGotoState();
  WithinArrivalRadius = PassedPerpendicular = SuppressPassing = false;
  AlarmLatches = tAlarmLatches{flagged, flagged, flagged, flagged};
  SaveLatches();
  // ResetGotoState has just set this flag to true, so it can only be cleared after that call.
  NavigationCancelled = false;
  return Current.Position();
}

void tGPSKV::GotoWaypoint(int16_t slot) {
  {
    tLockScope lock(CommandsLock());
    const tLatLon origin = PrepareGoto(false);
    RouteNavigator.GotoWaypoint(slot, origin, false);
  }
  NotifyNavigationChanged();
}

void tGPSKV::GotoWaypointFlagged(int16_t slot) {
  {
    tLockScope lock(CommandsLock());
    const tLatLon origin = PrepareGoto(true);
    // Has to follow PrepareGoto, which clears the flag through ResetGotoState.
    FlaggedGoto = true;
    RouteNavigator.GotoWaypoint(slot, origin, true);
  }
  NotifyNavigationChanged();
}

void tGPSKV::GotoPosition(const tLatLon& position) {
  GotoPositionNamed(position, tString(GetPhrase(kPositionGotoPhrase, Language())));
}

void tGPSKV::GotoPositionNamed(const tLatLon& position, const tString& name) {
  {
    tLockScope lock(CommandsLock());
    const tLatLon origin = PrepareGoto(false);
    RouteNavigator.GotoPosition(position, origin, name, kPositionGotoTag, false);
  }
  NotifyNavigationChanged();
}

void tGPSKV::GotoMapFeature(const tResourceID& feature) {
  // A feature the database no longer knows has no place to go to: whatever
  // is navigated stays.
  tMapFeatureInfo info;
  // Tested before PrepareGoto, so a failed lookup leaves the present goto and its latches
  // untouched.
  if (tPackageDatabase().GetFeatureInfo(feature, info) != kFeatureFound) return;
  tString name = info.Name;
  // Line breaks become spaces so that the name stays on one line; "A\r\nB" turns into A and B with
  // two spaces between them.
  name.ReplaceUnit(MakeUnit('\r'), MakeUnit(' '));
  name.ReplaceUnit(MakeUnit('\n'), MakeUnit(' '));
  // A feature without a place of its own stands where the cursor was.
  const bool placed = info.Position.x != 0 || info.Position.y != 0;
  // Only (0, 0) counts as having no place; a feature at x = 0, y = 5 is used where it stands. The
  // cursor is read before the lock is taken.
  const tMercatorPoint cursor = placed ? info.Position : tPackageEventGenerator::GetChartCursor().Position;
  {
    tLockScope lock(CommandsLock());
    const tLatLon origin = PrepareGoto(false);
    // A feature without a place is handed over as a plain position under the feature's name, since
    // its identity as a map feature gives no target.
    if (placed)
      RouteNavigator.GotoMapFeature(kGotoMapFeatureKind, MercatorToLatLon(cursor), origin, name,
                                    kMapFeatureTag);
    else
      RouteNavigator.GotoPosition(MercatorToLatLon(cursor), origin, name, kPositionGotoTag, false);
  }
  NotifyNavigationChanged();
}

void tGPSKV::StartRoute(int16_t route, int16_t leg, uint8_t choose, uint8_t legFromVessel,
                        uint8_t suppressPassing) {
  {
    tLockScope lock(CommandsLock());
    const tLatLon origin = PrepareGoto(false);
    // Set after PrepareGoto, which clears it along with the arrival flags; the other way round the
    // caller's choice would be lost.
    SuppressPassing = suppressPassing != 0;
    RouteNavigator.StartRoute(route, leg, choose != 0, origin, legFromVessel != 0);
  }
  NotifyNavigationChanged();
}

// Also switches the anchor alarm off, through ResetGotoState.
void tGPSKV::CancelNavigation() {
  {
    tLockScope lock(CommandsLock());
    ResetGotoState();
    RouteNavigator.Stop();
    Navigating = false;
  }
  NotifyNavigationChanged();
}

// Passes on a new origin for the navigation in progress. Latches and arrival flags are left alone
// here, and listeners are not told.
void tGPSKV::RestartNavigation(const tLatLon& origin) {
  tLockScope lock(CommandsLock());
  RouteNavigator.Restart(origin);
}

void tGPSKV::RouteLegInserted(int16_t route, int16_t index) {
  {
    tLockScope lock(CommandsLock());
    RouteNavigator.RouteLegInserted(route, index);
  }
  NotifyNavigationChanged();
}

// RouteNavigator's answer decides whether the goto state is reset; listeners are told either way,
// as the route has changed. The deletion methods below follow the same pattern.
void tGPSKV::RouteLegRemoved(int16_t route, int16_t index) {
  {
    tLockScope lock(CommandsLock());
    if (RouteNavigator.RouteLegRemoved(route, index)) ResetGotoState();
  }
  NotifyNavigationChanged();
}

void tGPSKV::RouteDeleted(int16_t route) {
  {
    tLockScope lock(CommandsLock());
    if (RouteNavigator.RouteDeleted(route)) ResetGotoState();
  }
  NotifyNavigationChanged();
}

void tGPSKV::AllRoutesDeleted() {
  {
    tLockScope lock(CommandsLock());
    if (RouteNavigator.AllRoutesDeleted()) ResetGotoState();
  }
  NotifyNavigationChanged();
}

void tGPSKV::AllWaypointsDeleted() {
  {
    tLockScope lock(CommandsLock());
    if (RouteNavigator.AllWaypointsDeleted()) ResetGotoState();
  }
  NotifyNavigationChanged();
}

void tGPSKV::WaypointDeleted(int16_t slot) {
  {
    tLockScope lock(CommandsLock());
    if (RouteNavigator.WaypointDeleted(slot)) ResetGotoState();
  }
  NotifyNavigationChanged();
}

void tGPSKV::SetEditedWaypoint(int16_t slot) {
  tLockScope lock(CommandsLock());
  EditedWaypoint = slot;
}

// Only RouteNavigator is brought up to date; no change event is sent from here or from
// WaypointRenamed.
void tGPSKV::WaypointChanged(int16_t slot) {
  tLockScope lock(CommandsLock());
  RouteNavigator.WaypointChanged(slot);
}

void tGPSKV::WaypointRenamed(int16_t slot, const tString& name) {
  tLockScope lock(CommandsLock());
  RouteNavigator.WaypointRenamed(slot, name);
}

// Adds a waypoint to the active route, or builds a temporary route from the current target if no
// route is active. Returns true on failure and false on success. The lock is entered and left by
// hand so that StartRoute and RouteLegInserted, which notify listeners, run after it is free; an
// early return before Leave would keep it held.
bool tGPSKV::Activate(int16_t waypoint, bool atActiveLeg) {
  CommandsLock().Enter();
  tRouteNavigationState saved;
  LoadRouteNavigationState(saved);
  tInterfaceDataStorage storage;
  const bool existing = saved.RouteMode;
  int16_t route = saved.RouteSlot;
  int16_t insertAt = 0;
  bool failed = false;
  if (!existing) {
    // The current target becomes the first leg of a fresh temporary route.
    const tString temporary(kTemporaryRouteName);
    int16_t count = 0;
    storage.GetRouteCount(count);
    // Removes earlier temporary routes by name. Walking from the end keeps the remaining positions
    // valid: with three routes, deleting position 2 does not move 1 or 0.
    for (int16_t position = count - 1; position >= 0; --position) {
      int16_t slot = -1;
      tString name;
      if (storage.GetRouteSlot(position, slot) == 0 && storage.GetRouteName(slot, name) == 0 &&
          name == temporary)
        storage.DeleteRoute(slot);
    }
    route = -1;
    // The tests stop at the first failure, so a route that could not be added is never named.
    failed = storage.AddRoute(0, route) != 0 || route < 0 || storage.SetRouteName(route, temporary) != 0;
    int16_t first = -1;
    // A target that is already a stored waypoint is reused by its slot; any other target is first
    // saved as a new waypoint, because a route leg needs a slot to refer to.
    if (!failed && saved.WaypointMode && saved.GotoKind <= kGotoPositionKind &&
        saved.GotoKind == kGotoStoredWaypoint) {
      first = saved.TargetWaypoint;
    } else if (!failed) {
      tWaypointRecord record;
      record.Position = LatLonToMercator(saved.Destination);
      record.Name = saved.DestinationName;
      record.CreationTime = CurrentDate.ToSeconds();
      record.Symbol = EventGenerator().NewWaypointValue;
      // Outside waypoint mode there is no goto kind to take over, hence the fallback.
      record.Kind = saved.WaypointMode ? saved.GotoKind : kNewWaypointKindFallback;
      failed = storage.AddWaypoint(record, first) != 0 || first < 0;
    }
    if (!failed) failed = storage.InsertRouteLeg(route, 0, first) != 0;
    insertAt = 1;
  }
  if (!failed) {
    int16_t legs = 0;
    storage.GetRouteLegCount(route, legs);
    // In an active route of 4 legs with leg 2 active, the waypoint goes in at 2 and pushes the old
    // target to 3; without atActiveLeg it is appended at 4. A fresh route holds only the old
    // target, so the choice is index 0, before it, or index 1, after it.
    if (atActiveLeg) insertAt = existing ? saved.ActiveLeg : int16_t(0);
    if (!atActiveLeg) insertAt = legs;
    failed = storage.InsertRouteLeg(route, insertAt, waypoint) != 0 || storage.SaveRoute(route) != 0;
  }
  CommandsLock().Leave();
  if (failed) return true;
  // A fresh route starts at leg 0, which is the new waypoint or the old target depending on
  // atActiveLeg. In an existing route only an insertion at the active leg restarts navigation,
  // from the vessel to the new waypoint; an appended leg leaves the current goto running.
  if (!existing)
    StartRoute(route, 0, 0, 1, 0);
  else if (atActiveLeg)
    StartRoute(route, insertAt, 0, 1, 0);
  else
    RouteLegInserted(route, insertAt);
  return false;
}

// Switching the anchor alarm from on to off also cancels navigation; other changes do not. Like
// the setters below, it replaces only the copy in memory and leaves storing to others.
void tGPSKV::SetNavigationAlarms(const tNavigationAlarmSettings& record) {
  bool cancel = false;
  {
    tLockScope lock(CommandsLock());
    // Compared before the assignment below overwrites the old state.
    cancel = NavigationAlarms.AnchorOn && !record.AnchorOn;
    NavigationAlarms = record;
  }
  // Runs after the new record is in place, so SwitchAnchorAlarmOff finds the alarm already off and
  // ResetGotoState skips its save.
  if (cancel) CancelNavigation();
}

void tGPSKV::SetCountUpTimer(const tTimerSettings& record) {
  tLockScope lock(CommandsLock());
  CountUpTimer = record;
}

// CountdownRemaining is not changed here; of the methods in this file only LoadSettings sets it
// from the stored length.
void tGPSKV::SetCountdownTimer(const tTimerSettings& record) {
  tLockScope lock(CommandsLock());
  CountdownTimer = record;
}

void tGPSKV::SetAlarmClock(const tAlarmClockSettings& record) {
  tLockScope lock(CommandsLock());
  AlarmClock = record;
}

void tGPSKV::SetTripSettings(const tTripSettings& record) {
  tLockScope lock(CommandsLock());
  Trip = record;
}

void tGPSKV::SetDifferentialOnly(bool on) {
  tLockScope lock(CommandsLock());
  DifferentialOnly = on;
}

void tGPSKV::SetAlarmLatches(const tAlarmLatches& record) {
  tLockScope lock(CommandsLock());
  AlarmLatches = record;
}

void tGPSKV::SetKind1Alarms(bool on) {
  tLockScope lock(CommandsLock());
  AlarmSwitch83 = on;
}

// Queues the sentences chosen by mask, in a fixed order whatever the mask. Navigation values are
// copied in one short hold, so the sentences built from them agree with each other while
// formatting and queueing run without the lock.
void tGPSKV::BuildNmeaOutput(uint32_t mask) {
  tNMEANavigation navigation;
  tDateTime utc;
  tString destinationName;
  tLatLon destination;
  bool arrival = false, passed = false, navigating = false;
  int32_t activeLeg = -1, fromLeg = -1;
  double variation = 0.0;
  {
    tLockScope lock(CommandsLock());
    navigation.Fix = Current.Fix;
    navigation.Navigating = Current.Navigating;
    navigation.DistanceToDestination = Current.DistanceToDestination;
    navigation.BearingToDestination = Current.BearingToDestination;
    navigation.LegCourseAbeam = Current.LegCourseAbeam;
    navigation.CrossTrackError = Current.CrossTrackError;
    navigation.VelocityMadeGood = Current.VelocityMadeGood;
    utc = UtcDate;
    destinationName = RouteNavigator.GetDestinationName();
    destination = RouteNavigator.GetDestination();
    arrival = WithinArrivalRadius;
    passed = PassedPerpendicular;
    // Asked of RouteNavigator, separately from Current.Navigating above; this one decides whether
    // BWC is sent.
    navigating = RouteNavigator.IsNavigating();
    activeLeg = RouteNavigator.GetActiveLeg();
    fromLeg = RouteNavigator.GetFromLeg();
    variation = AutomaticVariation.Subtract(0.0);
  }
  tString sentence;
  if ((mask & kNMEAOutputAPB) != 0) {
    BuildGPAPB(navigation, destinationName, arrival, passed, activeLeg, sentence);
    QueueNmeaSentence(sentence);
  }
  if ((mask & kNMEAOutputGLL) != 0) {
    BuildGPGLL(navigation.Fix, utc, sentence);
    QueueNmeaSentence(sentence);
  }
  if ((mask & kNMEAOutputRMB) != 0) {
    BuildGPRMB(navigation, arrival, passed, fromLeg, activeLeg, destination.latitude, destination.longitude,
               sentence);
    QueueNmeaSentence(sentence);
  }
  if ((mask & kNMEAOutputBWC) != 0 && navigating) {
    BuildGPBWC(navigation, utc, destination, destinationName, activeLeg, sentence);
    // BWC can come back empty even while navigating; nothing is queued then.
    if (!sentence.IsEmpty()) QueueNmeaSentence(sentence);
  }
  if ((mask & kNMEAOutputRMC) != 0) {
    BuildGPRMC(navigation.Fix, utc, -variation, sentence);
    QueueNmeaSentence(sentence);
  }
  // Held to the end because the satellite members are passed to the builders directly instead of
  // being copied. The fix is still the earlier copy, so the satellites may be slightly newer than
  // it.
  tLockScope lock(CommandsLock());
  if ((mask & kNMEAOutputGGA) != 0) {
    BuildGPGGA(navigation.Fix, utc, Satellites, SatellitesUsed, Dops, CorrectionAge, ReferenceStation,
               sentence);
    QueueNmeaSentence(sentence);
  }
  if ((mask & kNMEAOutputGSA) != 0) {
    BuildGPGSA(navigation.Fix, Satellites, Dops, sentence);
    QueueNmeaSentence(sentence);
  }
  if ((mask & kNMEAOutputGSV) != 0) {
    tString views[kGSVSentenceCount];
    BuildGPGSV(SatellitesInView, Satellites, SatelliteTracks, views);
    QueueNmeaSentence(views[0]);
    // The satellites in view are spread over several sentences filled from the front, so the first
    // empty one ends the set. The first is queued without this test.
    for (int32_t i = 1; i < kGSVSentenceCount && !views[i].IsEmpty(); ++i) QueueNmeaSentence(views[i]);
  }
}
