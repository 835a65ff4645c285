#include "kernel/Event.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "kernel/StartupFlags.h"

tEvent::tEvent() { event_.Reset(); }

void tEvent::Set() {
  lock_.Enter();
  signalled_.store(1, std::memory_order_release);
  event_.Set();
  lock_.Leave();
}

void tEvent::Wait() { WaitInternal(false); }
void tEvent::WaitAndReset() { WaitInternal(true); }

namespace {

// The events being waited on, for the shutdown to wake. Guarded by its own
// mutex, which nothing holds while it waits.
std::mutex WaitingMutex;
std::vector<tEvent*>& Waiting() {
  static std::vector<tEvent*>* waiting = new std::vector<tEvent*>;
  return *waiting;
}

void ListWaiting(tEvent* event, bool add) {
  std::lock_guard<std::mutex> lock(WaitingMutex);
  std::vector<tEvent*>& waiting = Waiting();
  if (add) {
    waiting.push_back(event);
  } else if (auto found = std::find(waiting.begin(), waiting.end(), event); found != waiting.end()) {
    waiting.erase(found);
  }
}

}  // namespace

void tEvent::WakeWaitersForShutdown() {
  std::lock_guard<std::mutex> lock(WaitingMutex);
  for (tEvent* event : Waiting()) event->event_.Set();
}

void tEvent::WaitInternal(bool reset) {
  if (IsShuttingDown()) return;
  // Listed before the flag is looked at again: a shutdown from here on
  // either finds this wait listed and wakes it, or was seen below.
  ListWaiting(this, true);
  lock_.Enter();
  waiters_.fetch_add(1, std::memory_order_relaxed);
  while (signalled_.load(std::memory_order_acquire) == 0 && !IsShuttingDown()) {
    lock_.Leave();
    event_.Wait();
    lock_.Enter();  // a no-op after shutdown
  }
  const int16_t before = waiters_.fetch_sub(1, std::memory_order_relaxed);
  if (reset && before == 1 && signalled_.load(std::memory_order_acquire) != 0) {
    signalled_.store(0, std::memory_order_release);
    event_.Reset();
  }
  lock_.Leave();
  ListWaiting(this, false);
}
