#pragma once
// An event for the start-up hand-shakes and for waits between tasks.
//
// Any thread may set or wait. Wait leaves the event signalled, so every later
// Wait returns at once; WaitAndReset clears it when its last waiter leaves
// (auto-reset for one waiter, a broadcast for several). Once the unit shuts
// down a wait returns at once, signalled or not, and the waits blocked then
// are woken (WakeWaitersForShutdown): their callers look at the shutdown
// flag, as after a mailbox wait. The own lock is skipped from then on.

#include <atomic>
#include <cstdint>

#include "kernel/CriticalSection.h"
#include "platform/ManualResetEvent.h"

class tEvent {
public:
  tEvent();
  tEvent(const tEvent&) = delete;
  tEvent& operator=(const tEvent&) = delete;

  void Set();
  void Signal() { Set(); }
  void Wait();
  void WaitAndReset();

  bool IsSignalled() const { return signalled_.load(std::memory_order_acquire) != 0; }
  int16_t WaiterCount() const { return waiters_.load(std::memory_order_relaxed); }

  // Wakes every wait blocked now; called once the shutdown flag is set.
  static void WakeWaitersForShutdown();

private:
  void WaitInternal(bool reset);

  tCriticalSection lock_{0, "Event"};
  tManualResetEvent event_;
  std::atomic<int16_t> waiters_{0};
  std::atomic<uint8_t> signalled_{0};
};
