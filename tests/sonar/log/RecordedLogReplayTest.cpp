// A log the sonar recorder writes on the card plays back through the replay
// as it was recorded: the same columns in the same chart slots, the same
// limits and cells, and the same track.

#include <fcntl.h>

#include <cmath>

#include "events/SonarLogFixture.h"
#include "gps/Positions.h"
#include "sonar/log/ReplayFixture.h"

namespace {

using RecordedLogReplayTest = SonarLogTest;

struct tRecorded {
  int32_t slot, cells;
  float lower;
  uint8_t seed;
  tMercatorPoint position;
  float course;
};

TEST_F(RecordedLogReplayTest, TheRecordersLogReplaysToTheSameColumnsAndTrack) {
  // Two chart slots taking turns while the boat heads north-east, each
  // column with its own length, range and cells.
  const tRecorded recorded[] = {
      {0, 960, 40.0f, 3, {-10548000, 4300000}, 0.8f},    {1, 480, 20.0f, 90, {-10547990, 4300010}, 0.8f},
      {0, 960, 40.0f, 17, {-10547980, 4300020}, 0.8f},   {1, 480, 25.0f, 40, {-10547970, 4300030}, 0.8f},
      {0, 1200, 60.0f, 201, {-10547960, 4300040}, 0.8f}, {1, 480, 25.0f, 5, {-10547950, 4300050}, 0.8f},
  };
  TestDateTime() = 1700000000;
  Logger().Start(On("D:\\trip.sl2"));
  Logger().SetDepth(12.5f, true);
  uint32_t now = 5000;
  for (const tRecorded& r : recorded) {
    TestMilliseconds() = now += 1000;
    Logger().SetPosition(r.position, 4.0f, r.course, false, 0.0f);
    tRangeCellColumn column = Column(r.cells, r.slot, r.lower, r.seed);
    column.UpperLimit = 1.0f;
    Logger().LogPing(column);
  }
  Logger().StopNow(true);
  const std::string file = Card("trip.sl2");
  ASSERT_FALSE(file.empty());

  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, std::vector<uint8_t>(file.begin(), file.end()), "trip.sl2"));
  EXPECT_EQ(replay.FrameCount(), int32_t(std::size(recorded)));
  tRecordingSink sink;
  sink.Drives = true;
  for (size_t i = 0; i < std::size(recorded); ++i) EXPECT_TRUE(replay.Step(0, 0, sink)) << i;

  ASSERT_EQ(sink.Columns.size(), std::size(recorded));
  for (size_t i = 0; i < std::size(recorded); ++i) {
    const tRecorded& r = recorded[i];
    const tKeptColumn& c = sink.Columns[i];
    SCOPED_TRACE("column " + std::to_string(i));
    EXPECT_EQ(c.Slot, r.slot);
    EXPECT_FLOAT_EQ(c.Upper, 1.0f);
    EXPECT_FLOAT_EQ(c.Lower, r.lower);
    ASSERT_EQ(c.Cells.size(), size_t(r.cells));
    for (int32_t k = 0; k < r.cells; ++k) ASSERT_EQ(c.Cells[size_t(k)], uint8_t(r.seed + k)) << "cell " << k;
  }

  // The first position starts the track; every later one is published with
  // the recorded course.
  const tSonarReplayAfterLock work = replay.TakeAfterLock();
  ASSERT_EQ(work.GpsStores.size(), std::size(recorded));
  for (size_t i = 0; i < std::size(recorded); ++i) {
    const tMercatorPoint at = LatLonToMercator(work.GpsStores[i].Position);
    EXPECT_NEAR(at.x, recorded[i].position.x, 1) << i;
    EXPECT_NEAR(at.y, recorded[i].position.y, 1) << i;
  }
  ASSERT_EQ(sink.Published.size(), std::size(recorded) - 1);
  for (size_t i = 0; i < sink.Published.size(); ++i) {
    const tMercatorPoint at = LatLonToMercator(sink.Published[i].Position);
    EXPECT_NEAR(at.x, recorded[i + 1].position.x, 1) << i;
    EXPECT_NEAR(at.y, recorded[i + 1].position.y, 1) << i;
    EXPECT_NEAR(work.GpsStores[i + 1].Course, recorded[i + 1].course, 1e-5) << i;
  }
}

// A log just recorded and closed is chosen for replay from the card's file
// list, by its id, as the simulator page chooses it: it opens with every
// frame, without the card going out and in first. Recorded over after it
// was replayed, it replays the new frames, not what was read of the old.
TEST_F(RecordedLogReplayTest, ALogJustRecordedOpensFromTheCardsList) {
  const struct {
    int frames;
    uint8_t seed;
  } logs[] = {{4, 5}, {2, 60}};
  for (const auto& log : logs) {
    SCOPED_TRACE(log.frames);
    Logger().Start(On("D:\\fresh.sl2"));
    Logger().SetDepth(10.0f, true);
    for (int i = 0; i < log.frames; ++i) Logger().LogPing(Column(500, 0, 100.0f, log.seed));
    Logger().StopNow(true);
    const std::vector<tFlashFileInfo> listed = Listed("fresh.sl2");
    ASSERT_EQ(listed.size(), 1u);

    tSonarLogReplay replay;
    replay.SelectSource(true, int32_t(listed[0].FileId));
    ASSERT_TRUE(replay.IsOpen());
    EXPECT_EQ(replay.FrameCount(), log.frames);
    tRecordingSink sink;
    ASSERT_TRUE(replay.Step(0, 0, sink));
    ASSERT_EQ(sink.Columns.size(), 1u);
    ASSERT_FALSE(sink.Columns[0].Cells.empty());
    EXPECT_EQ(sink.Columns[0].Cells[0], log.seed);
  }
}

}  // namespace
