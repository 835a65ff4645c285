/*
 * Passes requests for waypoint, route and trail windows on to function pointers held in one shared
 * table, Hooks. Each call tests its own pointer, so a missing one opens nothing. Only the waypoint
 * editor has a fallback: it writes to data storage itself and announces the change.
 */
#include "userdata/UserDataWindows.h"

#include "events/PackageEventGenerator.h"
#include "kernel/UpwardHooks.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/NewWaypoint.h"
#include "windows/Window.h"

namespace {
constexpr int32_t kUserDataChangedEvent = 49;
constexpr int32_t kNewWaypointStoredEvent = 77;
tWaypointWindowHooks Hooks;
// True only when all six pointers are set; one left null fails the check.
const tUpwardHook WaypointWindowHooksEntry("SetWaypointWindowHooks", [] {
  const tWaypointWindowHooks& h = Hooks;
  return h.OpenEditor && h.OpenNewEditor && h.OpenData && h.OpenFeatureData && h.OpenRouteEditor &&
         h.OpenTrailEditor;
});
}  // namespace

// Replaces the whole table, so a pointer left null in hooks clears the one installed before.
void SetWaypointWindowHooks(const tWaypointWindowHooks& hooks) { Hooks = hooks; }

int32_t tWaypointWindows::OpenEditor(tWindow* parent, int32_t slot, const tWaypointRecord& record,
                                     bool placedAtCursor) {
  // With the pages installed the user names and confirms the waypoint in
  // the editor, which stores it and tells the parent (event 77).
  if (Hooks.OpenEditor) {
    Hooks.OpenEditor(parent, slot, record, placedAtCursor);
    return 0;
  }
  int32_t result = 0;
  if (slot < 0) {
    int16_t stored = -1;
    tWaypointRecord completed;
    // Only the position, elevation and depth of the record are passed on. Without a parent,
    // language 0 is used.
    result = StoreNewWaypoint(parent ? parent->Language : 0, record.Position, record.Elevation, record.Depth,
                              stored, completed);
    if (result == 0) {
      // Set before the parent is told, so its handler can already ask for the new slot.
      tPackageEventGenerator::SetLastStoredWaypoint(stored);
      if (parent) parent->OnEvent(kNewWaypointStoredEvent);
    }
  } else {
    result = tInterfaceDataStorage().StoreWaypoint(slot, record);
  }
  // A failed store announces nothing; the caller gets the code.
  if (result == 0) tPackageEventGenerator().PostRedrawEvent(kUserDataChangedEvent);
  return result;
}

void tWaypointWindows::OpenNewEditor(tWindow* parent, bool atCursor) {
  if (Hooks.OpenNewEditor) Hooks.OpenNewEditor(parent, atCursor);
}

void tWaypointWindows::OpenData(tWindow* parent, int32_t slot) {
  if (Hooks.OpenData) Hooks.OpenData(parent, slot);
}

void tWaypointWindows::OpenFeatureData(tWindow* parent, const tString&, const tResourceID& feature) {
  if (Hooks.OpenFeatureData) Hooks.OpenFeatureData(parent, feature);
}
void tRouteWindows::OpenEditor(tWindow* parent, int32_t routeSlot) {
  if (Hooks.OpenRouteEditor) Hooks.OpenRouteEditor(parent, routeSlot);
}
void tTrailWindows::OpenEditor(tWindow* parent, int32_t trailSlot) {
  if (Hooks.OpenTrailEditor) Hooks.OpenTrailEditor(parent, trailSlot);
}
