// The chart source record 8 chooses, through the package: the unit's own
// demo log from the demo file directory, the synthetic demo, a chosen log
// on the card; and the demo log itself, which must match its writer.

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "SonarLogWriter.h"
#include "TreePaths.h"
#include "events/SonarLogSettings.h"
#include "kernel/KernelLock.h"
#include "kernel/StartupFlags.h"
#include "sonar/ReplayPosition.h"
#include "sonar/SonarChartFixture.h"
#include "sonar/log/ReplayFixture.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/flash/PackageFlash.h"

namespace {

std::vector<uint8_t> StoredDemoLog() {
  std::ifstream in(FwSourceDir() + "/data/demo/simulator/" + kDemoSonarLogName, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DemoSonarLogFileTest, TheStoredDemoLogIsTheWritersAndReplaysWhole) {
  const std::vector<uint8_t> stored = StoredDemoLog();
  EXPECT_TRUE(stored == WriteDemoSonarLog())
      << "data/demo/simulator/DemoChart.sl2 is stale: cmake --build <tree> --target update-demo-sonar";
  EXPECT_LT(stored.size(), 1024u * 1024u);
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, stored, kDemoSonarLogName));
  tRecordingSink sink;
  for (int32_t i = 0; i < kSyntheticSteps; ++i) ASSERT_TRUE(replay.Step(0, 0, sink)) << i;
  EXPECT_EQ(replay.FrameCount(), kSyntheticSteps);
  // The recorded scene is the synthetic demo's, step for step.
  tSonarLogReplay synthetic;
  synthetic.SelectSource(true, -1);
  tRecordingSink scene;
  for (int32_t i = 0; i < kSyntheticSteps; ++i) synthetic.Step(0, 0, scene);
  for (int32_t i = 0; i < kSyntheticSteps; i += 97)
    EXPECT_EQ(sink.Columns[size_t(i)].Cells, scene.Columns[size_t(i)].Cells);
  // A loop round the harbour: it ends about where it began, at walking pace.
  ASSERT_EQ(sink.Published.size(), size_t(kSyntheticSteps - 1));
  for (const tKeptPosition& p : sink.Published) ASSERT_LT(p.Speed, 8.0f);
  const auto temperatures = sink.PostsOf<tMsgSNTemperatureUpdate>(kMsgSNTemperatureUpdate);
  EXPECT_EQ(temperatures.back()->Valid[0], 1);
}

class DemoChartSourceTest : public SonarChartTest {
protected:
  void SetUp() override {
    SonarChartTest::SetUp();
    demo_ = folder_.Folder("demo");
    card_ = folder_.Root + "/card/";
    tFlashTestFolder::SetDeviceSlots(demo_, folder_.Folder("maps"), folder_.Folder("orvane"), card_);
    // A store of this case's folders, listed again at Start.
    GetFlashStore().ResetForTest();
    MapCardDrive();
    Sonar().SetOwnAddress(own_.Address());
  }
  void Start() { GetFlashStore().Start(); }
  static void Source(bool replay, uint32_t fileId) {
    tPackageSonar().WriteSetting8(tSonarChartSource{replay, fileId, true});
  }
  static int32_t FileId(const char* name) {
    tInterfaceFlash flash;
    int16_t count = 0;
    flash.GetFileCount(&count);
    for (int32_t position = 0; position < count; ++position) {
      tFlashFileInfo info;
      if (flash.GetFileInfo(position, info) == 0 &&
          std::string(info.Name.ToUtf8().Get()).find(name) != std::string::npos)
        return int32_t(info.FileId);
    }
    return -1;
  }
  // One expiry of the simulator's countdown, and what the Sonar task then
  // does with the messages it posted to itself.
  void Expire() {
    Sonar().OnSimulateColumn();
    for (const auto& m : Taken(own_)) Sonar().HandleMessage(tMessageRef(m));
  }
  tFlashTestFolder folder_;
  std::string demo_, card_;
  tMailbox own_;
};

TEST_F(DemoChartSourceTest, WithoutAChoiceTheUnitsOwnDemoLogFeedsTheChart) {
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  tFlashTestFolder::WriteFile(demo_ + kDemoSonarLogName, std::string(log.begin(), log.end()));
  Start();
  Source(false, 0xFFFFFFFFu);
  ASSERT_TRUE(Sonar().IsReplayActive());
  bool stopped = true;
  tPackageSonar().IsReplayStopped(stopped);
  EXPECT_FALSE(stopped);
  // The demo's range: 0..2 x 60 x 480 / 471, ranging itself.
  tSonarChartSettings chart;
  tPackageSonar().ReadSetting7(0, chart);
  EXPECT_NEAR(chart.LowerLimit, 2 * 60 * 480 / 471.0, 0.01);
  EXPECT_TRUE(chart.AutoRange);
  for (int32_t i = 0; i < 8; ++i) Expire();
  float depth = 0.0f;
  uint8_t valid = 0;
  tPackageSonar().GetDepth(depth, valid);
  EXPECT_EQ(valid, 1);
  EXPECT_GT(depth, 10.0f);
  float temperatures[3] = {};
  uint8_t temperatureValid[3] = {};
  Sonar().GetTemperatures(temperatures, temperatureValid);
  EXPECT_EQ(temperatureValid[0], 1);
  EXPECT_FLOAT_EQ(temperatures[0], 10.0f);
  EXPECT_GT(Sonar().SlotValues(0).UsedColumns, 0);
  tMercatorPoint position;
  uint32_t age = 0;
  EXPECT_TRUE(GetSonarReplayPosition(position, age));
}

TEST_F(DemoChartSourceTest, WithoutTheDemoLogTheLiveSonarStaysTheSource) {
  Start();
  Source(false, 0xFFFFFFFFu);
  EXPECT_FALSE(Sonar().IsReplayActive());
  EXPECT_TRUE(Sonar().IsReplayStopped());
}

TEST_F(DemoChartSourceTest, NoFileChosenStartsTheSyntheticDemo) {
  Start();
  Source(true, 0xFFFFFFFFu);
  ASSERT_TRUE(Sonar().IsReplayActive());
  EXPECT_FALSE(Sonar().IsReplayStopped());
  for (int32_t i = 0; i < 8; ++i) Expire();
  float depth = 0.0f;
  uint8_t valid = 0;
  tPackageSonar().GetDepth(depth, valid);
  EXPECT_EQ(valid, 1);
  EXPECT_GT(Sonar().SlotValues(0).UsedColumns, 0);
}

TEST_F(DemoChartSourceTest, AChosenLogOfOneFrameTurnsRecord8Off) {
  folder_.Folder("card");
  tSl2Frame frame;
  frame.Header.UpperLimit = 0.0f;
  frame.Header.LowerLimit = 40.0f;
  frame.Header.Depth = 12.0f;
  frame.Cells.assign(100, 90);
  const std::vector<uint8_t> one = WriteSl2Log({frame}, 300);
  tFlashTestFolder::WriteFile(card_ + "One.sl2", std::string(one.begin(), one.end()));
  Start();
  GetFlashStore().PingDevices();
  const int32_t id = FileId("One.sl2");
  ASSERT_GE(id, 0);
  Source(true, uint32_t(id));
  ASSERT_TRUE(Sonar().IsReplayActive());
  Expire();
  Expire();
  tSonarChartSource source;
  tPackageSonar().ReadSetting8(source);
  EXPECT_FALSE(source.Replay);
  EXPECT_EQ(source.ReplayFileId, uint32_t(id));
  EXPECT_TRUE(Sonar().IsReplayStopped());
}

TEST_F(DemoChartSourceTest, AChosenLogLoopsOnTheIndexItWasOpenedWith) {
  folder_.Folder("card");
  std::vector<tSl2Frame> frames(3);
  for (tSl2Frame& frame : frames) {
    frame.Header.LowerLimit = 40.0f;
    frame.Header.Depth = 12.0f;
    frame.Header.Flags = kSl2DepthValid;
    frame.Cells.assign(100, 90);
  }
  const std::vector<uint8_t> log = WriteSl2Log(frames, 300);
  tFlashTestFolder::WriteFile(card_ + "Three.sl2", std::string(log.begin(), log.end()));
  Start();
  GetFlashStore().PingDevices();
  const int32_t id = FileId("Three.sl2");
  ASSERT_GE(id, 0);
  Source(true, uint32_t(id));
  ASSERT_TRUE(Sonar().IsReplayActive());
  for (int32_t i = 0; i < 10; ++i) Expire();
  EXPECT_FALSE(Sonar().IsReplayStopped());
  EXPECT_GT(Sonar().SlotValues(0).UsedColumns, 6) << "more than two loops";
  tLockScope lock(Sonar().Lock());
  EXPECT_EQ(Sonar().Replay().IndexBuilds(), 1) << "three loops, the file reopened, one index";
  EXPECT_EQ(Sonar().Replay().FrameCount(), 3);
}

// The demo log plays as on the unit: the tick counts the ping period down
// and wakes the Sonar task, which steps the replay under the package lock,
// while a page scrolls and redraws its view and reads the replayed position.
TEST_F(DemoChartSourceTest, TheDemoLogPlaysWhileTheTickCountsAndAPageReads) {
  const std::vector<uint8_t> log = WriteDemoSonarLog();
  tFlashTestFolder::WriteFile(demo_ + kDemoSonarLogName, std::string(log.begin(), log.end()));
  Start();
  Source(false, 0xFFFFFFFFu);
  ASSERT_TRUE(Sonar().IsReplayActive());
  ThreadsStarted = 1;  // the kernel lock orders the threads as in the unit
  const tResourceID display = DisplayView(0, 150, 40);
  constexpr int kSteps = 6;
  std::atomic<int> handled{0};
  std::atomic<bool> done{false};
  std::thread tick([&] {
    while (!done) {
      tSonar::SimulatorTick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::thread task([&] {
    tMessageRef message;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (handled < kSteps && std::chrono::steady_clock::now() < until) {
      if (own_.Receive(&message) == kMailOk) {
        const bool simulate = message->number == kMsgSNSimulateColumn;
        Sonar().HandleMessage(message);
        if (simulate) ++handled;
      } else {
        std::this_thread::yield();
      }
    }
    // The scroll steps the last replayed columns posted.
    while (own_.Receive(&message) == kMailOk) Sonar().HandleMessage(message);
    done = true;
  });
  std::thread page([&] {
    for (int i = 0; !done; ++i) {
      Sonar().ScrollChartView(display, int16_t(i % 5 - 2));
      Sonar().RedrawSlotViews(0);
      tMercatorPoint position;
      uint32_t age = 0;
      GetSonarReplayPosition(position, age);
      bool stopped = false;
      tPackageSonar().IsReplayStopped(stopped);
    }
  });
  task.join();
  page.join();
  tick.join();
  ThreadsStarted = 0;
  ASSERT_GE(handled.load(), kSteps) << "the tick kept waking the task";
  EXPECT_GT(Sonar().SlotValues(0).UsedColumns, 0);
  tMercatorPoint position;
  uint32_t age = 0;
  EXPECT_TRUE(GetSonarReplayPosition(position, age));
}

}  // namespace
