#pragma once
// The data item picker: a full-screen tree of every data item the unit can
// show (the unit's own sources, the selected GPS source, the NMEA 2000
// sources and the items the unit calculates) under ten group headings.
//
// Two ways in, told apart by the window id of the opener:
// - {1, 23} through the window factory, over a page: the tree marks the one
//   item the page's focused window shows, and ENTER moves that mark;
// - built directly by the chart data options window {1, 22}: the tree marks
//   the items that have a data box on the chart, and ENTER adds a box for an
//   item (at most the overlay set's limit) or removes it, through the
//   opener's callbacks.
// The picker shares resource id {1, 26} with the data-source picker in the
// second form, so it is never looked up by id.
//
// Thread ownership: a window like every other, on the group manager's task
// under the window lock; the source lookups take their owners' locks and
// the callbacks take the opener's window locks themselves.

#include <cstdint>
#include <vector>

#include "plotter/overlays/DataBoxOptions.h"
#include "storage/values/DataIdent.h"
#include "windows/TreePickerWindow.h"

class tDataRowArray;

inline constexpr tInt32Pair kDataViewWindow{kGroupDialogs, 23};
inline constexpr tInt32Pair kDataViewWithOptionsWindow{kGroupDialogs, 26};

// One callback of the opener: called with the box the picker adds or
// removes; the callback reaches the opener through its own handle.
struct tDataViewCallback {
  void (*Call)(const tRef<tWindow>& owner, const tDataBoxOptions& box) = nullptr;
  tRef<tWindow> Owner;

  void operator()(const tDataBoxOptions& box) const {
    if (Call) Call(Owner, box);
  }
};

// What the chart data options window hands the picker: its add, remove and
// update callbacks (the picker never updates), the boxes shown now and one
// box to start from.
struct tDataBoxCallbacks {
  tDataViewCallback Add;
  tDataViewCallback Remove;
  tDataViewCallback Update;
  tDataBoxOptionsArray Boxes;
  tDataBoxOptions Box;
};

// One tree item: its group key and the item it names (the default identity
// for a group heading).
struct tDataTreeEntry {
  int32_t GroupKey = 11;
  tDeviceDataIdent Ident;
};

class tWndDataView : public tTreePickerWindow {
public:
  // The list modes: the window id of the opener.
  static constexpr int32_t kChartDataMode = 22;
  static constexpr int32_t kDataViewMode = 23;
  static constexpr int32_t kGroupCount = 10;

  // The factory's form, {1, 23}.
  explicit tWndDataView(const tWindowCreationRecord& record);
  // The chart data options window's form: a child of the opener.
  tWndDataView(tWindow* opener, const tDataBoxCallbacks& callbacks);

  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);
  // Builds and registers the picker over the chart data options window.
  static tRef<tWndDataView> tWndDataViewWithOptions(tWindow* opener, const tDataBoxCallbacks& callbacks);

  void OnControlChanged(int32_t index) override;
  void Close() override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  void OnEditEnter(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override { Rebuild(); }

  // Fills the tree again from the current sources, keeping the open groups,
  // the selection and the scroll row.
  void Rebuild();
  // Whether the item is marked: it has a data box (chart data mode) or is
  // the item taken (data view mode).
  bool IsItemChosen(const tDeviceDataIdent& ident) const;
  // The first entry of the group key (the group's heading, or an entry of
  // the same named source); the entry count when there is none.
  int32_t FindEntry(int32_t key, const tDeviceDataIdent& ident) const;

  int32_t ListMode = kDataViewMode;
  tDeviceDataIdent StartingItem;
  tDeviceDataIdent ChosenItem;
  int32_t SelectedId = 0;
  std::vector<tDataTreeEntry> Entries;
  int32_t MarkLimit = 0;
  int32_t OverlaySet = 0;
  tRef<tWindow> Opener;
  tDataBoxCallbacks Link;
  int32_t SelectMode = 3;
  int32_t CurrentMode = 0;
  int32_t ModeKind = 0;
  int16_t FocusedIndex = 0;
  uint8_t ClockValid = 0;
  uint8_t FirstBuild = 0;
  uint8_t ScrollRemembered = 0;
  int16_t RememberedRow = 0;

protected:
  // The items to list, in order (the unit's data source list).
  virtual void CollectSources(tDataRowArray& rows);
};

// The most data boxes an overlay set may hold through the picker.
int32_t GetDataOverlayMarkLimit(int32_t set);
