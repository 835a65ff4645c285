#include "alarms/AlarmsTask.h"

#include "kernel/PackageStandIn.h"

void AudioTask(void*) { RunPackageTaskStandIn(3); }
void AlarmsTask(void* record) { StartCallbackPackageStandIn(record, 2); }
