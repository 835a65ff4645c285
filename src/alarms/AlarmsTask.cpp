#include "alarms/AlarmsTask.h"

#include "kernel/PackageStandIn.h"

void AlarmsTask(void* record) { StartCallbackPackageStandIn(record, 2); }
