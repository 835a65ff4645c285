#pragma once
// Hands a starting position (Initialize) and, from the GPS initialise
// window, the entered local time (SetClock) to the GPS package. Initialize
// sets the internal receiver up again, which pauses two seconds between its
// two commands; neither the event generator's task (the navigation start)
// nor the group manager's (which closes the window) may wait for that. So
// every hand-over runs on one thread of its own ("GPSInitialize"), started
// with the first request, which also keeps two set-ups from interleaving
// their commands; the callers only queue.
//
// Thread ownership: Request and the waits run on any task; the queue is
// guarded by a mutex of its own, innermost, never held while calling the
// GPS package.

#include <cstdint>

#include "kernel/DateTime.h"
#include "kernel/LatLon.h"

struct tReceiverStart {
  tLatLon Position;
  double Altitude = 0.0;
  // The navigation start sets the receiver up without touching the clock.
  bool SetsClock = true;
  tDateTime LocalTime;
};

// Queues one hand-over; a request not yet taken is replaced by the newer
// one (the last position asked for is what the receiver should start from).
// Runs it on the caller's task only when the host refuses the thread.
void RequestReceiverStart(const tReceiverStart& start);

// Tests: waits until every request made so far has been handed over; the
// number handed over so far.
void WaitForReceiverStarts();
int32_t ReceiverStartsHandedOver();
// Tests: waits as above, then counts from 0 again.
void ResetReceiverStartsForTest();
