#include "kernel/Tick.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "kernel/KernelLock.h"
#include "kernel/StartupFlags.h"

namespace {

// A clock that only moves when the schedule sleeps or the test stalls it.
class tFakeClock final : public tTickClock {
public:
  uint32_t Now() override { return now; }
  void Sleep(uint32_t ms) override {
    sleeps.push_back(ms);
    now += ms;
  }
  uint32_t now = 0xFFFFF000u;  // close to the wrap of the 32-bit count
  std::vector<uint32_t> sleeps;
};

struct tRecorder {
  std::vector<uint32_t> clockSteps;
  int portWakes = 0, fives = 0, fifties = 0, seconds = 0, passes = 0;
  bool lockHeldEveryCall = true;
};
tRecorder* TickRecord = nullptr;

void Check() {
  if (!KernelLockHeldByMe()) TickRecord->lockHeldEveryCall = false;
}

tTickCalls RecordingCalls() {
  tTickCalls calls;
  calls.portWake = [] { Check(), ++TickRecord->portWakes; };
  calls.clockTick = [](uint32_t ms) { Check(), TickRecord->clockSteps.push_back(ms); };
  calls.every5Ms = [] { Check(), ++TickRecord->fives; };
  calls.every50Ms = [] { Check(), ++TickRecord->fifties; };
  calls.every1000Ms = [] { Check(), ++TickRecord->seconds; };
  calls.eachPass = [] { Check(), ++TickRecord->passes; };
  return calls;
}

class TickTest : public ::testing::Test {
protected:
  void SetUp() override {
    ThreadsStarted = 1;
    ShuttingDown = 0;
    TickRecord = &record_;
    schedule_.Begin();
  }
  // A case may end in the shutdown, which the next must not start in.
  void TearDown() override {
    TickRecord = nullptr;
    ShuttingDown = 0;
  }
  tRecorder record_;
  tFakeClock clock_;
  tTickSchedule schedule_{RecordingCalls(), clock_};
};

}  // namespace

TEST_F(TickTest, SteadyStateRunsEveryCallOnItsPeriod) {
  for (int i = 0; i < 400; ++i) schedule_.RunPass();  // 2 s across the wrap
  EXPECT_EQ(record_.passes, 400);
  EXPECT_EQ(record_.portWakes, 400);
  EXPECT_EQ(record_.fives, 400);
  EXPECT_EQ(record_.fifties, 40);
  EXPECT_EQ(record_.seconds, 2);
  EXPECT_EQ(record_.clockSteps, std::vector<uint32_t>(400, 5));
  EXPECT_EQ(clock_.sleeps, std::vector<uint32_t>(400, 5));
  EXPECT_TRUE(record_.lockHeldEveryCall);
  EXPECT_EQ(KernelLock.Depth(), 0);
}

TEST_F(TickTest, StallOf400MsIsCaughtUpBackToBack) {
  schedule_.RunPass();
  clock_.now += 400;
  clock_.sleeps.clear();
  record_.clockSteps.clear();
  int passesWithoutSleep = 0;
  while (clock_.sleeps.empty()) {
    schedule_.RunPass();
    if (clock_.sleeps.empty()) ++passesWithoutSleep;
  }
  EXPECT_GE(passesWithoutSleep, 79);
  EXPECT_LE(passesWithoutSleep, 81);
  for (uint32_t step : record_.clockSteps) EXPECT_EQ(step, 5u);
  // Afterwards the schedule is back on its original 5 ms grid.
  EXPECT_EQ((schedule_.Next() - 0xFFFFF000u) % 5, 0u);
}

TEST_F(TickTest, StallOf1500MsRestartsTheScheduleAndDropsMissedPasses) {
  schedule_.RunPass();
  const int passesBefore = record_.passes;
  clock_.now += 1500;
  record_.clockSteps.clear();
  schedule_.RunPass();  // finds itself far behind and starts again from now
  ASSERT_EQ(record_.clockSteps.size(), 1u);
  EXPECT_GE(record_.clockSteps[0], 1495u);
  EXPECT_LE(record_.clockSteps[0], 1505u);
  EXPECT_EQ(record_.seconds, 1);
  clock_.sleeps.clear();
  schedule_.RunPass();
  EXPECT_EQ(clock_.sleeps, std::vector<uint32_t>{5});  // no catch-up passes
  EXPECT_EQ(record_.passes, passesBefore + 2);
}

TEST_F(TickTest, NoCallsOnceShuttingDown) {
  schedule_.RunPass();
  ShuttingDown = 1;
  for (int i = 0; i < 300; ++i) schedule_.RunPass();
  EXPECT_EQ(record_.passes, 1);
  EXPECT_EQ(record_.seconds, 0);
  EXPECT_EQ(clock_.sleeps.size(), 301u);  // the schedule itself goes on
}

TEST(TickThread, RunsOnTheHostClockAndStops) {
  ThreadsStarted = 1;
  static std::atomic<int> passes{0};
  tTickCalls calls;
  calls.eachPass = [] { ++passes; };
  ASSERT_TRUE(StartTickThread(calls));
  EXPECT_FALSE(StartTickThread(calls));
  while (passes < 20) std::this_thread::yield();
  StopTickThread();
  EXPECT_FALSE(TickThreadRunning());
}

namespace {

// The schedule's own sleep: it may be woken part of the way.
class tWakeableClock final : public tTickClock {
public:
  uint32_t Now() override { return now; }
  void Sleep(uint32_t ms) override { SleepUnlessChanged(ms, word, 0); }
  void SleepUnlessChanged(uint32_t ms, std::atomic<int32_t>&, int32_t) override {
    sleeps.push_back(ms);
    const uint32_t slept = wakeAfter != 0 && wakeAfter < ms ? wakeAfter : ms;
    wakeAfter = 0;
    now += slept;
  }
  uint32_t now = 0xFFFFF000u;
  uint32_t wakeAfter = 0;  // the next sleep ends this early
  std::vector<uint32_t> sleeps;
  std::atomic<int32_t> word{0};
};

uint32_t DueIn = 1;

class DueTickTest : public ::testing::Test {
protected:
  void SetUp() override {
    ThreadsStarted = 1;
    TickRecord = &record_;
    tTickCalls calls = RecordingCalls();
    calls.stepsUntilDue = [] { return DueIn; };
    schedule_ = std::make_unique<tTickSchedule>(calls, clock_);
    schedule_->Begin();
  }
  void TearDown() override { TickRecord = nullptr; }
  tRecorder record_;
  tWakeableClock clock_;
  std::unique_ptr<tTickSchedule> schedule_;
};

}  // namespace

TEST_F(DueTickTest, SleepsToTheDueStepAndRunsEveryStepSleptThrough) {
  DueIn = 40;
  schedule_->RunDue(clock_.word);
  EXPECT_EQ(clock_.sleeps, std::vector<uint32_t>{200});
  // Each step slept through gets its calls, as if the thread had woken for
  // it: the counts kept by the calls stay the elapsed count of steps.
  EXPECT_EQ(record_.passes, 40);
  EXPECT_EQ(record_.portWakes, 40);
  EXPECT_EQ(record_.fives, 40);
  EXPECT_EQ(record_.fifties, 4);
  EXPECT_EQ(record_.clockSteps, std::vector<uint32_t>(40, 5));
  EXPECT_TRUE(record_.lockHeldEveryCall);
  EXPECT_EQ(KernelLock.Depth(), 0);
}

TEST_F(DueTickTest, CardDetectionKeepsItsSecondWhenNothingElseIsDue) {
  DueIn = 100000;
  for (int i = 0; i < 3; ++i) schedule_->RunDue(clock_.word);
  EXPECT_EQ(clock_.sleeps, std::vector<uint32_t>(3, 1000));
  EXPECT_EQ(record_.seconds, 3);
  EXPECT_EQ(record_.passes, 600);
}

// A call every second wakes the thread on a second of its own, out of step
// with the packages' due steps; without one the thread sleeps as long as
// the packages say, looking at least once a second.
TEST_F(DueTickTest, OnlyACallEverySecondWakesTheThreadOnASecondOfItsOwn) {
  struct tRow {
    bool secondCall;
    uint32_t dueIn;
    std::vector<uint32_t> sleeps;
  };
  const tRow rows[] = {
      {true, 150, {750, 250, 750}}, {false, 150, {750, 750, 750}}, {false, 100000, {1000, 1000, 1000}}};
  for (const tRow& row : rows) {
    tTickCalls calls = RecordingCalls();
    if (!row.secondCall) calls.every1000Ms = nullptr;
    calls.stepsUntilDue = [] { return DueIn; };
    tWakeableClock clock;
    tTickSchedule schedule(calls, clock);
    schedule.Begin();
    DueIn = row.dueIn;
    for (int i = 0; i < 3; ++i) schedule.RunDue(clock.word);
    EXPECT_EQ(clock.sleeps, row.sleeps) << "second call " << row.secondCall << ", due in " << row.dueIn;
  }
}

TEST_F(DueTickTest, AnEarlyWakeRunsOnlyTheStepsWhoseTimeHasCome) {
  DueIn = 100;
  clock_.wakeAfter = 12;  // something came due sooner
  schedule_->RunDue(clock_.word);
  EXPECT_EQ(record_.passes, 2);
  DueIn = 1;
  schedule_->RunDue(clock_.word);
  // Back on the 5 ms grid: the next step was 3 ms away.
  EXPECT_EQ(clock_.sleeps, (std::vector<uint32_t>{500, 3}));
  EXPECT_EQ(record_.passes, 3);
}

TEST_F(DueTickTest, WithoutADueHookEveryStepWakesTheThread) {
  tTickSchedule every(RecordingCalls(), clock_);
  every.Begin();
  for (int i = 0; i < 10; ++i) every.RunDue(clock_.word);
  EXPECT_EQ(clock_.sleeps, std::vector<uint32_t>(10, 5));
  EXPECT_EQ(record_.passes, 10);
}

TEST_F(DueTickTest, AHostAsleepFarPastThePlannedWakeDropsTheMissedSteps) {
  DueIn = 10;
  clock_.now += 5000;  // as if the host was suspended before the sleep
  schedule_->RunDue(clock_.word);
  ASSERT_EQ(record_.clockSteps.size(), 1u);
  EXPECT_GE(record_.clockSteps[0], 5000u);
}
