/*
 * Gathers the waypoint, route and trail lists as tabs of one window and keeps the index of the
 * shown tab in the static LastTab, which outlives the window. The constructor adds the tabs and
 * then switches to the remembered one; both ways of choosing a tab here copy CurrentTab back
 * afterwards. The arrow keys act on release and stop at either end.
 */
#include "userdata/pages/WndTabbedWaypointsRoutesTrails.h"

#include "kernel/Phrase.h"
#include "userdata/pages/WaypointPages.h"
#include "userdata/pages/WndGPSRoutes.h"
#include "userdata/pages/WndGPSTrails.h"
#include "userdata/pages/WndGPSWaypoints.h"

namespace {

constexpr int32_t kTabbedTitle = 1125, kWaypointTabTitle = 779;
constexpr tInt32Pair kWaypointTabId{kGroupDialogs, 2056};

}  // namespace

int32_t tWndTabbedWaypointsRoutesTrails::LastTab = 0;

tWndTabbedWaypointsRoutesTrails::tWndTabbedWaypointsRoutesTrails(const tWindowCreationRecord& record)
    : tTabWindow(record) {
  Title = waypointpages::Phrase(kTabbedTitle, Language);
  tWindowCreationRecord tab = record;
  // One copy of the record serves all three tabs, with only the id changed before each; the order
  // of adding must match eTab.
  tab.ResourceId = &kWaypointTabId;
  AddTab(tRef<tWindow>(tRef<tWndGPSWaypoints>::New(tab, waypointpages::Phrase(kWaypointTabTitle, Language),
                                                   true, kWaypointListUse)));
  tab.ResourceId = &kRouteListId;
  AddTab(tRef<tWindow>(tRef<tWndGPSRoutes>::New(tab)));
  tab.ResourceId = &kTrailListId;
  AddTab(tRef<tWindow>(tRef<tWndGPSTrails>::New(tab)));
  // The tabs must exist before one of them can be switched to.
  SwitchToTab(LastTab);
  LastTab = CurrentTab;
}

tWndTabbedWaypointsRoutesTrails::~tWndTabbedWaypointsRoutesTrails() = default;

tRef<tWindow> tWndTabbedWaypointsRoutesTrails::Create(const tWindowCreationRecord& record,
                                                      const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndTabbedWaypointsRoutesTrails>::New(record));
}

void tWndTabbedWaypointsRoutesTrails::Close() { tTabWindow::Close(); }

void tWndTabbedWaypointsRoutesTrails::OnLeftKey(bool pressed) {
  if (pressed) {
    FlutterGiven = 0;
    return;
  }
  if (CurrentTab > 0)
    tTabWindow::OnLeftKey(true);
  else
    FlutterKeyOnce();
}

void tWndTabbedWaypointsRoutesTrails::OnRightKey(bool pressed) {
  if (pressed) {
    FlutterGiven = 0;
    return;
  }
  // On the last of three tabs 2 + 1 < 3 fails, so the release flutters instead.
  if (CurrentTab + 1 < PageCount())
    tTabWindow::OnRightKey(true);
  else
    FlutterKeyOnce();
}

void tWndTabbedWaypointsRoutesTrails::SelectTabById(int32_t windowId) {
  tTabWindow::SelectTabById(windowId);
  LastTab = CurrentTab;
}

void tWndTabbedWaypointsRoutesTrails::SwitchToTab(int32_t index) {
  tTabWindow::SwitchToTab(index);
  LastTab = CurrentTab;
}
