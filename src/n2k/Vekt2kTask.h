#pragma once
// Entry of the "Vekt2k" task, the NMEA 2000 node's own thread. It has no
// mailbox: it wakes every 5 ms, starts the node once the other tasks run,
// then runs one step of the node per wake under the NMEA 2000 host lock.

void Vekt2kTaskEntry(void* argument);
