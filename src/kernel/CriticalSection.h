#pragma once
// The recursive lock that every package state object embeds.
//
// Any thread may enter; the holder may re-enter. Once ShuttingDown is set,
// Enter returns at once and takes nothing (nobody blocks on the lock any
// more); a holder at that moment keeps the lock until it leaves, and its
// leave still hands it to a thread that was already waiting.

#include <atomic>
#include <cstdint>

#include "kernel/LockAnnotations.h"
#include "kernel/LockOrder.h"
#include "platform/Thread.h"

class tCriticalSection {
public:
  // The number and debug name identify the lock in the unit's sources; only
  // the lock-order check of the test builds keeps them, with the place the
  // lock is made, as the lock's class (see LockOrder.h).
  // (The builtins rather than std::source_location: the clang of the
  // sanitizer tree lacks what libstdc++'s needs.)
  constexpr explicit tCriticalSection(int32_t number = 0, const char* debugName = nullptr, int32_t unused = 0,
                                      const char* file = __builtin_FILE(),
                                      uint32_t line = __builtin_LINE()) noexcept
#if defined(FW_LOCK_ORDER_CHECK)
      : order_(number, debugName, file, line)
#endif
  {
  }
  ~tCriticalSection();
  tCriticalSection(const tCriticalSection&) = delete;
  tCriticalSection& operator=(const tCriticalSection&) = delete;

  void Enter();
  void Leave();

  // The same without looking at ShuttingDown: for the kernel lock, whose own
  // flag tests come first.
  void Acquire() { AcquireAs(CurrentThreadId()); }
  void Release() { ReleaseAs(CurrentThreadId()); }
  // self is the calling thread's CurrentThreadId().
  void AcquireAs(int32_t self) {
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++nesting_;
      return;
    }
#if defined(FW_LOCK_ORDER_CHECK)
    LockOrderAcquire(this, order_);
#endif
    TsanLockBefore(this);
    if (entries_.fetch_add(1, std::memory_order_acquire) != 0) WaitForHandOff();
    TsanLockAfter(this);
    owner_.store(self, std::memory_order_relaxed);
    nesting_ = 1;
  }
  void ReleaseAs(int32_t self) {
    if (owner_.load(std::memory_order_relaxed) != self) return;  // not ours
    if (--nesting_ > 0) return;
    owner_.store(0, std::memory_order_relaxed);
    TsanUnlockBefore(this);
    if (entries_.fetch_sub(1, std::memory_order_release) > 1) HandOff();
    TsanUnlockAfter(this);
#if defined(FW_LOCK_ORDER_CHECK)
    LockOrderRelease(this);
#endif
  }

  // Thread id of the holder, 0 when free, -1 after destruction.
  int32_t Owner() const { return owner_.load(std::memory_order_relaxed); }
  // Threads inside or waiting to enter.
  int16_t EntryCount() const { return static_cast<int16_t>(entries_.load(std::memory_order_relaxed)); }
  // How many times the holder has entered.
  int16_t NestingCount() const { return static_cast<int16_t>(nesting_); }

private:
  void WaitForHandOff();
  void HandOff();

  // The count of threads inside or waiting is itself the lock word: the
  // thread that raises it from 0 holds the lock, any other waits for a
  // hand-off, so an uncontended enter and leave are one atomic step each.
  std::atomic<int32_t> entries_{0};
  std::atomic<int32_t> handoffs_{0};
  std::atomic<int32_t> owner_{0};
  int32_t nesting_ = 0;  // written by the holder only
#if defined(FW_LOCK_ORDER_CHECK)
  tLockOrderSite order_;
#endif
};

// Holds a critical section for the life of a scope.
class tLockScope {
public:
  explicit tLockScope(tCriticalSection& lock) : lock_(lock) { lock_.Enter(); }
  ~tLockScope() { lock_.Leave(); }
  tLockScope(const tLockScope&) = delete;
  tLockScope& operator=(const tLockScope&) = delete;

private:
  tCriticalSection& lock_;
};
