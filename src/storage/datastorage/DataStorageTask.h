#pragma once
// The "DataStorage" task: loads the store, then registers package 6 and
// serves its messages (DataStorageMessages.h) on its own thread from the
// task table until the unit shuts down.

#include <cstdint>

// Entry of the task-table row "DataStorage".
void DataStorageTaskEntry(void* argument);

// How the delete-all message deletes each waypoint: user data's deletion,
// a floor above, which first gives every route leg that names the
// waypoint a route point of its own, so that routes stay whole. The
// program installs it while it starts; until then the delete-all deletes
// nothing. Any task.
using tWaypointDeletionHook = bool (*)(int32_t slot, bool notify);
void SetWaypointDeletionHook(tWaypointDeletionHook hook);
