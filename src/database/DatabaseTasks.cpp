#include "database/DatabaseTasks.h"

#include "kernel/PackageStandIn.h"

void DatabaseTask(void*) { RunPackageTaskStandIn(4); }
void DatabaseDrawingTask(void*) { RunPackageTaskStandIn(0); }
void OrvaneFileScanTask(void*) { RunIdleTaskStandIn(); }
