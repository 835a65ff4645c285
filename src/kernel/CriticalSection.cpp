#include "kernel/CriticalSection.h"

#include "kernel/StartupFlags.h"
#include "platform/Futex.h"

tCriticalSection::~tCriticalSection() { owner_.store(-1, std::memory_order_relaxed); }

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

void tCriticalSection::Leave() {
  if (IsShuttingDown()) return;
  Release();
}
