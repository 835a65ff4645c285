#pragma once
// What lies under a chart page's cursor, as the page's last selection
// searches answered it: the waypoint there, and the chart feature there
// with its kind and first text. The chart menus name it and navigate to it.
//
// A copy; the event generator fills it under its lock
// (tPackageEventGenerator::GetCursorTarget).

#include <cstdint>

#include "kernel/ResourceID.h"
#include "kernel/String.h"

struct tCursorTarget {
  bool IsWaypoint = false;
  int16_t WaypointSlot = -1;
  int32_t Kind = 0;        // the feature's kind (tDBMapFeature kinds)
  uint8_t HasFeature = 0;  // a chart feature was found there
  tString Name;            // the feature's first text
  tResourceID Feature;
};
