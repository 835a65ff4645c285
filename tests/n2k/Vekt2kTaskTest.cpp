// The "Vekt2k" task on its own thread: the node starts on the tick after its
// start is allowed, and asks for every tick only while it has a bus to
// serve. The task is one per process and runs until the process ends: each
// case starts it once, and the fixture waits until it sleeps on the tick
// event before it takes the node and the task's state back to a fresh
// process's.

#include "n2k/Vekt2kTask.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "kernel/Event.h"
#include "kernel/MessagingFixture.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"
#include "n2k/stack/N2kTypes.h"

namespace {

tTask* Task = nullptr;

class Vekt2kTask : public ::testing::Test {
protected:
  void SetUp() override { Quiesce(); }
  void TearDown() override { Quiesce(); }

  static void StartTask() {
    ThreadsStarted = 1;
    EXPECT_FALSE(Nmea2000WantsEveryTick()) << "before its start is allowed";
    static char stack[1];
    if (Task == nullptr) Task = new tTask(30, &Vekt2kTaskEntry, stack, 8000, "Vekt2k");
    ASSERT_TRUE(Task->Started());
    AllowNmea2000Start();
    EXPECT_TRUE(Nmea2000WantsEveryTick()) << "its start waits for the next tick";
  }

  // No start allowed, then (once the task, if running, sleeps on the tick
  // event with no tick pending, where nothing but a tick wakes it) no node,
  // no bus and no ticks counted.
  static void Quiesce() {
    ResetNmea2000TaskForTest();
    if (Task != nullptr) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (Nmea2000TickEvent.WaiterCount() != 1 || Nmea2000TickEvent.IsSignalled()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the task never went back to sleep";
        std::this_thread::yield();
      }
    }
    GetVekt2kHost().ResetForTest();
    ResetNmea2000TaskForTest();
    tInProcessBus::Get().Reset();
    unsetenv("EMU_N2K_TCP");
  }
};

TEST_F(Vekt2kTask, WithoutABusTheNodeStopsAskingForEveryTick) {
  tWatchdog watchdog(60);
  setenv("EMU_N2K_TCP", "127.0.0.1:1", 1);  // nothing listens there
  StartTask();
  CountNmea2000Tick(true);
  while (Nmea2000WantsEveryTick()) std::this_thread::yield();
  EXPECT_EQ(GetVekt2kHost().IsStarted(), 1);
}

TEST_F(Vekt2kTask, OnABusTheNodeKeepsAskingForEveryTick) {
  tWatchdog watchdog(60);
  tInProcessBus::Get().Reset();
  const CanHandle monitor = tInProcessBus::Get().OpenNode();
  tInProcessBus::Attach(tN2kStack::Process());
  StartTask();
  // Its address claim on the bus shows that it started and stepped.
  bool claimed = false;
  while (!claimed) {
    CountNmea2000Tick(true);
    std::this_thread::yield();
    CanFrame frame;
    tLockScope lock(GetVekt2kHost().Lock);
    while (tInProcessBus::Get().Receive(monitor, frame))
      claimed |= N2kPgnOfField(N2kPgnField(frame.Identifier)) == kPgnAddressClaim;
  }
  EXPECT_TRUE(Nmea2000WantsEveryTick());
}

}  // namespace
