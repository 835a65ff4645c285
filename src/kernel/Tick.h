#pragma once
// The tick thread: the unit's timer interrupt. It keeps an absolute 5 ms
// schedule and, under the kernel lock, calls into the packages that turn
// ticks into the firmware's timers.
//
// The calls come from where the program is assembled (the kernel names no
// package); each runs with the kernel lock held and must neither block nor
// wait for a message. Once ShuttingDown is set the schedule goes on without
// any call, since no lock protects the packages any more.

#include <cstdint>

// The time source of the schedule; tests replace it.
class tTickClock {
public:
  virtual ~tTickClock() = default;
  virtual uint32_t Now() = 0;  // milliseconds, wrapping
  virtual void Sleep(uint32_t ms) = 0;
};

// The host's CLOCK_MONOTONIC milliseconds and sleep.
tTickClock& HostTickClock();

struct tTickCalls {
  void (*portWake)() = nullptr;                     // every pass with a new schedule time
  void (*clockTick)(uint32_t elapsedMs) = nullptr;  // every pass: time since the previous pass
  void (*every5Ms)() = nullptr;
  void (*every50Ms)() = nullptr;
  void (*every1000Ms)() = nullptr;
  void (*eachPass)() = nullptr;  // after the others
};

class tTickSchedule {
public:
  static constexpr uint32_t kPeriodMs = 5;
  // Falling further behind than this drops the missed passes.
  static constexpr int32_t kResyncLimitMs = 1000;

  tTickSchedule(const tTickCalls& calls, tTickClock& clock) : calls_(calls), clock_(clock) {}

  // Sets every schedule time to now.
  void Begin();
  // One pass: wait for the next schedule time (or catch up without
  // waiting), then make the calls under the kernel lock.
  void RunPass();

  uint32_t Next() const { return next_; }

private:
  tTickCalls calls_;
  tTickClock& clock_;
  uint32_t next_ = 0;
  uint32_t previous_ = 0;
  uint32_t lastPortWake_ = 0;
  uint32_t last5_ = 0;
  uint32_t last50_ = 0;
  uint32_t last1000_ = 0;
};

// Starts the tick thread at the highest priority the host gives; false when
// the thread could not be created or one already runs.
bool StartTickThread(const tTickCalls& calls, tTickClock& clock = HostTickClock());
// Ends the tick thread after its current pass and waits for it (for a clean
// exit of the process).
void StopTickThread();
bool TickThreadRunning();
