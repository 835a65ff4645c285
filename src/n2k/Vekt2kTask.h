#pragma once
// Entry of the "Vekt2k" task, the NMEA 2000 node's own thread. It has no
// mailbox: it wakes on the event generator's ticks, starts the node once the
// event generator reports data storage ready, then runs the node's steps
// under the NMEA 2000 host lock: one per wake while a bus without a socket
// is connected (ticks that came while a step ran are not made up), and
// without a bus one per tick counted since the last wake, since an idle unit
// then wakes the task only with its other work. On the bus program's socket
// the node keeps its own pace, one step per 5 ms run back to back while it
// has nothing to do (see Vekt2kTask.cpp).
//
// The event generator (on its own task) counts the ticks, sets the tick
// event and allows the start; all may be touched from any thread.

#include <cstdint>

void Vekt2kTaskEntry(void* argument);

class tEvent;
// Set by the event generator's ticks; paces the node's steps.
extern tEvent Nmea2000TickEvent;

// One event generator tick for the node; wake sets the tick event (the last
// tick of a timer post: the ones before it ran back to back).
void CountNmea2000Tick(bool wake);

// The event generator calls it once data storage is ready: the node starts
// on the next tick. Calling it again changes nothing.
void AllowNmea2000Start();
bool Nmea2000StartAllowed();
// Tests: the start not allowed, the bus unknown and the ticks uncounted, as
// at the start of a process. Only while the task does not run.
void ResetNmea2000TaskForTest();
// Whether the node needs every tick on time: while its start is allowed but
// not yet made, and while it has a bus to serve on the event generator's
// ticks (a transport without a socket to watch: a socket's transport keeps
// the node's own pace).
bool Nmea2000WantsEveryTick();
// Ends the node's sleep on its own pace: another thread has handed it work
// (a frame queued, a request), which then runs at the next tick.
void WakeNmea2000Task();
// Called inside the host lock by whoever is about to leave it for the last
// time: true when the caller is not the node's task and the stack now holds
// work (a frame queued), so the caller wakes the node once it has left.
bool Nmea2000WorkHandedOver();
