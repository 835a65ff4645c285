#include "windows/WindowCalculationTask.h"

#include "kernel/PackageStandIn.h"

void WindowCalculationTask(void*) { RunIdleTaskStandIn(); }
