#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "kernel/CriticalSection.h"
#include "kernel/Event.h"
#include "kernel/KernelLock.h"
#include "kernel/StartupFlags.h"
#include "platform/Clock.h"

namespace {

// True when fn has not finished within ms milliseconds (it is then left
// running on a detached thread, which the test process outlives).
template <class Fn>
bool Blocks(Fn fn, uint32_t ms = 100) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread([fn, done] {
    fn();
    done->store(true);
  }).detach();
  SleepMilliseconds(ms);
  return !done->load();
}

// The opposite question, asked patiently: true when fn returns within ms (a
// loaded machine may take long to schedule the thread at all).
template <typename Fn>
bool Finishes(Fn fn, uint32_t ms = 10000) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread([fn, done] {
    fn();
    done->store(true);
  }).detach();
  const uint32_t start = MonotonicMilliseconds();
  while (!done->load() && MonotonicMilliseconds() - start < ms) SleepMilliseconds(2);
  return done->load();
}

// The package-lock cases set the shutdown flag; each starts and ends
// without it.
class CriticalSection : public ::testing::Test {
protected:
  void SetUp() override { ShuttingDown = 0; }
  void TearDown() override { ShuttingDown = 0; }
};

// Each kernel-lock case starts as a process does, before its threads (the
// lock inert) and outside the shutdown, and leaves it so: the cases mark
// the threads started and one ends in the shutdown. (The fixture's name is
// the suite's, so the lock itself is ::KernelLock in the cases.)
class KernelLock : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ShuttingDown = 0;
    ThreadsStarted = 0;
  }
};

}  // namespace

TEST_F(KernelLock, InertBeforeThreadsStarted) {
  ASSERT_EQ(ThreadsStarted, 0);
  EnterKernelLock();
  EnterKernelLock();
  EXPECT_EQ(::KernelLock.Depth(), 0);
  EXPECT_EQ(::KernelLock.Section().Owner(), 0);
  LeaveKernelLock();
  LeaveKernelLock();
  ThreadsStarted = 1;
  LeaveKernelLock();  // an unmatched leave changes nothing
  EXPECT_EQ(::KernelLock.Depth(), 0);
  EnterKernelLock();
  EXPECT_EQ(::KernelLock.Depth(), 1);
  LeaveKernelLock();
}

TEST_F(KernelLock, NestedHolderHoldsTheSectionOnceAndOthersWait) {
  ThreadsStarted = 1;
  EnterKernelLock();
  EnterKernelLock();
  EnterKernelLock();
  EXPECT_EQ(::KernelLock.Depth(), 3);
  EXPECT_EQ(::KernelLock.Section().NestingCount(), 1);
  EXPECT_TRUE(KernelLockHeldByMe());

  std::atomic<bool> entered{false};
  std::thread other([&] {
    EnterKernelLock();
    entered = true;
    LeaveKernelLock();
  });
  LeaveKernelLock();
  LeaveKernelLock();
  SleepMilliseconds(50);
  EXPECT_FALSE(entered);
  LeaveKernelLock();
  other.join();
  EXPECT_TRUE(entered);
  EXPECT_EQ(::KernelLock.Depth(), 0);
  EXPECT_EQ(::KernelLock.Owner(), 0);
  EXPECT_FALSE(KernelLockHeldByMe());
}

TEST_F(KernelLock, ContendedCountingLosesNothing) {
  ThreadsStarted = 1;
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterKernelLock();
        EnterKernelLock();
        ++counter;
        LeaveKernelLock();
        LeaveKernelLock();
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 6 * 20000);
  EXPECT_EQ(::KernelLock.Section().EntryCount(), 0);
}

TEST_F(CriticalSection, RecursiveForTheHolderExclusiveForOthers) {
  ThreadsStarted = 1;
  static tCriticalSection lock(6300, "ComponentServer");
  lock.Enter();
  lock.Enter();
  EXPECT_EQ(lock.NestingCount(), 2);
  EXPECT_NE(lock.Owner(), 0);
  EXPECT_TRUE(Blocks([] {
    lock.Enter();
    lock.Leave();
  }));
  lock.Leave();
  lock.Leave();
  // The waiter gets in and out (a loaded machine may be slow to run it).
  const uint32_t start = MonotonicMilliseconds();
  while (lock.EntryCount() != 0 && MonotonicMilliseconds() - start < 10000) SleepMilliseconds(2);
  EXPECT_EQ(lock.Owner(), 0);
  EXPECT_EQ(lock.EntryCount(), 0);
}

TEST_F(CriticalSection, NoPackageLockBlocksOnceShuttingDown) {
  ThreadsStarted = 1;
  static tCriticalSection lock;
  std::atomic<bool> held{false};
  std::thread holder([&] {
    lock.Enter();
    held = true;
    // Ends still holding it, as a thread caught by the shutdown does.
  });
  holder.join();
  ASSERT_TRUE(held);
  ShuttingDown = 1;
  EXPECT_TRUE(Finishes([] {
    lock.Enter();
    lock.Leave();
  }));
}

// A thread already waiting for a package lock when the shutdown comes (the
// shell's own save waiting while the group manager's sets the flag) gets it
// when the holder leaves, after the flag as before it.
TEST_F(CriticalSection, AWaiterFromBeforeTheShutdownGetsTheLockWhenTheHolderLeaves) {
  ThreadsStarted = 1;
  static tCriticalSection lock;
  static std::atomic<bool> entered{false};
  static std::atomic<bool> release{false};
  std::thread holder([] {
    lock.Enter();
    lock.Enter();
    entered = true;
    while (!release) SleepMilliseconds(1);
    lock.Leave();
    lock.Leave();
  });
  while (!entered) SleepMilliseconds(1);
  static std::atomic<bool> got{false};
  EXPECT_TRUE(Blocks([] {
    lock.Enter();
    got = true;
    lock.Leave();
  }));
  ShuttingDown = 1;
  release = true;
  holder.join();
  const uint32_t start = MonotonicMilliseconds();
  while (!got && MonotonicMilliseconds() - start < 10000) SleepMilliseconds(2);
  EXPECT_TRUE(got);
}

// The kernel lock stays live once ShuttingDown is set: a holder caught by
// the shutdown still excludes the others until it leaves, and its leave
// frees the lock for them.
TEST_F(KernelLock, StaysLiveOnceShuttingDown) {
  ThreadsStarted = 1;
  static std::atomic<bool> entered{false};
  static std::atomic<bool> release{false};
  std::thread holder([] {
    EnterKernelLock();
    EnterKernelLock();
    entered = true;
    while (!release) SleepMilliseconds(1);
    LeaveKernelLock();
    LeaveKernelLock();
  });
  while (!entered) SleepMilliseconds(1);
  // Set directly: SetShuttingDown itself passes through the kernel lock.
  ShuttingDown = 1;
  static std::atomic<bool> got{false};
  EXPECT_TRUE(Blocks([] {
    EnterKernelLock();
    got = true;
    LeaveKernelLock();
  }));
  EXPECT_FALSE(got);
  release = true;
  holder.join();
  const uint32_t start = MonotonicMilliseconds();
  while (!got && MonotonicMilliseconds() - start < 10000) SleepMilliseconds(2);
  EXPECT_TRUE(got);
}

TEST(Event, WaitAfterSetReturnsAtOnceEveryTime) {
  ThreadsStarted = 1;
  static tEvent event;
  event.Set();
  EXPECT_TRUE(Finishes([] {
    event.Wait();
    event.Wait();
  }));
  EXPECT_TRUE(event.IsSignalled());
}

TEST(Event, WaitAndResetReleasesOneWaiterAndClears) {
  ThreadsStarted = 1;
  static tEvent event;
  static std::atomic<int> passed{0};
  EXPECT_TRUE(Blocks(
      [] {
        event.WaitAndReset();
        ++passed;
      },
      50));
  event.Signal();
  // The released waiter may be scheduled late on a loaded machine: wait for
  // it patiently before asking what it left behind.
  const uint32_t start = MonotonicMilliseconds();
  while (passed == 0 && MonotonicMilliseconds() - start < 10000) SleepMilliseconds(2);
  EXPECT_EQ(passed, 1);
  EXPECT_FALSE(event.IsSignalled());
  EXPECT_EQ(event.WaiterCount(), 0);
  EXPECT_TRUE(Blocks([] { event.WaitAndReset(); }, 50));
  event.Set();  // let the second waiter go
}

TEST(Event, SetReleasesEverySimultaneousWaiter) {
  ThreadsStarted = 1;
  static tEvent event;
  std::atomic<int> passed{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      event.WaitAndReset();
      ++passed;
    });
  // All four must be waiting before the set: one that came later would find
  // the event reset by the last of the others and wait for good.
  const uint32_t start = MonotonicMilliseconds();
  while (event.WaiterCount() < 4 && MonotonicMilliseconds() - start < 10000) SleepMilliseconds(2);
  EXPECT_EQ(event.WaiterCount(), 4);
  SleepMilliseconds(50);
  EXPECT_EQ(passed, 0);
  event.Set();
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(passed, 4);
}
