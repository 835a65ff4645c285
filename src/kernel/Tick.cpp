#include "kernel/Tick.h"

#include <atomic>

#include "kernel/KernelLock.h"
#include "kernel/StartupFlags.h"
#include "platform/Clock.h"
#include "platform/Futex.h"
#include "platform/Thread.h"

namespace {
class tHostTickClock final : public tTickClock {
public:
  uint32_t Now() override { return MonotonicMilliseconds(); }
  void Sleep(uint32_t ms) override { SleepMilliseconds(ms); }
  void SleepUnlessChanged(uint32_t ms, std::atomic<int32_t>& word, int32_t seen) override {
    // Spurious returns only make the thread look again.
    FutexWait(&word, seen, static_cast<int32_t>(ms));
  }
};

// Changed by RescheduleTick; the sleeping tick thread waits on it.
std::atomic<int32_t> TickWakeWord{0};

struct tTickThreadState {
  tThread thread;
  // The running thread's schedule; other threads ask it how far behind it
  // is.
  std::atomic<tTickSchedule*> schedule{nullptr};
  std::atomic<bool> stop{false};
  bool running = false;  // the starting and stopping thread's own
};
tTickThreadState TickThreadState;

void TickThreadMain(void* argument) {
  auto* state = static_cast<tTickThreadState*>(argument);
  tTickSchedule* schedule = state->schedule.load(std::memory_order_acquire);
  while (!state->stop.load(std::memory_order_acquire)) schedule->RunDue(TickWakeWord);
}
}  // namespace

tTickClock& HostTickClock() {
  static tHostTickClock clock;
  return clock;
}

void tTickSchedule::Begin() {
  const uint32_t now = clock_.Now();
  next_ = previous_ = lastPortWake_ = last5_ = last50_ = last1000_ = now;
  ranThrough_.store(now, std::memory_order_release);
}

void tTickSchedule::RunPass() {
  next_ += kPeriodMs;
  const int32_t wait = static_cast<int32_t>(next_ - clock_.Now());
  if (wait > 0) {
    clock_.Sleep(static_cast<uint32_t>(wait));
  } else if (wait == 0) {
    clock_.Sleep(kPeriodMs);
  } else if (wait < -kResyncLimitMs) {
    next_ = clock_.Now();
  }
  MakeCalls();
}

void tTickSchedule::RunDue(std::atomic<int32_t>& wakeWord) {
  // Read before the packages are asked: a change made after their answer
  // ends the sleep at once.
  const int32_t seen = wakeWord.load(std::memory_order_acquire);
  const uint32_t target = next_ + StepsToSleep() * kPeriodMs;
  const int32_t wait = static_cast<int32_t>(target - clock_.Now());
  if (wait > 0) clock_.SleepUnlessChanged(static_cast<uint32_t>(wait), wakeWord, seen);
  const uint32_t now = clock_.Now();
  if (static_cast<int32_t>(now - target) > kResyncLimitMs) {
    // Far later than planned (a suspended host): one pass from now.
    next_ = now;
    MakeCalls();
    return;
  }
  const int32_t behind = static_cast<int32_t>(now - next_);
  for (int32_t step = 0; step < behind / static_cast<int32_t>(kPeriodMs); ++step) RunStep();
}

uint32_t tTickSchedule::StepsToSleep() {
  // The thread looks at least once a second, and a call every second keeps
  // its second whatever the packages answer.
  uint32_t steps = 1000 / kPeriodMs;
  if (calls_.every1000Ms) {
    const uint32_t sinceSecond = next_ - last1000_;
    steps = sinceSecond >= 1000 ? 1 : (1000 - sinceSecond + kPeriodMs - 1) / kPeriodMs;
  }
  if (calls_.stepsUntilDue && !IsShuttingDown()) {
    EnterKernelLock();
    const uint32_t due = calls_.stepsUntilDue();
    LeaveKernelLock();
    if (due < steps) steps = due;
  } else if (!calls_.stepsUntilDue) {
    steps = 1;
  }
  return steps == 0 ? 1 : steps;
}

uint32_t tTickSchedule::StepsNotYetRun() {
  const int32_t behind = static_cast<int32_t>(clock_.Now() - ranThrough_.load(std::memory_order_acquire));
  return behind > 0 ? static_cast<uint32_t>(behind) / kPeriodMs : 0;
}

void tTickSchedule::RunStep() {
  next_ += kPeriodMs;
  MakeCalls();
}

void tTickSchedule::MakeCalls() {
  // Once the unit shuts down no lock protects the packages any more, so the
  // tick keeps its schedule but calls nothing.
  if (IsShuttingDown()) {
    previous_ = next_;
    ranThrough_.store(next_, std::memory_order_release);
    return;
  }
  EnterKernelLock();
  if (next_ != lastPortWake_) {
    lastPortWake_ = next_;
    if (calls_.portWake) calls_.portWake();
  }
  if (calls_.clockTick) calls_.clockTick(next_ - previous_);
  if (next_ - last5_ >= 5) {
    last5_ = next_;
    if (calls_.every5Ms) calls_.every5Ms();
  }
  if (next_ - last50_ >= 50) {
    last50_ = next_;
    if (calls_.every50Ms) calls_.every50Ms();
  }
  if (next_ - last1000_ >= 1000) {
    last1000_ = next_;
    if (calls_.every1000Ms) calls_.every1000Ms();
  }
  if (calls_.eachPass) calls_.eachPass();
  // Under the kernel lock with the calls, so that a count the calls keep
  // and StepsNotYetRun are read as of one moment.
  ranThrough_.store(next_, std::memory_order_release);
  LeaveKernelLock();
  previous_ = next_;
}

bool StartTickThread(const tTickCalls& calls, tTickClock& clock) {
  tTickThreadState& state = TickThreadState;
  if (state.running) return false;
  // Kept until the next start: a reader may still ask it how far behind it
  // is.
  static tTickSchedule* schedule = nullptr;
  delete schedule;
  schedule = new tTickSchedule(calls, clock);
  schedule->Begin();
  state.schedule.store(schedule, std::memory_order_release);
  state.stop.store(false, std::memory_order_release);
  if (!state.thread.Start("Tick", tThreadPriority::Highest, &TickThreadMain, &state)) {
    state.schedule.store(nullptr, std::memory_order_release);
    return false;
  }
  state.running = true;
  return true;
}

void StopTickThread() {
  tTickThreadState& state = TickThreadState;
  if (!state.running) return;
  state.stop.store(true, std::memory_order_release);
  RescheduleTick();  // it may be sleeping through a second
  state.thread.Join();
  state.schedule.store(nullptr, std::memory_order_release);
  state.running = false;
}

bool TickThreadRunning() { return TickThreadState.running; }

void RescheduleTick() {
  TickWakeWord.fetch_add(1, std::memory_order_acq_rel);
  FutexWake(&TickWakeWord, 1);
}

uint32_t TickStepsNotYetRun() {
  tTickSchedule* schedule = TickThreadState.schedule.load(std::memory_order_acquire);
  return schedule ? schedule->StepsNotYetRun() : 0;
}
