#include "kernel/Tick.h"

#include <atomic>

#include "kernel/KernelLock.h"
#include "kernel/StartupFlags.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

namespace {
class tHostTickClock final : public tTickClock {
public:
  uint32_t Now() override { return MonotonicMilliseconds(); }
  void Sleep(uint32_t ms) override { SleepMilliseconds(ms); }
};

struct tTickThreadState {
  tThread thread;
  tTickSchedule* schedule = nullptr;
  std::atomic<bool> stop{false};
  bool running = false;
};
tTickThreadState TickThreadState;

void TickThreadMain(void* argument) {
  auto* state = static_cast<tTickThreadState*>(argument);
  state->schedule->Begin();
  while (!state->stop.load(std::memory_order_acquire)) state->schedule->RunPass();
}
}  // namespace

tTickClock& HostTickClock() {
  static tHostTickClock clock;
  return clock;
}

void tTickSchedule::Begin() {
  const uint32_t now = clock_.Now();
  next_ = previous_ = lastPortWake_ = last5_ = last50_ = last1000_ = now;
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

  // Once the unit shuts down no lock protects the packages any more, so the
  // tick keeps its schedule but calls nothing.
  if (IsShuttingDown()) {
    previous_ = next_;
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
  LeaveKernelLock();
  previous_ = next_;
}

bool StartTickThread(const tTickCalls& calls, tTickClock& clock) {
  tTickThreadState& state = TickThreadState;
  if (state.running) return false;
  static tTickSchedule* schedule = nullptr;
  delete schedule;
  schedule = new tTickSchedule(calls, clock);
  state.schedule = schedule;
  state.stop.store(false, std::memory_order_release);
  if (!state.thread.Start("Tick", tThreadPriority::Highest, &TickThreadMain, &state)) return false;
  state.running = true;
  return true;
}

void StopTickThread() {
  tTickThreadState& state = TickThreadState;
  if (!state.running) return;
  state.stop.store(true, std::memory_order_release);
  state.thread.Join();
  state.running = false;
}

bool TickThreadRunning() { return TickThreadState.running; }
