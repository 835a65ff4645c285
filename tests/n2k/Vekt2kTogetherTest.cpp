// The node, the pages and the alarm list on threads of their own, each on the
// paths it takes in the running unit:
//   - the node's task steps the node (host lock), takes a peer's heading and
//     another display's backlight level (graphics lock under the host lock),
//     then, outside the host lock, runs its calculated data and its network
//     alarm checks (event generator, then the alarm list);
//   - a page reads the selected bus item and the device list (host lock),
//     saves the display settings (the backlight hook hands the level to the
//     node without its lock) and empties a signal inbox;
//   - the alarm task raises, lists and acknowledges alarms.
// A deadlock hangs the test; in the sanitizer trees every lock also reports
// to the lock-order check, which ends the process on an order against the
// unit's table, and ThreadSanitizer watches the data the threads share.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "NodeOnBus.h"
#include "alarms/AlarmList.h"
#include "alarms/RaiseAlarm.h"
#include "events/PackageEventGenerator.h"
#include "events/SettingsRecords.h"
#include "format/DataLookup.h"
#include "graphics/GraphicsState.h"
#include "kernel/StartupFlags.h"
#include "kernel/Time.h"
#include "n2k/Vekt2kCalcData.h"
#include "n2k/Vekt2kMFD.h"
#include "n2k/Vekt2kSignals.h"

namespace {

using n2ktest::Frame;
using n2ktest::NodeOnBus;
using n2ktest::PeerName;

constexpr uint8_t kHeadingPeer = 0x33;

// The fixture's clock is a plain variable for one thread; here three read it.
std::atomic<uint32_t> SharedMs{0};
uint32_t SharedClock() { return SharedMs.load(std::memory_order_relaxed); }

struct Together : NodeOnBus {
  void SetUp() override {
    NodeOnBus::SetUp();
    SharedMs = n2ktest::Now;
    SetMillisecondSourceForTest(&SharedClock);
    savedHook_ = GraphicsState.Hooks.SendBacklightLevel;
    GraphicsState.Hooks.SendBacklightLevel = &SendNmea2000BacklightLevel;
    AlarmList().ResetForTest();
    alarmsWere_ = tAlarmList::Enabled();
    tAlarmList::Enable(true);
    // Shallow water under 10 ft.
    tNetworkSettings162 record;
    record.Flags[1] = true;
    record.Values[0] = 10.0f;
    tPackageEventGenerator().SaveNetworkSettings162(record);
    Claim(kHeadingPeer, PeerName(33));
    NodeSteps(14);
    Seen();
  }
  void TearDown() override {
    GraphicsState.Hooks.SendBacklightLevel = savedHook_;
    AlarmList().ResetForTest();
    tAlarmList::Enable(alarmsWere_);
    tDisplaySettings settings;
    GraphicsState.LoadDisplaySettings(settings);
    settings.Brightness = 10;
    GraphicsState.SaveDisplaySettings(settings, 0);
    NodeOnBus::TearDown();
  }
  // The node's task: steps under the host lock, the rest after it.
  void NodeSteps(int count) {
    for (int i = 0; i < count; ++i) {
      SharedMs += 5;
      Node->Step();
      Node->AfterSteps();
    }
  }
  tVekt2kMFD& Mfd() { return *static_cast<tVekt2kMFD*>(Node); }
  void (*savedHook_)(uint8_t) = nullptr;
  bool alarmsWere_ = false;
};

CanFrame HeadingFrame(uint16_t tenThousandthsRad) {
  return Frame(
      2, 127250, kHeadingPeer,
      {0x01, uint8_t(tenThousandthsRad), uint8_t(tenThousandthsRad >> 8), 0xFF, 0x7F, 0xFF, 0x7F, 0x00});
}

TEST_F(Together, PagesAlarmsAndTheNodeRunAtOnce) {
  constexpr int kRounds = 120;
  std::atomic<bool> nodeDone{false};
  std::atomic<int> pageReads{0}, alarmRounds{0}, signalsTaken{0};
  // As in the running unit: the kernel lock is live once tasks run.
  const uint8_t threadsWere = ThreadsStarted.exchange(1);

  std::thread pages([&] {
    static constexpr int32_t kIds[] = {0, 2, 8};
    tVekt2kSignalInbox inbox;
    inbox.Subscribe(kIds, 3);
    const tDeviceDataIdent heading(54, 0, true);
    int level = 0;
    while (!nodeDone.load()) {
      (void)GetDataValue(heading, true);
      tVekt2kName name;
      tVekt2kDeviceEntry device;
      if (Node->NameOfAddress(kHeadingPeer, name)) (void)Node->LookUpDevice(name, device);
      tDisplaySettings settings;
      GraphicsState.LoadDisplaySettings(settings);
      settings.Brightness = int16_t(level++ % 11);
      GraphicsState.SaveDisplaySettings(settings, 1);
      tVekt2kSignalMessage message;
      while (inbox.Take(message)) ++signalsTaken;
      ++pageReads;
      std::this_thread::yield();
    }
  });
  std::thread alarms([&] {
    while (!nodeDone.load()) {
      RaiseAlarmWithText(kNetworkAlarmDeepWater);
      (void)AlarmList().Ids();
      AlarmList().AcknowledgeFirstAlarm();
      ++alarmRounds;
      std::this_thread::yield();
    }
  });

  tDeviceName sender{1, 1};
  const uint8_t data[8] = {};
  // At least kRounds, and until the others have gone round a few times
  // each (an optimised node can finish before they start, and on loaded
  // cores they may not be scheduled for a long while): bounded by time, not
  // by rounds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int round = 0;
  for (; round < kRounds ||
         ((pageReads < 20 || alarmRounds < 20) && std::chrono::steady_clock::now() < deadline);
       ++round) {
    Inject(HeadingFrame(uint16_t(10000 + round % 1000)));
    // Another display at 30 %: applied, never sent back.
    Inject(Frame(6, 65291, 0x34, {0x8C, 0x80, 30, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // The unit's depth across the limit, so that the checks raise.
    Mfd().CalcData()->StoreOwnValue(33, 0, 0, 0, round % 2 ? 5.0 : 20.0);
    GetNmea2000Signals()->Emit(2, &sender, data, sizeof data);
    NodeSteps(9);
    // Past the 30 s spacing now and then; the peer answers the unit's
    // question whether it is still there.
    if (round % 20 == 19) {
      SharedMs += 31000;
      Claim(kHeadingPeer, PeerName(33));
    }
  }
  nodeDone = true;
  pages.join();
  alarms.join();
  ThreadsStarted = threadsWere;

  EXPECT_GE(pageReads.load(), 20);
  EXPECT_GE(alarmRounds.load(), 20);
  // The last heading reached the peer's entry.
  tDeviceIdent device(kVekt2kDeviceClass);
  const tVekt2kName peer = PeerName(33);
  device.Name = tDeviceName{peer.Low, peer.High};
  tDataIdent wanted;
  wanted.DataType = 54;
  LockNmea2000Host();
  const tDataValue value = Node->DataSources().FindEntry(device).Readings.Get(wanted);
  UnlockNmea2000Host();
  ASSERT_TRUE(value.IsValid());
  EXPECT_NEAR(value.Value, (10000 + (round - 1) % 1000) * 1e-4, 1e-6);
}

}  // namespace
