/*
 * Passes receiver starts through a one-slot queue to a single detached worker.
 * RequestReceiverStart fills the slot and raises a counter under the mutex; the worker copies the
 * slot, empties it, releases the mutex and calls the GPS package, then records the counter it read
 * as handed over. One condition variable serves both directions: it wakes the worker for new work
 * and the waiting callers when that work is done.
 */
#include "gps/GPSReceiverStart.h"

#include <condition_variable>
#include <mutex>

#include "gps/PackageGPS.h"
#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "platform/Thread.h"

namespace {

struct tStartQueue {
  std::mutex Lock;
  std::condition_variable Changed;
  tReceiverStart Pending;
  bool HasPending = false;
  bool Running = false;
  bool ThreadStarted = false;
  int32_t Requested = 0;
  int32_t HandedOver = 0;
  tThread Worker;
};

tStartQueue& Queue() {
  static tStartQueue* queue = new tStartQueue;  // lives as long as its thread
  return *queue;
}

// The receiver is initialised before the clock is set, as the window hands
// them over.
void HandOver(const tReceiverStart& start) {
  tPackageGPS gps;
  gps.Initialize(start.Position, start.Altitude);
  if (start.SetsClock) gps.SetClock(start.LocalTime);
}

void WorkerThread(void*) {
  tStartQueue& queue = Queue();
  for (;;) {
    tReceiverStart start;
    int32_t taken = 0;
    {
      std::unique_lock<std::mutex> lock(queue.Lock);
      queue.Changed.wait(lock, [&queue] { return queue.HasPending; });
      start = queue.Pending;
      // Replaced requests count as handed over too: three requests made before the worker wakes
      // leave Requested at 3, and HandedOver goes from 0 to 3 after a single hand-over.
      taken = queue.Requested;
      queue.HasPending = false;
      // Set in the same hold that clears HasPending, so a waiter cannot see both flags false while
      // a start is still being carried out.
      queue.Running = true;
    }
    // During shutdown the start is dropped but still counted below, so waiters are released.
    if (!IsShuttingDown()) HandOver(start);
    {
      std::lock_guard<std::mutex> lock(queue.Lock);
      queue.Running = false;
      queue.HandedOver = taken;
    }
    queue.Changed.notify_all();
  }
}

}  // namespace

void RequestReceiverStart(const tReceiverStart& start) {
  tStartQueue& queue = Queue();
  {
    std::lock_guard<std::mutex> lock(queue.Lock);
    if (!queue.ThreadStarted) {
      queue.ThreadStarted =
          queue.Worker.Start("GPSInitialize", tThreadPriority::BelowNormal, &WorkerThread, nullptr);
      if (queue.ThreadStarted) queue.Worker.Detach();
    }
    if (queue.ThreadStarted) {
      queue.Pending = start;
      queue.HasPending = true;
      ++queue.Requested;
    }
  }
  if (queue.ThreadStarted) {
    queue.Changed.notify_all();
    return;
  }
  TellUser("GPS initialise: no thread, the receiver is set up on the caller's task");
  HandOver(start);
  std::lock_guard<std::mutex> lock(queue.Lock);
  queue.HandedOver = ++queue.Requested;
}

void WaitForReceiverStarts() {
  tStartQueue& queue = Queue();
  std::unique_lock<std::mutex> lock(queue.Lock);
  queue.Changed.wait(lock, [&queue] { return !queue.HasPending && !queue.Running; });
}

int32_t ReceiverStartsHandedOver() {
  tStartQueue& queue = Queue();
  std::lock_guard<std::mutex> lock(queue.Lock);
  return queue.HandedOver;
}

void ResetReceiverStartsForTest() {
  WaitForReceiverStarts();
  tStartQueue& queue = Queue();
  std::lock_guard<std::mutex> lock(queue.Lock);
  queue.Requested = 0;
  queue.HandedOver = 0;
}
