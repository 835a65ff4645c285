#pragma once
// The device list page {1, 2117}: every device the unit's NMEA 2000 node
// has seen on the bus, one row each (model, serial number or "This
// display", maker), and beside it the current values of the selected device.
// ENTER or the page menu open the device's details; the menu also opens the
// bus diagnostics.
//
// Two layers: tWndVekt2kDeviceList keeps the rows in step with the node's
// device list (rebuilt on events 82, 83 and 84), tWndNMEA2000Management adds the
// two lists, the keys, the menu and the embedded data window.
//
// Thread ownership: a window like every other, on the group manager's task
// under the window lock. The node's device list is copied under the NMEA
// 2000 host lock, held only for the copy (the node changes the list under
// it on the "Vekt2k" task).

#include <cstdint>

#include "kernel/Ref.h"
#include "kernel/String.h"
#include "n2k/Vekt2kDeviceList.h"
#include "windows/Window.h"

class tListView;
class tVekt2k;
class tWndNMEA2000DeviceData;

inline constexpr tInt32Pair kNMEA2000ManagementId{kGroupDialogs, 2117};

// One row of the device list.
struct tVekt2kDevListEntry {
  tVekt2kName Name;  // both words all ones: empty
  uint8_t Address = 0;
  uint8_t OwnDevice = 0;
  tString Model;
  tString Serial;
};

class tWndVekt2kDeviceList : public tWindow {
public:
  // More devices than this are listed in the node's order, unsorted.
  static constexpr int32_t kMostRows = 253;

  tWndVekt2kDeviceList(tWindow* parent, const tInt32Pair& id, int16_t x, int16_t y, int16_t width,
                       int16_t height);
  ~tWndVekt2kDeviceList() override;

  void CreateControls() override;
  void OnEvent(int32_t event) override;
  void RefreshDeviceList();
  // Whether every row still has its device's NAME and address.
  bool RowsAreCurrent() const;

  virtual void FillList() = 0;
  virtual void RememberSelection() = 0;
  virtual void RestoreSelection() = 0;

  int32_t RowCount() const { return rowCount_; }
  const tVekt2kDevListEntry& Row(int32_t i) const { return rows_[i]; }

  tVekt2k* Node = nullptr;
  int32_t SortKey = 0;  // always by model

protected:
  tRef<tVekt2kDevListEntry> rows_;
  int32_t rowCount_ = 0;
};

class tWndNMEA2000Management : public tWndVekt2kDeviceList {
public:
  enum eControl : int16_t { kDeviceList = 0, kDataList = 1, kControlCount = 2 };
  // The page menu's actions.
  enum eAction : int32_t { kActionDetails = 0, kActionDiagnostics = 1, kActionClose = -1 };

  explicit tWndNMEA2000Management(tWindow* parent);
  ~tWndNMEA2000Management() override;

  void CreateControls() override;
  void Draw() override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnMenuCommand(int32_t item, int32_t action) override;
  void Close() override;

  void FillList() override;
  void RememberSelection() override;
  void RestoreSelection() override;
  // Replaces the embedded data window by one of the remembered device.
  void ShowDeviceData();
  // The details page of the selected row's device; nothing when the list
  // is empty.
  void OpenDetails();
  void OpenDiagnostics();

  tListView* DeviceList() const;
  tListView* DataList() const;
  const tRef<tWndNMEA2000DeviceData>& DataWindow() const { return dataWindow_; }

  tVekt2kName RememberedName;
  int32_t RememberedRow = 0;

private:
  void MoveBetweenLists(int16_t from, int16_t to, bool pressed);
  void ArrowOnDeviceList(bool pressed);

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};
  tRef<tWndNMEA2000DeviceData> dataWindow_;
};
