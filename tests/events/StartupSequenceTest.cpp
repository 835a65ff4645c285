#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "EventGeneratorFixture.h"
#include "alarms/AlarmList.h"
#include "graphics/PackageGraphics.h"
#include "kernel/ComponentServerMessages.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/Serialize.h"
#include "n2k/Vekt2kTask.h"
#include "platform/Thread.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

class StartupSequenceTest : public EventGeneratorTest {
protected:
  // The steps that one registration of the type ran, in order.
  std::vector<int> Register(int32_t type) {
    uint8_t log[tEventGenerator::kStartupLogSize];
    const int32_t before = Generator().StartupLog(log);
    Generator().HandleStartupProgress(type, tMailAddress{3, 1});
    const int32_t after = Generator().StartupLog(log);
    return std::vector<int>(log + before, log + after);
  }
  static void WriteRecord(int32_t id, const tPackedOptions& record) {
    ASSERT_EQ(tInterfaceDataStorage().WriteObject(id, 0, record), 0);
  }
};

// Component types: 3 audio, 4 database, 5 data search, 6 data storage,
// 8 GPS, 9 graphics, 14 navigation, 17 serial server, 18 sonar, 22 the
// event generator. Steps: 1 tone, 2 settings reloaded, 3 sonar started,
// 4 serial settings applied, 5 navigation started, 6 navigation-changed
// notice, 7 settings loaded and defaults applied, 8 the start-up notice,
// 9 drawing interface.
struct tOrder {
  const char* name;
  std::vector<std::pair<int32_t, std::vector<int>>> registrations;
};

void PrintTo(const tOrder& order, std::ostream* out) { *out << order.name; }

const tOrder kOrders[] = {
    {"the tone waits for data storage", {{3, {}}, {6, {7, 1}}}},
    {"the tone plays at audio once storage is ready", {{6, {7}}, {3, {1}}}},
    {"navigation waits for the serial settings", {{8, {}}, {14, {}}, {5, {}}, {6, {7, 6}}, {17, {4, 5}}}},
    {"a repeated data storage registration reruns", {{6, {7}}, {6, {7}}, {3, {1}}, {6, {7}}}},
    {"the sonar needs storage and graphics", {{18, {}}, {6, {7}}, {9, {9, 3}}}},
    {"the event generator's own step", {{22, {}}, {6, {7, 2}}, {22, {2}}}},
    {"a repeated graphics registration keeps the interface", {{9, {9}}, {9, {}}}},
    {"types not followed do nothing", {{2, {}}, {39, {}}, {6, {7}}}},
    {"the start-up notice waits for data storage", {{4, {}}, {6, {7, 8}}, {4, {8}}}},
};

// One order per test process, so each starts from a fresh event generator.
class StartupOrderTest : public StartupSequenceTest, public ::testing::WithParamInterface<tOrder> {};

TEST_P(StartupOrderTest, EachStepRunsWhenItsLastPackageRegisters) {
  for (const auto& [type, steps] : GetParam().registrations)
    EXPECT_EQ(Register(type), steps) << "type " << type;
}

INSTANTIATE_TEST_SUITE_P(Orders, StartupOrderTest, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<tOrder>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(StartupSequenceTest, EveryComponentNoticeSendsEvent57AndOthersDoNothing) {
  tRef<tTestWindow> window = OpenTestWindow(1, {57});
  for (int32_t type : {6, 3, 22, 9, 18, 4, 5, 17, 14, 7, 8, 6})
    Generator().Dispatch(tRef<tMsgCPNewPrimaryComponent>::New(type, tMailAddress{3, 1}));
  EXPECT_EQ(tTestWindow::Calls().size(), 12u);
  Generator().Dispatch(tRef<tMsgCPNewComponent>::New(3, tMailAddress{3, 1}));
  Generator().Dispatch(tRef<tMsgCPComponentRemoved>::New(3, tMailAddress{3, 1}));
  EXPECT_EQ(tTestWindow::Calls().size(), 12u);
  const tStartupFlags flags = Generator().Startup();
  EXPECT_TRUE(flags.SonarStarted && flags.NavigationStarted && flags.SerialSettingsApplied);
  EXPECT_FALSE(flags.AudioPending || flags.GpsPending || flags.SonarPending);
}

TEST_F(StartupSequenceTest, TheStartupNoticeNeedsNeitherBurnInNorTheSonarFirstFlag) {
  struct tRow {
    bool burnIn;
    uint8_t sonarFirst;
    bool notice;
  };
  Register(6);
  for (const tRow& row : {tRow{false, 0, true}, tRow{true, 0, false}, tRow{false, 1, false}}) {
    tPackedOptions burnIn;
    burnIn.WriteBool(row.burnIn);
    WriteRecord(97, burnIn);
    tPackedOptions factory;
    factory.WriteUInt8(0);
    factory.WriteUInt8(row.sonarFirst);
    factory.WriteInt32(0);
    factory.WriteUInt8(0);
    factory.WriteInt32(0);
    WriteRecord(26, factory);
    EXPECT_EQ(Register(4), row.notice ? std::vector<int>{8} : std::vector<int>{})
        << "burn-in " << row.burnIn << ", sonar first " << int(row.sonarFirst);
  }
  // Raised once, and listed until the first page lets it show.
  EXPECT_EQ(AlarmList().Ids(), std::vector<int32_t>{32});
}

// What the receiver's set-up pause saw: the thread it ran on, whether that
// thread held the event generator's lock, and when the test let it end.
struct tPauseSeen {
  std::atomic<int32_t> Thread{0};
  std::atomic<bool> HeldTheLock{false};
  std::atomic<bool> Released{false};
};
tPauseSeen& PauseSeen() {
  static tPauseSeen seen;
  return seen;
}

// The receiver's two-second pause runs off the event generator's task and
// without its lock, so its ticks, pulses and the first page's redraws go
// on meanwhile.
TEST_F(StartupSequenceTest, TheNavigationStartPausesWithoutTheEventGeneratorsLock) {
  GetGPSState().SetReceiverPause([](uint32_t) {
    PauseSeen().Thread = CurrentThreadId();
    PauseSeen().HeldTheLock = EventGenerator().Lock.Owner() == CurrentThreadId();
    // Lasts until the registration below has returned; bounded, so a pause
    // on the registering task itself ends too.
    for (int i = 0; i < 2000 && !PauseSeen().Released; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  const int32_t before = ReceiverStartsHandedOver();
  for (int32_t type : {8, 14, 5, 6}) Register(type);
  EXPECT_EQ(Register(17), (std::vector<int>{4, 5}));
  // The task is free while the pause still runs: a tick goes by.
  RunTicks(1);
  PauseSeen().Released = true;
  WaitForReceiverStarts();
  EXPECT_EQ(ReceiverStartsHandedOver(), before + 1);
  EXPECT_NE(PauseSeen().Thread, 0);
  EXPECT_NE(PauseSeen().Thread, CurrentThreadId());
  EXPECT_FALSE(PauseSeen().HeldTheLock);
}

TEST_F(StartupSequenceTest, TheNmea2000NodeMayStartOnceDataStorageIsReady) {
  for (int32_t type : {3, 22, 9, 8}) Register(type);
  EXPECT_FALSE(Nmea2000StartAllowed());
  Register(6);
  EXPECT_TRUE(Nmea2000StartAllowed());
}

TEST_F(StartupSequenceTest, GraphicsGivesTheScreenItsDrawingInterface) {
  ASSERT_EQ(ScreenGraphics, nullptr);
  Register(9);
  const tRef<tPackageGraphics> graphics = Generator().DrawingInterface();
  ASSERT_TRUE(graphics);
  EXPECT_EQ(ScreenGraphics, graphics.Get());
  ASSERT_NE(graphics->GetCanvas(), nullptr);
  EXPECT_EQ(graphics->GetCanvas()->GetWidth(), 800);
  EXPECT_EQ(graphics->GetCanvas()->GetHeight(), 480);
}

TEST_F(StartupSequenceTest, TheCoreRecordIsLoadedAtDataStorageAndSavedForShutdown) {
  tPackedOptions stored;
  stored.WriteDouble(12.5);
  stored.WriteUInt32(3600);
  WriteRecord(86, stored);
  Register(6);
  EXPECT_EQ(Generator().Core().DistanceLog, 12.5);
  EXPECT_EQ(Generator().Core().RunningSeconds, 3600u);
  {
    tLockScope lock(Generator().Lock);
    Generator().CoreRecord.RunningSeconds = 3700;
  }
  Generator().SaveStateForShutdown();
  tPackedOptions read;
  int32_t id = 86;
  ASSERT_EQ(tInterfaceDataStorage().ReadObject(id, 0, read), 0);
  double log = 0;
  uint32_t seconds = 0;
  read.ReadDouble(log);
  read.ReadUInt32(seconds);
  EXPECT_EQ(log, 12.5);
  EXPECT_EQ(seconds, 3700u);
}

}  // namespace
