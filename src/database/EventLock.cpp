/*
 * Counts readers under a critical section that they leave at once, while a writer stays inside it
 * until release. Outside shutdown, a writer goes on only when it holds the section and no reader
 * is counted.
 */
#include "database/EventLock.h"

#include "kernel/KernelLock.h"
#include "kernel/StartupFlags.h"

void tEventLock::AcquireShared() {
#if defined(FW_LOCK_ORDER_CHECK)
  LockOrderAcquire(this, order_);
#endif
  section_.Enter();
  ++users_;
  section_.Leave();
}

bool tEventLock::TryAcquireShared() {
  {
    tKernelLockScope kernel;
    if (section_.EntryCount() != 0) return false;
  }
  AcquireShared();
  return true;
}

void tEventLock::ReleaseShared() {
  section_.Enter();
  --users_;
  // The last reader zeroes the waiting count itself, because a woken writer does not lower it.
  if (users_ == 0 && waitingWriters_ > 0) {
    waitingWriters_ = 0;
    writerWake_.Set();
  }
  section_.Leave();
#if defined(FW_LOCK_ORDER_CHECK)
  LockOrderRelease(this);
#endif
}

void tEventLock::AcquireExclusive() {
  section_.Enter();
  // After shutdown the section is no lock and no reader wakes a writer.
  while (users_ > 0 && !IsShuttingDown()) {
    ++waitingWriters_;
    // Left before waiting, since a reader needs the section to lower users_. The loop then tests
    // again, as new readers may have entered meanwhile.
    section_.Leave();
    writerWake_.WaitAndReset();
    section_.Enter();
  }
}

void tEventLock::ReleaseExclusive() { section_.Leave(); }

int32_t tEventLock::SharedUsers() {
  tLockScope lock(section_);
  return users_;
}

int32_t tEventLock::WaitingWriters() {
  tLockScope lock(section_);
  return waitingWriters_;
}

tEventLock& LibraryLock() {
  static tEventLock* lock = new tEventLock;  // threads may hold it while the process ends
  return *lock;
}
