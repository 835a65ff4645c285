/*
 * Drives the navigation state with hand-made fixes and checks the NavUpdate messages and simulator
 * course that come out. A fix goes straight into NavigationPackageState, the updates are drained
 * from the test's message box, and steering is observed through the stored simulator settings,
 * where the computed bearing lands. Legs are started and cancelled through tPackageNavigation, and
 * those calls can change the course or post an update themselves once a fix has been received.
 * Angles are in radians except the course given to Fix, which is in degrees.
 */
#include <gtest/gtest.h>

#include "GPSTestSupport.h"
#include "gps/NavigationMessages.h"
#include "gps/NavigationState.h"
#include "gps/PackageGPS.h"
#include "gps/PackageNavigation.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr double kMile = 1.0 / kNauticalMilesPerRadian;  // radians of latitude in a nautical mile
const tLatLon kOrigin{0.6, -1.6};
// Same longitude as the origin, so the leg runs due north and the miles left on it are the
// latitude difference divided by kMile.
const tLatLon kDestination{0.6 + 10 * kMile, -1.6};  // 10 miles north

class NavigationTest : public GPSTest {
protected:
  void SetUp() override {
    GPSTest::SetUp();
    // The key 6 comes back in each update's Key; without this subscription no update would reach
    // the box.
    ASSERT_TRUE(navigation_.SubscribeNavUpdate(6, Box()));
  }
  // One fix through the navigation package; its NavUpdates.
  std::vector<tMsgNVNavUpdate*> Fix(double latitude, double longitude, double courseDegrees, double speed) {
    tGPSFix fix;
    fix.Valid = fix.PositionValid = 1;
    fix.Latitude = latitude;
    fix.Longitude = longitude;
    fix.CourseOverGround = courseDegrees * kRadiansPerDegree;
    fix.SpeedOverGround = speed;
    NavigationPackageState().OnFix(fix);
    return Updates();
  }
  // The returned pointers refer to messages held by keep_, which the next call replaces, so use
  // them before calling Fix or Updates again. Other messages drained along the way are dropped.
  std::vector<tMsgNVNavUpdate*> Updates() {
    keep_ = Drain();
    std::vector<tMsgNVNavUpdate*> updates;
    for (const tMessageRef& m : keep_)
      if (m->packageId == kNavigationPackageId && m->number == kMsgNVNavUpdate)
        updates.push_back(MessageAs<tMsgNVNavUpdate>(m));
    return updates;
  }
  double SimulatorCourse() {
    tSimulatorSettings s;
    gps_.ReadSimulatorSettings(s);
    return s.Course;
  }
  // Reads the settings first so that only the course and the Simulate flag change; the position
  // and speed are written back as they were.
  void SetSimulatorCourse(double course) {
    tSimulatorSettings s;
    gps_.ReadSimulatorSettings(s);
    s.Course = course;
    s.Simulate = true;
    gps_.WriteSimulatorSettings(s);
  }
  // Writes record 26 directly to storage. The field order and widths must match what the
  // navigation code reads; the value is the third field, after two single bytes.
  void WriteDisplayValue(int32_t value) {
    tPackedOptions record;
    record.WriteUInt8(0).WriteUInt8(0).WriteInt32(value).WriteUInt8(0).WriteInt32(0);
    int32_t id = 26;
    tInterfaceDataStorage().WriteObject(id, 0, record);
  }

  tPackageNavigation navigation_;
  tPackageGPS gps_;
  std::vector<tMessageRef> keep_;
};

TEST_F(NavigationTest, EveryFixGivesANavUpdateAndNoFixGivesNone) {
  navigation_.StartNavigation(kOrigin, kDestination, 1);
  EXPECT_TRUE(Updates().empty());  // no fix yet
  auto updates = Fix(0.6 + 2 * kMile, -1.6, 0.0, 6.0);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]->Key, 6);
  EXPECT_EQ(updates[0]->Navigating, 1);
  EXPECT_NEAR(updates[0]->DistanceToDestination, 8.0, 1e-6);
  EXPECT_NEAR(updates[0]->DistanceToGo, 8.0, 1e-6);
  EXPECT_NEAR(updates[0]->VelocityMadeGood, 6.0, 1e-9);
  // 8 miles at 6 knots is 8 / 6 of an hour, 4800 seconds.
  EXPECT_EQ(updates[0]->TimeToGo, 4800);
  EXPECT_EQ(updates[0]->Reserved, 0.0);
  EXPECT_EQ(updates[0]->LegDestination.latitude, kDestination.latitude);

  navigation_.CancelNavigation();
  updates = Fix(0.6 + 3 * kMile, -1.6, 0.0, 6.0);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]->Navigating, 0);
  EXPECT_EQ(updates[0]->LegDestination.latitude, kDestination.latitude);  // the last leg's
  EXPECT_EQ(updates[0]->Latitude, 0.6 + 3 * kMile);
}

TEST_F(NavigationTest, LegValuesCases) {
  struct {
    const char* name;
    double north, east;  // miles from the origin
    double course, speed;
    double crossTrack;  // miles, signed
    int32_t timeToGo;
  } const cases[] = {
      {"on the leg, heading for the destination", 4, 0, 0, 6, 0.0, 3600},
      {"moving away", 4, 0, 180, 6, 0.0, kNoTimeToGo},
      {"standing", 4, 0, 0, 0, 0.0, kNoTimeToGo},
      {"a mile east of the leg", 5, 1, 0, 5, 1.0, 3744},
      {"a mile west of the leg", 5, -1, 0, 5, -1.0, 3744},
  };
  navigation_.StartNavigation(kOrigin, kDestination, 1);
  for (const auto& c : cases) {
    // Meridians converge, so a mile east takes more longitude than a mile north takes latitude: at
    // 0.6 radians the cosine is about 0.825, which makes it 1.21 kMile.
    const double east = c.east * kMile / std::cos(kOrigin.latitude);
    auto updates = Fix(kOrigin.latitude + c.north * kMile, kOrigin.longitude + east, c.course, c.speed);
    ASSERT_EQ(updates.size(), 1u) << c.name;
    EXPECT_NEAR(std::fabs(updates[0]->CrossTrackError), std::fabs(c.crossTrack), 0.01) << c.name;
    // On the leg the error is zero within rounding, so its sign means nothing there.
    if (c.crossTrack != 0.0) {
      EXPECT_EQ(updates[0]->CrossTrackError > 0, c.crossTrack > 0)
          << c.name << ": " << updates[0]->CrossTrackError;
    }
    if (c.timeToGo == kNoTimeToGo) {
      EXPECT_EQ(updates[0]->TimeToGo, kNoTimeToGo) << c.name;
    } else {
      EXPECT_NEAR(updates[0]->TimeToGo, c.timeToGo, 40) << c.name;
    }
  }
}

TEST_F(NavigationTest, SteeringWritesTheBearingIntoTheSimulatorUntilTheDestinationIsPassed) {
  SetSimulatorCourse(0.0);
  Fix(kOrigin.latitude, kOrigin.longitude + 2 * kMile, 0.0, 6.0);  // two miles east of the origin
  navigation_.SetNavigationMode(1);
  navigation_.StartNavigation(kOrigin, kDestination, 1);
  // From east of the leg the bearing to the destination is west of north.
  const double first = SimulatorCourse();
  // The bearing is about 6.12, within the north-west quadrant that starts at 3 * pi / 2 = 4.71;
  // bearings are stored from 0 up, not as negative angles.
  EXPECT_GT(first, 3 * kPi / 2);
  EXPECT_TRUE(GetGPSState().IsSimulating());

  Fix(kOrigin.latitude + 5 * kMile, kOrigin.longitude + 1 * kMile, 0.0, 6.0);
  EXPECT_NE(SimulatorCourse(), first);

  // Past the perpendicular through the destination the course stays.
  SetSimulatorCourse(1.25);
  Fix(kDestination.latitude + 0.5 * kMile, kOrigin.longitude + 1 * kMile, 0.0, 6.0);
  EXPECT_EQ(SimulatorCourse(), 1.25);

  navigation_.CancelNavigation();
  EXPECT_FALSE(NavigationPackageState().IsSteering());
}

TEST_F(NavigationTest, ANewLegWhileSteeringIsPendingAndTheSameCallAdoptsIt) {
  const tLatLon next{kDestination.latitude, kDestination.longitude + 10 * kMile};  // then east
  SetSimulatorCourse(0.0);
  Fix(kOrigin.latitude + 9 * kMile, kOrigin.longitude, 0.0, 6.0);
  navigation_.SetNavigationMode(1);
  navigation_.StartNavigation(kOrigin, kDestination, 1);
  EXPECT_NEAR(SimulatorCourse(), 0.0, 1e-9);
  // The boat is still a mile short of the first destination. The new one lies 1 mile north and
  // about 8.2 miles east of it, a bearing near 1.45, so a course still at 0 would mean the new leg
  // had not been adopted.
  navigation_.StartNavigation(kDestination, next, 0);
  EXPECT_FALSE(NavigationPackageState().HasPendingLeg());
  // Toward the east destination from a mile south-west of it.
  EXPECT_GT(SimulatorCourse(), 0.5);
  EXPECT_LT(SimulatorCourse(), kPi / 2);
}

TEST_F(NavigationTest, DisplaySettingOneSuspendsTheSteeringComputation) {
  SetSimulatorCourse(0.0);
  Fix(kOrigin.latitude, kOrigin.longitude + 2 * kMile, 0.0, 6.0);
  navigation_.SetNavigationMode(1);
  navigation_.StartNavigation(kOrigin, kDestination, 1);
  const double steered = SimulatorCourse();
  WriteDisplayValue(1);
  // A course that differs from the steered one, so that the next fix shows whether the old bearing
  // is written back.
  SetSimulatorCourse(2.0);
  Fix(kOrigin.latitude + 5 * kMile, kOrigin.longitude - 3 * kMile, 0.0, 6.0);
  // The last steering bearing is written again, not one from the new position.
  EXPECT_EQ(SimulatorCourse(), steered);
  WriteDisplayValue(0);
  Fix(kOrigin.latitude + 5 * kMile, kOrigin.longitude - 3 * kMile, 0.0, 6.0);
  EXPECT_LT(SimulatorCourse(), kPi / 2);  // now north-east, toward the leg's end
}

TEST_F(NavigationTest, ClearStateDropsThePositionOfTheLastFix) {
  Fix(kOrigin.latitude, kOrigin.longitude, 0.0, 6.0);
  navigation_.ClearState();
  navigation_.StartNavigation(kOrigin, kDestination, 1);
  // Fix has already drained its own update, so the one found here was posted by StartNavigation.
  auto updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]->PositionValid, 0);
  EXPECT_EQ(updates[0]->Valid, 1);
}

}  // namespace
