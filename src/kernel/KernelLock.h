#pragma once
// The one global kernel lock: it guards the mailbox table, every send and all
// firmware data without a lock of its own, and its holders use it to make
// several steps one. The arena (its own lock) and the handle counts (atomic)
// are not under it, and no host call that can wait for a disk is made under
// it.
//
// Inert until ThreadsStarted is set. Unlike the package locks it stays live
// once ShuttingDown is set: tasks still starting up register mailboxes and
// components, proxies come and go and messages are sent while the last saves
// run, and without the lock those table changes would meet unordered. A
// holder never waits for anything (see below), so nobody can be stuck on it
// while the process ends. Recursive for its holder; every enter is paired with one leave on the same
// thread (ReleaseReference leaves it for its caller). A holder must not block
// on anything else; operations that wait leave it first and are entered with
// a depth of exactly one. Lock order: a package's own lock may be held when
// the kernel lock is taken, never the reverse while waiting.

#include <cstdint>

#include "kernel/CriticalSection.h"
#include "kernel/StartupFlags.h"
#include "platform/Thread.h"

class tKernelLock {
public:
  constexpr tKernelLock() noexcept : section_(0, "KernelLock") {}
  // Lives for the whole process: threads may still use it while static
  // destructors run, so it is never torn down.
  ~tKernelLock() {}

  void Enter() {
    if (!KernelLockIsActive()) return;
    const int32_t self = CurrentThreadId();
    if (owner_.load(std::memory_order_relaxed) == self && depth_ > 0) {
      // Re-entry: entering the section and leaving it once again leaves it
      // held exactly once, so only the depth changes.
      ++depth_;
      return;
    }
    section_.AcquireAs(self);
    owner_.store(self, std::memory_order_relaxed);
    ++depth_;
  }
  void Leave() {
    if (!KernelLockIsActive()) return;
    const int32_t self = CurrentThreadId();
    // A leave without a matching enter (for example one whose enter came
    // before ThreadsStarted was set) must not free a lock another thread holds.
    if (owner_.load(std::memory_order_relaxed) != self || depth_ <= 0) return;
    if (--depth_ > 0) return;
    owner_.store(0, std::memory_order_relaxed);
    section_.ReleaseAs(self);
  }

  int16_t Depth() const { return depth_; }
  int32_t Owner() const { return owner_.load(std::memory_order_relaxed); }
  const tCriticalSection& Section() const { return section_; }

private:
  union {
    tCriticalSection section_;  // held at most once, however deep the holder nests
  };
  int16_t depth_ = 0;  // written by the holder only
  std::atomic<int32_t> owner_{0};
};

extern tKernelLock KernelLock;

inline void EnterKernelLock() { KernelLock.Enter(); }
inline void LeaveKernelLock() { KernelLock.Leave(); }

// True when the calling thread holds the kernel lock.
inline bool KernelLockHeldByMe() { return KernelLock.Owner() == CurrentThreadId() && KernelLock.Depth() > 0; }

// Holds the kernel lock for a scope.
class tKernelLockScope {
public:
  tKernelLockScope() { EnterKernelLock(); }
  ~tKernelLockScope() { LeaveKernelLock(); }
  tKernelLockScope(const tKernelLockScope&) = delete;
  tKernelLockScope& operator=(const tKernelLockScope&) = delete;
};
