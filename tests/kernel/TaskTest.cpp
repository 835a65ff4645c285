#include "kernel/Task.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <atomic>
#include <cstring>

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
    for (int i = 0; i < 100 && !EntryRan; ++i) SleepMilliseconds(10);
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
