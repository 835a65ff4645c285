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

class tListView;
struct tDeviceDataIdent;

inline constexpr tInt32Pair kRouteListId{kGroupDialogs, 2005};

struct tRouteListEntry {
  uint16_t Slot = 0;
  tString Name;
  tString FirstPoint;
  tString LastPoint;
  int16_t PointCount = 0;
  double Distance = 0.0;
  uint8_t DistanceValid = 0;
};

class tWndGPSRoutes : public tUserDataListPage {
public:
  enum eQuestion : int32_t { kNoQuestion = 0, kAskDeleteAll = 1, kAskDelete = 2, kAskNavigate = 3 };
  enum eCommand : int32_t {
    kEdit = 0,
    kNew = 1,
    kShowOnChart = 2,
    kNavigate = 3,
    kDelete = 4,
    kDeleteAll = 6,
    kExport = 7,
    kImport = 8,
    kLeaveFirst = 10,
    kLeaveLast = 13,
    kNoCommand = -1,
  };
  // A length that does not come back within this time is given up, so a
  // route the data search cannot measure does not stop the rows after it.
  static constexpr uint32_t kLengthTimeoutMs = 2000;

  tWndGPSRoutes(tWindow* parent, const tInt32Pair& id);
  explicit tWndGPSRoutes(const tWindowCreationRecord& record);

  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnMenuCommand(int32_t item, int32_t action) override;
  void OnDialogResult(int32_t result) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnOptionsChanged() override;
  void OnEditEnter(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void PreparePaint() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  // Under the window lock: the next fill selects the route.
  void RequestSelectRoute(int32_t routeSlot);

  void FillList(bool useRequest);
  void RunCommand(int32_t command);
  // Gives up a length that is overdue and asks for the next one.
  void CheckLengthTimeout();

  const std::vector<tRouteListEntry>& Entries() const { return entries_; }
  int32_t SelectedRow() const;
  const int32_t* MenuCommands() const { return menuCommands_; }
  int32_t MenuCount() const { return menuCount_; }

  int32_t DistanceUnit = 1;
  int32_t DistanceCursor = 0;
  bool SelectRequested = false;
  int32_t SelectSlot = -1;
  int32_t Pending = kNoQuestion;
  bool HintShown = false;
  bool Following = false;
  int32_t FollowedRoute = -1;
  uint32_t LengthAskedAt = 0;
  bool LengthOutstanding = false;
  tRef<tWindow> LastChild;

private:
  void AskLength();
  void OnLengthArrived();
  void RefreshNavigationState();
  void AskNavigate(const tRouteListEntry& entry);
  void AddMenuLine(void* items, int32_t text, int32_t help, int16_t kind, int32_t command);
  void CloseHost();
  void DeleteAllRoutes();

  std::vector<tRouteListEntry> entries_;
  int32_t menuCommands_[11] = {};
  int32_t menuCount_ = 0;
  // The menu server reads the lines while the menu is open.
  tPopupMenuItem menuItems_[11] = {};
};
