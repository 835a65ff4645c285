#include "n2k/Vekt2kTask.h"

#include "kernel/PackageStandIn.h"

void Vekt2kTaskEntry(void*) { RunIdleTaskStandIn(); }
