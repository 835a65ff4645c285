#include "tides/SunMoonTask.h"

#include "kernel/PackageStandIn.h"

void SunMoonTask(void* record) { StartCallbackPackageStandIn(record, 19); }
