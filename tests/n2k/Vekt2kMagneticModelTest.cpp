// The unit's magnetic variation while its fix comes and goes, and across a
// restart without a fix: every angle the node converts between true and
// magnetic takes the navigation state's variation, the one the RMC sends,
// which keeps the last real fix's; the node keeps where that fix was in
// record 168 for the next run, and writes it now and then and at the clean
// stop.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "NodeOnBus.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "gps/GPSReceiverStart.h"
#include "gps/GPSState.h"
#include "gps/MagneticModel.h"
#include "groups/GroupManager.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "kernel/StartupFlags.h"
#include "kernel/UnitOptions.h"
#include "n2k/Vekt2kNetworkSettings.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr double kBostonLatitude = 42.35;
constexpr double kBostonLongitude = -71.05;
constexpr double kLisbonLatitude = 38.7;
constexpr double kLisbonLongitude = -9.2;

// 2025-06-01, inside the model's life.
int32_t FixSeconds() {
  tDateTime date;
  date.Year = 2025;
  date.Month = 6;
  date.Day = 1;
  return date.ToSeconds();
}

double DeclinationDegreesAt(double latitude, double longitude, int32_t seconds = FixSeconds()) {
  tMagneticModel model;
  MagneticModelSetTimeAndPosition(model, seconds,
                                  tLatLon{latitude * kRadiansPerDegree, longitude * kRadiansPerDegree});
  return model.Declination * kDegreesPerRadian;
}

struct Vekt2kMagneticModel : n2ktest::NodeOnBus {
  void SetUp() override {
    NodeOnBus::SetUp();
    tEventGenerator::ResetForTest();
  }
  void TearDown() override {
    WaitForReceiverStarts();
    SetUnitOptions(GetDefaultUnitOptions(false));
    NodeOnBus::TearDown();
    // The navigation state is the process's: the suite's next case starts
    // without a fix.
    tEventGenerator::ResetForTest();
  }
  static tGPSKV& Nav() { return EventGenerator().Navigation; }
  // A second of the unit's clock, at the fixes' date.
  static void Second() {
    tDateTime now;
    now.FromSeconds(FixSeconds());
    Nav().OnTimeUpdate(now, now);
  }
  // A navigation record from the navigation package, with a fix or without.
  static void Record(double latitude, double longitude, bool fix) {
    {
      tLockScope lock(EventGenerator().Lock);
      Nav().UtcDate.FromSeconds(FixSeconds());
    }
    tNavRecord r;
    r.Fix.Valid = 1;
    r.Fix.PositionValid = fix ? 1 : 0;
    r.Fix.Latitude = latitude * kRadiansPerDegree;
    r.Fix.Longitude = longitude * kRadiansPerDegree;
    Nav().OnNavigationRecord(r);
  }
  static double UnitVariationDegrees() {
    return tPackageEventGenerator().GetMagneticVariation() * kDegreesPerRadian;
  }
  // The navigation state's vessel, a fix or (valid false) only a position
  // without one, as it answers before the first fix of a run; a simulated
  // fix is the demonstration's.
  static void SetVessel(double latitude, double longitude, bool valid, bool simulated = false) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tGPSFix& fix = generator.Navigation.Current.Fix;
    fix.Valid = fix.PositionValid = valid ? 1 : 0;
    fix.Simulated = simulated ? 1 : 0;
    fix.Latitude = latitude * kRadiansPerDegree;
    fix.Longitude = longitude * kRadiansPerDegree;
    generator.Navigation.UtcDate.FromSeconds(FixSeconds());
  }
  // Steps enough for the calculated data to run at least once, each
  // followed by the task's commit of record 168; answers how many commits
  // wrote.
  int RunCalculatedData() {
    int commits = 0;
    for (int i = 0; i < 53; ++i) {
      Steps(1);
      if (Node->CommitSettings()) ++commits;
    }
    return commits;
  }
  double DeclinationDegrees() const { return Node->AutomaticDeclination() * kDegreesPerRadian; }
  // The latitude record 168 holds in the store, whatever the node's copy
  // holds that waits for its write.
  static double KeptLatitudeDegrees() {
    tVekt2kNetworkSettings stored;
    LoadVekt2kNetworkSettings(stored);
    return stored.MagneticLatitude * kDegreesPerRadian;
  }
  // The unit's clean stop, the group manager's; the process then leaves the
  // shutdown for the next run.
  static void StopCleanly() {
    tGroupManager::ShutDown();
    ShuttingDown = 0;
  }
  // A new run of the program over the same store file.
  void Restart() {
    Recorder.reset();
    GetVekt2kHost().ResetForTest();
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
    AttachBus();
    GetVekt2kHost().Start();
    Node = GetNmea2000Node();
    ASSERT_NE(Node, nullptr);
    Recorder = std::make_unique<n2ktest::tSignalRecorder>(Signals);
  }
};

TEST_F(Vekt2kMagneticModel, TheNodeConvertsWithTheUnitsVariationWhichALostFixKeeps) {
  const double boston = DeclinationDegreesAt(kBostonLatitude, kBostonLongitude);
  ASSERT_LT(boston, -12.0);
  ASSERT_LT(boston - DeclinationDegreesAt(kLisbonLatitude, kLisbonLongitude), -8.0)
      << "the fixture must tell the two apart";
  Record(kBostonLatitude, kBostonLongitude, true);
  EXPECT_NEAR(DeclinationDegrees(), boston, 1e-9);
  EXPECT_NEAR(UnitVariationDegrees(), boston, 1e-9) << "the one the RMC sends";
  // Reports without a fix, then the fix time-out.
  for (int second = 0; second < 6; ++second) {
    Record(kBostonLatitude, kBostonLongitude, false);
    Second();
  }
  ASSERT_FALSE(Nav().Current.Fix.PositionValid);
  EXPECT_NEAR(DeclinationDegrees(), boston, 1e-9);
  // A true heading of 90° reads 104 M as it did with the fix.
  EXPECT_NEAR(Node->TrueToMagnetic(kHalfPi) * kDegreesPerRadian, 90.0 - boston, 1e-9);
  Record(kLisbonLatitude, kLisbonLongitude, true);
  EXPECT_NEAR(DeclinationDegrees(), DeclinationDegreesAt(kLisbonLatitude, kLisbonLongitude), 1e-9);
}

// A real fix off Boston, then the demonstration: its factory reset takes
// record 168 with the other settings, its voyage (Lisbon here) becomes the
// last position, and the unit is switched off. The next run has no position
// source: its variation, the one RMC sends and the one every conversion
// uses, is still the last real fix's, and a magnetic heading received comes
// out as it went in, with the automatic variation and with a manual one.
TEST_F(Vekt2kMagneticModel, AfterTheDemonstrationTheNextRunTakesTheLastRealFixsVariationBothWays) {
  SetVessel(kBostonLatitude, kBostonLongitude, true);
  RunCalculatedData();
  n2ktest::Now += kMagneticPositionWriteIntervalMs;
  SetVessel(kLisbonLatitude, kLisbonLongitude, true, true);
  RunCalculatedData();
  EXPECT_NEAR(Node->GetSettings().MagneticLatitude * kDegreesPerRadian, kBostonLatitude, 1e-9)
      << "only a real fix is kept";
  int32_t record = kNetworkRecord168;
  tInterfaceDataStorage().DeleteObject(record);
  Node->ReloadSettings();
  tLastPosition voyage;
  voyage.Latitude = kLisbonLatitude * kRadiansPerDegree;
  voyage.Longitude = kLisbonLongitude * kRadiansPerDegree;
  tPackageEventGenerator().SaveLastPosition(voyage);
  StopCleanly();
  Restart();
  EXPECT_NEAR(KeptLatitudeDegrees(), kBostonLatitude, 1e-9) << "the reset kept it";

  // The next run of the navigation state, up to its clock's first second.
  tEventGenerator::ResetForTest();
  WaitForReceiverStarts();
  GetGPSState().SetReceiverPause([](uint32_t) {});
  tMailboxRef events = tMailboxRef::New();
  Nav().RestoreLastPosition();
  // The node starts next: it converts with the variation at once, the
  // model's of 2000 until the clock's first second.
  EXPECT_NEAR(DeclinationDegrees(), DeclinationDegreesAt(kBostonLatitude, kBostonLongitude, 0), 1e-6);
  Nav().Start(events->Address());
  WaitForReceiverStarts();
  Second();
  ASSERT_NEAR(Nav().Current.Fix.Latitude * kDegreesPerRadian, kLisbonLatitude, 1e-9) << "where it starts";
  ASSERT_FALSE(Nav().Current.Fix.PositionValid);
  const double boston = DeclinationDegreesAt(kBostonLatitude, kBostonLongitude);
  EXPECT_NEAR(UnitVariationDegrees(), boston, 1e-6);
  EXPECT_NEAR(DeclinationDegrees(), boston, 1e-6);
  for (const bool automatic : {true, false}) {
    SCOPED_TRACE(automatic ? "automatic variation" : "manual variation of 5° E");
    tUnitOptions options = GetUnitOptions();
    options.VariationAutomatic = automatic;
    options.Variation = 5.0f;
    SetUnitOptions(options);
    tPackageEventGenerator().StoreNmeaHeading(166.0 * kRadiansPerDegree, true, true);
    const double trueHeading = EventGenerator().SerialData.Source.Readings.Get(tDataIdent{54}).Value;
    EXPECT_NEAR(Node->TrueToMagnetic(trueHeading) * kDegreesPerRadian, 166.0, 1e-4);
  }
}

TEST_F(Vekt2kMagneticModel, RecordTheLastPositionOnlyWhenTheFixHasMovedAway) {
  struct tCase {
    const char* What;
    double Latitude;
    double Longitude;
    int Commits;  // of record 168, over the calculated data that sees it
  };
  const tCase cases[] = {
      {"the first fix, the record holding 0,0", kBostonLatitude, kBostonLongitude, 1},
      {"a few metres on", kBostonLatitude + 3e-5, kBostonLongitude, 0},
      {"a few metres on again", kBostonLatitude + 3e-5, kBostonLongitude - 3e-5, 0},
      {"back where it was recorded", kBostonLatitude, kBostonLongitude, 0},
      {"half a degree north", kBostonLatitude + 0.5, kBostonLongitude, 1},
      {"then half a degree west", kBostonLatitude + 0.5, kBostonLongitude - 0.5, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Each a while after the last: what moved is written at once.
    n2ktest::Now += kMagneticPositionWriteIntervalMs;
    SetVessel(c.Latitude, c.Longitude, true);
    EXPECT_EQ(RunCalculatedData(), c.Commits);
  }
  // Many fixes close together write nothing more, nor does losing the fix.
  int commits = 0;
  for (int i = 0; i < 30; ++i) {
    SetVessel(kBostonLatitude + 0.5 + i * 1e-5, kBostonLongitude - 0.5, true);
    commits += RunCalculatedData();
  }
  SetVessel(kBostonLatitude + 0.5, kBostonLongitude - 0.5, false);
  commits += RunCalculatedData();
  EXPECT_EQ(commits, 0);
  EXPECT_NEAR(Node->GetSettings().MagneticLatitude * kDegreesPerRadian, kBostonLatitude + 0.5, 1e-9);
  EXPECT_NEAR(Node->GetSettings().MagneticLongitude * kDegreesPerRadian, kBostonLongitude - 0.5, 1e-9);
}

TEST_F(Vekt2kMagneticModel, AJumpingFixIsWrittenOnceAnIntervalAndTheNewestAtTheCleanStop) {
  SetVessel(kBostonLatitude, kBostonLongitude, true);
  ASSERT_EQ(RunCalculatedData(), 1) << "the first fix of a run is written at once";
  // A receiver that jumps 0.11 degree away and back on every fix.
  int commits = 0;
  for (int i = 0; i < 40; ++i) {
    SetVessel(kBostonLatitude + (i % 2 == 0 ? 0.11 : 0.0), kBostonLongitude, true);
    commits += RunCalculatedData();
  }
  EXPECT_EQ(commits, 0) << "the first fix's write began the interval";

  struct tCase {
    const char* What;
    uint32_t LaterMs;  // since the case before
    double Latitude;
    bool Valid;
    int Commits;
    double Kept;  // the latitude in record 168 afterwards
  };
  const tCase cases[] = {
      {"half a degree north, inside the interval", 1000, kBostonLatitude + 0.5, true, 0, kBostonLatitude},
      {"the fix lost, the interval over", kMagneticPositionWriteIntervalMs, kBostonLatitude, false, 1,
       kBostonLatitude + 0.5},
      {"a degree north, just written", 1000, kBostonLatitude + 1.0, true, 0, kBostonLatitude + 0.5},
      {"further on", 1000, kBostonLatitude + 1.2, true, 0, kBostonLatitude + 0.5},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    n2ktest::Now += c.LaterMs;
    SetVessel(c.Latitude, kBostonLongitude, c.Valid);
    EXPECT_EQ(RunCalculatedData(), c.Commits);
    EXPECT_NEAR(KeptLatitudeDegrees(), c.Kept, 1e-9);
  }
  // The clean stop writes what waited.
  StopCleanly();
  Restart();
  SetVessel(10.0, 10.0, false);
  RunCalculatedData();
  EXPECT_NEAR(KeptLatitudeDegrees(), kBostonLatitude + 1.2, 1e-9);
}

}  // namespace
