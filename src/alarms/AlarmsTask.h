#pragma once
// The "Alarms" callback package (package 2): no thread of its own, served
// on the "Initialization" thread. It receives the event generator's due
// delayed callbacks, which end timed alarms, and the acknowledgements,
// which it announces on the NMEA 2000 network.

#include "kernel/Message.h"

// Entry of the task table's "Alarms" row.
void AlarmsTask(void* registrationRecord);
// One message, then released by the caller.
void AlarmsMessageCallback(tMessageRef* message);
