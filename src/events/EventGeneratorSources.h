#pragma once
// The least of the event generator's state object that the data-value layer
// reads, until the event generator is built here: its lock, its class-0
// source table, its source entries of device classes 1 to 3 and its
// navigation state. Everything here is guarded by the event generator's lock.

#include <cstdint>

class tCriticalSection;
class tDataSourceTable;
class tDataSourceEntry;
class tGPSKV;

tCriticalSection& GetEventGeneratorLock();
tDataSourceTable& GetEventGeneratorSourceTable();
// The entry of device class 1 (own sonar), 2 or 3; null for other classes.
tDataSourceEntry* GetEventGeneratorSourceEntry(int32_t deviceClass);
tGPSKV& GetNavigationState();
