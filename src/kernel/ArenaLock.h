#pragma once
// The arena's own lock: it guards the allocator and nothing else, so an
// allocation never queues behind unrelated kernel work.
//
// Unlike the kernel's locks it is live before ThreadsStarted and stays live
// after ShuttingDown: the last saves and flushes still allocate, and a
// holder never waits for anything (it runs a few allocator steps and
// leaves), so no thread can be stuck on it while the process ends. Not
// recursive. A waiter spins briefly and then sleeps on the lock word; a
// release does not hand the lock to a sleeper, so a thread that allocates
// again at once does not wait for a wake-up.

#include <atomic>
#include <cstdint>

#include "kernel/LockAnnotations.h"
#include "kernel/LockOrder.h"
#include "platform/Futex.h"

class tArenaLock {
public:
  constexpr tArenaLock() noexcept = default;
  tArenaLock(const tArenaLock&) = delete;
  tArenaLock& operator=(const tArenaLock&) = delete;

  void Lock() {
#if defined(FW_LOCK_ORDER_CHECK)
    LockOrderAcquire(this, order_);
#endif
    TsanLockBefore(this);
    int32_t expected = kFree;
    if (!word_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire)) LockSlow();
    TsanLockAfter(this);
  }
  void Unlock() {
    TsanUnlockBefore(this);
    if (word_.exchange(kFree, std::memory_order_release) == kHeldWithSleepers) FutexWake(&word_, 1);
    TsanUnlockAfter(this);
#if defined(FW_LOCK_ORDER_CHECK)
    LockOrderRelease(this);
#endif
  }

private:
  static constexpr int32_t kFree = 0;
  static constexpr int32_t kHeld = 1;
  static constexpr int32_t kHeldWithSleepers = 2;
  static constexpr int kSpins = 100;

  void LockSlow() {
    for (int spin = 0; spin < kSpins; ++spin) {
      int32_t seen = word_.load(std::memory_order_relaxed);
      if (seen == kFree && word_.compare_exchange_weak(seen, kHeld, std::memory_order_acquire)) return;
      SpinPause();
    }
    // Marked as having sleepers from here on: whoever releases next wakes
    // one, which takes the lock again in this state.
    while (word_.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
      FutexWait(&word_, kHeldWithSleepers);
  }

  std::atomic<int32_t> word_{kFree};
#if defined(FW_LOCK_ORDER_CHECK)
  tLockOrderSite order_{0, "Arena", __FILE__, __LINE__};
#endif
};

// Holds the arena lock for a scope.
class tArenaLockScope {
public:
  explicit tArenaLockScope(tArenaLock& lock) : lock_(lock) { lock_.Lock(); }
  ~tArenaLockScope() { lock_.Unlock(); }
  tArenaLockScope(const tArenaLockScope&) = delete;
  tArenaLockScope& operator=(const tArenaLockScope&) = delete;

private:
  tArenaLock& lock_;
};
