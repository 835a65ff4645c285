/*
 * Lets the user pick data items from a tree of group headings. ListMode decides how: chart data
 * mode ticks several items, each a data box added or removed through the opener's callbacks, while
 * the other modes choose a single item, kept in ChosenItem. OnOpen finds the starting state and
 * calls Rebuild, which fills the tree and Entries side by side. A tree id is also an index into
 * Entries, and OnEditEnter uses it to get from the selected row to its data identity. Selection,
 * scroll position and expanded flags are kept outside the tree, because Rebuild clears it.
 */
#include "settings/WndDataView.h"

#include <iterator>

#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "format/DataCatalogue.h"
#include "format/DataLookup.h"
#include "gps/PackageGPS.h"
#include "groups/GroupManager.h"
#include "kernel/CriticalSection.h"
#include "kernel/DateTime.h"
#include "plotter/overlays/DataOverlays.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataRowArray.h"
#include "storage/values/DataValue.h"
#include "windows/DialogPlacement.h"
#include "windows/TreeView.h"
#include "windows/WindowCatalogue.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int32_t kDataViewEvents[] = {2};
constexpr int32_t kDataViewTitlePhrase = 935;
constexpr int32_t kLimitTitlePhrase = 351;
constexpr int32_t kLimitMessagePhrase = 352;
constexpr int32_t kLimitBoxKind = 71;
constexpr int16_t kDataViewTitleHeight = 25;
constexpr int32_t kDataViewFrameStyle = 8;
constexpr int32_t kSonarGroup = 5;
constexpr uint8_t kHeadingValue = 1;

// The group headings in the order they are added: {own id, parent id,
// phrase}. A row whose own id equals its parent id is a top-level heading.
struct tDataGroupRow {
  int32_t Own;
  int32_t Parent;
  int32_t Phrase;
};
// A parent must stand before its children, since Rebuild looks it up among the entries already
// added: group 2 needs group 1, and group 6 needs group 5.
constexpr tDataGroupRow kDataGroups[tWndDataView::kGroupCount] = {
    {0, 0, 970},  {1, 1, 993}, {2, 1, 719},  {3, 3, 1383}, {4, 4, 762},
    {5, 5, 1082}, {6, 5, 757}, {7, 7, 1385}, {8, 8, 2004}, {9, 9, 2003},
};

// The most data boxes of each overlay set (its first 16-bit word).
constexpr int16_t kDataOverlayLimits[] = {10};

// The data identity of a box matches the item: equal data types, and
// instance and modifier equal or, with the box's wildcard flag, 255; with a
// named item the NAMEs must be equal too.
bool BoxMatchesItem(const tDeviceDataIdent& box, const tDeviceDataIdent& item) {
  if (!box.Data.Matches(item.Data)) return false;
  return item.Device.Name.IsNone() || box.Device.Name == item.Device.Name;
}

}  // namespace

int32_t GetDataOverlayMarkLimit(int32_t set) {
  constexpr int32_t rows = int32_t(std::size(kDataOverlayLimits));
  // A set outside the table takes the limit of row 0, which is 10 boxes.
  return kDataOverlayLimits[set >= 0 && set < rows ? set : 0];
}

tWndDataView::tWndDataView(const tWindowCreationRecord& record) : tTreePickerWindow(record) {
  X = 0;
  Y = 0;
  Width = 800;
  Height = 480;
  Right = 799;
  Bottom = 479;
  UpdateCoversScreen();
  Focusable = 1;
  ListMode = ResourceId.Second;
  InterestList = kDataViewEvents;
  InterestCount = int16_t(std::size(kDataViewEvents));
}

tWndDataView::tWndDataView(tWindow* opener, const tDataBoxCallbacks& callbacks)
    : tTreePickerWindow(opener, kDataViewWithOptionsWindow, 0, 0, 800, 480, false, true), Opener(opener) {
  Focusable = 1;
  // The mode comes from the window that opened this one, not from this window's own id; without an
  // opener it is chart data mode.
  ListMode = opener ? opener->ResourceId.Second : kChartDataMode;
  InterestList = kDataViewEvents;
  InterestCount = int16_t(std::size(kDataViewEvents));
  Link.Add = callbacks.Add;
  Link.Remove = callbacks.Remove;
  Link.Update = callbacks.Update;
  Link.Box = callbacks.Box;
  // A copy of its own: the opener's array shares its element block.
  for (int32_t i = 0; i < callbacks.Boxes.Count; ++i) Link.Boxes.Append(callbacks.Boxes[i]);
  // Appending carries over the boxes only, so the array's other fields are copied one by one.
  Link.Boxes.SetIndex = callbacks.Boxes.SetIndex;
  Link.Boxes.Area = callbacks.Boxes.Area;
  Link.Boxes.RefreshTime = callbacks.Boxes.RefreshTime;
  Link.Boxes.LastField = callbacks.Boxes.LastField;
}

tRef<tWindow> tWndDataView::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndDataView>::New(record));
}

tRef<tWndDataView> tWndDataView::tWndDataViewWithOptions(tWindow* opener,
                                                         const tDataBoxCallbacks& callbacks) {
  return NewChildWindow<tWndDataView>(opener, callbacks);
}

void tWndDataView::CreateControls() { CreateTree(kDataViewTitleHeight, kDataViewFrameStyle); }

void tWndDataView::OnOpen() {
  Title = PhraseText(kDataViewTitlePhrase, Language);
  SelectedId = 0;
  ChosenItem = tDeviceDataIdent();
  RememberedRow = 0;
  // Makes the Rebuild below start with fresh expanded flags and ignore any remembered scroll row.
  FirstBuild = 1;
  ScrollRemembered = 0;
  {
    tEventGenerator& events = EventGenerator();
    // The date flag belongs to the shared event data, so the lock is held just for this read.
    tLockScope lock(events.Lock);
    ClockValid = events.Navigation.CurrentDate.Flag != 0 ? 1 : 0;
  }
  tInterfaceDataStorage storage;
  FocusedIndex = tGroupManager::Global().GetFocusedWindowIndex();
  // The calls depend on each other: the mode gives the entry kind, and both are needed to ask for
  // the focused window's source. If one fails, StartingItem is left as it was.
  if (storage.GetCurrentMode(CurrentMode) == 0 && storage.GetModeCurrentEntry(CurrentMode, ModeKind) == 0 &&
      ListMode == kDataViewMode) {
    tInt32Pair id;
    tShortPair position, size;
    tDeviceDataIdent source;
    if (storage.GetModeEntryWindow(CurrentMode, ModeKind, FocusedIndex, id, position, size, source) == 0)
      StartingItem = source;
  }
  tTreeView* tree = Tree();
  if (ListMode == kChartDataMode) {
    SelectMode = 1;
    OverlaySet = GetDataOverlaySetIndex();
    MarkLimit = GetDataOverlayMarkLimit(OverlaySet);
    if (tree) tree->SetCheckMode(tTreeView::kCheckMarks);
  } else {
    // Must precede Rebuild, where IsItemChosen compares each item with ChosenItem to find the one
    // to mark.
    ChosenItem = StartingItem;
    SelectMode = 3;
    MarkLimit = 2;
    if (tree) tree->SetCheckMode(tTreeView::kRadio);
  }
  if (tree) {
    tree->SetCheckLimit(int16_t(MarkLimit));
    tree->SetItemFont(StandardControlFont());
    tree->ConfirmThroughWindow = 1;
  }
  Rebuild();
}

void tWndDataView::CollectSources(tDataRowArray& rows) { BuildDataSourceList(rows); }

// Returns the first entry of the group that suits the item's NAME. Headings are added before
// items, so this is normally the heading. With no match the result is Entries.size(), one past the
// last valid index, and callers pass it on as a parent that does not exist.
int32_t tWndDataView::FindEntry(int32_t key, const tDeviceDataIdent& ident) const {
  const tDeviceName& name = ident.Device.Name;
  const bool named = !name.IsNone() && name != tDeviceName::Zero();
  for (size_t i = 0; i < Entries.size(); ++i) {
    const tDataTreeEntry& entry = Entries[i];
    if (entry.GroupKey != key) continue;
    // A heading (no NAME of its own) takes every item of its group.
    if (!named || entry.Ident.Device.Name.IsNone() || entry.Ident.Device.Name == name) return int32_t(i);
  }
  return int32_t(Entries.size());
}

bool tWndDataView::IsItemChosen(const tDeviceDataIdent& ident) const {
  if (ListMode == kChartDataMode) {
    for (int32_t i = 0; i < Link.Boxes.Count; ++i)
      if (BoxMatchesItem(Link.Boxes[i].Ident, ident)) return true;
    return false;
  }
  // A copy, so that filling in the GPS source for an item without a device class or type leaves
  // the user's choice itself unchanged.
  tDeviceDataIdent chosen = ChosenItem;
  if (ident.Device.DeviceClass == 0 || ident.Device.DeviceType == 0) {
    tPackageGPS gps;
    gps.GetSourceSettings(chosen.Device);
  }
  return BoxMatchesItem(chosen, ident);
}

void tWndDataView::Rebuild() {
  tTreeView* tree = Tree();
  if (!tree) return;
  tree->Clear();
  Entries.clear();
  if (FirstBuild) ExpandedFlags = tFlagArray();
  // An item whose group has no heading is refused and left out.
  const auto add = [&](const tString& text, int32_t parent, bool root, uint8_t value, bool marked,
                       const tDataTreeEntry& entry) {
    // Read before the item is added, while Entries.size() is still the id that the item is about
    // to get.
    const bool expanded = ExpandedFlags.Get(int32_t(Entries.size())) != 0;
    return AddTreeItem(Entries, text, parent, root, value, marked ? 1 : 0, expanded, entry);
  };

  const bool sonar = ProductHasSonar() != 0;
  for (const tDataGroupRow& row : kDataGroups) {
    // Drops groups 5 and 6 together, as both name 5 as parent. Later headings then move up: group
    // 7 gets id 5 instead of 7, so a group key must go through FindEntry and never serve as an id.
    if (row.Parent == kSonarGroup && !sonar) continue;
    const int32_t parent = FindEntry(row.Parent, tDeviceDataIdent());
    // The non-zero heading value is what the pruning loop below goes by; items get 0 and are kept
    // though they have no children.
    add(PhraseText(row.Phrase, Language), parent, row.Own == row.Parent, kHeadingValue, false,
        tDataTreeEntry{row.Own, tDeviceDataIdent()});
  }

  tDataRowArray rows;
  CollectSources(rows);
  const tPickListOptions options{SelectMode, ClockValid != 0, false};
  for (int32_t i = 0; i < rows.Count(); ++i) {
    const tDeviceDataIdent& ident = rows.At(i);
    const int32_t key = GetDataGroup(ident);
    const int32_t parent = FindEntry(key, ident);
    const tDataValue value = GetDataValue(ident, false);
    // Left out before it is added, so a heading whose items are all unselectable counts as empty
    // below.
    if (!IsDataTypeSelectable(value.Ident, options)) continue;
    const bool marked = IsItemChosen(ident);
    const int32_t id =
        add(value.GetFullCaption(Language), parent, false, 0, marked, tDataTreeEntry{key, ident});
    if (id < 0) continue;
    if (FirstBuild && ListMode == kDataViewMode && marked) {
      // If several items match, the last one is selected.
      SelectedId = id;
      // GetParentId overwrites up with the parent's id, so this climbs to the top-level heading.
      // The flags set here keep the branch open in later rebuilds.
      for (int32_t up = id; tree->GetParentId(up, up);) ExpandedFlags.Set(up, 1);
    }
  }

  // Headings left without items go, and so do parents they leave empty.
  for (int32_t id = 0; id < int32_t(Entries.size()); ++id) {
    int32_t at = id;
    // Climbing is needed because parents have lower ids than their children. If groups 1 and 2 are
    // both empty, group 1 still has a child when its turn comes; only the removal of group 2
    // empties it. Entries is not shortened, so the remaining ids stay valid.
    while (tree->GetItemValue(at) != 0 && tree->GetChildCount(at, true) == 0) {
      int32_t parent = -1;
      const bool hasParent = tree->GetParentId(at, parent);
      tree->RemoveItem(at);
      if (!hasParent) break;
      at = parent;
    }
  }

  // Selecting opens the item's ancestors: on the first build in data view
  // mode those of the marked item.
  tree->SelectItem(SelectedId, false);
  // Comes after the selection, so that the remembered row has the last word on the scroll
  // position.
  if (!FirstBuild && ScrollRemembered) tree->SetFirstVisibleRow(RememberedRow);
  FirstBuild = 0;
}

void tWndDataView::OnControlChanged(int32_t) {
  // Saves what the next Rebuild needs to put the user back at the same place.
  if (tTreeView* tree = Tree()) {
    SelectedId = tree->GetSelectedItemId();
    RememberedRow = tree->FirstRow;
    ScrollRemembered = 1;
  }
}

void tWndDataView::OnLeftKey(bool pressed) {
  tWindow::OnLeftKey(pressed);
  // The base class handles the key first, so the flag is stored from the tree's state after it.
  if (pressed) StoreExpandedFlag();
}

void tWndDataView::OnRightKey(bool pressed) {
  tWindow::OnRightKey(pressed);
  if (pressed) StoreExpandedFlag();
}

void tWndDataView::Close() {
  tWindow::Close();
  // Without a valid pick the item found at opening stands again.
  if (ChosenItem.Data.DataType == kNoDataType) ChosenItem = StartingItem;
}

void tWndDataView::OnEditEnter(int32_t) {
  tTreeView* tree = Tree();
  // An empty tree (every heading pruned) has no selected item to take.
  if (!tree || tree->Rows().empty()) return;
  // The mark and the count are read before the tree's Select calls at the end, so they describe
  // the state before this ENTER.
  const bool marked = tree->GetSelectedItemState() != 0;
  const int32_t markedCount = tree->MarkedCount;
  const int32_t id = tree->GetSelectedItemId();
  if (id < 0 || id >= int32_t(Entries.size())) return;
  ChosenItem = Entries[size_t(id)].Ident;
  ChosenItem.Device.DeviceClass = 6;

  if (ChosenItem.Data.DataType != kNoDataType && ListMode == kChartDataMode) {
    tDataBoxOptions box;
    box.SetDefaults(ChosenItem, 1, 0, false, false, false);
    if (marked) {
      // The opener removes its box first, then the window's own copy follows. The loop runs
      // backwards because RemoveAt shifts the later boxes down, and it takes out each match, not
      // just the first.
      Link.Remove(box);
      for (int32_t i = Link.Boxes.Count - 1; i >= 0; --i)
        if (BoxMatchesItem(Link.Boxes[i].Ident, ChosenItem)) Link.Boxes.RemoveAt(i);
    } else if (markedCount < MarkLimit) {
      // With a limit of 10, a ninth mark still lets the tenth box in; at ten marks the message box
      // appears instead. The own copy must follow the opener's, as IsItemChosen sets the ticks
      // from it at the next Rebuild.
      Link.Add(box);
      Link.Boxes.Append(box);
    } else {
      const tString none[kPopupButtonSlots];
      NewChildWindow<tWndPopupBox>(this, PhraseText(kLimitTitlePhrase, Language),
                                   PhraseText(kLimitMessagePhrase, Language), kLimitBoxKind, 0, true,
                                   int16_t(0), none, false, false, none);
      FlutterKey();
    }
  }
  // A press and a release passed on to the tree, after the boxes have been dealt with. The
  // expanded flag is stored last, to catch a change they make.
  tree->Select(true);
  tree->Select(false);
  StoreExpandedFlag();
}
