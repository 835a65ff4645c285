// The "Vekt2k" task on its own thread: the node starts on the tick after its
// start is allowed, and asks for every tick only while it has a bus to
// serve. The node is one per process: each test case runs in a process of
// its own.

#include "n2k/Vekt2kTask.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "kernel/MessagingFixture.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"
#include "n2k/stack/N2kTypes.h"

namespace {

void StartTask() {
  ThreadsStarted = 1;
  EXPECT_FALSE(Nmea2000WantsEveryTick()) << "before its start is allowed";
  static char stack[1];
  static tTask* task = new tTask(30, &Vekt2kTaskEntry, stack, 8000, "Vekt2k");
  ASSERT_TRUE(task->Started());
  AllowNmea2000Start();
  EXPECT_TRUE(Nmea2000WantsEveryTick()) << "its start waits for the next tick";
}

TEST(Vekt2kTask, WithoutABusTheNodeStopsAskingForEveryTick) {
  tWatchdog watchdog(60);
  setenv("EMU_N2K_TCP", "127.0.0.1:1", 1);  // nothing listens there
  StartTask();
  CountNmea2000Tick(true);
  while (Nmea2000WantsEveryTick()) std::this_thread::yield();
  EXPECT_EQ(GetVekt2kHost().IsStarted(), 1);
}

TEST(Vekt2kTask, OnABusTheNodeKeepsAskingForEveryTick) {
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
