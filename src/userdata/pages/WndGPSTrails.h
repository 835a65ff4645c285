#pragma once
// The trail list: one row per stored trail with whether it is drawn on the
// chart, whether it is being recorded, its name, its colour and its number
// of points. From here trails are created, edited, deleted, shown on the
// chart, and all user data exported or imported.
//
// Thread ownership: the group manager's task under the window lock, like
// every window; RequestSelectTrail takes the lock itself, as the editor
// calls it from its own handler.

#include <cstdint>
#include <vector>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "userdata/pages/UserDataListPage.h"
#include "windows/Window.h"

class tListView;
struct tDeviceDataIdent;

inline constexpr tInt32Pair kTrailListId{kGroupDialogs, 2009};

struct tTrailListEntry {
  uint16_t Slot = 0;
  tString Name;
  int16_t PointCount = 0;
  uint8_t Shown = 0;
  uint8_t Recording = 0;
  uint8_t Colour = 0;
};

class tWndGPSTrails : public tUserDataListPage {
public:
  enum eQuestion : int32_t { kNoQuestion = 0, kAskDeleteAll = 1, kAskDelete = 2 };
  enum eCommand : int32_t {
    kEdit = 0,
    kNew = 1,
    kShowOnChart = 2,
    kDelete = 3,
    kDeleteAll = 5,
    kExport = 6,
    kImport = 7,
    kLeaveFirst = 9,
    kLeaveLast = 12,
    kNoCommand = -1,
  };
  // Only the first points are searched for a place to show.
  static constexpr int32_t kShowSearchPoints = 20;

  tWndGPSTrails(tWindow* parent, const tInt32Pair& id);
  explicit tWndGPSTrails(const tWindowCreationRecord& record);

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
  void OnEvent(int32_t event) override;

  // Under the window lock: the next refresh selects the trail.
  void RequestSelectTrail(int32_t trailSlot);

  void Refresh();
  void RunCommand(int32_t command);

  const std::vector<tTrailListEntry>& Entries() const { return entries_; }
  int32_t SelectedRow() const;
  const int32_t* MenuCommands() const { return menuCommands_; }
  int32_t MenuCount() const { return menuCount_; }

  bool SelectRequested = false;
  int32_t SelectSlot = -1;
  int32_t Pending = kNoQuestion;
  bool HintShown = false;
  tRef<tWindow> LastChild;

private:
  void FillList();
  void ShowTrailOnChart(const tTrailListEntry& entry);
  void AddMenuLine(int32_t text, int32_t help, int16_t kind, int32_t command);
  void CloseHost();
  void ListIntoEditing();

  std::vector<tTrailListEntry> entries_;
  int32_t menuCommands_[10] = {};
  int32_t menuCount_ = 0;
  // The menu server reads the lines while the menu is open.
  tPopupMenuItem menuItems_[10] = {};
};
