// The navigation state's handlers: the navigation update after every fix
// and the GPS package's once-a-second time.

#include "events/GPSKV.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "alarms/InterfaceAlarms.h"
#include "alarms/RaiseAlarm.h"
#include "device/ModelTable.h"
#include "diagnostics/PackageTests.h"
#include "events/EventGenerator.h"
#include "events/EventListeners.h"
#include "events/PackageEventGenerator.h"
#include "gps/CourseLine.h"
#include "gps/GPSMessages.h"
#include "gps/GPSState.h"
#include "gps/NavigationMessages.h"
#include "gps/PackageGPS.h"
#include "gps/PackageNavigation.h"
#include "gps/PackageSerialServer.h"
#include "gps/Positions.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Time.h"
#include "kernel/UnitFactors.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/PackageWindowFactory.h"

namespace {

// The time settings offered on the first dated fix.
constexpr tInt32Pair kTimeSettingsWindowId{1, 2057};
// A receiver without a date yet reports years up to this one.
constexpr int16_t kLastUndatedYear = 2001;

enum : int32_t {
  kAlarmFixLost = 10,
  kAlarmFixAcquired = 11,
  kAlarmDifferentialLost = 12,
  kAlarmDifferentialAcquired = 13,
  kAlarmArrival = 14,
  kAlarmOffCourse = 15,
  kAlarmPassing = 16,
  kAlarmAnchor = 17,
  kAlarmNoGpsData = 19,
  kAlarmCountdown = 23,
  kAlarmCountUp = 24,
  kAlarmClockRing = 25,
  kAlarmKind1Lost = 29,
  kAlarmKind1Acquired = 30,
};

enum : int32_t {
  kEventNavigationRecord = 12,
  kEventSatellites = 13,
  kEventSecond = 14,
  kEventDifferential = 15,
};

constexpr int16_t kDefaultFixTimeout = 10;
constexpr int16_t kNoDataSeconds = 10;
constexpr int16_t kFixTimeoutMode0 = 5;
constexpr double kClearFraction = 0.9;
constexpr int32_t kDemoCountdownAfterFixLoss = 1000;

tCriticalSection& GPSKVLock() { return EventGenerator().Lock; }

// The fix is declared lost only after its source has been quiet for its
// quiet time and the next source's first fix (a second) had its chance, in
// whole seconds of the countdown: 5 s for a source that reports every
// second, more for one that reports every few seconds.
int16_t SecondsToOutwaitQuiet(uint32_t quietMs) { return int16_t((quietMs + 999) / 1000 + 2); }

// A heading that turned while nothing else changed: a boat swinging at
// anchor, or held at rest by its receiver. Announced at most once every
// kHeadingChangeMs, so that a compass sending ten times a second redraws
// the chart no more often than once a second.
bool HeadingTurned(const tNavRecord& a, const tNavRecord& b) {
  return a.Fix.HeadingValid != 0 && a.Fix.Heading != b.Fix.Heading;
}

bool Differs(const tNavRecord& a, const tNavRecord& b) {
  const tGPSFix &x = a.Fix, &y = b.Fix;
  if (x.Altitude != y.Altitude || x.Latitude != y.Latitude || x.Longitude != y.Longitude ||
      x.SpeedOverGround != y.SpeedOverGround || x.CourseOverGround != y.CourseOverGround ||
      x.Valid != y.Valid || x.PositionValid != y.PositionValid || x.AltitudeValid != y.AltitudeValid ||
      x.HeadingValid != y.HeadingValid || x.Differential != y.Differential || a.Navigating != b.Navigating ||
      a.LegCourseAbeam != b.LegCourseAbeam)
    return true;
  return b.Navigating != 0 && (a.DistanceToDestination != b.DistanceToDestination ||
                               a.BearingToDestination != b.BearingToDestination);
}

// The window factory's mode value (record 26's last field).
int32_t WindowFactoryMode() {
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  return settings.Value;
}

tDateTime Plus(const tDateTime& time, int64_t seconds) {
  tDateTime result;
  result.FromSeconds(int32_t(time.ToSeconds() + seconds));
  return result;
}

tDateTime Duration(int32_t seconds) {
  tDateTime result;
  result.FromSeconds(seconds);
  return result;
}

}  // namespace

tNavRecord tNavRecord::From(const tMsgNVNavUpdate& u) {
  tNavRecord r;
  r.Fix.Valid = u.Valid;
  r.Fix.PositionValid = u.PositionValid;
  r.Fix.AltitudeValid = u.AltitudeValid;
  r.Fix.HeadingValid = u.HeadingValid;
  r.Fix.Differential = u.Differential;
  r.Fix.Simulated = u.Simulated;
  r.Fix.SimulatorMarker = u.SimulatorMarker;
  r.Fix.DifferentialMode = u.DifferentialMode;
  r.Fix.Latitude = u.Latitude;
  r.Fix.Longitude = u.Longitude;
  r.Fix.Altitude = u.Altitude;
  r.Fix.SpeedOverGround = u.SpeedOverGround;
  r.Fix.VerticalSpeed = u.VerticalSpeed;
  r.Fix.CourseOverGround = u.CourseOverGround;
  r.Fix.EstimatedPositionError = u.EstimatedPositionError;
  r.Fix.RateOfTurn = u.RateOfTurn;
  r.Fix.Heading = u.Heading;
  r.Fix.ReportNumber = u.ReportNumber;
  r.Navigating = u.Navigating;
  r.DistanceToDestination = u.DistanceToDestination;
  r.Reserved = u.Reserved;
  r.BearingToDestination = u.BearingToDestination;
  r.BearingFromDestination = u.BearingFromDestination;
  r.LegCourseAbeam = u.LegCourseAbeam;
  r.CrossTrackError = u.CrossTrackError;
  r.DistanceToGo = u.DistanceToGo;
  r.VelocityMadeGood = u.VelocityMadeGood;
  r.TimeToGo = u.TimeToGo;
  r.LegOrigin = u.LegOrigin;
  r.LegDestination = u.LegDestination;
  return r;
}

void tGPSKV::OnGpsMessage(int16_t number, const tMessageRef& message) {
  switch (number) {
    case 1: {
      const auto* time = MessageAs<tMsgGPTimeUpdate>(message);
      OnTimeUpdate(time->Utc, time->Local);
      break;
    }
    case 3: OnSatelliteUpdate(message); break;
    case 4: {
      const auto* status = MessageAs<tMsgGPDGPSStatusUpdate>(message);
      {
        tLockScope lock(GPSKVLock());
        CorrectionAge = status->AgeOfCorrections;
        ReferenceStation = status->ReferenceStation;
      }
      tEventListeners::NotifyEvent(kEventDifferential);
      break;
    }
    default: break;
  }
}

void tGPSKV::OnSatelliteUpdate(const tMessageRef& message) {
  bool taken = false;
  {
    tLockScope lock(GPSKVLock());
    const uint32_t report = MessageAs<tMsgGPSatUpdate>(message)->ReportNumber;
    // Their fix is still on its way: until it is the record, the outputs
    // and pages go on with the fix they have and its satellites.
    if (report != 0 && int32_t(report - RecordReportNumber) > 0) {
      PendingSatellites = message;
      return;
    }
    // Newer than any still waiting for its record.
    if (report == 0) PendingSatellites = tMessageRef();
    taken = PlaceSatellites(message);
  }
  if (taken) tEventListeners::NotifyEvent(kEventSatellites);
}

bool tGPSKV::PlaceSatellites(const tMessageRef& message) {
  const tMsgGPSatUpdate& update = *MessageAs<tMsgGPSatUpdate>(message);
  if (update.WithFix == 0 && ShowsRealFix()) {
    // A fix the source no longer gives goes out with its own satellites,
    // never with those of the reports that lost it.
    HeldSatellites = message;
    return false;
  }
  HeldSatellites = tMessageRef();
  TakeSatellites(update);
  return true;
}

bool tGPSKV::PlaceWaitingSatellites() {
  if (PendingSatellites &&
      int32_t(MessageAs<tMsgGPSatUpdate>(PendingSatellites)->ReportNumber - RecordReportNumber) <= 0) {
    const tMessageRef pending = PendingSatellites;
    PendingSatellites = tMessageRef();
    return PlaceSatellites(pending);
  }
  if (!HeldSatellites || ShowsRealFix()) return false;
  TakeSatellites(*MessageAs<tMsgGPSatUpdate>(HeldSatellites));
  HeldSatellites = tMessageRef();
  return true;
}

void tGPSKV::TakeSatellites(const tMsgGPSatUpdate& update) {
  for (int32_t i = 0; i < kGPSSatelliteCount; ++i) {
    Satellites[i] = update.Satellites[i];
    SatelliteTracks[i] = update.Tracks[i];
  }
  Dops = update.Dops;
  SatellitesInView = update.SatelliteCount;
  SatellitesUsed = update.SatellitesUsed;
}

void tGPSKV::OnNavigationUpdate(const tMessageRef& message) {
  OnNavigationRecord(tNavRecord::From(*MessageAs<tMsgNVNavUpdate>(message)));
}

void tGPSKV::OnNavigationRecord(tNavRecord r) {
  tEventGenerator& generator = EventGenerator();
  double moved = 0.0;
  bool changed = false;
  bool satellites = false;
  bool offerTimeSettings = false;
  // Read before the lock: the GPS state calls into the event generator
  // under its own lock.
  tDeviceIdent selected;
  tPackageGPS().GetSourceSettings(selected);
  const bool demo = generator.DemoModeFlag.load() != 0;
  const tMercatorPoint gpsPosition =
      demo && r.Fix.Simulated != 0 ? GetGPSState().GetMercatorPosition() : tMercatorPoint();
  {
    tLockScope lock(GPSKVLock());
    tGPSFix& fix = r.Fix;
    const tGPSFix current = Current.Fix;
    if (fix.DifferentialMode == 0) fix.Differential = 0;
    if (fix.Valid != 0) {
      if (NoData && ProductHasChart() == 0) tInterfaceAlarms::ClearAlarm(kAlarmNoGpsData);
      NoData = false;
      NoDataCountdown = kNoDataSeconds;
    }
    if (DifferentialOnly && fix.PositionValid != 0) {
      PositionSeen = true;
      if (fix.Differential == 0) fix.PositionValid = fix.AltitudeValid = 0;
    }
    const uint32_t now = GetMilliseconds();
    if (Differs(r, Previous) ||
        (HeadingTurned(r, Previous) && now - PreviousAnnouncedAt >= kHeadingChangeMs)) {
      Previous = r;
      PreviousAnnouncedAt = now;
      changed = true;
    }
    HeadingHeld = HeadingTurned(r, Previous);
    if (fix.PositionValid != 0 && fix.Simulated == 0) {
      LastPosition = tLastPosition{fix.Latitude, fix.Longitude, fix.Altitude, fix.CourseOverGround};
      tPackageEventGenerator().SaveLastPosition(LastPosition);
    } else if (fix.PositionValid != 0 && demo) {
      StoreDemoPosition(r, gpsPosition);
    }
    const bool currentReal = current.PositionValid != 0 && current.Simulated == 0;
    const bool realPosition = fix.PositionValid != 0;
    bool fixSteps = true;
    if (fix.PositionValid == 0) {
      // One missing fix is bridged; the fix time-out decides.
      if (currentReal)
        fix.PositionValid = 1;
      else
        fixSteps = false;
    } else {
      const int32_t mode = GpsInput[0];
      FixTimeout = mode == 0   ? kFixTimeoutMode0
                   : mode == 2 ? int16_t(GpsInput[1] / 1000 * 3 + 4)
                               : kDefaultFixTimeout;
      FixTimeout = std::max(FixTimeout, SecondsToOutwaitQuiet(GetGPSState().PositionQuietMs()));
    }
    if (fixSteps && fix.Simulated != 0) {
      if (currentReal) {
        RaiseAlarmWithText(kAlarmFixLost);
        DemoCountdown = kDemoCountdownAfterFixLoss;
      }
    } else if (fixSteps) {
      if (realPosition && OfferTimeSettings()) offerTimeSettings = true;
      const bool kind1 = fix.DifferentialMode == 1;
      if (current.PositionValid == 0 || current.Simulated != 0) {
        // A fix is acquired. The clock's second held here may still be the
        // one before the fix gave the clock its date, or none yet after a
        // start: the model goes on following the clock (OnTimeUpdate).
        FollowVariationClock(UtcDate.ToSeconds());
        if (fix.Differential == 0 || !AlarmSwitch83)
          RaiseAlarmWithText(kAlarmFixAcquired);
        else
          RaiseAlarmWithText(kind1 ? kAlarmKind1Acquired : kAlarmDifferentialAcquired);
      } else {
        bool loss = false;
        if (current.Differential == 0) {
          if (fix.Differential != 0) {
            DifferentialLossCount = 1;
            if (!kind1)
              RaiseAlarmWithText(kAlarmDifferentialAcquired);
            else if (AlarmSwitch83)
              RaiseAlarmWithText(kAlarmKind1Acquired);
          } else {
            loss = true;
          }
        } else if (fix.Differential == 0) {
          loss = true;
        }
        if (loss && DifferentialLossCount != 0) {
          const int32_t was = DifferentialLossCount++;
          if (was == 1) {
            fix.Differential = 1;
            fix.DifferentialMode = current.DifferentialMode;
          } else if (was == 2) {
            DifferentialLossCount = 0;
            if (current.DifferentialMode == 1 && AlarmSwitch83)
              RaiseAlarmWithText(kAlarmKind1Lost);
            else if (current.DifferentialMode == 2)
              RaiseAlarmWithText(kAlarmDifferentialLost);
          }
        }
      }
    }
    if (fixSteps && fix.Simulated == current.Simulated && current.PositionValid != 0) {
      moved = MercatorDistanceNm(tLatLon{current.Latitude, current.Longitude}, r.Position());
    }
    if (fixSteps && Trip.Counting && fix.SpeedOverGround >= Trip.SpeedThreshold) {
      const int32_t n = TripData.SampleCount;
      TripData.SampleCount = n + 1;
      TripData.AverageSpeed = (n * TripData.AverageSpeed + fix.SpeedOverGround) / (n + 1);
      TripData.FirstDistance += moved;
      TripData.SecondDistance += moved;
      TripData.MaximumSpeed = std::max(TripData.MaximumSpeed, fix.SpeedOverGround);
      tPackageEventGenerator().SaveSettings42(TripData);
    }
    LastUpdateTime = now;
    if (fix.PositionValid != 0 && ClockKnown) {
      FixClock = UtcDate;
      FixClockKnown = true;
    }
    const bool continuous = current.PositionValid != 0 && current.Simulated == fix.Simulated;
    Current = r;
    if (r.Fix.ReportNumber != 0) RecordReportNumber = r.Fix.ReportNumber;
    satellites = PlaceWaitingSatellites();
    PublishItems(r, selected);
    if (!(fix.Simulated != 0 && WindowFactoryMode() != 0)) TrailRecorder.RecordFix(continuous, r);
    PositionUnmoved = moved <= 0.0;
    if (realPosition && fix.Simulated == 0) VariationPlace = r.Position();
    MagneticModelSetPosition(MagneticModel, VariationPosition());
    TakeModelVariation();
    const tLatLon origin = RouteNavigator.GetOrigin(), destination = RouteNavigator.GetDestination();
    if (r.Navigating != 0 && r.LegOrigin.Equals(origin) && r.LegDestination.Equals(destination))
      UpdateNavigation(r);
  }
  if (moved > 0.0 && r.Fix.Simulated == 0) {
    tLockScope lock(GPSKVLock());
    generator.CoreRecord.DistanceLog += moved;
  }
  if (r.Fix.PositionValid != 0)
    generator.SonarData.Logger.SetPosition(LatLonToMercator(r.Position()), float(r.Fix.SpeedOverGround),
                                           float(r.Fix.CourseOverGround), r.Fix.AltitudeValid != 0,
                                           float(r.Fix.Altitude));
  if (offerTimeSettings) tInterfaceGroupManager().OpenWindow(kTimeSettingsWindowId);
  if (changed) tEventListeners::NotifyEvent(kEventNavigationRecord);
  if (satellites) tEventListeners::NotifyEvent(kEventSatellites);
}

// Once a run, the first real fix that brings a date offers the time
// settings, unless the clock was set by hand or the unit runs its burn-in.
// Caller holds the event generator's lock.
bool tGPSKV::OfferTimeSettings() {
  if (TimeSettingsOffered || !PositionSeen || UtcDate.Year <= kLastUndatedYear) return false;
  uint8_t burnIn = 0;
  tPackageTests::ReadBurnInMode(burnIn);
  if (burnIn != 0) return false;
  uint8_t manual = 0;
  if (tPackageGPS().GetManualClockFlag(manual) != 0) return false;
  TimeSettingsOffered = true;
  return true;
}

// The items go into the selected GPS source's entry when the event
// generator keeps it, else into the unit's own position source. Readers
// take each in its data type's unit: the heading in radians and the
// position error in nautical miles, where the fix keeps degrees and feet.
void tGPSKV::PublishItems(const tNavRecord& r, const tDeviceIdent& selected) {
  const tGPSFix& f = r.Fix;
  const bool position = f.PositionValid != 0;
  struct tItem {
    int32_t Type;
    double Value;
    bool Valid;
  };
  const tItem items[] = {
      {0, f.Altitude, f.AltitudeValid != 0},
      {54, f.Heading * kRadiansPerDegree, f.HeadingValid != 0},
      {2, f.Latitude, position},
      {3, f.Longitude, position},
      // No error was measured (no dilution came with the fixes, or they
      // are simulated): its 0 is not an accuracy.
      {4, f.EstimatedPositionError * kNauticalMilesPerFoot, position && f.EstimatedPositionError > 0.0},
      {30, f.SpeedOverGround, position},
      {5, f.CourseOverGround, position},
  };
  auto write = [&items](tDataValueList& readings) {
    for (const tItem& item : items) {
      const tDataIdent ident{item.Type, 0, 0, 0};
      tDataValue* stored = readings.FindStored(ident);
      if (stored == nullptr) {
        readings.Add(tDataValue(ident, item.Valid, double(float(item.Value))));
        continue;
      }
      stored->Value = double(float(item.Value));
      stored->SetValid(item.Valid);
    }
  };
  write(PositionSource.Readings);
  tDataSourceTable& table = EventGenerator().SourceTable;
  int32_t index = -1;
  if (table.FindIndex(selected, index) != tDataSourceTable::kFound &&
      table.FindIndex(PositionSource.Device, index) != tDataSourceTable::kFound) {
    table.UpdateEntry(PositionSource);
    return;
  }
  tDataSourceEntry& entry = table.At(index);
  write(entry.Readings);
  entry.LastUpdate = GetMilliseconds();
}

void tGPSKV::InvalidatePositionItems() {
  // The class-0 table holds the unit's position sources only.
  constexpr int32_t kPositionItems[] = {2, 3, 4, 30, 5};
  auto invalidate = [&kPositionItems](tDataValueList& readings) {
    for (int32_t type : kPositionItems) {
      tDataValue* stored = readings.FindStored(tDataIdent{type, 0, 0, 0});
      if (stored != nullptr) stored->SetValid(false);
    }
  };
  invalidate(PositionSource.Readings);
  tDataSourceTable& table = EventGenerator().SourceTable;
  for (int32_t i = 0; i < table.Count(); ++i) invalidate(table.At(i).Readings);
}

void tGPSKV::UpdateNavigation(const tNavRecord& r) {
  if (!NavigationCancelled) NavigationShown = true;
  Navigating = RouteNavigator.IsNavigating();
  RouteData = true;
  DistanceToWaypoint = r.DistanceToDestination;
  BearingToWaypoint = r.BearingToDestination;
  CourseToSteer = r.LegCourseAbeam;
  CrossTrackError = r.CrossTrackError;
  VelocityMadeGood = r.VelocityMadeGood;
  DestinationName = RouteNavigator.GetDestinationName();
  if (WindowFactoryMode() == 1) return;
  const int32_t t = std::min(r.TimeToGo, kTimeToGoCap);
  WaypointTimeToGo = Duration(t);
  WaypointEta = Plus(CurrentDate, t);
  WaypointEtaUtc = Plus(UtcDate, t);
  // The capped time stands for "a long way off" (and for a boat that does
  // not close at all, whose time to go is the navigation package's
  // largest): the clock plus the cap would be a plausible, wrong arrival.
  WaypointEtaKnown = r.VelocityMadeGood > 0.0 && r.TimeToGo < kTimeToGoCap;
  DistanceToRouteEnd = RouteNavigator.RemainingDistance() + r.DistanceToDestination;
  const int64_t routeSeconds = r.VelocityMadeGood <= 0.0
                                   ? kTimeToGoCap
                                   : std::llround(DistanceToRouteEnd / r.VelocityMadeGood * 3600.0);
  RouteTimeToGo = Duration(int32_t(std::min<int64_t>(routeSeconds, kTimeToGoCap)));
  RouteEta = Plus(CurrentDate, routeSeconds);
  RouteEtaUtc = Plus(UtcDate, routeSeconds);
  RouteEtaKnown = r.VelocityMadeGood > 0.0;

  if (FlaggedGoto || r.Fix.PositionValid == 0) return;
  const bool demo = EventGenerator().DemoModeFlag.load() != 0;
  const double distance = r.DistanceToDestination;
  if (NavigationAlarms.AnchorOn) {
    if (!AlarmLatches.Anchor && distance >= NavigationAlarms.AnchorRadius) {
      AlarmLatches.Anchor = true;
      RaiseAlarmWithText(kAlarmAnchor);
    } else if (AlarmLatches.Anchor && distance <= kClearFraction * NavigationAlarms.AnchorRadius) {
      tInterfaceAlarms::ClearAlarm(kAlarmAnchor);
      AlarmLatches.Anchor = false;
    }
  } else {
    const double crossTrack = std::fabs(r.CrossTrackError);
    if (!AlarmLatches.OffCourse && NavigationAlarms.OffCourseOn &&
        crossTrack >= NavigationAlarms.OffCourseLimit) {
      AlarmLatches.OffCourse = true;
      if (!demo) RaiseAlarmWithText(kAlarmOffCourse);
    } else if (AlarmLatches.OffCourse && crossTrack <= kClearFraction * NavigationAlarms.OffCourseLimit) {
      tInterfaceAlarms::ClearAlarm(kAlarmOffCourse);
      AlarmLatches.OffCourse = false;
    }
    bool advanced = false;
    if (distance <= NavigationAlarms.ArrivalRadius) {
      WithinArrivalRadius = true;
      if (!AlarmLatches.Arrival && NavigationAlarms.ArrivalOn) {
        AlarmLatches.Arrival = AlarmLatches.Passing = true;
        if (!demo) RaiseAlarmWithText(kAlarmArrival);
      }
      // A reversed route's active leg already leads back from the end just
      // reached, unless that leg came from the vessel: its target is still
      // the end, and the leg after it leads back. Advancing past it as well
      // would skip a waypoint, and end a two-point route.
      const bool fromVessel = RouteNavigator.State().LegFromVessel;
      if (demo && ReverseRouteAtItsEnd())
        advanced = !fromVessel || RouteNavigator.AdvanceOnArrival();
      else
        advanced = RouteNavigator.AdvanceOnArrival();
    } else if (r.DistanceToGo >= 0.0) {
      SuppressPassing = false;
    } else if (!SuppressPassing) {
      PassedPerpendicular = true;
      if (!AlarmLatches.Passing && NavigationAlarms.PassingOn) {
        AlarmLatches.Passing = true;
        if (!demo) RaiseAlarmWithText(kAlarmPassing);
      }
      advanced = RouteNavigator.AdvanceOnPassing();
    }
    if (advanced) {
      WithinArrivalRadius = PassedPerpendicular = false;
      AlarmLatches.Arrival = AlarmLatches.Passing = false;
      SuppressPassing = false;
    }
  }
  SaveLatches();
}

bool tGPSKV::ReverseRouteAtItsEnd() {
  const int16_t route = RouteNavigator.GetActiveRoute();
  const int16_t leg = RouteNavigator.GetActiveLeg();
  if (route < 0 || leg < 0) return false;
  tInterfaceDataStorage storage;
  int16_t count = 0;
  if (storage.GetRouteLegCount(route, count) != 0 || count < 2 || leg != count - 1) return false;
  uint8_t reversed = 0;
  if (storage.GetRouteFlag(route, reversed) != 0 || storage.SetRouteFlag(route, reversed ? 0 : 1) != 0)
    return false;
  RouteNavigator.RouteReversed(route);
  return true;
}

// The demo's simulated voyage is where the unit starts next time. Saved
// every kDemoPositionSaveMs rather than on every fix, to spare the store.
void tGPSKV::StoreDemoPosition(const tNavRecord& r, const tMercatorPoint& gpsPosition) {
  const uint32_t now = GetMilliseconds();
  if (DemoPositionStored && now - DemoPositionStoredAt < kDemoPositionSaveMs) return;
  DemoPositionStored = true;
  DemoPositionStoredAt = now;
  const tLatLon position = MercatorToLatLon(gpsPosition);
  LastPosition = tLastPosition{position.latitude, position.longitude, r.Fix.Altitude, r.Fix.CourseOverGround};
  tPackageEventGenerator().SaveLastPosition(LastPosition);
}

bool tGPSKV::AnnounceHeldHeading() {
  if (MsUntilHeldHeading() != 0) return false;
  // Only the heading differs from the record announced last.
  Previous.Fix.Heading = Current.Fix.Heading;
  PreviousAnnouncedAt = GetMilliseconds();
  HeadingHeld = false;
  return true;
}

int32_t tGPSKV::MsUntilHeldHeading() const {
  if (!HeadingHeld) return -1;
  const int32_t waited = int32_t(GetMilliseconds() - PreviousAnnouncedAt);
  return waited >= int32_t(kHeadingChangeMs) ? 0 : int32_t(kHeadingChangeMs) - waited;
}

void tGPSKV::OnTimeUpdate(const tDateTime& utc, const tDateTime& local) {
  bool lost = false;
  bool satellites = false;
  {
    tLockScope lock(GPSKVLock());
    UtcDate = utc;
    CurrentDate = local;
    ClockKnown = true;
    if (Current.Fix.PositionValid != 0) PositionSeen = true;
    FollowVariationClock(utc.ToSeconds());
    if (--FixTimeout < 1) {
      if (Current.Fix.PositionValid != 0 && Current.Fix.Simulated == 0) RaiseAlarmWithText(kAlarmFixLost);
      lost = Current.Fix.PositionValid != 0;
      tPackageNavigation().ClearState();
      Current.Fix.Differential = 0;
      Current.Fix.PositionValid = 0;
      // The record the next one is compared with has lost it too: a fix
      // that comes back at the same place is a change.
      Previous.Fix.PositionValid = 0;
      FixTimeout = 0;
      InvalidatePositionItems();
      TrailRecorder.RecordFix(false, Current);
      // The bridge is over: the satellites the reports gave meanwhile are
      // the ones of a unit without a fix.
      satellites = PlaceWaitingSatellites();
    }
    WatchForNoData();
    if (AlarmClock.On && local.Hour == AlarmClock.Time.Hour && local.Minute == AlarmClock.Time.Minute &&
        local.Second == AlarmClock.Time.Second)
      RaiseAlarmWithText(kAlarmClockRing);
    if (CountdownTimer.On && CountdownRemaining > 0 && --CountdownRemaining == 0 && CountdownTimer.AlarmOn)
      RaiseAlarmWithText(kAlarmCountdown);
    if (CountUpTimer.On && CountUpCount >= 0 && ++CountUpCount == CountUpTimer.Seconds &&
        CountUpTimer.AlarmOn)
      RaiseAlarmWithText(kAlarmCountUp);
    if (Trip.Counting && Current.Fix.SpeedOverGround >= Trip.SpeedThreshold &&
        Current.Fix.PositionValid != 0) {
      ++TripData.SecondsMoving;
      tPackageEventGenerator().SaveSettings42(TripData);
    }
    TripValid = Trip.Counting;
    TripDistance = TripData.FirstDistance;
    TripTime = TripData.SecondsMoving;
    TripAverageSpeed = TripData.AverageSpeed;
    TripMaximumSpeed = TripData.MaximumSpeed;
  }
  // The record changed: the pages that follow it (the steer screen) mark
  // the fix lost now, not at the next record that differs.
  if (lost) tEventListeners::NotifyEvent(kEventNavigationRecord);
  if (satellites) tEventListeners::NotifyEvent(kEventSatellites);
  EventGenerator().PaceNmeaOutput();
  tEventListeners::NotifyEvent(kEventSecond);
}

// The model is primed at 2000 when the unit starts; from the clock's first
// second on it stands at the clock's date, before a fix and while one holds,
// so that the RMC sentences and the pages never carry the variation of 2000
// (two degrees off in places). A clock that gets its date from a fix later
// moves the model with it. Once a day is enough for a value that drifts a
// tenth of a degree a year. The declination is computed again at the
// current position: a new time alone leaves it as it was.
void tGPSKV::FollowVariationClock(int32_t seconds) {
  constexpr int32_t kSecondsPerDay = 86400;
  if (VariationTimeSet && std::abs(seconds - VariationTime) < kSecondsPerDay) return;
  VariationTimeSet = true;
  VariationTime = seconds;
  MagneticModelSetTimeAndPosition(MagneticModel, seconds, VariationPosition());
  TakeModelVariation();
}

void tGPSKV::TakeModelVariation() {
  AutomaticVariation.BaseAngle = MagneticModel.Declination;
  tPackageEventGenerator::PublishVariation(MagneticModel.Declination);
}

void tGPSKV::RestartNoDataCountdown() {
  tLockScope lock(GPSKVLock());
  NoDataCountdown = kNoDataSeconds;
}

// The model's first capability byte (a sonar) enables the watch; a source
// is silent only while no port takes GPS sentences from outside.
void tGPSKV::WatchForNoData() {
  --NoDataCountdown;
  if (ProductHasSonar() == 0) {
    NoDataCountdown = kNoDataSeconds;
  } else if (NoDataCountdown == 0) {
    tSerialPortSettings ports;
    tPackageSerialServer().ReadPortSettings(ports);
    if (ports.ExternalGpsA == 0 && ports.ExternalGpsB == 0)
      NoData = true;
    else
      NoDataCountdown = kNoDataSeconds;
  }
  if (NoDataCountdown < 0) NoDataCountdown = 0;
}
