#include "kernel/Event.h"

tEvent::tEvent() { event_.Reset(); }

void tEvent::Set() {
  lock_.Enter();
  signalled_.store(1, std::memory_order_release);
  event_.Set();
  lock_.Leave();
}

void tEvent::Wait() { WaitInternal(false); }
void tEvent::WaitAndReset() { WaitInternal(true); }

void tEvent::WaitInternal(bool reset) {
  lock_.Enter();
  waiters_.fetch_add(1, std::memory_order_relaxed);
  while (signalled_.load(std::memory_order_acquire) == 0) {
    lock_.Leave();
    event_.Wait();
    lock_.Enter();  // a no-op after shutdown
  }
  const int16_t before = waiters_.fetch_sub(1, std::memory_order_relaxed);
  if (reset && before == 1) {
    signalled_.store(0, std::memory_order_release);
    event_.Reset();
  }
  lock_.Leave();
}
