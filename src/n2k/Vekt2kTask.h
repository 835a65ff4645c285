#pragma once
// Entry of the "Vekt2k" task, the NMEA 2000 node's own thread. It has no
// mailbox: it wakes on the event generator's ticks, starts the node once the
// event generator reports data storage ready, then runs the node's steps
// under the NMEA 2000 host lock: one per wake while a bus is connected
// (ticks that came while a step ran are not made up), and without a bus one
// per tick counted since the last wake, since an idle unit then wakes the
// task only with its other work.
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
// not yet made, and while it has a bus to serve.
bool Nmea2000WantsEveryTick();
