#pragma once
// The chart data options window {1, 22}: the user edits the data boxes of
// the page that opened it. A list shows each box's item and size; its
// context menu moves, resizes, adds (through the data view page) and
// removes boxes and opens the data source picker; in move mode the arrow
// keys shift the selected box over the live page, 25 pixels on a press
// and 50 on each repeat of a held key, kept inside the page's area.
//
// The window edits the array the page published (PublishEditedDataOverlays)
// through a counted handle of its own: a page closed while the window is
// open leaves the window editing that array alone, never freed memory.
// Every change is saved as record 84 at once; closing the window commits
// records 84 and 1.
//
// Thread ownership: a window like every other, driven by the group
// manager's commands under the window lock; the data view's callbacks take
// the window's locks themselves.

#include <cstdint>

#include "plotter/overlays/DataBoxOptions.h"
#include "windows/PackageWindowFactory.h"
#include "windows/Window.h"

class tDropDownBox;
class tListView;
struct tDeviceDataIdent;

inline constexpr tInt32Pair kChartDataOptionsWindow{kGroupDialogs, 22};

// The context menu's commands.
enum eChartDataOptionsCommand : int32_t {
  kDataOptionsMove = 0,
  kDataOptionsSize = 1,
  kDataOptionsAdd = 2,
  kDataOptionsRemove = 3,
  kDataOptionsSources = 5,
  kDataOptionsStopMoving = 7,
  kDataOptionsClose = 8,
  kDataOptionsNoCommand = -1,
};

class tWndChartDataOptions : public tWindow {
public:
  explicit tWndChartDataOptions(const tWindowCreationRecord& record);
  ~tWndChartDataOptions() override;

  // The window factory's constructor of the class.
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnMenuCommand(int32_t item, int32_t action) override;
  // The size drop-down of the menu's size line.
  void OnDropDownSelected(tRef<tControl> control, int32_t index) override;
  void Close() override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnOptionsChanged() override;
  void OnEditEnter(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;

  void FillList();
  void StartMoving();
  void StopMoving();
  void ApplySize();
  // Opens the data item picker over this window; the picker, or empty.
  tRef<tWindow> OpenDataView();
  void RemoveCurrentDataBox();
  // Stores the box at the selected row and saves the array.
  void ApplyDataBox(tDataBoxOptions box);
  // False when the array already holds kMaxDataBoxes boxes.
  bool AddDataBox(const tDataBoxOptions& box);
  // Removes the first box of the item the box names.
  void RemoveDataBox(const tDataBoxOptions& box);
  // The data view page's callbacks.
  static void AddCallback(const tRef<tWindow>& window, const tDataBoxOptions& box);
  static void RemoveCallback(const tRef<tWindow>& window, const tDataBoxOptions& box);
  static void UpdateCallback(const tRef<tWindow>& window, const tDataBoxOptions& box);

  // The array edited: the page's, shared through this handle.
  tDataBoxOptionsArray& Boxes() { return *EditedArray; }

  tRef<tListView> List;
  tRef<tDropDownBox> SizeDropDown;
  tDataBoxOptionsArray WorkingCopy;  // the boxes the list shows
  tDataBoxOptions Edited;            // the box of the selected row
  int16_t MoveStep = 0;
  int16_t SelectedRow = 0;
  uint8_t Moving = 0;
  int32_t SetIndex = 0;
  int32_t CurrentMode = 0;
  int32_t CurrentModeEntry = 0;
  tWindowFactorySettings FactorySettings;
  tRef<tDataBoxOptionsArray> EditedArray;
  // The entries the menu shows now; the menu server keeps a pointer to them.
  tPopupMenuItem MenuEntries[8] = {};
  int32_t MenuEntryCount = 0;

private:
  // Moves the box by the step in one direction (0 up, 1 down, 2 left,
  // 3 right), kept inside the area.
  void MoveEdited(int32_t direction);
  void ArrowKey(int32_t direction, bool pressed);
  void SelectRowOnRelease(bool down, bool pressed);
  void RemoveBoxAt(int32_t index);
  void AddMenuEntry(int32_t phrase, int32_t help, int16_t kind, int32_t command);
  void TakeAreaOfPage();
  void TakeSelectedBox();
  void LeaveMoveMode();

  tRef<tControl> controls_[1];
  int16_t navigation_[1][4] = {{-1, -1, -1, -1}};
};

// Registers the class with the window factory.
void RegisterChartDataOptionsWindow();
