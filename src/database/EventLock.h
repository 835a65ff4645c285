#pragma once
// The library lock: readers of the loaded chart libraries hold it shared,
// many at once; the rescan holds it exclusively, alone. A writer waits
// until the last reader has let go and keeps new readers out meanwhile
// (they wait on the lock's critical section, which the writer holds for
// its whole hold). The critical section is recursive, so the writer's own
// thread may take shared holds inside its exclusive one.
//
// Any thread. The counts are guarded by the lock's own critical section;
// a writer waits for the readers on the wake-up event, outside it.

#include <cstdint>

#include "kernel/CriticalSection.h"
#include "kernel/Event.h"
#include "kernel/LockOrder.h"

inline constexpr int32_t kLibraryLockNumber = 6110;

class tEventLock {
public:
  tEventLock() = default;
  tEventLock(const tEventLock&) = delete;
  tEventLock& operator=(const tEventLock&) = delete;

  void AcquireShared();
  void ReleaseShared();
  // The shared hold only when, looked at under the kernel lock, no thread is
  // inside or waiting for the critical section (no writer holds or waits
  // for the lock); false without a hold otherwise. For the queries that
  // answer "nothing loaded" rather than wait for a rescan.
  bool TryAcquireShared();
  // Returns once no shared hold is left, inside the critical section.
  void AcquireExclusive();
  void ReleaseExclusive();

  // Tests: the shared holds, the writers waiting for them, and the threads
  // inside or waiting for the lock's critical section.
  int32_t SharedUsers();
  int32_t WaitingWriters();
  int32_t SectionEntries() const { return section_.EntryCount(); }

private:
  tCriticalSection section_{kLibraryLockNumber, "ComponentServer"};
#if defined(FW_LOCK_ORDER_CHECK)
  // A shared hold is a hold of the library lock for the lock-order check
  // too: a reader that takes a lock the writer takes under its exclusive
  // hold stops both as surely as a second writer would.
  tLockOrderSite order_{kLibraryLockNumber, "ComponentServer", __FILE__, __LINE__};
#endif
  tEvent writerWake_;
  int32_t users_ = 0;
  int32_t waitingWriters_ = 0;
};

// One shared hold for a scope.
class tEventLockGuard {
public:
  explicit tEventLockGuard(tEventLock& lock) : lock_(&lock) {
    lock_->AcquireShared();
    held_ = true;
  }
  ~tEventLockGuard() {
    if (held_) lock_->ReleaseShared();
  }
  tEventLockGuard(const tEventLockGuard&) = delete;
  tEventLockGuard& operator=(const tEventLockGuard&) = delete;

private:
  tEventLock* lock_;
  bool held_ = false;
};

// The exclusive hold for a scope (the rescan).
class tEventLockExclusive {
public:
  explicit tEventLockExclusive(tEventLock& lock) : lock_(lock) { lock_.AcquireExclusive(); }
  ~tEventLockExclusive() { lock_.ReleaseExclusive(); }
  tEventLockExclusive(const tEventLockExclusive&) = delete;
  tEventLockExclusive& operator=(const tEventLockExclusive&) = delete;

private:
  tEventLock& lock_;
};

// The one library lock, beside the database object; lives for the run.
tEventLock& LibraryLock();
