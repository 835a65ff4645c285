#pragma once
// The waypoint page's list: the user's waypoints (route points and chart
// targets left out) with their distance from the vessel in the user's
// distance unit, sorted by name or by distance (equal distances by name).
//
// Names sort by collation with accented letters weighed as their base
// letters, case ignored, over their whole length. Anything that looks a
// name up in the sorted list must search it in this same order (the
// collation's sorted-list search, not strict).
//
// Runs on the "DataSearch" task; each data-storage read takes the store's
// lock for that call, the vessel position is read under the event
// generator's lock.

#include <cstdint>

#include "kernel/String.h"

struct tWaypointListItem;

// -1, 0, 1 as a sorts before, with or after b.
int32_t CompareWaypointListNames(const tString& a, const tString& b);

struct tWaypointSortCounts {
  int16_t Scanned = 0;
  int16_t Filled = 0;
};

// Scans waypoint-list positions 0..count-1 and fills at most room entries,
// then sorts them. The scanned count is what was asked for; the filled
// count never exceeds the room.
tWaypointSortCounts SortWaypointList(tWaypointListItem* entries, int32_t room, int32_t count, bool byName);
