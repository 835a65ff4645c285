#pragma once
// The waypoint list's sort order (data-storage record 152, one int32): 0
// by distance from the vessel, 1 by name.
//
// Any task; each call goes through the DataStorage proxy.

#include <cstdint>

enum eWaypointSortMode : int32_t {
  kSortWaypointsByDistance = 0,
  kSortWaypointsByName = 1,
};

// By name when forced (the picker that always sorts by name), else the
// stored order; by distance when none is stored.
int32_t ReadWaypointSortMode(bool forced);
void WriteWaypointSortMode(int32_t mode);
