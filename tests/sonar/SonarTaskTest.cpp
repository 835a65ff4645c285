// The Sonar task's steps: depths kept and announced, one pending slot per
// scroll message, the chart speed, the column after a channel change, the
// simulator tick's countdown, and the task's dispatch.

#include "events/PackageEventGenerator.h"
#include "kernel/Time.h"
#include "sonar/SonarChartFixture.h"

namespace {

using SonarTaskTest = SonarChartTest;

TEST_F(SonarTaskTest, ATinyDepthIsNotValidAndAPausedChartKeepsItsDepth) {
  tMailbox box;
  tPackageSonar().SubscribeDepth(9, box.Address());
  float depth = 0.0f;
  uint8_t valid = 0;
  const struct {
    const char* name;
    bool scroll;
    float depth;
    bool valid;
    float keptDepth;
    uint8_t keptValid;
  } steps[] = {
      {"a depth", true, 12.0f, true, 12.0f, 1},
      {"below 0.001 counts as none, the last value kept", true, 0.0005f, true, 12.0f, 0},
      {"again", true, 30.0f, true, 30.0f, 1},
      {"paused: a valid depth is ignored", false, 40.0f, true, 30.0f, 0},
      {"paused: an invalid one is stored", false, 41.0f, false, 41.0f, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    if (!s.scroll) WriteChart(0.0f, 101.91083f, 8, false);
    Taken(box);
    Sonar().OnDepthUpdate(s.depth, s.valid, 0);
    tPackageSonar().GetDepth(depth, valid);
    EXPECT_FLOAT_EQ(depth, s.keptDepth);
    EXPECT_EQ(valid, s.keptValid);
    const auto notices = Taken(box);
    if (s.name[0] == 'p' && s.valid) {
      EXPECT_TRUE(notices.empty());
      continue;
    }
    ASSERT_EQ(notices.size(), 1u);
    const auto& m = *static_cast<const tMsgSNNewDepth*>(notices[0].Get());
    EXPECT_EQ(m.Key, 9);
    EXPECT_FLOAT_EQ(m.Depth, s.keptDepth);
    EXPECT_EQ(m.Valid, s.keptValid);
  }
  // Slot 0 takes the primary channel's depth, an imaging channel its slot.
  WriteChart(0.0f, 101.91083f);
  Sonar().OnDepthUpdate(22.0f, true, 0);
  Sonar().OnDepthUpdate(80.0f, true, 3);
  EXPECT_FLOAT_EQ(Sonar().SlotValues(0).SlotDepth, 22.0f);
  EXPECT_EQ(Sonar().SlotValues(2).DepthValid, 1);
  EXPECT_FLOAT_EQ(Sonar().SlotValues(2).SlotDepth, 80.0f);
}

TEST_F(SonarTaskTest, EachScrollMessageServesOnePendingSlotFromTheCurrentOne) {
  const std::vector<uint8_t> cells(kSonarColumnCells, 30);
  const tRangeCellArray column = tRangeCellArray::CopyOf(cells.data(), kSonarColumnCells);
  Sonar().SetCurrentSlotForTest(2);
  Sonar().AddColumn(1, 50.0f, column, 1);
  Sonar().AddColumn(3, 50.0f, column, 1);
  Sonar().OnScrollChart();
  EXPECT_EQ(Sonar().CurrentSlot(), 3);
  EXPECT_EQ(Sonar().ColumnBuffer(3).Pending, 0);
  EXPECT_EQ(Sonar().ColumnBuffer(1).Pending, 1);
  Sonar().OnScrollChart();
  EXPECT_EQ(Sonar().CurrentSlot(), 1);
  EXPECT_EQ(Sonar().ColumnBuffer(1).Pending, 0);
  Sonar().OnScrollChart();  // none pending: nothing changes
  EXPECT_EQ(Sonar().CurrentSlot(), 1);
  EXPECT_TRUE(Sonar().StepReady());
  EXPECT_EQ(Sonar().SlotValues(1).ColumnCounter, 1);
  EXPECT_EQ(Sonar().SlotValues(3).ColumnCounter, 1);
}

TEST_F(SonarTaskTest, TheChartSpeedDropsColumns) {
  const struct {
    int16_t speed;
    int32_t used;  // of nine candidates
  } cases[] = {{8, 9}, {6, 3}, {5, 2}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    WriteChart(0.0f, 101.91083f, c.speed);
    const int32_t before = Sonar().SlotValues(0).UsedColumns;
    // The first column of a new speed only starts its countdown.
    tSonarChartChannelRequest request;
    request.BurstLength = 300;
    request.Quiet = 1;
    tPackageSonar().SetChartChannel(request);
    Feed(0, 40);
    for (int32_t i = 0; i < 9; ++i) Feed(0, 40);
    EXPECT_EQ(Sonar().SlotValues(0).UsedColumns - before, c.used);
  }
}

TEST_F(SonarTaskTest, TheFirstColumnAfterAChannelChangeIsNotUsed) {
  tMailbox box;
  const tResourceID view = DataView(0, 10, 10);
  tPackageSonar().SubscribeChartUpdate(4, view, box.Address());
  Feed(0, 10);  // the first after start
  Feed(0, 11);
  EXPECT_EQ(Taken(box).size(), 1u);
  tSonarChartChannelRequest request;
  request.Channel = 1;
  request.BurstLength = 300;
  request.Quiet = 1;
  tPackageSonar().SetChartChannel(request);
  Feed(0, 12);
  EXPECT_TRUE(Taken(box).empty());
  Feed(0, 13);
  const auto notices = Taken(box);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(static_cast<const tMsgSNChartUpdate*>(notices[0].Get())->Key, 4);
  EXPECT_EQ(CanvasOf(view)->ReadPixel(1, 0), 13);
  EXPECT_EQ(View(view).WriteX, 2);
}

uint32_t& Clock() {
  static uint32_t now = 0;
  return now;
}

// Runs the tick's calls at the given wake times (each wake also makes the
// calls of the steps slept through, back to back at one time) and plays
// the Sonar task for every column posted; the columns made.
int32_t ColumnsMade(tMailbox& own, const std::vector<uint32_t>& wakes) {
  int32_t columns = 0;
  for (uint32_t at : wakes) {
    Clock() = at;
    for (int32_t call = 0; call < 3; ++call) {
      tSonar::SimulatorTick();
      for (tMessageRef message; own.QueueCount() > 0 && own.Receive(&message) == kMailOk;) {
        if (message->number != kMsgSNSimulateColumn) continue;
        ++columns;
        Sonar().OnSimulateColumn();  // its step's end counts on through the bank
      }
    }
  }
  return columns;
}

std::vector<uint32_t> WakesEvery(uint32_t first, uint32_t last, uint32_t every) {
  std::vector<uint32_t> wakes;
  for (uint32_t at = first; at < last; at += every) wakes.push_back(at);
  wakes.push_back(last);
  return wakes;
}

// The demo sonar pings at its slots' periods whatever the tick's wake
// pattern: a tick that sleeps through steps makes as many columns over a
// span as one that calls every 50 ms.
TEST_F(SonarTaskTest, TheColumnsFollowThePingPeriodWhateverTheTickWakes) {
  SetMillisecondSourceForTest([] { return Clock(); });
  tMailbox own;
  const struct {
    const char* name;
    std::vector<uint32_t> wakes;
  } patterns[] = {
      {"every 50 ms", WakesEvery(1000, 11000, 50)},
      {"every second", WakesEvery(1000, 11000, 1000)},
      {"every 170 ms", WakesEvery(1000, 11000, 170)},
      {"irregular",
       {1000, 1030, 1990, 2400, 2415, 3400, 4000, 4730, 5700, 6650, 7000, 7990, 8900, 9850, 10010, 11000}},
  };
  // 200 ft deep: 400 ms for the conventional slots, 80 for imaging.
  for (int32_t slot = 0; slot < kSonarChartSlotCount; ++slot) Sonar().SetSlotDepthForTest(slot, 200.0f);
  Sonar().SetOwnAddress(own.Address());
  ColumnsMade(own, {1000, 2000});  // every slot's period made once
  int32_t reference = -1;
  for (const auto& p : patterns) {
    SCOPED_TRACE(p.name);
    Sonar().SetOwnAddress(own.Address());  // the count starts afresh
    Sonar().SetCurrentSlotForTest(0);
    const int32_t columns = ColumnsMade(own, p.wakes);
    if (reference < 0) reference = columns;
    EXPECT_EQ(columns, reference);
  }
  // Ten seconds of the slots' 400, 400, 80 and 80 ms, counted in 50 ms
  // steps: four columns a second, the first at once.
  EXPECT_GE(reference, 40);
  EXPECT_LE(reference, 42);
  SetMillisecondSourceForTest(nullptr);
}

// A stall of the tick (a suspended host) counts one second at most: no
// flood of columns follows it.
TEST_F(SonarTaskTest, AStallReleasesTheColumnsOfOneSecondAtMost) {
  SetMillisecondSourceForTest([] { return Clock(); });
  tMailbox own;
  Sonar().SetOwnAddress(own.Address());
  Sonar().SetCurrentSlotForTest(0);
  ColumnsMade(own, {1000, 2000});
  const int32_t stall = ColumnsMade(own, {62000});
  EXPECT_GT(stall, 0);
  EXPECT_LE(stall, 1000 / 50);  // one column per 50 ms step at most
  SetMillisecondSourceForTest(nullptr);
}

TEST_F(SonarTaskTest, AReplayStepWithoutAColumnEndsReadyAndLiveColumnsWaitForTheReplay) {
  SetMillisecondSourceForTest([] { return Clock(); });
  tMailbox own;
  Sonar().SetOwnAddress(own.Address());
  Clock() = 100000;
  Sonar().SetReplayActive(true);
  tSonar::SimulatorTick();
  ASSERT_EQ(Taken(own).size(), 1u);
  // The replay produces nothing yet: the step ends ready again.
  Sonar().OnSimulateColumn();
  EXPECT_TRUE(Sonar().StepReady());
  // A live column while the replay runs is dropped.
  const std::vector<uint8_t> cells(kSonarColumnCells, 30);
  Sonar().AddColumn(0, 50.0f, tRangeCellArray::CopyOf(cells.data(), kSonarColumnCells), 1);
  EXPECT_EQ(Sonar().ColumnBuffer(0).Pending, 0);
  EXPECT_TRUE(Taken(own).empty());
  SetMillisecondSourceForTest(nullptr);
}

TEST_F(SonarTaskTest, TheTaskDispatchesItsRequests) {
  tMailbox temperature, speed;
  tPackageSonar sonar;
  sonar.SubscribeTemperature(1, temperature.Address());
  sonar.SubscribeWaterSpeed(2, speed.Address());
  tRef<tMsgSNTemperatureUpdate> t = tRef<tMsgSNTemperatureUpdate>::New();
  t->Temperature[0] = 14.5f;
  t->Valid[0] = 1;
  Sonar().HandleMessage(tMessageRef(t));
  tRef<tMsgSNSpeedUpdate> s = tRef<tMsgSNSpeedUpdate>::New();
  s->Speed = 6.0f;
  s->Valid = 1;
  Sonar().HandleMessage(tMessageRef(s));
  tRef<tMsgSNDepthUpdate> d = tRef<tMsgSNDepthUpdate>::New();
  d->Depth = 33.0f;
  d->Valid = 1;
  Sonar().HandleMessage(tMessageRef(d));
  float value = 0.0f;
  uint8_t valid = 0;
  sonar.GetDepth(value, valid);
  EXPECT_FLOAT_EQ(value, 33.0f);
  sonar.GetWaterSpeed(value, valid);
  EXPECT_FLOAT_EQ(value, 6.0f);
  const auto notices = Taken(temperature);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<const tMsgSNNewTemperature*>(notices[0].Get())->Temperature[0], 14.5f);
  EXPECT_EQ(Taken(speed).size(), 1u);
  // The column record keeps the valid water temperature.
  const tResourceID view = DataView(0, 4, 4);
  Feed(0, 1);
  Feed(0, 2);
  EXPECT_FLOAT_EQ(View(view).Columns[0].WaterTemperature, 14.5f);
  EXPECT_FLOAT_EQ(View(view).Columns[1].WaterTemperature, kSonarNoTemperature);
}

// A live sonar in the water rings in the near cells of its columns: more
// than ten such columns in a row, once the chart settings have settled for
// a second, end demo mode at the next column the chart takes.
TEST_F(SonarTaskTest, InterferenceOfALiveSonarEndsDemoMode) {
  SetMillisecondSourceForTest([] { return Clock(); });
  Clock() = 0;
  WriteChart(0.0f, 101.91083f);  // the time base
  tPackageEventGenerator().SaveDemoMode(true);
  Feed(0, 10);  // the first column after start is not taken
  std::vector<uint8_t> strong(kSonarColumnCells, 10), weak(kSonarColumnCells, 10);
  for (int32_t i = 0; i < kSonarInterferenceCells; ++i) strong[size_t(i)] = 200;  // sum 44800
  for (int32_t i = 0; i < kSonarInterferenceCells; ++i) weak[size_t(i)] = 196;    // sum 43904
  auto live = [](const std::vector<uint8_t>& cells) {
    Sonar().AddColumn(0, 101.91083f, tRangeCellArray::CopyOf(cells.data(), kSonarColumnCells), 1);
  };
  for (int32_t i = 0; i < 30; ++i) live(strong);  // the settings have not settled
  EXPECT_FALSE(Sonar().InterferenceSeen());
  Clock() = 1001;
  for (int32_t i = 0; i < 10; ++i) live(strong);
  live(weak);  // one weak column starts the count again
  EXPECT_EQ(TraceCount("Snr NumInt: 43904 <= 44000"), 1);
  for (int32_t i = 0; i < 10; ++i) live(strong);
  EXPECT_FALSE(Sonar().InterferenceSeen());
  bool demo = false;
  tPackageEventGenerator().LoadDemoMode(demo);
  EXPECT_TRUE(demo);
  live(strong);  // the eleventh
  EXPECT_TRUE(Sonar().InterferenceSeen());
  EXPECT_EQ(TraceCount("***** Snr NumInt: 44800 > 44000, 11 ******"), 1);
  Sonar().OnScrollChart();
  tPackageEventGenerator().LoadDemoMode(demo);
  EXPECT_FALSE(demo);
  SetMillisecondSourceForTest(nullptr);
}

// A replayed column keeps the range it was laid out for, also when the
// chart's range grows (the automatic range) before the scroll step takes it:
// its echo stays at its depth and nothing of it is cleared.
TEST_F(SonarTaskTest, AReplayedColumnKeepsTheRangeItWasStoredAt) {
  const tResourceID view = DataView(0, 8, int16_t(kSonarColumnCells));
  Feed(0, 1);  // the first column after start is not taken
  Sonar().SetReplayActive(true);
  WriteChart(0.0f, 40.764f);
  std::vector<uint8_t> cells(960, 0);                 // 0..64 feet
  for (size_t i = 150; i < 180; ++i) cells[i] = 200;  // an echo at 10..12 feet
  for (size_t i = 400; i < 420; ++i) cells[i] = 150;  // the bottom at 26.7 feet
  Sonar().StoreReplayColumn(0, 0, 0.0f, 64.0f, cells.data(), 960);
  WriteChart(0.0f, 122.293f);
  Sonar().OnScrollChart();
  const tSonarChart& data = View(view);
  const int32_t x = (data.WriteX + data.Width - 1) % data.Width;
  const tChartColumn& column = data.Columns[size_t(x)];
  const tRef<tCanvas> canvas = CanvasOf(view);
  auto depthsOf = [&](int32_t level, float& first, float& last) {
    first = last = -1.0f;
    const float feetPerRow = (column.Lower - column.Upper) / float(kSonarColumnCells);
    for (int32_t row = 0; row < kSonarColumnCells; ++row)
      if (canvas->ReadPixel(x, row) == level) {
        if (first < 0.0f) first = float(row) * feetPerRow;
        last = float(row) * feetPerRow;
      }
  };
  float first = 0.0f, last = 0.0f;
  depthsOf(200, first, last);
  EXPECT_NEAR(first, 10.0f, 0.2f);
  EXPECT_NEAR(last, 12.0f, 0.2f);
  depthsOf(150, first, last);
  EXPECT_NEAR(first, 26.7f, 0.2f);
}

}  // namespace
