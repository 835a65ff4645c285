#pragma once
// The waypoint pages' editor, as other pages open it.
//
// LEAST VERSION until the waypoint pages are built here: opening the
// editor for a new waypoint (slot -1) stores the record as confirming the
// editor unchanged would: in the first free slot, with the next default
// name when it has none and the default symbol. An existing slot is left
// as it is. The pages' own editor window replaces this.
//
// Any task; every step goes through the DataStorage proxy.

#include <cstdint>

class tWaypointRecord;

// The editor's answer: eNewWaypointResult (userdata/NewWaypoint.h).
int32_t OpenWaypointEditor(int32_t language, int16_t slot, const tWaypointRecord& record);
