#pragma once
// The route list: one row per stored route with its first and last point,
// its number of legs and its total length, which the data search works out
// one route at a time (event 48). From here routes are created, edited,
// deleted, shown on the chart, followed, exported and imported.
//
// Thread ownership: the group manager's task under the window lock, like
// every window; RequestSelectRoute takes the lock itself, as another
// window's operation calls it. The reply cache is read under the event
// generator's lock.

#include <cstdint>
#include <vector>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "userdata/pages/UserDataListPage.h"
#include "windows/Window.h"

struct tDeviceDataIdent;

inline constexpr tInt32Pair kRouteListId{kGroupDialogs, 2005};

struct tRouteListEntry : tUserDataListEntry {
  tString FirstPoint;
  tString LastPoint;
  double Distance = 0.0;
  uint8_t DistanceValid = 0;
};

class tWndGPSRoutes : public tUserDataListPageOf<tRouteListEntry, 2> {
public:
  enum : int32_t { kAskNavigate = 3 };
  enum : int32_t { kShowOnChart = 2, kNavigate = 3 };
  // A length that does not come back within this time is given up, so a
  // route the data search cannot measure does not stop the rows after it.
  static constexpr uint32_t kLengthTimeoutMs = 2000;

  tWndGPSRoutes(tWindow* parent, const tInt32Pair& id);
  explicit tWndGPSRoutes(const tWindowCreationRecord& record);

  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnDialogResult(int32_t result) override;
  void OnOptionsChanged() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  // Under the window lock: the next fill selects the route.
  void RequestSelectRoute(int32_t routeSlot) { RequestSelect(routeSlot); }

  void FillList(bool useRequest);
  void RunCommand(int32_t command) override;
  // Gives up a length that is overdue and asks for the next one.
  void CheckLengthTimeout();

  int32_t DistanceUnit = 1;
  int32_t DistanceCursor = 0;
  bool Following = false;
  int32_t FollowedRoute = -1;
  uint32_t LengthAskedAt = 0;
  bool LengthOutstanding = false;

protected:
  void OnOpening() override;
  void OpenEditor(int32_t slot) override;
  void AddOwnMenuLines(int32_t row) override;

private:
  void AskLength();
  void OnLengthArrived();
  void RefreshNavigationState();
  void AskNavigate(const tRouteListEntry& entry);
  void DeleteAllRoutes();
};
