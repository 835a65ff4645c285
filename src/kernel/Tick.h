#pragma once
// The tick thread: the unit's timer interrupt. It keeps an absolute 5 ms
// schedule and, under the kernel lock, calls into the packages that turn
// ticks into the firmware's timers.
//
// An idle unit has nothing due on most steps, so the thread asks the
// packages how far off their next work lies and sleeps until then (or until
// RescheduleTick tells it that something came due sooner); the steps it
// slept through are then run back to back, each with its own calls, as
// after a stall. Every count the calls keep therefore stays the elapsed
// count of 5 ms steps.
//
// The calls come from where the program is assembled (the kernel names no
// package); each runs with the kernel lock held and must neither block nor
// wait for a message. Once ShuttingDown is set the schedule goes on without
// any call, since no lock protects the packages any more.

#include <atomic>
#include <cstdint>

// The time source of the schedule; tests replace it.
class tTickClock {
public:
  virtual ~tTickClock() = default;
  virtual uint32_t Now() = 0;  // milliseconds, wrapping
  virtual void Sleep(uint32_t ms) = 0;
  // Sleeps at most ms, less once *word no longer holds seen (RescheduleTick
  // changes it). A clock that cannot be woken sleeps the whole time.
  virtual void SleepUnlessChanged(uint32_t ms, std::atomic<int32_t>& word, int32_t seen) {
    (void)word, (void)seen;
    Sleep(ms);
  }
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
  // Optional. Asked under the kernel lock before the thread sleeps: how many
  // 5 ms steps after the last one run the next step with work for any call
  // but every1000Ms lies (0 or 1: the next step; an every1000Ms call keeps
  // its own second). Null: every step has work, and the thread wakes for
  // each.
  uint32_t (*stepsUntilDue)() = nullptr;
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
  // The thread's pass: sleeps until the next step with work (at most until
  // the next every1000Ms call, when there is one) unless wakeWord changes meanwhile, then runs
  // every step whose time has come, oldest first. Falling more than
  // kResyncLimitMs behind the planned wake drops the missed steps as RunPass
  // does.
  void RunDue(std::atomic<int32_t>& wakeWord);

  uint32_t Next() const { return next_; }
  // Steps whose time has passed but which no pass has run yet; asked under
  // the kernel lock, so that the count read with it is of the same moment.
  uint32_t StepsNotYetRun();

private:
  // The steps the thread may sleep through from the last one run.
  uint32_t StepsToSleep();
  // One step at next_ + kPeriodMs: its calls under the kernel lock.
  void RunStep();
  void MakeCalls();

  tTickCalls calls_;
  tTickClock& clock_;
  uint32_t next_ = 0;
  uint32_t previous_ = 0;
  uint32_t lastPortWake_ = 0;
  uint32_t last5_ = 0;
  uint32_t last50_ = 0;
  uint32_t last1000_ = 0;
  // The time of the last step run, for StepsNotYetRun.
  std::atomic<uint32_t> ranThrough_{0};
};

// Starts the tick thread at the highest priority the host gives; false when
// the thread could not be created or one already runs.
bool StartTickThread(const tTickCalls& calls, tTickClock& clock = HostTickClock());
// Ends the tick thread after its current pass and waits for it (for a clean
// exit of the process).
void StopTickThread();
bool TickThreadRunning();
// Something came due sooner than the tick thread knew: it asks again how
// long it may sleep. Any thread; cheap enough to call on every change.
void RescheduleTick();
// Steps whose time has passed but which the running tick thread has not yet
// run (0 without a tick thread). The caller holds the kernel lock.
uint32_t TickStepsNotYetRun();
