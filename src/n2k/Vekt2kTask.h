#pragma once
// Entry of the "Vekt2k" task, the NMEA 2000 node's own thread. It has no
// mailbox: it wakes on every event generator tick, starts the node once the
// event generator reports data storage ready, then runs one step of the node
// per wake under the NMEA 2000 host lock.
//
// The event generator (on its own task) sets the tick event and allows the
// start; both may be touched from any thread.

void Vekt2kTaskEntry(void* argument);

class tEvent;
// Set once per event generator tick; paces the node's steps.
extern tEvent Nmea2000TickEvent;

// The event generator calls it once data storage is ready: the node starts
// on the next tick. Calling it again changes nothing.
void AllowNmea2000Start();
bool Nmea2000StartAllowed();
