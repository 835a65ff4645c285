#include "groups/GroupManagerTask.h"

#include "kernel/PackageStandIn.h"

void GroupManagerTask(void*) { RunPackageTaskStandIn(10); }
void MenuServerTask(void* record) { StartCallbackPackageStandIn(record, 13, false); }
void ModeServerTask(void* record) { StartCallbackPackageStandIn(record, 12, false); }
