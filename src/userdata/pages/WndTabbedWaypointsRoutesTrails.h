#pragma once
// The tabbed user-data page: the waypoint, route and trail lists under one
// title. It opens on the tab that was shown last (for the program's
// lifetime, not stored) and does not wrap from the first tab to the last.
//
// Thread ownership: the group manager's task under the window lock.

#include <cstdint>

#include "windows/TabWindow.h"

struct tDeviceDataIdent;

inline constexpr tInt32Pair kTabbedUserDataId{kGroupDialogs, 2055};

class tWndTabbedWaypointsRoutesTrails : public tTabWindow {
public:
  enum eTab : int32_t { kWaypointTab = 0, kRouteTab = 1, kTrailTab = 2 };

  explicit tWndTabbedWaypointsRoutesTrails(const tWindowCreationRecord& record);
  ~tWndTabbedWaypointsRoutesTrails() override;

  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void Close() override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  void SelectTabById(int32_t windowId) override;
  void SwitchToTab(int32_t index) override;

  // The tab shown last; 0 at program start.
  static int32_t LastTab;
};
