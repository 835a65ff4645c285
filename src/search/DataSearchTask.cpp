#include "search/DataSearchTask.h"

#include "kernel/PackageStandIn.h"

void DataSearchTask(void*) { RunPackageTaskStandIn(5); }
