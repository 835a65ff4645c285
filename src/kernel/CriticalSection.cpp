#include "kernel/CriticalSection.h"

#include "kernel/StartupFlags.h"
#include "platform/Futex.h"

tCriticalSection::~tCriticalSection() {
#if defined(FW_TSAN_LOCKS) || defined(FW_LOCK_ORDER_CHECK)
  const int32_t owner = owner_.load(std::memory_order_relaxed);
  if (owner == 0) TsanLockDestroyed(this);
#endif
#if defined(FW_LOCK_ORDER_CHECK)
  if (owner == CurrentThreadId()) LockOrderRelease(this);
#endif
  owner_.store(-1, std::memory_order_relaxed);
}

void tCriticalSection::WaitForHandOff() {
  for (;;) {
    int32_t available = handoffs_.load(std::memory_order_relaxed);
    if (available > 0) {
      if (handoffs_.compare_exchange_weak(available, available - 1, std::memory_order_acquire)) return;
      continue;
    }
    FutexWait(&handoffs_, 0);
  }
}

void tCriticalSection::HandOff() {
  handoffs_.fetch_add(1, std::memory_order_release);
  FutexWake(&handoffs_, 1);
}

void tCriticalSection::Enter() {
  if (IsShuttingDown()) return;
  Acquire();
}

// Not gated by ShuttingDown: an enter after the flag takes nothing, so only a
// holder from before it passes the owner test and lets go. A thread already
// waiting when the flag was set (the shell's own shutdown waiting on a
// package lock while the group manager's ends) would otherwise wait for a
// hand-off that never comes.
void tCriticalSection::Leave() { Release(); }
