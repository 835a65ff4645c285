// The trail recorder: points by time, by distance and where the course
// turns, segments, batches held for a chart frame, and the clean-up of
// empty trails at start-up.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "NavigationFixture.h"
#include "TreePaths.h"
#include "events/PackageEventGenerator.h"
#include "gps/PackageGPS.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kMFD.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"

namespace {

// Starts the recorder on top of the navigation fixture and gives the tests two views of it: what
// has reached storage, and what is still held in its batch.
class TrailRecorderTest : public NavigationTest {
protected:
  void SetUp() override {
    NavigationTest::SetUp();
    Trails().Initialise();
    // A negative number means that no trail is being recorded. The fatal check keeps the test body
    // from running in that case.
    ASSERT_GE(Trails().GetActiveTrail(), 0);
  }
  static tTrailRecorder& Trails() { return Nav().TrailRecorder; }
  static void Options(int32_t mode, int32_t seconds = 3, double distance = 0.1) {
    tPackageEventGenerator().SaveTrailRecording(tTrailRecordingSettings{true, mode, seconds, distance});
  }
  // Counts only points that have reached storage. Points still waiting in the recorder's batch are
  // seen through BatchCount instead.
  static int StoredPoints() {
    int16_t count = 0;
    tInterfaceDataStorage().GetTrailPointCount(Trails().GetActiveTrail(), count);
    return count;
  }
  // One bit for each stored point, oldest first. False marks a point that begins a segment, so no
  // line joins it to the one before.
  static std::vector<bool> Connected() {
    tTrailPoints points;
    tInterfaceDataStorage().GetTrailPoints(Trails().GetActiveTrail(), 0, StoredPoints(), points);
    std::vector<bool> bits;
    for (int i = 0; i < points.GetCount(); ++i) bits.push_back(points.IsConnected(i));
    return bits;
  }
  // A fix at Mercator metres (y, x) with a course in degrees.
  static tNavRecord At(int32_t y, int32_t x, double courseDeg = 0.0) {
    const tLatLon p = MercatorToLatLon(tMercatorPoint{y, x});
    tNavRecord r;
    r.Fix.Valid = r.Fix.PositionValid = 1;
    r.Fix.Latitude = p.latitude;
    r.Fix.Longitude = p.longitude;
    r.Fix.CourseOverGround = courseDeg * kRadiansPerDegree;
    return r;
  }
};

TEST_F(TrailRecorderTest, ByTimeAPointIsDueHalfASecondEarly) {
  Options(kTrailRecordByTime, 3);
  Trails().RecordFix(false, At(0, 0));
  ASSERT_EQ(StoredPoints(), 1) << "the first fix begins a segment";
  // The interval is 3 s and a point is due 500 ms before it ends. The fix at 2499 ms is passed
  // over and the one at 2500 ms is stored.
  NavigationClock() += 2499;
  Trails().RecordFix(true, At(0, 100));
  EXPECT_EQ(StoredPoints(), 1);
  NavigationClock() += 1;
  Trails().RecordFix(true, At(0, 200));
  EXPECT_EQ(StoredPoints(), 2) << "2500 ms after the last point";
  // After the point just stored, the fixes at 1000 and 2000 ms come too early and the one at 3000
  // ms is kept, which restarts the interval. Six fixes therefore add two points, 2 + 2 = 4.
  for (int i = 0; i < 6; ++i) {
    NavigationClock() += 1000;
    Trails().RecordFix(true, At(0, 300 + 100 * i));
  }
  EXPECT_EQ(StoredPoints(), 4) << "fixes every second: every third is kept";
}

TEST_F(TrailRecorderTest, AutomaticModeKeepsTurnsAndLongStraights) {
  // The first fixes lie a metre apart, so distance plays no part and only the course decides.
  Options(kTrailRecordAutomatic);
  Trails().RecordFix(false, At(0, 0, 0.0));
  Trails().RecordFix(true, At(1, 0, 0.0));
  Trails().RecordFix(true, At(2, 0, 4.0));
  EXPECT_EQ(StoredPoints(), 1) << "4 degrees is no turn";
  // The course differs by only 2 degrees from the fix before, but by 6 from the course of 0 at the
  // start. A slow turn spread over several fixes is thus still noticed.
  Trails().RecordFix(true, At(3, 0, 6.0));
  EXPECT_EQ(StoredPoints(), 2) << "a 6-degree turn keeps the position before it";

  // Straight on: nothing until 20 statute miles from the last point.
  const int32_t start = 3;
  int32_t y = start;
  const int32_t step = 6000;  // metres
  // Twenty statute miles are about 32.2 km. After five steps the newest fix is about 30 km on and
  // the one before it 24 km, so nothing is due.
  for (int i = 0; i < 5; ++i) Trails().RecordFix(true, At(y += step, 0, 6.0));
  EXPECT_EQ(StoredPoints(), 2) << "24 km, less than 20 miles";
  Trails().RecordFix(true, At(y += step, 0, 6.0));
  // These two fixes lie at about 36 and 42 km. Together they add a single point, because the
  // distance starts again from the point that was stored.
  Trails().RecordFix(true, At(y += step, 0, 6.0));
  EXPECT_EQ(StoredPoints(), 3);
}

TEST_F(TrailRecorderTest, AFixAfterALostFixStartsANewSegment) {
  // The distance is set so small that fixes 1000 m apart are each due, which leaves only the
  // segment bits to be tested.
  Options(kTrailRecordByDistance, 3, 0.001);
  Nav().OnNavigationRecord(At(0, 0));
  Nav().OnNavigationRecord(At(0, 1000));
  tDateTime t;
  // Six time updates with no navigation record between them make the fix count as lost. The 4000 m
  // gap that follows must not be drawn as a line.
  for (int i = 0; i < 6; ++i) Nav().OnTimeUpdate(t, t);
  Nav().OnNavigationRecord(At(0, 5000));
  Nav().OnNavigationRecord(At(0, 6000));
  EXPECT_EQ(Connected(), (std::vector<bool>{false, true, false, true})) << "the next fix opens a segment";
}

TEST_F(TrailRecorderTest, PointsWaitForAPendingFrameInBatchesOfFifty) {
  // With a redraw pending the points are held for the frame. A batch of 50 is stored without
  // waiting, so 60 points leave 10 in the batch.
  Trails().MarkRedraw();
  for (int i = 0; i < 60; ++i) Trails().AddPoint(tMercatorPoint{0, 100 * i}, 0.0, true);
  EXPECT_EQ(StoredPoints(), 50);
  EXPECT_EQ(Trails().BatchCount(), 10);
  // The frame stores the rest of the batch, here even though no frame is passed.
  Trails().DrawOnFrame(nullptr, tResourceID());
  EXPECT_EQ(StoredPoints(), 60);
  tMercatorPoint last;
  bool connected = false, present = false;
  Trails().GetState(last, connected, present);
  EXPECT_TRUE(present);
  // The state gives the newest point, i = 59, so x is 100 * 59 = 5900.
  EXPECT_EQ(last.x, 5900);
}

TEST_F(TrailRecorderTest, ARefusedBatchWaitsForTheNextStore) {
  tInterfaceDataStorage storage;
  const int16_t active = Trails().GetActiveTrail();
  // Takes the trail away while the recorder still holds its number, so each store is refused. No
  // frame is pending, so AddPoint tries to store at once.
  storage.DeleteTrail(active);
  for (int i = 0; i < 3; ++i) Trails().AddPoint(tMercatorPoint{0, 100 * i}, 0.0, true);
  EXPECT_EQ(Trails().BatchCount(), 3) << "kept, not dropped";
  EXPECT_GE(CountTrace("points not stored yet"), 1);
  int16_t again = -1;
  ASSERT_EQ(storage.AddTrail(again), 0);
  // The recorder goes on writing to its old number, so the new trail has to get that same number
  // for the rest of the test to mean anything.
  ASSERT_EQ(again, active);
  Trails().AddPoint(tMercatorPoint{0, 300}, 0.0, true);
  EXPECT_EQ(Trails().BatchCount(), 0);
  EXPECT_EQ(StoredPoints(), 4) << "the refused points go with the next store";
}

TEST_F(TrailRecorderTest, ATrailReplaysOnePointASecondAndStartsAgain) {
  tInterfaceDataStorage storage;
  int16_t trail = -1;
  ASSERT_EQ(storage.AddTrail(trail), 0);
  tTrailPoints points;
  points.Resize(3);
  points.SetCountInRoom(3);
  // Northward steps of one minute of latitude: a nautical mile each.
  for (int i = 0; i < 3; ++i) {
    points.PointAt(i) = LatLonToMercator(Degrees(10.0 + i / 60.0, 20.0));
    points.SetConnected(i, true);
  }
  ASSERT_EQ(storage.AddTrailPoints(trail, points), 0);
  Nav().SetTrailPageSlot(trail);
  // The simulator hands what it was fed to the display node.
  tInProcessBus::Get().Reset();
  tInProcessBus::Attach(tN2kStack::Process());
  GetVekt2kHost().Start();
  // The lambda below reads through this pointer without a check of its own.
  ASSERT_NE(GetNmea2000MfdNode(), nullptr);
  auto position = [] {
    const tNavigationValues fed = GetNmea2000MfdNode()->LastNavigationValues();
    tSimulatorSettings s;
    s.Latitude = fed.Latitude;
    s.Longitude = fed.Longitude;
    s.Course = fed.Course;
    s.Speed = fed.Speed;
    return s;
  };
  std::vector<tSimulatorSettings> steps;
  // A step takes 201 ticks, so new points are fed at ticks 0, 201, 402 and 603. The tick after
  // each one must still show the same latitude.
  for (int tick = 0; tick < 4 * 201; ++tick) {
    Nav().TrailReplayTick();
    if (tick % 201 == 0) steps.push_back(position());
    if (tick % 201 == 1) {
      EXPECT_DOUBLE_EQ(position().Latitude, steps.back().Latitude) << "one step a second";
    }
  }
  ASSERT_EQ(steps.size(), 4u);
  // The trail has three points, so the fourth step is the first point again.
  const double expected[] = {10.0, 10.0 + 1 / 60.0, 10.0 + 2 / 60.0, 10.0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(steps[i].Latitude * kDegreesPerRadian, expected[i], 1e-4);
    EXPECT_NEAR(steps[i].Longitude * kDegreesPerRadian, 20.0, 1e-4);
  }
  EXPECT_EQ(steps[0].Speed, 0.0) << "the first point has no step";
  // Speed comes from the distance to the point before, covered in one second: one nautical mile a
  // second is 3600 knots.
  EXPECT_NEAR(steps[1].Speed, 3600.0, 5.0) << "a mile in a second";
  EXPECT_NEAR(steps[1].Course, 0.0, 1e-3) << "north";
  EXPECT_EQ(steps[3].Speed, 0.0) << "the trail starts again";

  // A trail without points ends the replay.
  int16_t empty = -1;
  ASSERT_EQ(storage.AddTrail(empty), 0);
  Nav().SetTrailPageSlot(empty);
  Nav().TrailReplayTick();
  // A slot of -1 means that no trail is being replayed.
  EXPECT_EQ(Nav().TrailPageSlot, -1);
}

TEST_F(TrailRecorderTest, EmptyDefaultNamedTrailsGoAtStartUp) {
  // The path has to be in place before the phrases are reset and the language chosen, since the
  // default trail name is built from phrase 1500.
  std::strcpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str());
  ResetPhrasesForTest();
  SetLanguage(0);
  const tString prefix(GetPhrase(1500, 0));
  ASSERT_FALSE(prefix.IsEmpty());
  tInterfaceDataStorage storage;
  // A trail goes only when it is both empty and default-named. The other two each meet one of the
  // conditions and must stay.
  int16_t empty = -1, kept = -1, full = -1;
  storage.AddTrail(empty);
  storage.SetTrailName(empty, prefix + tString(" 9"));
  storage.AddTrail(kept);
  storage.SetTrailName(kept, tString("Sunday"));
  storage.AddTrail(full);
  storage.SetTrailName(full, prefix + tString(" 8"));
  tTrailPoints point;
  point.Resize(1);
  point.SetCountInRoom(1);
  storage.AddTrailPoints(full, point);
  const int16_t active = Trails().GetActiveTrail();

  // SetUp has already initialised the recorder once; this second call stands for the next
  // start-up, now with trails to clean up.
  Trails().Initialise();
  int16_t position = 0;
  // A result of 0 means that the trail exists. The position it passes back is not looked at.
  EXPECT_NE(storage.GetTrailNumber(empty, position), 0) << "empty and default-named";
  EXPECT_EQ(storage.GetTrailNumber(kept, position), 0);
  EXPECT_EQ(storage.GetTrailNumber(full, position), 0);
  EXPECT_EQ(Trails().GetActiveTrail(), active) << "the recorded trail stays though empty";
}

}  // namespace
