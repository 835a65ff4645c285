#pragma once
// The list of stored waypoints, sorted by distance from the vessel or by
// name: the stand-alone page {1, 2024}, the tab of the waypoints, routes
// and trails page (use 2024 with the distance column), and the pickers
// {1, 2119} and {1, 2120} of the route editor (2120 always by name). The
// sort runs in the data search task; the page asks through the event
// generator's reply cache and fills its rows when the answer arrives
// (event 81). Rows on screen get fresh distances about once a second.
//
// Thread ownership: the group manager's task under the window lock. The
// sorted array, the cursor selection and the vessel position are read
// under the event generator's lock; the array is shared by reference with
// the reply cache and the sort.

#include <cstdint>

#include "kernel/Ref.h"
#include "search/SearchRecords.h"
#include "settings/WndKeyboard.h"
#include "userdata/pages/WaypointPages.h"
#include "windows/Window.h"

class tListView;
class tDropDown;
struct tDeviceDataIdent;

inline constexpr tInt32Pair kWaypointListId{kGroupDialogs, 2024};
inline constexpr int32_t kWaypointListUse = 2024;
inline constexpr int32_t kWaypointPickerUse = 2119;
inline constexpr int32_t kWaypointPickerByNameUse = 2120;
// The symbol of the instant waypoint both zoom keys store.
inline constexpr int32_t kInstantWaypointSymbol = 10019;

class tWndGPSWaypoints : public tWindow {
public:
  enum eQuestion : int32_t { kNoQuestion = 0, kAskDeleteAll = 1, kDeleteOne = 2, kWaiting = 5 };
  enum eCommand : int32_t {
    kEdit = 0,
    kNew = 1,
    kShowOnChart = 2,
    kGoto = 3,
    kDelete = 4,
    kSortOrder = 6,
    kDeleteAllCommand = 7,
    kFindByName = 8,
    kExport = 9,
    kImport = 10,
    kLeaveFirst = 12,
    kLeaveLast = 15,
    kNoCommand = -1,
  };

  // The stand-alone page and the tab.
  tWndGPSWaypoints(tWindow* parent, const tInt32Pair& id, const tString& title, bool distanceColumn,
                   int32_t use);
  tWndGPSWaypoints(const tWindowCreationRecord& record, const tString& title, bool distanceColumn,
                   int32_t use);
  // A picker.
  tWndGPSWaypoints(tWindow* parent, const tWaypointPickRequest& request, const tString& title,
                   bool distanceColumn, int32_t use);
  ~tWndGPSWaypoints() override;

  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnMenuCommand(int32_t item, int32_t action) override;
  void OnDropDownSelected(tRef<tControl> control, int32_t index) override;
  void Close() override;
  void OnDialogResult(int32_t result) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnOptionsChanged() override;
  void CreateControls() override;
  void OnOpen() override;
  void PreparePaint() override;
  void Draw() override;
  // A tab is drawn by its tabbed page: a sort answered before the page
  // listened (its event was dropped) is taken at the first drawing after.
  void DrawRegion(bool filled, int32_t second, int16_t bottom, int32_t fourth, bool tabHeader, int16_t tabX,
                  int16_t tabWidth, bool tabSelected) override;
  // Fills the rows when the reply cache holds this sort's answer.
  void TakeAnsweredSort();
  void OnEvent(int32_t event) override;

  void RebuildList(int32_t select);
  void FillRows();
  void RefreshBeforeDraw();
  // Rebuilds once the store changed elsewhere, when the page may.
  void FollowStore();
  void UpdateVisibleDistances();
  // The characters that may follow the find text before its cursor, ended
  // by a line feed; handed to the keyboard.
  tString UpdateFindKeyboard();
  void ScrollToFindMatch();
  void RunCommand(int32_t command);

  tListView* List() const;
  int32_t RowCount() const { return rowCount_; }
  const tWaypointListItem& Row(int32_t i) const { return items_[i]; }
  // Whether row is listed: the count is known at the open, the rows only
  // once the sort has answered.
  bool Listed(int32_t row) const { return items_ && row >= 0 && row < rowCount_; }
  int32_t SelectedRow() const;
  int32_t SelectedSlot() const;
  // The command of each menu line as the menu was last built.
  const int32_t* MenuCommands() const { return menuCommands_; }
  int32_t MenuCount() const { return menuCount_; }

  // The slot to select when a list is next filled, shared by every list.
  static int16_t RememberedWaypoint;

  int32_t Use = kWaypointListUse;
  bool DistanceColumn = false;
  bool ForceByName = false;
  bool ByName = false;
  int16_t SelectSlot = -1;
  bool RefillNeeded = true;
  bool FirstFillPending = true;
  // The store changed since the rows were last asked for (event 49).
  bool StoreChanged = false;
  bool SortOutstanding = false;
  bool ColumnsBuilt = false;
  bool LayerHintShown = false;
  int32_t Pending = kNoQuestion;
  uint32_t LastDistanceRefresh = 0;
  int32_t DistanceUnit = 1;
  bool FindKeyboardOpen = false;
  // The find keyboard's text and cursor, as it last reported them.
  tString FindText;
  int32_t FindCursor = 0;
  // The characters that may follow the text before the cursor, ended by a
  // line feed.
  tString FindKeys;
  // The on-screen keyboard of the find (null while none) and the link it
  // hands its text through.
  tRef<tWndKeyboard> FindKeyboard;
  tRef<tKeyboardLink> FindLink;
  tWaypointPickRequest Request;
  bool Picker = false;

  // The last window this one opened (a question, a notice, the editor).
  tRef<tWindow> LastChild;

private:
  void Initialise(const tString& title, bool distanceColumn, int32_t use);
  void SelectRow(int32_t row);
  void OpenFind();
  // Takes the keyboard's text and cursor, offers the keys that lead to a
  // name and scrolls to the first match.
  void FollowFindKeyboard();
  void EndFind();
  void CloseHost();
  void DeleteAllListed();
  void PickSelected();
  void AddMenuLine(tPopupMenuItem* items, int32_t text, int32_t help, int16_t kind, int32_t command);

  tRef<tControl> controls_[1];
  int16_t navigation_[1][4] = {{-1, -1, -1, -1}};
  tRef<tWaypointListItem> items_;
  int32_t rowCount_ = 0;
  tRef<tControl> sortDropDown_;
  int32_t menuCommands_[20] = {};
  int32_t menuCount_ = 0;
  // The menu server reads the lines while the menu is open.
  tPopupMenuItem menuItems_[20] = {};
};
