#include "platform/ManualResetEvent.h"

#include "platform/Clock.h"
#include "platform/Futex.h"

void tManualResetEvent::Set() {
  state_.store(1, std::memory_order_seq_cst);
  // The seq_cst pair (state store here, waiters increment in WaitFor) makes
  // sure that either the waiter sees the state or we see the waiter.
  if (waiters_.load(std::memory_order_seq_cst) > 0) FutexWake(&state_, -1);
}

void tManualResetEvent::Wait() { WaitFor(-1); }

bool tManualResetEvent::WaitFor(int32_t timeoutMs) {
  if (IsSet()) return true;
  if (timeoutMs == 0) return false;
  const uint32_t start = MonotonicMilliseconds();
  waiters_.fetch_add(1, std::memory_order_seq_cst);
  bool set = true;
  while (state_.load(std::memory_order_seq_cst) == 0) {
    int32_t left = -1;
    if (timeoutMs > 0) {
      left = timeoutMs - static_cast<int32_t>(MonotonicMilliseconds() - start);
      if (left <= 0) {
        set = false;
        break;
      }
    }
    FutexWait(&state_, 0, left);
  }
  waiters_.fetch_sub(1, std::memory_order_relaxed);
  if (!set) set = IsSet();
  return set;
}
