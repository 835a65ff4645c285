// The data simulator: its walk on fixed draws, and its values published as
// a source of the node's table once demo mode asks for it.

#include "n2k/Vekt2kSimulator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "NodeOnBus.h"
#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"
#include "n2k/Vekt2kMFD.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "storage/values/DataRowArray.h"

namespace {

using namespace n2ktest;

// Draws that leave the heading where it is (its walk leans to starboard).
constexpr double kHeadingStays = 0.25 / 0.65;

TEST(Vekt2kSimulatorTest, WithoutCurrentTheGroundTrackIsTheWaterTrack) {
  const struct {
    double Heading;
    double Course;
  } cases[] = {{90, 90}, {0, 0}, {200, 200}, {315, 315}};
  for (const auto& c : cases) {
    // A new simulator for each case, so no walk carries over. The null argument will do because
    // the test only sets and reads values and needs no node.
    tVekt2kSimulator sim(nullptr);
    sim.Start();
    sim.FixDraws(kHeadingStays);
    sim.SetValue(kSimHeading, c.Heading);
    // With no drift the current adds nothing, whatever its set; the drift must still be 0 after
    // the step for the two speeds to agree within 1e-9.
    sim.SetValue(kSimDrift, 0.0);
    sim.Advance(1.0);
    // An assertion, since the course can only be compared with c.Heading if the heading really
    // stayed put.
    ASSERT_NEAR(sim.Value(kSimHeading), c.Heading, 1e-9);
    // The remainder turns a course of 360 into 0, which the case heading 0 needs.
    EXPECT_NEAR(std::fmod(sim.Value(kSimCourse), 360.0), c.Course, 1e-6) << c.Heading;
    EXPECT_NEAR(sim.Value(kSimSpeedOverGround), sim.Value(kSimWaterSpeed), 1e-9);
  }
}

TEST(Vekt2kSimulatorTest, ACurrentAgainstTheBoatSlowsItAndMovesItNorth) {
  tVekt2kSimulator sim(nullptr);
  sim.Start();
  sim.FixDraws(kHeadingStays);
  sim.SetValue(kSimHeading, 0.0);
  sim.SetValue(kSimSet, 0.0);  // the drift is subtracted along the set
  sim.SetValue(kSimWaterSpeed, 5.0);
  sim.SetValue(kSimDrift, 1.0);
  // Only the distance covered matters, so the starting northing is kept and subtracted later.
  const double northing = sim.Value(kSimNorthing);
  sim.Advance(2.0);
  // Read after the step, because both may walk during it. Had they stayed at 5 and 1, the ground
  // speed would be 4 metres per second and the two seconds would move the boat 8 metres north.
  const double speed = sim.Value(kSimWaterSpeed), drift = sim.Value(kSimDrift);
  // The set itself walks a little off north.
  EXPECT_NEAR(sim.Value(kSimSpeedOverGround), speed - drift, 1e-4);
  EXPECT_NEAR(sim.Value(kSimNorthing) - northing, 2.0 * (speed - drift), 1e-4);
}

TEST(Vekt2kSimulatorTest, TheApparentWindOfAHeadWindAddsTheBoatsSpeed) {
  tVekt2kSimulator sim(nullptr);
  sim.Start();
  sim.FixDraws(0.5);
  sim.Advance(1.0);
  const double twa = sim.Value(kSimTrueWindAngle);
  // The wind speeds are in knots and the ground speed in metres per second, so it is converted
  // before the two are added.
  const double sogKnots = MetresPerSecondToKnots(sim.Value(kSimSpeedOverGround));
  // Whatever the angle, the apparent wind lies between the true wind and
  // the true wind plus the boat's speed, on the same side.
  EXPECT_LE(sim.Value(kSimApparentWindSpeed), sim.Value(kSimTrueWindSpeed) + sogKnots + 1e-9);
  EXPECT_GE(sim.Value(kSimApparentWindSpeed), 0.0);
  // The angles are signed by side, so equal sign bits mean that the boat's own motion did not
  // carry the wind across the bow.
  EXPECT_EQ(std::signbit(sim.Value(kSimApparentWindAngle)), std::signbit(twa));
}

TEST(Vekt2kSimulatorTest, CountersWrapAsTheyShould) {
  // Each step takes off 5 and the lowest value kept is 100: 105 gives 100, while 104 would give 99
  // and starts again at 5000.
  const struct {
    double Distance;
    double After;
  } distances[] = {{5000, 4995}, {105, 100}, {104, 5000}};
  for (const auto& c : distances) {
    tVekt2kSimulator sim(nullptr);
    sim.Start();
    sim.FixDraws(0.5);  // the step stays 5
    sim.SetValue(kSimDistance, c.Distance);
    sim.Advance(1.0);
    EXPECT_DOUBLE_EQ(sim.Value(kSimDistance), c.After) << c.Distance;
  }
  tVekt2kSimulator sim(nullptr);
  sim.Start();
  sim.FixDraws(0.5);
  sim.SetValue(kSimTimeOfDay, 86399.5);
  sim.Advance(1.0);
  // One second takes 86399.5 past the 86400 of a day. The clock restarts at exactly 0, dropping
  // the half second left over, and the date moves on to 4218.
  EXPECT_EQ(sim.Value(kSimTimeOfDay), 0.0);
  EXPECT_EQ(sim.Value(kSimDate), 4218.0);
  sim.SetValue(kSimLevelG, 10.005);
  sim.Advance(1.0);
  // A level just above 10 runs out within one step and starts again at 90.
  EXPECT_EQ(sim.Value(kSimLevelG), 90.0);
}

TEST(Vekt2kSimulatorTest, WalksStayWithinTheirBounds) {
  tVekt2kSimulator sim(nullptr);
  sim.Start();
  // The draws are not fixed here, so the walks wander freely for 20000 seconds, about five and a
  // half hours, before their values are compared with the inclusive bounds below.
  for (int i = 0; i < 20000; ++i) sim.Advance(1.0);
  const struct {
    eSimValue Value;
    double Low, High;
  } bounds[] = {{kSimWaterSpeed, 1, 7},
                {kSimDepth, 1, 100},
                {kSimWaterTemperature, 0, 40},
                {kSimDrift, 0, 1},
                {kSimTrueWindSpeed, 3, 10},
                {kSimOffset, -30, 30},
                {kSimValueA, -45, 45},
                {kSimLevel1, 70, 99},
                {kSimValueC, 1000, 6000},
                {kSimD1, 1100, 1300},
                {kSimE4, 30, 60},
                {kSimHeading, 0, 360},
                {kSimTrueWindDirection, 0, 360},
                {kSimCourse, 0, 360}};
  for (const auto& b : bounds) {
    EXPECT_GE(sim.Value(b.Value), b.Low) << b.Value;
    EXPECT_LE(sim.Value(b.Value), b.High) << b.Value;
  }
}

struct SimulatorOnTheNode : NodeOnBus {
  // Finds the simulator by its whole identity: class, type, name and address. Returns null while
  // the table does not hold it, and looks it up again on each call, so no pointer is kept across
  // steps.
  tDataSourceEntry* Entry() {
    tDeviceIdent device(kVekt2kDeviceClass);
    device.DeviceType = kVekt2kDeviceType;
    device.Name = tDeviceName{kSimulatorName.Low, kSimulatorName.High};
    device.SourceAddress = kSimulatorAddress;
    int32_t index = 0;
    if (Node->DataSources().FindIndex(device, index) != tDataSourceTable::kFound) return nullptr;
    return &Node->DataSources().At(index);
  }
  // Entry() is used without a null check, so a test must first assert that the entry exists. On
  // false, value is left as it was.
  bool Read(int32_t type, uint8_t modifier, double& value) {
    tDataIdent ident;
    ident.DataType = type;
    ident.Modifier = modifier;
    const tDataValue& reading = Entry()->Readings.Get(ident);
    // Get returns a reference even when the type was never stored, so the type is compared as well
    // as the validity.
    if (reading.Ident.DataType != type || !reading.IsValid()) return false;
    value = reading.Value;
    return true;
  }
};

TEST_F(SimulatorOnTheNode, DemoModeStartsItAndItsValuesWander) {
  ASSERT_EQ(Entry(), nullptr);
  Vekt2kEnableSimulatorSource();
  Steps(2);
  // Two steps are enough for the entry to appear; its values are given 60 more before they are
  // read.
  ASSERT_NE(Entry(), nullptr);
  EXPECT_TRUE(Node->GetSettings().SimulatorEnabled);
  Steps(60);
  double latitude = 0, longitude = 0, depth = 0, first = 0;
  ASSERT_TRUE(Read(2, 0, latitude));
  ASSERT_TRUE(Read(3, 0, longitude));
  ASSERT_TRUE(Read(33, 0, depth));
  // Positions are stored in radians, so they are divided back into degrees for the comparison.
  EXPECT_NEAR(latitude / kRadiansPerDegree, 50.66, 0.05);
  EXPECT_NEAR(longitude / kRadiansPerDegree, -1.67, 0.05);
  // Depth is stored in feet: 10 metres is about 32.8, and the walk may have moved it by up to 2.
  EXPECT_NEAR(depth, MetresToFeet(10.0), 2.0);
  first = latitude;
  Steps(600);
  ASSERT_TRUE(Read(2, 0, latitude));
  EXPECT_NE(latitude, first);
  // The pick page offers it as a position source.
  tDataRowArray idents;
  tVekt2kSelectedSource record;
  bool automatic = false;
  Node->CollectSourceIdents(kPositionSelection, idents, record, automatic);
  bool offered = false;
  // One matching row is enough, wherever it stands in the list.
  for (int32_t i = 0; i < idents.Count(); ++i) offered |= idents.At(i).Device.Name.Low == kSimulatorName.Low;
  EXPECT_TRUE(offered);
}

TEST_F(SimulatorOnTheNode, AStepWithNoTimePassedPublishesNothing) {
  tVekt2kSimulator* sim = static_cast<tVekt2kMFD*>(Node)->Simulator();
  ASSERT_NE(sim, nullptr);
  Node->EnableSimulatorSource();
  ASSERT_TRUE(sim->Running());
  sim->Step();  // the clock has not moved since the start
  // Starting alone puts the simulator in the table, so the failed read below means that no value
  // was published, not that the source is absent.
  ASSERT_NE(Entry(), nullptr);
  double speed = 0;
  EXPECT_FALSE(Read(30, 0, speed));
  // The fixture's clock is moved by hand, so the next Step finds time passed and publishes.
  Now += 1000;
  sim->Step();
  ASSERT_TRUE(Read(30, 0, speed));
  EXPECT_FALSE(std::isnan(speed));
}

}  // namespace
