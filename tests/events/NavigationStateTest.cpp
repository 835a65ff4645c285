// The navigation state: fix validity and its time-out, the GPS and
// differential alarms, the navigation alarms with their latches, time to
// go, the gotos and the temporary route.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "NavigationFixture.h"
#include "NavigationSentences.h"
#include "events/NmeaSentenceSink.h"
#include "events/PackageEventGenerator.h"
#include "format/DataLookup.h"
#include "gps/GPSMessages.h"
#include "gps/GPSState.h"
#include "gps/MagneticModel.h"
#include "gps/NMEAInput.h"
#include "gps/NMEAOutput.h"
#include "gps/NMEATestSupport.h"
#include "gps/NavigationMessages.h"
#include "gps/PackageSerialServer.h"
#include "gps/SerialServer.h"
#include "kernel/Maths.h"
#include "kernel/ResourceID.h"
#include "kernel/UnitFactors.h"

namespace {

// A case that collects sentences leaves neither its sink nor what it
// collected to the next.
class NavigationStateTest : public NavigationTest {
protected:
  void TearDown() override {
    SetNmeaSentenceSink(nullptr);
    CaughtSentences().clear();
    NavigationTest::TearDown();
  }

  // The variation the RMC carries: its field and letter, east positive, in
  // degrees.
  static double RmcVariation() {
    const std::vector<std::string> sentences = NavigationSentences(kNMEAOutputRMC);
    const std::vector<std::string> fields =
        SentenceFields(sentences.empty() ? std::string() : sentences.back());
    if (fields.size() < 12 || fields[10].empty()) return std::nan("");
    return std::stod(fields[10]) * (fields[11].substr(0, 1) == "W" ? -1.0 : 1.0);
  }

  // The model's own variation at a place and time, in degrees.
  static double ModelVariation(int32_t seconds, const tLatLon& place) {
    tMagneticModel model;
    MagneticModelSetTime(model, seconds);
    MagneticModelSetPosition(model, place);
    return model.Declination * kDegreesPerRadian;
  }

  // The GPS package's second, as its time broadcast hands it over.
  static void Second(int32_t seconds) {
    tDateTime now;
    now.FromSeconds(seconds);
    Nav().OnTimeUpdate(now, now);
  }
};

constexpr int32_t kDecember2026 = 850521600;  // 2026-12-14 00:00:00 UTC

TEST_F(NavigationStateTest, ABridgedFixThenTheTimeOut) {
  // The published items of the unit's position source, which pages read.
  auto published = [](int32_t type) {
    tDataSourceTable& table = Generator().SourceTable;
    int32_t index = -1;
    EXPECT_EQ(table.FindIndex(tDeviceIdent(0), index), tDataSourceTable::kFound);
    return index < 0 ? tDataValue() : table.At(index).Readings.Get(tDataIdent{type, 0, 0, 0});
  };
  Nav().OnNavigationRecord(Fix(36.0, -95.0));
  EXPECT_EQ(Raised(11), 1) << "acquired";
  Nav().OnNavigationRecord(Fix(36.0, -95.0, false));
  EXPECT_TRUE(Nav().Current.Fix.PositionValid) << "one missing fix is bridged";
  tDateTime t;
  for (int second = 0; second < 4; ++second) Nav().OnTimeUpdate(t, t);
  EXPECT_EQ(Raised(10), 0);
  EXPECT_TRUE(Nav().Current.Fix.PositionValid);
  EXPECT_TRUE(published(2).IsValid());
  Nav().OnTimeUpdate(t, t);
  EXPECT_EQ(Raised(10), 1) << "5 s without a fix";
  EXPECT_FALSE(Nav().Current.Fix.PositionValid);
  for (int32_t type : {2, 3, 4, 30, 5}) EXPECT_FALSE(published(type).IsValid()) << "item " << type;
  Nav().OnTimeUpdate(t, t);
  EXPECT_EQ(Raised(10), 1) << "once";
}

// Event 12 tells the pages that read the navigation record (the steer
// screen re-reads it only then) that it changed.
constexpr int32_t kRecordChanged = 12;

// A fix lost by the time-out is a change of the record: the pages learn of
// it at that second, not at the next record that differs.
TEST_F(NavigationStateTest, TheTimeOutThatLosesTheFixTellsThePagesOnce) {
  tRef<tTestWindow> page = OpenTestWindow(1, {kRecordChanged});
  const std::vector<tTestWindowCall> once{{1, kRecordChanged}};
  Nav().OnNavigationRecord(Fix(36.0, -95.0));
  ASSERT_EQ(tTestWindow::Calls(), once);
  tTestWindow::Calls().clear();
  tDateTime t;
  for (int second = 0; second < 4; ++second) Nav().OnTimeUpdate(t, t);
  ASSERT_TRUE(Nav().Current.Fix.PositionValid);
  EXPECT_TRUE(tTestWindow::Calls().empty()) << "the fix still holds";
  Nav().OnTimeUpdate(t, t);
  ASSERT_FALSE(Nav().Current.Fix.PositionValid);
  EXPECT_EQ(tTestWindow::Calls(), once) << "the time-out's second";
  Nav().OnTimeUpdate(t, t);
  EXPECT_EQ(tTestWindow::Calls(), once) << "a lost fix is lost once";
  tTestWindow::Calls().clear();
  Nav().OnNavigationRecord(Fix(36.0, -95.0));
  EXPECT_EQ(tTestWindow::Calls(), once) << "the fix regained at the same place";
}

// A record that differs from the last one only in having a position, or
// none, is a change of the record.
TEST_F(NavigationStateTest, ARecordThatOnlyLosesOrRegainsItsPositionIsAChange) {
  tRef<tTestWindow> page = OpenTestWindow(1, {kRecordChanged});
  const std::vector<tTestWindowCall> once{{1, kRecordChanged}};
  Nav().OnNavigationRecord(Fix(36.0, -95.0));
  Nav().OnNavigationRecord(Fix(36.0, -95.0));
  ASSERT_EQ(tTestWindow::Calls(), once) << "the same record twice is one change";
  for (const bool valid : {false, true}) {
    SCOPED_TRACE(valid ? "regained" : "lost");
    tTestWindow::Calls().clear();
    Nav().OnNavigationRecord(Fix(36.0, -95.0, valid));
    EXPECT_EQ(tTestWindow::Calls(), once);
  }
}

// A heading that turns while the boat stays put (at anchor, or at rest on
// a receiver that holds its position) is a change of the record, so the
// chart page turns the vessel with it; a heading alone is announced at most
// once a second, however often the compass sends.
TEST_F(NavigationStateTest, AHeadingThatTurnsAloneIsAChangeAtMostOnceASecond) {
  tRef<tTestWindow> page = OpenTestWindow(1, {kRecordChanged});
  auto heading = [](double degrees, double latitude = 36.0) {
    tNavRecord r = Fix(latitude, -95.0);
    r.Fix.HeadingValid = 1;
    r.Fix.Heading = degrees;
    return r;
  };
  // Each step: the milliseconds since the one before, the heading, the
  // latitude, and whether the pages are told.
  struct tStep {
    uint32_t AfterMs;
    double Heading, Latitude;
    bool Told;
  };
  const tStep steps[] = {
      {0, 90.0, 36.0, true},      // the first record
      {100, 90.0, 36.0, false},   // nothing changed
      {100, 180.0, 36.0, false},  // turned, 200 ms after the last notice
      {100, 180.0, 36.0, false},
      {700, 180.0, 36.0, true},  // a second after the last notice: the turn is told
      {100, 181.0, 36.0, false},
      {100, 182.0, 36.1, true},  // the boat moved: told at once
      {100, 183.0, 36.1, false},
      {1000, 183.0, 36.1, true},
  };
  int index = 0;
  for (const tStep& step : steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    tTestWindow::Calls().clear();
    NavigationClock() += step.AfterMs;
    Nav().OnNavigationRecord(heading(step.Heading, step.Latitude));
    EXPECT_EQ(tTestWindow::Calls().size(), step.Told ? 1u : 0u);
  }
  EXPECT_EQ(Nav().Previous.Fix.Heading, 183.0) << "the record the next is compared with";
}

// A turn held back by the once a second limit is told by the event
// generator's tick when the second is up, though no record follows (a
// compass that stops, or sends only on change): the chart turns the vessel
// to the heading it was last given.
TEST_F(NavigationStateTest, AHeldTurnIsToldWithinASecondWithoutAnotherRecord) {
  tRef<tTestWindow> page = OpenTestWindow(1, {kRecordChanged});
  auto heading = [](double degrees) {
    tNavRecord r = Fix(36.0, -95.0);
    r.Fix.HeadingValid = 1;
    r.Fix.Heading = degrees;
    return r;
  };
  Nav().OnNavigationRecord(heading(90.0));
  NavigationClock() += 200;
  tTestWindow::Calls().clear();
  Nav().OnNavigationRecord(heading(180.0));
  ASSERT_TRUE(tTestWindow::Calls().empty()) << "200 ms after the last notice";
  EXPECT_EQ(Nav().MsUntilHeldHeading(), 800);
  NavigationClock() += 790;
  Generator().ProcessInterval();
  EXPECT_TRUE(tTestWindow::Calls().empty()) << "the second is not up yet";
  NavigationClock() += 10;
  Generator().ProcessInterval();
  EXPECT_EQ(tTestWindow::Calls(), (std::vector<tTestWindowCall>{{1, kRecordChanged}}));
  EXPECT_EQ(Nav().Previous.Fix.Heading, 180.0);
  EXPECT_EQ(Nav().MsUntilHeldHeading(), -1) << "nothing more is held";
  NavigationClock() += 2000;
  Generator().ProcessInterval();
  EXPECT_EQ(tTestWindow::Calls().size(), 1u) << "told once";
}

// The satellites of a report belong to its fix, whichever of the two
// arrives first: the broadcast goes straight to the navigation state, the
// fix through the navigation package. Those of a report with a fix wait for
// its record; those of a report without one wait while the last fix is
// bridged, and are taken when the fix time-out ends the bridge; a fix that
// comes back brings its own, and nothing held before it is taken later.
TEST_F(NavigationStateTest, SatellitesTravelWithTheirReportWhicheverArrivesFirst) {
  struct tStep {
    const char* What;
    char Kind;  // 's' satellites, 'r' record, 't' a second of the clock
    uint32_t Report;
    bool WithFix;
    int16_t Used;   // satellites: their count
    int32_t Shown;  // what the unit gives after the step
  };
  const tStep steps[] = {
      {"a fix's satellites first", 's', 1, true, 8, 0},
      {"then its record", 'r', 1, true, 0, 8},
      {"the next record first", 'r', 2, true, 0, 8},
      {"then its satellites", 's', 2, true, 9, 9},
      {"a report without a fix", 's', 3, false, 3, 9},
      {"its record, bridged", 'r', 3, false, 0, 9},
      {"a fix comes back", 's', 4, true, 10, 9},
      {"its record", 'r', 4, true, 0, 10},
      {"the receiver falls silent", 't', 0, false, 0, 10},
      {"", 't', 0, false, 0, 10},
      {"", 't', 0, false, 0, 10},
      {"", 't', 0, false, 0, 10},
      {"the fix time-out: nothing was held", 't', 0, false, 0, 10},
      {"the GPS state forgets them", 's', 0, false, 0, 0},
      {"a fix", 's', 5, true, 7, 0},
      {"", 'r', 5, true, 0, 7},
      {"reports without a fix", 's', 6, false, 3, 7},
      {"", 'r', 6, false, 0, 7},
      {"", 't', 0, false, 0, 7},
      {"", 't', 0, false, 0, 7},
      {"", 't', 0, false, 0, 7},
      {"", 't', 0, false, 0, 7},
      {"the time-out ends the bridge", 't', 0, false, 0, 3},
  };
  tDateTime t;
  int index = 0;
  for (const tStep& step : steps) {
    SCOPED_TRACE(testing::Message() << "step " << index++ << ": " << step.What);
    if (step.Kind == 's') {
      tRef<tMsgGPSatUpdate> update = tRef<tMsgGPSatUpdate>::New(int16_t(0));
      update->SatellitesUsed = step.Used;
      update->ReportNumber = step.Report;
      update->WithFix = step.WithFix ? 1 : 0;
      Nav().OnGpsMessage(kMsgGPSatUpdate, tMessageRef(update));
    } else if (step.Kind == 'r') {
      tNavRecord r = Fix(36.0, -95.0, step.WithFix);
      r.Fix.ReportNumber = step.Report;
      Nav().OnNavigationRecord(r);
    } else {
      Nav().OnTimeUpdate(t, t);
    }
    EXPECT_EQ(Nav().SatellitesUsed, step.Shown);
  }
}

// The fix of a source that reports every 4 s is declared lost only after 8
// seconds without one: its quiet time (6 s, as the node learned it), when
// another source may take over, and that source's first fix.
TEST_F(NavigationStateTest, AFixFromASourceReportingEveryFourSecondsOutlastsItsQuietTime) {
  tGPSState::ResetForTest();
  GetGPSState().TakeSource({0x21, 6000});
  Nav().OnNavigationRecord(Fix(36.0, -95.0));
  tDateTime t;
  for (int second = 0; second < 7; ++second) Nav().OnTimeUpdate(t, t);
  EXPECT_TRUE(Nav().Current.Fix.PositionValid);
  EXPECT_EQ(Raised(10), 0);
  Nav().OnTimeUpdate(t, t);
  EXPECT_FALSE(Nav().Current.Fix.PositionValid) << "8 s without a fix";
}

TEST_F(NavigationStateTest, AcquisitionAndDifferentialAlarms) {
  struct tCase {
    const char* what;
    bool kind1Alarms;
    std::vector<tNavRecord> fixes;
    std::vector<int> alarms;  // each alarm number raised, in the order checked
    std::vector<int> counts;
  };
  const tCase cases[] = {
      {"plain fix", true, {Fix(1, 1)}, {11, 13, 30}, {1, 0, 0}},
      {"differential kind 2", true, {Fix(1, 1, true, true, 2)}, {11, 13}, {0, 1}},
      {"differential kind 1", true, {Fix(1, 1, true, true, 1)}, {11, 30}, {0, 1}},
      {"kind-1 alarms off", false, {Fix(1, 1, true, true, 1)}, {11, 30}, {1, 0}},
      {"loss of kind 2 on the second update",
       true,
       {Fix(1, 1), Fix(1, 1, true, true, 2), Fix(1, 1), Fix(1, 1)},
       {12},
       {1}},
      {"loss bridged once only", true, {Fix(1, 1), Fix(1, 1, true, true, 2), Fix(1, 1)}, {12}, {0}},
      {"loss of kind 1", true, {Fix(1, 1), Fix(1, 1, true, true, 1), Fix(1, 1), Fix(1, 1)}, {29, 12}, {1, 0}},
      {"differential from the first fix: no loss alarm",
       true,
       {Fix(1, 1, true, true, 2), Fix(1, 1), Fix(1, 1)},
       {12},
       {0}},
      {"real to simulated",
       true,
       {Fix(1, 1), Fix(1, 1, true, false, 0, true), Fix(1, 1, true, false, 0, true)},
       {10},
       {1}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    Nav().Current = tNavRecord();
    Nav().DifferentialLossCount = 0;
    Nav().SetKind1Alarms(c.kind1Alarms);
    ClearTraceLines();
    for (const tNavRecord& fix : c.fixes) Nav().OnNavigationRecord(fix);
    for (size_t i = 0; i < c.alarms.size(); ++i) EXPECT_EQ(Raised(c.alarms[i]), c.counts[i]) << c.alarms[i];
  }
}

TEST_F(NavigationStateTest, FixesArriveThroughTheTaskAndBecomeItems) {
  Nav().Start(own->Address());
  tRef<tMsgNVNavUpdate> update = tRef<tMsgNVNavUpdate>::New(int16_t(0));
  update->PositionValid = 1;
  update->Latitude = 0.5;
  update->Longitude = -1.25;
  update->SpeedOverGround = 6.5;
  update->EstimatedPositionError = 25.0;  // feet
  update->HeadingValid = 1;
  update->Heading = 90.0;  // degrees
  Generator().Dispatch(tMessageRef(std::move(update)));
  EXPECT_FLOAT_EQ(float(Nav().PositionSource.Readings.Get(tDataIdent{2, 0, 0, 0}).Value), 0.5f);
  EXPECT_TRUE(Nav().PositionSource.Readings.Get(tDataIdent{3, 0, 0, 0}).IsValid());
  EXPECT_FLOAT_EQ(float(Nav().PositionSource.Readings.Get(tDataIdent{30, 0, 0, 0}).Value), 6.5f);
  // What the data items read: the unit's source in the event generator's table.
  tDataSourceTable& table = Generator().SourceTable;
  int32_t index = -1;
  ASSERT_EQ(table.FindIndex(tDeviceIdent(0), index), tDataSourceTable::kFound);
  EXPECT_FLOAT_EQ(float(table.At(index).Readings.Get(tDataIdent{2, 0, 0, 0}).Value), 0.5f);
  EXPECT_TRUE(table.At(index).Readings.Get(tDataIdent{3, 0, 0, 0}).IsValid());
  // Each in its data type's unit: the position error in nautical miles, the
  // heading in radians.
  EXPECT_FLOAT_EQ(float(table.At(index).Readings.Get(tDataIdent{4, 0, 0, 0}).Value),
                  float(25.0 * kNauticalMilesPerFoot));
  EXPECT_FLOAT_EQ(float(table.At(index).Readings.Get(tDataIdent{54, 0, 0, 0}).Value), float(M_PI / 2));
  tLastPosition stored;
  tPackageEventGenerator().LoadLastPosition(stored);
  EXPECT_DOUBLE_EQ(stored.Latitude, 0.5) << "the last position is kept";
}

TEST_F(NavigationStateTest, OffCourseLimitsOutsideTheirRangeAreStoredAsOne) {
  for (double limit : {0.0, 25.0, 0.5}) {
    tNavigationAlarmSettings alarms;
    alarms.OffCourseLimit = limit;
    tPackageEventGenerator().SaveNavigationAlarms(alarms);
    Nav().LoadSettings();
    tNavigationAlarmSettings stored;
    tPackageEventGenerator().LoadNavigationAlarms(stored);
    EXPECT_DOUBLE_EQ(stored.OffCourseLimit, limit == 0.5 ? 0.5 : 1.0) << limit;
    EXPECT_DOUBLE_EQ(Nav().NavigationAlarms.OffCourseLimit, stored.OffCourseLimit);
  }
}

// A navigation record on the active leg, distance and cross-track given.
tNavRecord OnLeg(const tGPSKV& nav, double distance, double crossTrack = 0.0, double speed = 5.0,
                 double alongTrack = 1.0) {
  tNavRecord r;
  r.Fix.Valid = r.Fix.PositionValid = 1;
  r.Navigating = 1;
  r.DistanceToDestination = distance;
  r.CrossTrackError = crossTrack;
  r.VelocityMadeGood = speed;
  r.DistanceToGo = alongTrack;
  r.TimeToGo = 2147483647;
  r.LegOrigin = nav.RouteNavigator.GetOrigin();
  r.LegDestination = nav.RouteNavigator.GetDestination();
  return r;
}

TEST_F(NavigationStateTest, TheAnchorAlarmHoldsUntilNinetyPercent) {
  Nav().GotoPosition(Degrees(10, 10));
  tNavigationAlarmSettings alarms;
  alarms.AnchorOn = true;
  alarms.AnchorRadius = 0.1;
  tPackageEventGenerator().SaveNavigationAlarms(alarms);
  for (double d : {0.05, 0.1, 0.095, 0.091}) Nav().OnNavigationRecord(OnLeg(Nav(), d));
  EXPECT_EQ(Raised(17), 1) << "raised at the radius";
  EXPECT_EQ(CountTrace("Alarm 17 cleared"), 0);
  Nav().OnNavigationRecord(OnLeg(Nav(), 0.09));
  EXPECT_EQ(CountTrace("Alarm 17 cleared"), 1);
}

// The alarm list starts empty at every start: a boat still outside its
// anchor circle raises the alarm again, as a boat still in shallow water
// does. The goto's other latches are kept (an arrival already announced is
// not announced again).
TEST_F(NavigationStateTest, AfterAStartTheAnchorAlarmSoundsAgainWhileTheBoatIsOutside) {
  Nav().GotoPosition(Degrees(10, 10));
  tNavigationAlarmSettings alarms;
  alarms.AnchorOn = true;
  alarms.AnchorRadius = 0.1;
  tPackageEventGenerator().SaveNavigationAlarms(alarms);
  Nav().OnNavigationRecord(OnLeg(Nav(), 0.2));
  ASSERT_EQ(Raised(17), 1);
  tPackageEventGenerator().SaveSettings76(tAlarmLatches{true, true, true, true});

  // The restart: a fresh event generator over the same store, through the
  // start's settings step.
  tEventGenerator::ResetForTest();
  Generator().SetMailAddress(own->Address());
  Nav().LoadSettings();
  Nav().ApplyGpsSettings();
  ClearTraceLines();
  Nav().OnNavigationRecord(OnLeg(Nav(), 0.2));
  EXPECT_EQ(Raised(17), 1);
  EXPECT_TRUE(Nav().AlarmLatches.Anchor);
  EXPECT_TRUE(Nav().AlarmLatches.OffCourse && Nav().AlarmLatches.Arrival && Nav().AlarmLatches.Passing);
}

TEST_F(NavigationStateTest, OffCourseAndTimeToGo) {
  Nav().GotoPosition(Degrees(10, 10));
  tNavigationAlarmSettings alarms;
  alarms.OffCourseLimit = 0.2;
  tPackageEventGenerator().SaveNavigationAlarms(alarms);
  Nav().OnNavigationRecord(OnLeg(Nav(), 5.0, -0.2, 0.0));
  EXPECT_EQ(Raised(15), 1);
  tDateTime cap;
  cap.FromSeconds(kTimeToGoCap);
  EXPECT_EQ(Nav().RouteTimeToGo.ToSeconds(), cap.ToSeconds()) << "speed 0: 100 hours";
  EXPECT_EQ(Nav().WaypointTimeToGo.ToSeconds(), cap.ToSeconds());
  Nav().OnNavigationRecord(OnLeg(Nav(), 5.0, 0.19, -1.0));
  EXPECT_EQ(CountTrace("Alarm 15 cleared"), 0) << "above 90 %";
  Nav().OnNavigationRecord(OnLeg(Nav(), 5.0, 0.18, 10.0));
  EXPECT_EQ(CountTrace("Alarm 15 cleared"), 1);
  tDateTime half;
  half.FromSeconds(1800);
  EXPECT_EQ(Nav().RouteTimeToGo.ToSeconds(), half.ToSeconds()) << "5 nm at 10 knots";
}

// The arrival times the pages show (13 and 16 as the data values give
// them): none while the boat does not close on the destination, none for
// the waypoint beyond the time to go that is shown (its cap), else the
// clock plus the time to go.
TEST_F(NavigationStateTest, AnArrivalTimeOnlyWhileTheBoatClosesOnTheDestination) {
  Nav().GotoPosition(Degrees(10, 10));
  tDateTime evening;
  evening.Year = 2024;
  evening.Month = 6;
  evening.Day = 1;
  evening.Hour = 19;
  {
    tLockScope lock(EventGenerator().Lock);
    Nav().ClockKnown = true;
    Nav().CurrentDate = evening;
  }
  const struct {
    const char* name;
    double speed;     // velocity made good, knots
    int32_t seconds;  // the navigation package's time to go
    bool waypoint, route;
  } cases[] = {
      {"heading away", -4.0, 2147483647, false, false},
      {"crossing", 0.0, 2147483647, false, false},
      {"closing", 10.0, 1800, true, true},
      {"closing, days away", 0.01, 1800000, false, true},
  };
  for (const auto& c : cases) {
    tNavRecord r = OnLeg(Nav(), 5.0, 0.0, c.speed);
    r.TimeToGo = c.seconds;
    Nav().OnNavigationRecord(r);
    const tDataValue waypoint = MakeDataValue(tDataIdent{13});
    const tDataValue route = MakeDataValue(tDataIdent{16});
    EXPECT_EQ(waypoint.IsValid(), c.waypoint) << c.name;
    EXPECT_EQ(route.IsValid(), c.route) << c.name;
    if (c.waypoint) {
      EXPECT_EQ(waypoint.Value, evening.ToSeconds() + c.seconds) << c.name;
    }
  }
}

TEST_F(NavigationStateTest, ActivateRouteWithFlagOnAPlainGotoMakesATemporaryRoute) {
  const int16_t target = AddWaypoint(10, 10, "Target");
  const int16_t added = AddWaypoint(11, 11, "Added");
  Nav().GotoWaypoint(target);
  ASSERT_TRUE(Nav().RouteNavigator.IsNavigating());
  EXPECT_FALSE(Nav().ActivateRouteWithFlag(added));
  const int16_t route = Nav().RouteNavigator.GetActiveRoute();
  ASSERT_GE(route, 0);
  tString name;
  tInterfaceDataStorage().GetRouteName(route, name);
  EXPECT_EQ(name, tString("Temporary Route"));
  int16_t legs = 0;
  tInterfaceDataStorage().GetRouteLegCount(route, legs);
  ASSERT_EQ(legs, 2);
  EXPECT_EQ(Leg(route, 0), added) << "the new waypoint is the first leg";
  EXPECT_EQ(Leg(route, 1), target);
  EXPECT_EQ(Nav().RouteNavigator.GetActiveLeg(), 0);

  // Again: the old temporary route goes, a new one is made.
  EXPECT_FALSE(Nav().ActivateRoute(added));
  int16_t routes = 0;
  tInterfaceDataStorage().GetRouteCount(routes);
  EXPECT_EQ(routes, 1);
}

TEST_F(NavigationStateTest, AGotoToAMapFeatureIsRefusedAndLeavesTheGotoThere) {
  {
    tLockScope lock(Generator().Lock);
    Generator().ChartCursor.Position = LatLonToMercator(Degrees(20, 20));
  }
  Nav().GotoMapFeature(tResourceID());
  EXPECT_FALSE(Nav().RouteNavigator.IsNavigating()) << "nothing is started";

  Nav().GotoPosition(Degrees(10, 10));
  const tRouteNavigationState before = Nav().RouteNavigator.State();
  Nav().GotoMapFeature(tResourceID());
  const tRouteNavigationState after = Nav().RouteNavigator.State();
  EXPECT_TRUE(after.Navigating);
  EXPECT_EQ(after.GotoKind, before.GotoKind);
  EXPECT_EQ(after.DestinationTag, before.DestinationTag);
  EXPECT_TRUE(after.Destination.Equals(before.Destination));
}

TEST_F(NavigationStateTest, DemoModeRunsARouteBackFromItsEnd) {
  const int16_t w[3] = {AddWaypoint(0, 0, "W0"), AddWaypoint(0, 1, "W1"), AddWaypoint(0, 2, "W2")};
  const struct {
    const char* What;
    std::vector<int16_t> Points;
    int16_t StartLeg;
    bool FromVessel;
    bool Demo;
    std::vector<int16_t> Targets;  // after each of three arrivals
  } cases[] = {
      {"three points", {w[0], w[1], w[2]}, 2, false, true, {w[1], w[0], w[1]}},
      {"three points, the last leg from the vessel", {w[0], w[1], w[2]}, 2, true, true, {w[1], w[0], w[1]}},
      {"two points", {w[0], w[1]}, 1, false, true, {w[0], w[1], w[0]}},
      {"outside demo mode the route ends", {w[0], w[1], w[2]}, 2, false, false, {w[2], w[2], w[2]}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    tInterfaceDataStorage storage;
    int16_t route = -1;
    ASSERT_EQ(storage.AddRoute(0, route), 0);
    for (size_t i = 0; i < c.Points.size(); ++i)
      ASSERT_EQ(storage.InsertRouteLeg(route, int32_t(i), c.Points[i]), 0);
    Generator().DemoModeFlag = c.Demo ? 1 : 0;
    Nav().StartRoute(route, c.StartLeg, 0, c.FromVessel ? 1 : 0, 0);
    ASSERT_EQ(Leg(route, Nav().RouteNavigator.GetActiveLeg()), c.Points.back());
    std::vector<int16_t> targets;
    for (int arrival = 0; arrival < 3; ++arrival) {
      Nav().OnNavigationRecord(OnLeg(Nav(), 0.0));
      EXPECT_TRUE(Nav().RouteNavigator.IsNavigating());
      targets.push_back(Leg(route, Nav().RouteNavigator.GetActiveLeg()));
    }
    EXPECT_EQ(targets, c.Targets);
    Nav().CancelNavigation();
  }
  Generator().DemoModeFlag = 0;
  EXPECT_EQ(Raised(14), 1) << "the arrival alarm outside demo mode only";
}

TEST_F(NavigationStateTest, DemoModeKeepsTheSimulatedPositionEveryTenSeconds) {
  const auto gpsAt = [](double latitude) {
    GetGPSState().SetPosition(int32_t(latitude * 1e7), int32_t(-80.0 * 1e7));
    return MercatorToLatLon(GetGPSState().GetMercatorPosition());
  };
  const auto stored = [] {
    tLastPosition position;
    tPackageEventGenerator().LoadLastPosition(position);
    return position;
  };
  const tNavRecord simulated = Fix(10, 10, true, false, 0, true);
  Generator().DemoModeFlag = 1;
  const tLatLon first = gpsAt(30.0);
  ASSERT_NEAR(first.latitude, Degrees(30, -80).latitude, 1e-6);
  Nav().OnNavigationRecord(simulated);
  EXPECT_DOUBLE_EQ(stored().Latitude, first.latitude) << "the GPS package's position, not the record's";
  EXPECT_DOUBLE_EQ(stored().Longitude, first.longitude);

  gpsAt(31.0);
  NavigationClock() += kDemoPositionSaveMs - 1;
  Nav().OnNavigationRecord(simulated);
  EXPECT_DOUBLE_EQ(stored().Latitude, first.latitude) << "not yet";
  NavigationClock() += 1;
  Nav().OnNavigationRecord(simulated);
  EXPECT_NEAR(stored().Latitude, Degrees(31, -80).latitude, 1e-6);

  Generator().DemoModeFlag = 0;
  gpsAt(32.0);
  NavigationClock() += kDemoPositionSaveMs;
  Nav().OnNavigationRecord(simulated);
  EXPECT_NEAR(stored().Latitude, Degrees(31, -80).latitude, 1e-6)
      << "outside demo mode a simulated fix is not kept";
}

TEST_F(NavigationStateTest, SentencesLeaveInTheirOrderWithChecksums) {
  SetNmeaSentenceSink([](const tString& body) {
    tString text = body;
    FinishNMEASentence(text);
    CaughtSentences().push_back(text.ToUtf8().Get());
  });
  Nav().OnNavigationRecord(Fix(36.2, -95.9));
  Nav().BuildNmeaOutput(0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x1000);
  std::vector<std::string> idle = CaughtSentences();
  CaughtSentences().clear();
  Nav().GotoPosition(Degrees(36.5, -95.5));
  Nav().OnNavigationRecord(OnLeg(Nav(), 20.0));
  Nav().BuildNmeaOutput(0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x1000);
  SetNmeaSentenceSink(nullptr);

  auto heads = [](const std::vector<std::string>& sentences) {
    std::vector<std::string> out;
    for (const std::string& s : sentences) out.push_back(s.substr(0, 6));
    return out;
  };
  EXPECT_EQ(heads(idle),
            (std::vector<std::string>{"$GPAPB", "$GPGLL", "$GPRMB", "$GPRMC", "$GPGGA", "$GPGSA", "$GPGSV"}))
      << "no BWC while not navigating";
  EXPECT_EQ(heads(CaughtSentences()), (std::vector<std::string>{"$GPAPB", "$GPGLL", "$GPRMB", "$GPBWC",
                                                                "$GPRMC", "$GPGGA", "$GPGSA", "$GPGSV"}));
  for (const std::string& s : CaughtSentences()) {
    const size_t star = s.find('*');
    ASSERT_NE(star, std::string::npos) << s;
    uint8_t sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= uint8_t(s[i]);
    EXPECT_EQ(std::stoi(s.substr(star + 1, 2), nullptr, 16), sum) << s;
    EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
  }
}

// Before a fix the RMC carries the variation of the position the unit
// shows at the clock's time, the one a fix at that place then gives: not
// the model's value of 2000 it was primed with.
TEST_F(NavigationStateTest, BeforeAFixTheRmcCarriesTheVariationOfTheShownPositionNow) {
  const tLatLon place = Degrees(50.5, -1.25);
  tPackageEventGenerator().SaveLastPosition(tLastPosition{place.latitude, place.longitude, 0.0, 0.0});
  Nav().RestoreLastPosition();
  Nav().Start(own->Address());
  Second(kDecember2026);
  const double beforeFix = RmcVariation();
  Nav().OnNavigationRecord(Fix(50.5, -1.25));
  const double withFix = RmcVariation();

  const double expected = ModelVariation(kDecember2026, place);
  EXPECT_NEAR(beforeFix, expected, 0.05);
  EXPECT_NEAR(withFix, expected, 0.05);
}

// A start with a stored position and a clock that has its date: a feed
// that runs on through the restart may bring its first fix, where the boat
// lies, before the clock's first second reaches the navigation state. From
// that second on, and for as long as the fix holds, the RMC carries the
// variation of the clock's date, not the one of 2000 the model was primed
// with.
TEST_F(NavigationStateTest, AFixBeforeTheClocksFirstSecondLeavesTheRmcOnTheClocksDate) {
  const tLatLon moored = Degrees(25.77, -80.15);
  tPackageEventGenerator().SaveLastPosition(tLastPosition{moored.latitude, moored.longitude, 0.0, 0.0});
  Nav().RestoreLastPosition();
  Nav().Start(own->Address());
  Nav().OnNavigationRecord(Fix(25.77, -80.15));
  const double expected = ModelVariation(kDecember2026, moored);
  ASSERT_GT(std::fabs(expected - ModelVariation(0, moored)), 1.0) << "the dates must tell apart";
  for (int32_t second = 0; second < 3; ++second) {
    Second(kDecember2026 + second);
    EXPECT_NEAR(RmcVariation(), expected, 0.05) << second;
    Nav().OnNavigationRecord(Fix(25.77, -80.15));
  }
}

// A fresh start: nothing stored, a clock without a date (2000) until the
// first fix sets it to the fix's date. The navigation state may take that
// fix while it still holds the undated second; the next second brings the
// date, and the RMC then carries the variation of that date.
TEST_F(NavigationStateTest, AFreshStartTakesTheDateTheFirstFixGivesTheClock) {
  Nav().RestoreLastPosition();
  Nav().Start(own->Address());
  Second(5);
  Nav().OnNavigationRecord(Fix(25.77, -80.15));
  Second(kDecember2026);
  EXPECT_NEAR(RmcVariation(), ModelVariation(kDecember2026, Degrees(25.77, -80.15)), 0.05);
}

// A receiver's sentences, through the serial server and the GPS package's
// satellite broadcast, to the unit's own GGA and GSV: the GGA gives its
// satellites in use when no GSA flags any, and each satellite keeps the
// signal-to-noise value its GSV gave (none where it gave none).
TEST_F(NavigationStateTest, GgaAndGsvOutputCarryTheReceiversSatellites) {
  WaitForReceiverStarts();
  tGPSState::ResetForTest();  // no sentences and no subscribers of the cases before
  GetGPSState().SetReceiverPause([](uint32_t) {});
  Nav().Start(own->Address());
  tSerialServer server;
  const std::vector<std::string> inView = {"$GPGSV,2,1,5,1,45,120,40,2,30,200,35,3,10,300,30,4,5,10,",
                                           "$GPGSV,2,2,5,5,60,90,22"};
  struct tCase {
    const char* what;
    bool gsv;
    const char* gsa;  // empty: none
    const char* used;
    std::vector<std::string> gsvOut;
  } const cases[] = {
      {"RMC and GGA", false, "", "8", {"$GPGSV,1,1,0"}},
      {"with GSV", true, "", "8", inView},
      {"with GSV and GSA", true, "$GPGSA,A,3,01,03,05,,,,,,,,,,2.0,0.9,1.6", "3", inView},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    NavigationClock() += 10000;  // the sentences of the case before have expired
    auto receive = [&server](const std::string& body) { server.DispatchSentence(Sentence(body), kNmeaPort); };
    if (c.gsv) {
      receive("$GPGSV,2,1,05,01,45,120,40,02,30,200,35,03,10,300,30,04,05,010,");
      receive("$GPGSV,2,2,05,05,60,090,22");
    }
    if (*c.gsa != 0) receive(c.gsa);
    receive("$GPGGA,120000,2546.2000,N,08009.0000,W,1,08,0.9,3.0,M,-25.0,M,,");
    receive("$GPRMC,120000,A,2546.2000,N,08009.0000,W,0.0,0.0,141226,,");
    DrainOwn();
    Nav().OnNavigationRecord(Fix(25.77, -80.15));
    const std::vector<std::string> out = NavigationSentences(kNMEAOutputGGA | kNMEAOutputGSV);
    ASSERT_GE(out.size(), 2u);
    const std::vector<std::string> gga = SentenceFields(out[0]);
    ASSERT_GE(gga.size(), 8u) << out[0];
    EXPECT_EQ(gga[6], "1") << out[0];
    EXPECT_EQ(gga[7], c.used) << out[0];
    EXPECT_EQ(std::vector<std::string>(out.begin() + 1, out.end()), c.gsvOut);
  }
}

}  // namespace
