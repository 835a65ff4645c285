#pragma once
// A manual-reset event: once set it stays set, releasing every waiter, until
// Reset. Any thread may call any operation.

#include <atomic>
#include <cstdint>

class tManualResetEvent {
public:
  constexpr tManualResetEvent() = default;
  tManualResetEvent(const tManualResetEvent&) = delete;
  tManualResetEvent& operator=(const tManualResetEvent&) = delete;

  void Set();
  void Reset() { state_.store(0, std::memory_order_release); }
  bool IsSet() const { return state_.load(std::memory_order_acquire) != 0; }

  // Blocks until the event is set.
  void Wait();
  // Blocks until the event is set or timeoutMs milliseconds have passed
  // (negative: no limit). True when the event was set.
  bool WaitFor(int32_t timeoutMs);

private:
  std::atomic<int32_t> state_{0};
  std::atomic<int32_t> waiters_{0};
};
