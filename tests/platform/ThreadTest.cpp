// Threads at the idle priority are given the normal one back at the
// shutdown: on a host whose cores are all busy an idle thread may wait
// seconds for the turn it needs to end.

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Thread.h"

namespace {

struct tIdleThreadState {
  std::atomic<int32_t> id{0};
  std::atomic<bool> leave{false};
};

void IdleThreadEntry(void* argument) {
  auto* state = static_cast<tIdleThreadState*>(argument);
  state->id = CurrentThreadId();
  while (!state->leave) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(ThreadPriorityTest, AnIdleThreadIsRaisedToNormalWhenAsked) {
  tIdleThreadState state;
  tThread thread;
  ASSERT_TRUE(thread.Start("IdleProbe", tThreadPriority::Idle, IdleThreadEntry, &state));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (state.id == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_NE(state.id.load(), 0) << "the idle thread never ran";
  EXPECT_EQ(sched_getscheduler(state.id), SCHED_IDLE);

  const int32_t raised = RaiseIdleThreadsToNormal();
  const int policy = sched_getscheduler(state.id);
  state.leave = true;
  thread.Join();
  if (raised == 0 && geteuid() != 0) GTEST_SKIP() << "no right to raise a thread's priority here";
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(policy, SCHED_OTHER);
  // Ended, it is not raised again (its id may name another thread by now).
  EXPECT_EQ(RaiseIdleThreadsToNormal(), 0);
}

}  // namespace
