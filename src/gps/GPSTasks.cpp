#include "gps/GPSTasks.h"

#include "kernel/PackageStandIn.h"

void SerialServerTask(void* record) { StartCallbackPackageStandIn(record, 17); }
void GPSTask(void* record) { StartCallbackPackageStandIn(record, 8); }
void NavigationTask(void* record) { StartCallbackPackageStandIn(record, 14); }
