#pragma once
// The "DataStorage" task: loads the store, then registers package 6 and
// serves its messages (DataStorageMessages.h) on its own thread from the
// task table until the unit shuts down.

// Entry of the task-table row "DataStorage".
void DataStorageTaskEntry(void* argument);
