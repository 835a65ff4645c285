// The node's magnetic model while the unit's fix comes and goes, and across
// a restart of the unit without a fix: every angle the node converts between
// true and magnetic keeps the declination of the last fix, not the one at
// 0° N 0° E.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "NodeOnBus.h"
#include "events/EventGenerator.h"
#include "gps/MagneticModel.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "n2k/Vekt2kNetworkSettings.h"

namespace {

constexpr double kBostonLatitude = 42.35;
constexpr double kBostonLongitude = -71.05;

// 2025-06-01, inside the model's life.
int32_t FixSeconds() {
  tDateTime date;
  date.Year = 2025;
  date.Month = 6;
  date.Day = 1;
  return date.ToSeconds();
}

double DeclinationDegreesAt(double latitude, double longitude) {
  tMagneticModel model;
  MagneticModelSetTimeAndPosition(model, FixSeconds(),
                                  tLatLon{latitude * kRadiansPerDegree, longitude * kRadiansPerDegree});
  return model.Declination * kDegreesPerRadian;
}

struct Vekt2kMagneticModel : n2ktest::NodeOnBus {
  void TearDown() override {
    // The navigation state is the process's: the suite's next case starts
    // without a fix.
    {
      tEventGenerator& generator = EventGenerator();
      tLockScope lock(generator.Lock);
      generator.Navigation.Current.Fix = tGPSFix();
      generator.Navigation.UtcDate = tDateTime();
    }
    NodeOnBus::TearDown();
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
  // The unit's clean stop as the group manager's shutdown makes it: the
  // node's state first, then every record saved.
  void StopCleanly() {
    Node->SaveStateForShutdown();
    DataStorage.SaveAll();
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

TEST_F(Vekt2kMagneticModel, ALostFixKeepsTheLastFixsDeclination) {
  const double boston = DeclinationDegreesAt(kBostonLatitude, kBostonLongitude);
  ASSERT_LT(boston, -12.0);
  ASSERT_LT(boston - DeclinationDegreesAt(0.0, 0.0), -8.0) << "the fixture must tell the two apart";
  SetVessel(kBostonLatitude, kBostonLongitude, true);
  RunCalculatedData();
  ASSERT_NEAR(DeclinationDegrees(), boston, 1e-9);
  // The fix is lost; what the navigation state still answers is no fix.
  for (const auto& [latitude, longitude] :
       {std::pair{kBostonLatitude, kBostonLongitude}, std::pair{0.0, 0.0}}) {
    SCOPED_TRACE(testing::Message() << "answered without a fix: " << latitude << ", " << longitude);
    SetVessel(latitude, longitude, false);
    RunCalculatedData();
    EXPECT_NEAR(DeclinationDegrees(), boston, 1e-9);
    // A true heading of 90° reads 104 M as it did with the fix.
    EXPECT_NEAR(Node->TrueToMagnetic(kHalfPi) * kDegreesPerRadian, 90.0 - boston, 1e-9);
  }
  // A fix elsewhere moves the model again.
  SetVessel(38.7, -9.2, true);
  RunCalculatedData();
  EXPECT_NEAR(DeclinationDegrees(), DeclinationDegreesAt(38.7, -9.2), 1e-9);
}

TEST_F(Vekt2kMagneticModel, AfterARestartWithoutAFixTheLastFixsDeclinationHolds) {
  // A boat drifting a few metres at a time off Boston, then the fix is lost
  // and the unit is switched off.
  for (int i = 0; i < 20; ++i) {
    SetVessel(kBostonLatitude + i * 1e-5, kBostonLongitude + i * 1e-5, true);
    RunCalculatedData();
  }
  const double lastFix = DeclinationDegrees();
  SetVessel(kBostonLatitude, kBostonLongitude, false);
  RunCalculatedData();
  Restart();
  // The new run has no fix; the navigation state answers a position of its
  // own, which is not one.
  SetVessel(10.0, 10.0, false);
  EXPECT_NEAR(DeclinationDegrees(), lastFix, 0.05) << "as the node starts";
  RunCalculatedData();
  EXPECT_NEAR(DeclinationDegrees(), lastFix, 0.05) << "after its calculated data";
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

TEST_F(Vekt2kMagneticModel, OnlyARealFixIsKeptForTheNextRun) {
  constexpr double kLisbonLatitude = 38.7;
  constexpr double kLisbonLongitude = -9.2;
  const double boston = DeclinationDegreesAt(kBostonLatitude, kBostonLongitude);
  const double lisbon = DeclinationDegreesAt(kLisbonLatitude, kLisbonLongitude);
  ASSERT_GT(lisbon - boston, 8.0) << "the fixture must tell the two apart";
  SetVessel(kBostonLatitude, kBostonLongitude, true);
  RunCalculatedData();
  // The demonstration takes the vessel to Lisbon: its angles are Lisbon's,
  // long enough for any write to be due.
  n2ktest::Now += kMagneticPositionWriteIntervalMs;
  SetVessel(kLisbonLatitude, kLisbonLongitude, true, true);
  RunCalculatedData();
  EXPECT_NEAR(DeclinationDegrees(), lisbon, 1e-9);
  StopCleanly();
  Restart();
  SetVessel(10.0, 10.0, false);
  RunCalculatedData();
  EXPECT_NEAR(DeclinationDegrees(), boston, 0.05);
  EXPECT_NEAR(KeptLatitudeDegrees(), kBostonLatitude, 1e-9);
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
  // The clean stop writes what waited; the next run without a fix starts
  // from it.
  StopCleanly();
  Restart();
  SetVessel(10.0, 10.0, false);
  RunCalculatedData();
  EXPECT_NEAR(KeptLatitudeDegrees(), kBostonLatitude + 1.2, 1e-9);
  EXPECT_NEAR(DeclinationDegrees(), DeclinationDegreesAt(kBostonLatitude + 1.2, kBostonLongitude), 0.05);
}

}  // namespace
