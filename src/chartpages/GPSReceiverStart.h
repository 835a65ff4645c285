#pragma once
// Hands the GPS initialise window's values to the GPS package: the starting
// position (Initialize) and then the entered local time (SetClock).
// Initialize sets the internal receiver up again, which pauses two seconds
// between its two commands while holding the GPS state's lock; the group
// manager's task, which closes the window, must not wait for that. So the
// hand-over runs on a thread of its own ("GPSInitialize"), started with the
// first request; the window only queues.
//
// Thread ownership: Request and the waits run on any task; the queue is
// guarded by a mutex of its own, innermost, never held while calling the
// GPS package.

#include <cstdint>

#include "kernel/DateTime.h"
#include "kernel/LatLon.h"

struct tReceiverStart {
  tLatLon Position;
  tDateTime LocalTime;
};

// Queues one hand-over; a request not yet taken is replaced by the newer
// one (the user's last entry is what the receiver should start from). Runs
// it on the caller's task only when the host refuses the thread.
void RequestReceiverStart(const tReceiverStart& start);

// Tests: waits until every request made so far has been handed over; the
// number handed over so far.
void WaitForReceiverStarts();
int32_t ReceiverStartsHandedOver();
// Tests: waits as above, then counts from 0 again.
void ResetReceiverStartsForTest();
