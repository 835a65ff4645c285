// The NMEA 2000 host lock guards every call into the program's stack, from
// the node's steps and what runs after them (calculated data, alarm checks)
// as from the other threads' entries (a position handed over by the GPS
// simulator, value look-ups), and it stays a lock once the unit shuts down:
// an enter then still waits for the holder, though never for ever.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "NodeOnBus.h"
#include "format/DataLookup.h"
#include "kernel/MessagingFixture.h"
#include "kernel/StartupFlags.h"
#include "n2k/Vekt2kMFD.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

using namespace n2ktest;

namespace {

struct Vekt2kHostLockTest : NodeOnBus {
  void TearDown() override {
    ShuttingDown.store(0);
    NodeOnBus::TearDown();
  }
  // What the node's task and the other threads do with the node: its steps
  // with every job due, a position from the simulator, a value looked up.
  void UseTheNode() {
    Node->MakeAllJobsDue();
    Steps(2);
    static_cast<tVekt2kMFD*>(Node)->PublishNavigationValues(0.8, 0.1, 1.0, 1, 12.0, 5.5);
    tDataIdent speed;
    speed.DataType = 30;
    GetDataValue(tDeviceDataIdent(tDeviceIdent(), speed), false);
  }
  static uint32_t Unguarded() { return tN2kStack::Process().UnguardedEntries(); }
};

TEST_F(Vekt2kHostLockTest, EveryEntryIntoTheStackIsUnderTheHostLockBeforeAndAfterTheShutdown) {
  UseTheNode();
  EXPECT_EQ(Unguarded(), 0u) << "while the unit runs";
  ShuttingDown.store(1);
  UseTheNode();
  {
    tNmea2000HostScope lock;
    EXPECT_EQ(GetVekt2kHost().Section().Owner(), CurrentThreadId()) << "the lock is still taken";
  }
  EXPECT_EQ(Unguarded(), 0u) << "once the unit shuts down";
}

// A thread inside the lock when the unit shuts down keeps the others out
// until it leaves.
TEST_F(Vekt2kHostLockTest, AfterTheShutdownAnEnterWaitsForTheHolder) {
  tWatchdog watchdog(60);
  LockNmea2000Host();
  ShuttingDown.store(1);
  std::atomic<bool> inside{false};
  std::thread other([&] {
    tNmea2000HostScope lock;
    inside = true;
    Node->RequestAddressClaims();
  });
  SleepMilliseconds(100);
  EXPECT_FALSE(inside.load()) << "entered while the holder was inside";
  UnlockNmea2000Host();
  other.join();
  EXPECT_TRUE(inside.load());
  EXPECT_EQ(Unguarded(), 0u);
}

// A holder that never leaves (none should) cannot hang the quit: after the
// shutdown an enter gives up waiting and goes on.
TEST_F(Vekt2kHostLockTest, AfterTheShutdownAnEnterGivesUpOnAHolderThatNeverLeaves) {
  tWatchdog watchdog(60);
  std::atomic<bool> held{false};
  std::atomic<bool> release{false};
  std::thread holder([&] {
    tNmea2000HostScope lock;
    held = true;
    while (!release) SleepMilliseconds(5);
  });
  while (!held) SleepMilliseconds(1);
  ShuttingDown.store(1);
  {
    tNmea2000HostScope lock;
    EXPECT_TRUE(GetVekt2kHost().HeldByCaller());
  }
  release = true;
  holder.join();
}

}  // namespace
