// The sonar master: the watchdog, the settings it sends, the stop and
// no-transmit modes, the columns it hands over, the debug tuning.

#include "sonar/module/SonarMaster.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "kernel/Event.h"
#include "kernel/KernelLock.h"
#include "kernel/StartupFlags.h"
#include "sonar/Sonar.h"
#include "sonar/SonarDiagnostics.h"
#include "sonar/module/LiveSonarSupport.h"

namespace {

std::atomic<uint32_t> FakeNow{0};
uint32_t FakeClock() { return FakeNow.load(); }

class SonarMasterTest : public LiveSonarTest {
protected:
  void SetUp() override {
    LiveSonarTest::SetUp();
    FakeNow = 0;
    master->SetClock(FakeClock);
  }
  void WriteChannels(int32_t primary, int32_t secondary) {
    tSonarChannelSelection record;
    tPackageSonar().ReadSetting5(0, record);
    record.Conventional.PrimaryChannel = primary;
    record.Conventional.SecondaryChannel = secondary;
    tPackageSonar().WriteSetting5(0, record, false);
  }
};

TEST_F(SonarMasterTest, TheWatchdogRestartsTheLinkAfterTwentyFiveSilentSeconds) {
  Send(4, SonarSettingsPayload(scene));  // an id-4 message at 0
  EXPECT_EQ(master->LastMessageTime(), 0u);
  FakeNow = 25000;
  EXPECT_FALSE(master->WatchdogStep(FakeNow));
  FakeNow = 25001;
  EXPECT_TRUE(master->WatchdogStep(FakeNow));
  EXPECT_EQ(master->LinkRestarts(), 1);
  // The timer starts again from the restart; a settings message resets it.
  FakeNow = 40000;
  Send(4, SonarSettingsPayload(scene));
  FakeNow = 65000;
  EXPECT_FALSE(master->WatchdogStep(FakeNow));
  FakeNow = 65001;
  EXPECT_TRUE(master->WatchdogStep(FakeNow));
  // A ping resets it too.
  FakeNow = 70000;
  Ping(0);
  FakeNow = 95000;
  EXPECT_FALSE(master->WatchdogStep(FakeNow));
  EXPECT_EQ(master->LinkRestarts(), 2);
}

TEST_F(SonarMasterTest, SplitFrequencyFollowsTheTwoChannels) {
  WriteChannels(0, 0);
  master->SendModuleSettings();
  EXPECT_EQ(master->WorkingSettings().SPLIT_FREQ, 0);
  WriteChannels(0, 1);
  master->SendModuleSettings();
  EXPECT_EQ(master->WorkingSettings().SPLIT_FREQ, 1);
  // The frame sent carries it (bit 3 of the flags byte at payload 71).
  const tRangeCellArray frame = SonarIO().SettingsFrame();
  ASSERT_EQ(frame.Length, 120);
  EXPECT_EQ(tCSMSettings::Decode(frame.Data + 8, 110, true)->SPLIT_FREQ, 1);
  WriteChannels(1, 1);
  master->SendModuleSettings();
  EXPECT_EQ(master->WorkingSettings().SPLIT_FREQ, 0);
}

TEST_F(SonarMasterTest, NoTransmitOnThenOffRestoresTheBurst) {
  scene.Depth = 20.0f;
  for (int32_t ping = 0; ping < 5; ++ping) Ping(ping);
  const tCSMSettings before = master->WorkingSettings();
  ASSERT_GT(before.Primary.BurstLen, 0);
  master->OnNoTransmitModeChanged(true, kSonarServerConventional);
  master->OnNoTransmitModeChanged(true, kSonarServerConventional);  // twice: the real burst is kept
  master->OnNoTransmitModeChanged(true, kSonarServerImaging);
  EXPECT_FALSE(master->UpdateAll());
  Ping(5);
  EXPECT_EQ(master->WorkingSettings().Primary.BurstLen, 0);
  EXPECT_EQ(master->WorkingSettings().Imaging.BurstLen, 0);
  EXPECT_EQ(master->WorkingSettings().Imaging.PulseWidthB, 0);
  master->OnNoTransmitModeChanged(false, kSonarServerConventional);
  master->OnNoTransmitModeChanged(false, kSonarServerImaging);
  const tCSMSettings after = master->WorkingSettings();
  EXPECT_EQ(after.Primary.BurstLen, before.Primary.BurstLen);
  EXPECT_EQ(after.Imaging.BurstLen, before.Imaging.BurstLen);
  EXPECT_EQ(after.Imaging.PulseWidthB, before.Imaging.PulseWidthB);
  EXPECT_FALSE(master->UpdateAll());  // never set again
}

TEST_F(SonarMasterTest, UnknownServerClassesAreTraced) {
  master->OnNoTransmitModeChanged(true, 7);
  master->ServerClassChanged(5);
  EXPECT_EQ(TraceCount("OnNoTransmitModeChanged: Unknown server (7)"), 1);
  EXPECT_EQ(TraceCount("UpdateCSMStopped: Unknown server (5)"), 1);
  EXPECT_TRUE(master->UpdateAll());
}

TEST_F(SonarMasterTest, ColumnsGoToTheChartAndImagingOnlyWithTheSonarFlag) {
  scene.Depth = 20.0f;
  int32_t diagnostics = 0;
  struct tCounter : tSlotHolder {
    int32_t* n;
    void On(const tCSMDiagnostics& d) {
      ++*n;
      EXPECT_LE(d.BurstLen, 25000);
    }
  } counter;
  counter.n = &diagnostics;
  master->DiagnosticsSignal.Connect(&counter, &tCounter::On);
  for (int32_t ping = 0; ping < 40; ++ping) Ping(ping);
  EXPECT_EQ(diagnostics, 40);
  EXPECT_EQ(Sonar().ColumnBuffer(0).SequenceNumber, int32_t(master->PingCount()));
  EXPECT_EQ(Sonar().ColumnBuffer(2).SequenceNumber, int32_t(master->PingCount()));
  SetSonarModulePresent(false);
  Ping(40);
  EXPECT_EQ(Sonar().ColumnBuffer(0).SequenceNumber, int32_t(master->PingCount()));
  EXPECT_EQ(Sonar().ColumnBuffer(2).SequenceNumber, int32_t(master->PingCount()) - 1);
  SetSonarModulePresent(true);
}

TEST_F(SonarMasterTest, StartInstallsTheDefaultSoftwareInformationAndSetsTheReadyEvent) {
  SonarStartEvent.Set();
  tQuillonexSonar started;
  started.Start();
  EXPECT_EQ(std::string(started.SoftwareVersion().ToUtf8().Get()), "0.0.0");
  SonarServerReadyEvent.WaitAndReset();  // it was set: this returns at once
  EXPECT_TRUE(started.HasWorkingSettings());
  // Slots with fixed answers.
  EXPECT_EQ(started.GainScale(0), 65);
  EXPECT_EQ(started.GainScale(4), 50);
  EXPECT_EQ(started.GainScale(13), 0);
  EXPECT_EQ(started.GainCodeFromLinear(10.0f), 2000);
  EXPECT_EQ(started.GainCodeFromDecibels(12.345f), 1234);
  EXPECT_EQ(started.SlotValue(1), 250);
  EXPECT_EQ(started.SlotValue(9), 67);
}

TEST_F(SonarMasterTest, DebugTuningWritesItsBurstAndRateForItsCountdown) {
  const int32_t mode = GetStartMode();
  SetStartMode(3);
  master->SetDebugTuning(2, false, 20.0f, 321, 77);
  scene.Depth = 20.0f;
  Ping(0);
  EXPECT_EQ(master->WorkingSettings().Primary.BurstLen, 321);
  EXPECT_EQ(master->WorkingSettings().Primary.PingRate, 77);
  EXPECT_EQ(master->WorkingSettings().Primary.Gain, 20 * 65);
  EXPECT_EQ(master->WorkingSettings().SPLIT_FREQ, 0);
  EXPECT_GE(TraceCount("$$$$$$ BurstLen = 321 $$$$$$"), 1);
  Ping(1);
  Ping(2);  // the countdown ran out: the update-all flag stays cleared
  EXPECT_EQ(master->WorkingSettings().Primary.BurstLen, 321);
  EXPECT_FALSE(master->UpdateAll());
  SetStartMode(mode);
}

// The sonar package's chart channel (as the sonar test and debug pages set
// it) tunes the unit's own server's next ping while a page overrides the
// sonar: its burst, its ping period and its level; the tuned values stay.
TEST_F(SonarMasterTest, TheChartChannelTunesTheModuleWhileATestPageOverrides) {
  tQuillonexSonar* server = SonarServer();
  ASSERT_NE(server, nullptr);
  tQuillonexIO link;
  link.PingSignal.Connect(server, &tQuillonexSonar::OnPingMessage);
  server->ApplyStoredSettings();
  scene.Depth = 20.0f;
  auto ping = [&](int32_t n) {
    const tCSMSettings asked = server->WorkingSettings();
    scene.LowerLimit = std::max(asked.LowerLimit(true), 2.0f);
    scene.RangeExtent = std::max(asked.RangeExtent(true), 2.0f);
    const tSonarBytes payload = SonarPingPayload(scene, n);
    tSPIDataProcessing::tMessage m;
    m.Type = 1;
    m.Length = uint16_t(payload.size());
    m.Payload = tRangeCellArray::CopyOf(payload.data(), int32_t(payload.size()));
    link.OnMessage(m);
  };
  tSonarChartChannelRequest r;
  r.Channel = 0;
  r.BurstLength = 321;
  r.PingInterval = 77;
  r.PingValueC = 20;  // the level
  r.Quiet = 1;
  tPackageSonar().SetChartChannel(r);
  ping(0);  // no page overrides the sonar: the processing keeps its pinging
  EXPECT_NE(server->WorkingSettings().Primary.BurstLen, 321);

  Sonar().SetServerSettingsByte(1);
  tPackageSonar().SetChartChannel(r);
  for (int32_t n = 1; n < 4; ++n) {
    ping(n);
    SCOPED_TRACE(n);
    EXPECT_EQ(server->WorkingSettings().Primary.BurstLen, 321);
    EXPECT_EQ(server->WorkingSettings().Primary.PingRate, 77);
    EXPECT_EQ(server->WorkingSettings().Primary.Gain, 20 * 65);
  }
  // The debug page's level of -1000 leaves the gain as it was.
  r.BurstLength = 400;
  r.PingValueC = -1000;
  tPackageSonar().SetChartChannel(r);
  ping(4);
  EXPECT_EQ(server->WorkingSettings().Primary.BurstLen, 400);
  EXPECT_EQ(server->WorkingSettings().Primary.Gain, 20 * 65);
  Sonar().SetServerSettingsByte(0);
}

// Every ping measures its channel's noise for the factory test page:
// testing until fifty pings came, then passed or failed on the average;
// the diagnostic block carries the ping's tuning values.
TEST_F(SonarMasterTest, PingsMeasureTheNoiseOfTheirChannel) {
  SetSonarNoiseFigures(0, {});
  scene.Depth = 20.0f;
  scene.Swing = 0.0f;
  for (int32_t ping = 0; ping < kSonarNoiseWindow; ++ping) {
    Ping(ping);
    const tSonarNoiseFigures figures = GetSonarNoiseFigures(0);
    ASSERT_EQ(figures.TestState, ping + 1 < kSonarNoiseWindow ? -1 : 1) << ping;
  }
  const tSonarNoiseFigures quiet = GetSonarNoiseFigures(0);
  EXPECT_GT(quiet.Average, 1.0f);
  EXPECT_LE(quiet.Average, float(kSonarNoiseTestLimit));
  EXPECT_GE(quiet.MaxNoise, uint8_t(quiet.Average));
  float block[kSonarDiagnosticValues];
  GetSonarDiagnosticBlock(0, block);
  const tCSMSettings sent = master->WorkingSettings();
  EXPECT_EQ(block[kDiagnosticBurstLength], float(sent.Primary.BurstLen));
  EXPECT_EQ(block[kDiagnosticReceiveInterval], float(sent.Primary.PingRate));
  EXPECT_EQ(block[kDiagnosticNoiseWindow], float(kSonarNoiseWindow));
  EXPECT_EQ(block[kDiagnosticCurrentNoiseCount], float(kSonarNoiseWindow));
  EXPECT_FLOAT_EQ(block[kDiagnosticNoiseAverage], quiet.Average);
  EXPECT_NEAR(block[kDiagnosticLastValidDepth], 20.0f, 1.0f);
  EXPECT_GT(block[kDiagnosticConfidence], 0.0f);

  // A noisy water column: the average climbs past the limit and fails.
  constexpr size_t kCellsAt = 126;  // the 1920 cells of an id-1 payload
  for (int32_t ping = kSonarNoiseWindow; ping < 3 * kSonarNoiseWindow; ++ping)
    Ping(ping, [](tSonarBytes& payload) {
      for (size_t i = kCellsAt + 300; i < kCellsAt + 1000; ++i) payload[i] = uint8_t(80 + i % 15);
    });
  const tSonarNoiseFigures noisy = GetSonarNoiseFigures(0);
  EXPECT_GT(noisy.Average, float(kSonarNoiseTestLimit));
  EXPECT_EQ(noisy.TestState, 0);
  SetSonarNoiseFigures(0, {});
  SetSonarDiagnosticBlock(0, {});
}

// Pausing the chart (record 7's scroll flag) stops the module through the
// unit's own server, and the next settings frame carries it.
TEST_F(SonarMasterTest, PausingTheChartStopsTheModuleAndResumingStartsIt) {
  tQuillonexSonar* server = SonarServer();
  ASSERT_NE(server, nullptr);
  SonarStartEvent.Set();
  server->Start();
  ASSERT_EQ(server->WorkingSettings().STOP_SNR, 0);
  for (const bool scroll : {false, true, false}) {
    SCOPED_TRACE(scroll ? "resumed" : "paused");
    tSonarChartSettings chart;
    tPackageSonar().ReadSetting7(0, chart);
    chart.ScrollChart = scroll;
    tPackageSonar().WriteSetting7(0, chart, false);
    const uint8_t stopped = scroll ? 0 : 1;
    EXPECT_EQ(server->WorkingSettings().STOP_SNR, stopped);
    EXPECT_EQ(server->WorkingSettings().HoldFlag, stopped);
    const tRangeCellArray frame = SonarIO().SettingsFrame();
    ASSERT_EQ(frame.Length, 120);
    EXPECT_EQ(tCSMSettings::Decode(frame.Data + 8, 110, true)->STOP_SNR, stopped);
  }
}

// Slots 19 to 21 on two callers' threads while "SonarSPI" pings.
TEST_F(SonarMasterTest, CallersThreadsAndPingsShareTheWorkingSettings) {
  ThreadsStarted = 1;  // the kernel lock orders the threads as in the unit
  scene.Depth = 20.0f;
  for (int32_t ping = 0; ping < 3; ++ping) Ping(ping);
  // From the first no-transmit on, pings no longer rewrite the burst.
  master->OnNoTransmitModeChanged(true, kSonarServerConventional);
  master->OnNoTransmitModeChanged(false, kSonarServerConventional);
  const uint16_t burst = master->WorkingSettings().Primary.BurstLen;
  ASSERT_GT(burst, 0);
  std::atomic<bool> done{false};
  std::thread pinger([&] {
    for (int32_t ping = 3; ping < 40; ++ping) Ping(ping);
    done = true;
  });
  const auto caller = [&](int32_t serverClass) {
    while (!done) {
      master->OnNoTransmitModeChanged(true, serverClass);
      master->ServerClassChanged(serverClass);
      master->SendModuleSettings();
      master->OnNoTransmitModeChanged(false, serverClass);
      const tRangeCellArray frame = SonarIO().SettingsFrame();
      ASSERT_EQ(frame.Length, 120);
    }
  };
  std::thread a(caller, kSonarServerConventional), b(caller, kSonarServerImaging);
  pinger.join();
  a.join();
  b.join();
  EXPECT_EQ(master->WorkingSettings().Primary.BurstLen, burst);
}

}  // namespace
