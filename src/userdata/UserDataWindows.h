#pragma once
// The waypoint, route and trail windows the chart page opens on what lies
// under its cursor.
//
// The waypoint pages install the editor and the data window at start-up
// (SetWaypointWindowHooks). Without them (a lower floor's own tests) the
// editor stores the waypoint it is given as if the user had accepted it,
// tells the windows that user data changed (event 49) and, for a new
// waypoint, its owner directly (event 77, after the event generator keeps
// the new slot as the last stored waypoint). The route editor opens through
// the pages' hook, and so does the trail editor.
//
// The group manager's task (the chart page's keys and commands).

#include <cstdint>

class tResourceID;
class tString;
class tWaypointRecord;
class tWindow;

// What the waypoint pages open for the lower floors.
struct tWaypointWindowHooks {
  // The editor: a stored slot, or -1 with a prepared record (its position,
  // elevation and depth).
  void (*OpenEditor)(tWindow* parent, int32_t slot, const tWaypointRecord& record,
                     bool placedAtCursor) = nullptr;
  // The editor on a new waypoint with nothing prepared: it takes the chart
  // cursor's position, or the vessel's when there is a fix.
  void (*OpenNewEditor)(tWindow* parent, bool atCursor) = nullptr;
  void (*OpenData)(tWindow* parent, int32_t slot) = nullptr;
  void (*OpenFeatureData)(tWindow* parent, const tResourceID& feature) = nullptr;
  // The route editor on a stored route.
  void (*OpenRouteEditor)(tWindow* parent, int32_t routeSlot) = nullptr;
  // The trail editor on a stored trail (-1: a new one).
  void (*OpenTrailEditor)(tWindow* parent, int32_t trailSlot) = nullptr;
};
void SetWaypointWindowHooks(const tWaypointWindowHooks& hooks);

class tWaypointWindows {
public:
  // slot -1 is a new waypoint with a prepared record (its position,
  // elevation and depth). With the pages installed the editor opens for it
  // (0 answered); without them a new waypoint is stored at once and the
  // data-storage result answered (0 stored, 2 no room, 3 no free slot).
  // Runs in the owner's handler, under the window lock the owner holds.
  static int32_t OpenEditor(tWindow* parent, int32_t slot, const tWaypointRecord& record,
                            bool placedAtCursor);
  // A new waypoint named and placed in the editor (a menu's "New
  // waypoint..."); nothing opens without the pages.
  static void OpenNewEditor(tWindow* parent, bool atCursor);
  static void OpenData(tWindow* parent, int32_t slot);
  // The details of a chart feature under its name.
  static void OpenFeatureData(tWindow* parent, const tString& name, const tResourceID& feature);
};

// The route editor on a stored route; nothing opens without the pages.
class tRouteWindows {
public:
  static void OpenEditor(tWindow* parent, int32_t routeSlot);
};

// The trail editor; nothing opens without the pages.
class tTrailWindows {
public:
  static void OpenEditor(tWindow* parent, int32_t trailSlot);
};
