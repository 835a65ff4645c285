#pragma once
// The waypoint, route and trail windows the chart page opens on what lies
// under its cursor.
//
// LEAST VERSIONS until the waypoint, route and trail pages are built here:
// the waypoint editor stores the waypoint it is given as if the user had
// accepted it, tells the windows that user data changed (event 49) and,
// for a new waypoint, its owner directly (event 77, after the event
// generator keeps the new slot as the last stored waypoint); the other
// windows open nothing.
//
// The group manager's task (the chart page's keys and commands).

#include <cstdint>

class tResourceID;
class tString;
class tWaypointRecord;
class tWindow;

class tWndGPSEditWaypoint {
public:
  // slot -1 is a new waypoint: a free slot, a default name and symbol. The
  // data-storage result (0 stored, 2 no room, 3 no free slot). Runs in the
  // owner's handler, under the window lock the owner holds.
  static int32_t Open(tWindow* parent, int32_t slot, const tWaypointRecord& record, bool placedAtCursor);
};

class tWndGPSWaypointData {
public:
  static void Open(tWindow* parent, int32_t slot);
  // The details of a chart feature under its name.
  static void OpenFeature(tWindow* parent, const tString& name, const tResourceID& feature);
};

class tWndGPSEditRoute {
public:
  static void Open(tWindow* parent, int32_t routeSlot);
};

class tWndGPSEditTrail {
public:
  static void Open(tWindow* parent, int32_t trailSlot);
};
