#pragma once
// Entry of the "Vekt2k" task (the NMEA 2000 node), until the node is built
// here; the node's task has no package mailbox of its own.

void Vekt2kTaskEntry(void* argument);

class tEvent;
// Set once per event generator tick; paces the node's steps.
extern tEvent Nmea2000TickEvent;
