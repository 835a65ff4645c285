#include "kernel/Task.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <atomic>
#include <cstring>

#include "kernel/Event.h"
#include "kernel/StartupFlags.h"
#include "platform/Clock.h"

namespace {

std::atomic<bool> EntryRan{false};
char NameSeen[16];
int PolicySeen = -1;

void RecordingEntry(void* argument) {
  pthread_getname_np(pthread_self(), NameSeen, sizeof(NameSeen));
  PolicySeen = sched_getscheduler(0);
  EntryRan = argument == nullptr;
  for (;;) SleepMilliseconds(1000);
}

}  // namespace

TEST(Task, ConstructorReturnsOnceTheThreadRunsNamedAndPrioritised) {
  ThreadsStarted = 1;
  for (uint8_t priority : {uint8_t{0}, uint8_t{42}}) {
    EntryRan = false;
    tTask task(priority, &RecordingEntry, &task, 4096, priority ? "SonarMaster" : "Idle");
    EXPECT_TRUE(task.Started());
    EXPECT_EQ(task.StackReservation(), 8192);
    // A deadline, not a measure: the idle task's thread runs only when no
    // other thread wants the core, which on a loaded two-core machine can
    // take seconds.
    for (int i = 0; i < 6000 && !EntryRan; ++i) SleepMilliseconds(10);
    ASSERT_TRUE(EntryRan);
    EXPECT_STREQ(NameSeen, priority ? "SonarMaster" : "Idle");
    EXPECT_EQ(PolicySeen, priority ? SCHED_OTHER : SCHED_IDLE);
  }
}

TEST(Task, RefusedThreadIsNotWaitedFor) {
  ThreadsStarted = 1;
  EntryRan = false;  // an earlier case's task set it
  FailThreadStartsForTest(true);
  const uint32_t start = MonotonicMilliseconds();
  tTask task(30, &RecordingEntry, &task, 4096, "Vekt2k");
  FailThreadStartsForTest(false);
  EXPECT_FALSE(task.Started());
  EXPECT_LT(MonotonicMilliseconds() - start, 1000u);
  EXPECT_FALSE(EntryRan);
}

namespace {

tEvent StopTestNeverSetEvent;

// Task loops as the unit's are written: each waits for work it never gets
// and stops once it finds the unit shutting down.
void StopTestEventWaitingEntry(void*) {
  for (;;) {
    if (IsShuttingDown()) StopTaskForShutdown();
    StopTestNeverSetEvent.WaitAndReset();
  }
}

void StopTestPollingEntry(void*) {
  for (;;) {
    if (IsShuttingDown()) StopTaskForShutdown();
    SleepUnlessShuttingDown(60 * 60 * 1000);
  }
}

void StopTestReturningEntry(void*) {
  while (!IsShuttingDown()) SleepUnlessShuttingDown(60 * 60 * 1000);
}

}  // namespace

// The shutdown wakes a task blocked on an event and one in a long pause,
// and each that stops (or whose entry returns) is counted as stopped; the
// report names only tasks still running (here the earlier cases' own).
TEST(Task, EveryWaitingTaskStopsOnceTheUnitShutsDown) {
  ThreadsStarted = 1;
  ShuttingDown = 0;
  tTask waiting(30, &StopTestEventWaitingEntry, nullptr, 4096, "StopWaiter");
  tTask polling(30, &StopTestPollingEntry, nullptr, 4096, "StopPoller");
  tTask returning(30, &StopTestReturningEntry, nullptr, 4096, "StopReturner");
  ASSERT_TRUE(waiting.Started() && polling.Started() && returning.Started());
  char running[512];
  int32_t count = 0;
  SleepMilliseconds(50);
  EXPECT_FALSE(WaitForTasksToStop(0, running, int(sizeof running), count));
  EXPECT_NE(std::strstr(running, "StopWaiter"), nullptr) << running;
  EXPECT_FALSE(waiting.Stopped());
  EXPECT_FALSE(polling.Stopped());
  SetShuttingDown();
  // The earlier cases' tasks never stop: the wait runs to its end.
  WaitForTasksToStop(3000, running, int(sizeof running), count);
  ShuttingDown = 0;
  EXPECT_TRUE(waiting.Stopped() && polling.Stopped() && returning.Stopped());
  EXPECT_GE(count, 3);
  for (const char* name : {"StopWaiter", "StopPoller", "StopReturner"})
    EXPECT_EQ(std::strstr(running, name), nullptr) << name << " still runs: " << running;
}
