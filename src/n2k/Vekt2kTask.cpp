#include "n2k/Vekt2kTask.h"

#include "kernel/Event.h"
#include "kernel/PackageStandIn.h"

tEvent Nmea2000TickEvent;

void Vekt2kTaskEntry(void*) { RunIdleTaskStandIn(); }
