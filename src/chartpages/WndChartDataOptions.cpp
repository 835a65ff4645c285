/*
 * Lets the user add, remove, resize and move the data boxes laid over a chart page. The window
 * works on the array the page itself shows, or on a loaded copy of the stored set when no page
 * shows boxes. The menu, the keys and the data view's callbacks end in ApplyDataBox, AddDataBox or
 * RemoveBoxAt, which change the array, save it and refresh the list. SelectedRow ties the list to
 * the array, and Edited is a working copy of that row's box, to be taken afresh before a change.
 * Close ends move mode, then saves and commits.
 */
#include "chartpages/WndChartDataOptions.h"

#include <algorithm>

#include "events/EventGenerator.h"
#include "format/DataLookup.h"
#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/CriticalSection.h"
#include "kernel/Phrase.h"
#include "kernel/Trace.h"
#include "n2k/pages/WndPickDataSources.h"
#include "plotter/overlays/DataOverlays.h"
#include "settings/WndDataView.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataValue.h"
#include "windows/ArrowMarker.h"
#include "windows/DropDown.h"
#include "windows/ListView.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"

namespace {

constexpr int16_t kWindowWidth = 800;
constexpr int16_t kWindowHeight = 479;  // a row short of the screen: the page behind is drawn too
constexpr int32_t kOptionsTitlePhrase = 934;
constexpr int32_t kItemColumnPhrase = 670;
constexpr int32_t kSizeColumnPhrase = 735;
constexpr int32_t kFirstSizePhrase = 125;
constexpr int32_t kSeparatorPhrase = 1380;
constexpr int16_t kSeparatorKind = 6;
constexpr int32_t kOptionsListFont = 15;
constexpr int16_t kListMargin = 5;
constexpr int16_t kListTop = 35;
// Sizes offered by the size drop-down: phrase and help phrase.
constexpr int32_t kSizeEntries[kLargestBoxSize + 1][2] = {
    {125, 974}, {126, 1079}, {127, 1078}, {128, 1077}, {129, 3}};
// Items shown without the largest size.
constexpr int32_t kDestinationType = 10;
constexpr int32_t kSteerArrowType = 12;
// The move step: 25 pixels on a press, 50 on each repeat.
constexpr int16_t kFirstStep = 25;
constexpr int16_t kLargestFirstStep = 26;
constexpr int32_t kArrowSize = 7;

enum eDirection : int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

// The window lock of a window handed to a callback, after the factory's
// window-list lock, as every way into a window takes them.
class tCallbackLocks {
public:
  // Both pointers are kept from construction, so the destructor leaves exactly the locks that were
  // entered, in reverse order. Either may be null and is then skipped.
  explicit tCallbackLocks(const tWindow& window)
      : list_(window.Factory ? &window.Factory->WindowListLock : nullptr), window_(window.WindowLock) {
    if (list_) list_->Enter();
    if (window_) window_->Enter();
  }
  ~tCallbackLocks() {
    if (window_) window_->Leave();
    if (list_) list_->Leave();
  }
  // A copy would leave the same locks a second time.
  tCallbackLocks(const tCallbackLocks&) = delete;
  tCallbackLocks& operator=(const tCallbackLocks&) = delete;

private:
  tCriticalSection* list_;
  tCriticalSection* window_;
};

// Gives null for a window of another class, and the callbacks then do nothing.
tWndChartDataOptions* AsOptionsWindow(const tRef<tWindow>& window) {
  return dynamic_cast<tWndChartDataOptions*>(window.Get());
}

// The item the box names, for the removal: data type, instance and
// modifier (255 in a stored wildcard box matches any) and NAME.
bool SameItem(const tDataBoxOptions& stored, const tDataBoxOptions& wanted) {
  const tDataIdent& s = stored.Ident.Data;
  const tDataIdent& w = wanted.Ident.Data;
  // The wildcard counts on the stored side only: a stored instance of 255 with the flag matches a
  // wanted 2, but a stored 2 does not match a wanted 255.
  const bool wildcard = (s.Flags & kDataWildcard) != 0;
  return s.DataType == w.DataType && (s.Instance == w.Instance || (wildcard && s.Instance == 255)) &&
         (s.Modifier == w.Modifier || (wildcard && s.Modifier == 255)) &&
         stored.Ident.Device.Name == wanted.Ident.Device.Name;
}

}  // namespace

tWndChartDataOptions::tWndChartDataOptions(const tWindowCreationRecord& record) : tWindow(record) {
  X = 0;
  Y = 0;
  Width = kWindowWidth;
  Height = kWindowHeight;
  Right = int16_t(X + Width - 1);
  Bottom = int16_t(Y + Height - 1);
  UpdateCoversScreen();
  Focusable = 1;
  // Changes made through this reference reach the page's boxes directly, before anything is saved.
  EditedArray = GetEditedDataOverlays();
  if (!EditedArray) {
    // No page shows boxes: the window edits the stored set alone.
    EditedArray = tRef<tDataBoxOptionsArray>::New();
    if (EditedArray) LoadDataOverlays(*EditedArray, GetDataOverlaySetIndex());
  }
}

tWndChartDataOptions::~tWndChartDataOptions() {
  SizeDropDown = nullptr;
  List = nullptr;
  controls_[0] = nullptr;
  WorkingCopy.Clear();
  EditedArray = nullptr;
}

tRef<tWindow> tWndChartDataOptions::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  tRef<tWndChartDataOptions> window = tRef<tWndChartDataOptions>::New(record);
  // The rest of the class uses the array without a check, so a window that has none is not handed
  // out.
  if (!window || !window->EditedArray) return tRef<tWindow>();
  return tRef<tWindow>(window);
}

void RegisterChartDataOptionsWindow() {
  RegisterWindowClass("tWndChartDataOptions", &tWndChartDataOptions::Create);
}

// --- opening and the list

void tWndChartDataOptions::CreateControls() {
  // At the window's fixed size the list starts at (5, 35) and measures 790 x 439.
  List = tRef<tListView>::New(PackPoint(X + kListMargin, Y + kListTop),
                              PackPoint(Width - 2 * kListMargin, Height - kListTop - kListMargin), Graphics,
                              false, 0);
  // Without a list no controls are registered; the methods that use the list test it first.
  if (!List) return;
  // ENTER on the list opens the context menu (OnEditEnter).
  List->ConfirmThroughWindow = 1;
  controls_[0] = tRef<tControl>(List);
  Controls = controls_;
  ControlCount = 1;
  Navigation = navigation_;
  Focus = 0;
}

// The steps depend on each other: SetIndex must be known before a change is saved, and the rows
// must be filled before the menu opens, because ShowContextMenu offers move, size and remove only
// when there are rows. The two commands at the end act as a press and release of ENTER, so the
// window opens with its menu showing.
void tWndChartDataOptions::OnOpen() {
  Title = tString(GetPhrase(kOptionsTitlePhrase, Language));
  TakeAreaOfPage();
  tPackageWindowFactory::LoadSettings(FactorySettings);
  SetIndex = GetDataOverlaySetIndex();
  FillList();
  HandleCommand(kCommandEnterPress, 0, 0);
  HandleCommand(kCommandEnterPress + 1, 0, 0);
}

// The boxes may occupy the window of the page's current layout.
void tWndChartDataOptions::TakeAreaOfPage() {
  tInterfaceDataStorage storage;
  int32_t mode = 0, entry = 0;
  int16_t window = 0;
  // A failed lookup here or below leaves the boxes' area as it was.
  if (storage.GetCurrentMode(mode) != 0 || storage.GetModeCurrentEntry(mode, entry) != 0) return;
  // A layout whose focus was never set shows its first window in front.
  storage.GetModeEntryFocus(mode, entry, window);
  CurrentMode = mode;
  CurrentModeEntry = entry;
  tInt32Pair id;
  tShortPair position, size;
  tDeviceDataIdent source;
  if (storage.GetModeEntryWindow(mode, entry, window, id, position, size, source) != 0) return;
  // Corners are inclusive: a window at 0 that is 800 wide ends at 799. MoveEdited stops the boxes
  // at this area.
  Boxes().Area = {position.first, position.second, int16_t(position.first + size.first - 1),
                  int16_t(position.second + size.second - 1)};
}

// Rebuilds the list and WorkingCopy from the array. It runs after each change, so it also brings
// SelectedRow back into range and refreshes Edited.
void tWndChartDataOptions::FillList() {
  WorkingCopy.Clear();
  if (!List) return;
  List->Clear();
  const int16_t split = int16_t(List->Width * 3 / 4);
  List->AddColumn(0, 0, split, kOptionsListFont);
  List->AddColumn(0, split, List->Width, kOptionsListFont);
  List->SetColumnTitle(0, tString(GetPhrase(kItemColumnPhrase, Language)));
  List->SetColumnTitle(1, tString(GetPhrase(kSizeColumnPhrase, Language)));
  tDataBoxOptionsArray& boxes = Boxes();
  for (int32_t i = 0; i < boxes.Count; ++i) {
    const tDataBoxOptions& box = boxes[i];
    WorkingCopy.Append(box);
    List->AddCell(0, GetDataValue(box.Ident, false).GetFullCaption(Language), true, 0);
    // A size outside the named range still adds a cell, an empty one, so that both columns keep
    // one cell per box.
    const bool named = box.Size >= 0 && box.Size <= kLargestBoxSize;
    List->AddCell(1, named ? tString(GetPhrase(kFirstSizePhrase + box.Size, Language)) : tString(), true, 0);
  }
  if (boxes.Count <= 0) return;
  // Rows may have gone since the last fill: with SelectedRow 3 and two boxes left, row 1 is
  // selected.
  SelectedRow = int16_t(std::clamp<int32_t>(SelectedRow, 0, boxes.Count - 1));
  List->ScrollToRow(SelectedRow, false);
  if (boxes.GrowToReach(SelectedRow)) Edited = boxes[SelectedRow];
}

void tWndChartDataOptions::OnOptionsChanged() { FillList(); }

void tWndChartDataOptions::OnEditEnter(int32_t) {
  HandleCommand(kCommandMenuPress, 0, 0);
  HandleCommand(kCommandMenuPress + 1, 0, 0);
}

// --- the menu

void tWndChartDataOptions::AddMenuEntry(int32_t phrase, int32_t help, int16_t kind, int32_t command) {
  // An entry that finds the array full is dropped without notice, so enlarge MenuEntries when
  // adding to the longest menu.
  if (MenuEntryCount >= int32_t(std::size(MenuEntries))) return;
  // The position in this array is the index that OnMenuCommand and OnDropDownSelected get back, so
  // separators take up an index as well.
  MenuEntries[MenuEntryCount++] = tPopupMenuItem{phrase, help, kind, 0, command, 0};
}

void tWndChartDataOptions::ShowContextMenu() {
  MenuEntryCount = 0;
  auto separator = [this] {
    AddMenuEntry(kSeparatorPhrase, kSeparatorPhrase, kSeparatorKind, kDataOptionsNoCommand);
  };
  const bool rows = List && List->GetRowCount() > 0;
  // While a box is being moved, only its size and the end of moving are offered; adding or
  // removing would shift the rows under the selected box.
  if (Moving) {
    AddMenuEntry(735, 1221, 5, kDataOptionsSize);
    separator();
    AddMenuEntry(717, 931, 1, kDataOptionsStopMoving);
  } else {
    if (rows) {
      AddMenuEntry(991, 132, 0, kDataOptionsMove);
      AddMenuEntry(735, 1221, 5, kDataOptionsSize);
    }
    AddMenuEntry(892, 133, 0, kDataOptionsAdd);
    if (rows) AddMenuEntry(1046, 134, 1, kDataOptionsRemove);
    separator();
    AddMenuEntry(584, 585, 0, kDataOptionsSources);
    separator();
    AddMenuEntry(950, 1088, 1, kDataOptionsClose);
  }
  ShowMenu(MenuEntries, MenuEntryCount, 0);
}

// Fills the drop-down that belongs to the menu's size entry and keeps a reference to it, from
// which ApplySize reads the choice. The entries follow the size values in order, so an entry's
// index is the size itself.
void tWndChartDataOptions::OnDropDownSelected(tRef<tControl> control, int32_t index) {
  if (index < 0 || index >= MenuEntryCount || MenuEntries[index].Value != kDataOptionsSize) return;
  tDropDownBox* box = dynamic_cast<tDropDownBox*>(control.Get());
  if (!box) return;
  box->Clear();
  const int32_t type = Edited.Ident.Data.DataType;
  // For these two types the list ends one entry early, which leaves out the largest size.
  const int32_t sizes =
      type == kDestinationType || type == kSteerArrowType ? kLargestBoxSize : kLargestBoxSize + 1;
  for (int32_t i = 0; i < sizes; ++i)
    box->AddItem(tString(GetPhrase(kSizeEntries[i][0], Language)),
                 tString(GetPhrase(kSizeEntries[i][1], Language)));
  // A stored size that is not on offer leaves the drop-down without a choice made here.
  if (Edited.Size >= 0 && Edited.Size < sizes) box->SelectItem(int16_t(Edited.Size));
  box->SetVisible(true);
  SizeDropDown = tRef<tDropDownBox>(box);
}

void tWndChartDataOptions::OnMenuCommand(int32_t item, int32_t action) {
  if (item < 0 || item >= MenuEntryCount) return;
  switch (MenuEntries[item].Value) {
    case kDataOptionsMove: StartMoving(); break;
    case kDataOptionsSize: ApplySize(); break;
    case kDataOptionsAdd: OpenDataView(); break;
    case kDataOptionsRemove: RemoveCurrentDataBox(); break;
    case kDataOptionsSources: NewChildWindow<tWndPickDataSources>(this, uint8_t(0), uint8_t(1)); break;
    case kDataOptionsStopMoving: StopMoving(); break;
    case kDataOptionsClose: Close(); break;
    default: break;
  }
}

// The page lays its boxes out and measures them as it draws: the box of the
// selected row as it stands now is the one changed.
void tWndChartDataOptions::TakeSelectedBox() {
  tDataBoxOptionsArray& boxes = Boxes();
  // If the row no longer exists, Edited keeps its former contents.
  if (SelectedRow < boxes.Count) Edited = boxes[SelectedRow];
}

void tWndChartDataOptions::StartMoving() {
  // Edited is written back whole by ApplyDataBox, so an older copy would undo the position and
  // measures the page has set since.
  TakeSelectedBox();
  Moving = 1;
  SetDataOverlaysEditing(true);
  Edited.Flags |= kBoxSelected;
  ApplyDataBox(Edited);
  RequestRedraw();
}

void tWndChartDataOptions::StopMoving() {
  TakeSelectedBox();
  Moving = 0;
  SetDataOverlaysEditing(false);
  Edited.Flags &= uint16_t(~kBoxSelected);
  ApplyDataBox(Edited);
  RequestRedraw();
}

void tWndChartDataOptions::ApplySize() {
  if (!SizeDropDown) return;
  const int32_t size = SizeDropDown->GetSelectedIndex();
  // Released before the choice is tested, so one drop-down is applied at most once.
  SizeDropDown = nullptr;
  if (size < 0) return;
  TakeSelectedBox();
  Edited.Size = size;
  ApplyDataBox(Edited);
}

tRef<tWindow> tWndChartDataOptions::OpenDataView() {
  tDataBoxCallbacks callbacks;
  // Each callback carries its own reference to this window, which keeps the window alive for as
  // long as the data view holds the callbacks.
  const tRef<tWindow> self(this);
  callbacks.Add = {&AddCallback, self};
  callbacks.Remove = {&RemoveCallback, self};
  callbacks.Update = {&UpdateCallback, self};
  callbacks.Boxes = Boxes();
  return tRef<tWindow>(tWndDataView::tWndDataViewWithOptions(this, callbacks));
}

// --- changing the boxes

void tWndChartDataOptions::ApplyDataBox(tDataBoxOptions box) {
  // The fixed-size flag follows Size on every write, so callers set the size alone. The box is
  // passed by value: the caller's copy does not change here, and Edited takes the stored result
  // when the list is refilled.
  if (box.Size == kFixedBoxSize)
    box.Flags |= kBoxFixedSize;
  else
    box.Flags &= uint16_t(~kBoxFixedSize);
  tDataBoxOptionsArray& boxes = Boxes();
  // Whatever changes the boxes in this class also sets DrawCount back to 0; keep to this in new
  // code.
  boxes.DrawCount = 0;
  if (!boxes.GrowToReach(SelectedRow)) return;
  boxes[SelectedRow] = box;
  SaveDataOverlays(SetIndex, boxes);
  // Refreshes this window alone, whereas adding, removing and closing announce the change through
  // the group manager.
  OnOptionsChanged();
}

bool tWndChartDataOptions::AddDataBox(const tDataBoxOptions& box) {
  tDataBoxOptionsArray& boxes = Boxes();
  // A full page refuses the box with a key flutter and changes nothing.
  if (boxes.Count >= kMaxDataBoxes) {
    DebugPrint("ChartDataOptions: a page holds at most %d data boxes\n", int(kMaxDataBoxes));
    FlutterKey();
    return false;
  }
  if (!boxes.Append(box)) return false;
  boxes.DrawCount = 0;
  SaveDataOverlays(SetIndex, boxes);
  tInterfaceGroupManager().OptionsChanged();
  FillList();
  return true;
}

void tWndChartDataOptions::RemoveBoxAt(int32_t index) {
  tDataBoxOptionsArray& boxes = Boxes();
  // Also covers removal from an empty list, where SelectedRow points at no box.
  if (index < 0 || index >= boxes.Count) return;
  boxes.RemoveAt(index);
  boxes.DrawCount = 0;
  // Keeps the selection on the same box when an earlier one goes: with row 2 selected, removing
  // row 1 selects row 1. Removing the selected row selects the one before it, or stays at 0.
  if (SelectedRow >= index && SelectedRow > 0) --SelectedRow;
  SaveDataOverlays(SetIndex, boxes);
  tInterfaceGroupManager().OptionsChanged();
  FillList();
}

// Removes the first match only, so a second box with the same item stays. It returns at once,
// because the removal shifts the boxes the loop is counting through.
void tWndChartDataOptions::RemoveDataBox(const tDataBoxOptions& box) {
  const tDataBoxOptionsArray& boxes = Boxes();
  for (int32_t i = 0; i < boxes.Count; ++i)
    if (SameItem(boxes[i], box)) {
      RemoveBoxAt(i);
      return;
    }
}

void tWndChartDataOptions::RemoveCurrentDataBox() { RemoveBoxAt(SelectedRow); }

// The three callbacks are static and get the window as an argument. They come from the data view
// and not through this window's own key or menu handling, so each takes the locks itself before it
// touches the boxes.
void tWndChartDataOptions::AddCallback(const tRef<tWindow>& window, const tDataBoxOptions& box) {
  if (tWndChartDataOptions* options = AsOptionsWindow(window)) {
    tCallbackLocks locks(*options);
    options->AddDataBox(box);
  }
}

void tWndChartDataOptions::RemoveCallback(const tRef<tWindow>& window, const tDataBoxOptions& box) {
  if (tWndChartDataOptions* options = AsOptionsWindow(window)) {
    tCallbackLocks locks(*options);
    options->RemoveDataBox(box);
  }
}

void tWndChartDataOptions::UpdateCallback(const tRef<tWindow>& window, const tDataBoxOptions& box) {
  if (tWndChartDataOptions* options = AsOptionsWindow(window)) {
    tCallbackLocks locks(*options);
    options->ApplyDataBox(box);
  }
}

// --- keys

void tWndChartDataOptions::OnUpKey(bool pressed) {
  // The up and down keys move the box in move mode and choose a row otherwise.
  if (Moving)
    ArrowKey(kUp, pressed);
  else
    SelectRowOnRelease(false, pressed);
}

void tWndChartDataOptions::OnDownKey(bool pressed) {
  if (Moving)
    ArrowKey(kDown, pressed);
  else
    SelectRowOnRelease(true, pressed);
}

void tWndChartDataOptions::OnLeftKey(bool pressed) { ArrowKey(kLeft, pressed); }
void tWndChartDataOptions::OnRightKey(bool pressed) { ArrowKey(kRight, pressed); }

void tWndChartDataOptions::SelectRowOnRelease(bool down, bool pressed) {
  // A press, repeated or not, selects nothing. The release replays a full press and release
  // through the base class, so the list moves one row however long the key was held.
  if (pressed) {
    MoveStep = 0;
    return;
  }
  if (down) {
    tWindow::OnDownKey(true);
    tWindow::OnDownKey(false);
  } else {
    tWindow::OnUpKey(true);
    tWindow::OnUpKey(false);
  }
  if (!List) return;
  // Read back after the base class has moved the list, since the list decides where its ends are.
  SelectedRow = int16_t(List->GetSelectedIndex());
  tDataBoxOptionsArray& boxes = Boxes();
  if (boxes.Count > 0 && boxes.GrowToReach(SelectedRow)) Edited = boxes[SelectedRow];
  Redraw();
}

void tWndChartDataOptions::ArrowKey(int32_t direction, bool pressed) {
  if (!pressed) {
    // A release ends the held key; outside move mode left and right have
    // no use here.
    MoveStep = 0;
    if (!Moving && (direction == kLeft || direction == kRight)) FlutterKey();
    return;
  }
  if (!Moving) {
    MoveStep = 0;
    return;
  }
  // Two steps of growth and no more: 0 becomes 25 on the press, 25 becomes 50 on the first repeat,
  // and 50 is no longer below 26. The release sets it back to 0.
  if (MoveStep < kLargestFirstStep) MoveStep = int16_t(MoveStep + kFirstStep);
  // The page's latest measures are needed, as MoveEdited works from the box's edges.
  TakeSelectedBox();
  MoveEdited(direction);
  ApplyDataBox(Edited);
}

// Shifts Edited by MoveStep, or puts it flush with the area's edge when a whole step would cross
// it. Only Edited changes; ArrowKey stores it.
void tWndChartDataOptions::MoveEdited(int32_t direction) {
  const tRect& area = Boxes().Area;
  tDataBoxOptions& box = Edited;
  const int32_t step = MoveStep;
  // With these flags X or Y names the box's right or bottom edge instead of its left or top. A box
  // 100 wide that is stopped at a left border of 0 therefore gets X 100 with the flag and 0
  // without it.
  const bool right = (box.Flags & kBoxRightEdge) != 0, bottom = (box.Flags & kBoxBottomEdge) != 0;
  bool blocked = false;
  switch (direction) {
    case kLeft:
      if (box.Left() - step >= area.x1) {
        box.X = int16_t(box.X - step);
      } else {
        box.X = int16_t(right ? area.x1 + box.Width : area.x1);
        blocked = true;
      }
      break;
    case kRight:
      if (box.Right() + step <= area.x2) {
        box.X = int16_t(box.X + step);
      } else {
        box.X = int16_t(right ? area.x2 : area.x2 - box.Width);
        blocked = true;
      }
      break;
    case kUp:
      if (box.Top() - step >= area.y1) {
        box.Y = int16_t(box.Y - step);
      } else {
        box.Y = int16_t(bottom ? area.y1 + box.Height : area.y1);
        blocked = true;
      }
      break;
    default:
      if (box.Bottom() + step <= area.y2) {
        box.Y = int16_t(box.Y + step);
      } else {
        box.Y = int16_t(bottom ? area.y2 : area.y2 - box.Height);
        blocked = true;
      }
      break;
  }
  // A box put on the edge is placed by the user as much as a moved one.
  box.Flags |= kBoxPlacedByUser;
  // The step is 25 only on the first press, so a key held against the border flutters at most
  // once.
  if (blocked && step == kFirstStep) FlutterKey();
}

void tWndChartDataOptions::OnExitKey(bool pressed) {
  if (!pressed) Close();
}

// --- drawing and closing

void tWndChartDataOptions::Draw() {
  // In move mode the list is not drawn; only a frame with four arrows goes around the box, and
  // only in one blink phase.
  if (!Moving) {
    tWindow::Draw();
    return;
  }
  tDataBoxOptionsArray& boxes = Boxes();
  if (!boxes.GrowToReach(SelectedRow)) return;
  // Taken on every pass, before the blink test, so that Edited follows the page even while the
  // frame is hidden.
  Edited = boxes[SelectedRow];
  if (!Graphics || !EventGenerator().BlinkPhase()) return;
  const tDataBoxOptions& box = Edited;
  // The frame stands a few pixels outside the box, so a box at the border would push it off the
  // screen without the clamp.
  const int32_t x1 = std::clamp(box.Left() - 5, 0, 800), y1 = std::clamp(box.Top() - 3, 0, 479);
  const int32_t x2 = std::clamp(box.Right() + 5, 0, 799), y2 = std::clamp(box.Bottom() + 2, 0, 479);
  tPackageGraphics& g = *Graphics;
  g.SetClipRect({0, 0, 799, 479});
  g.SetColour(kSlotDraw, 10);
  g.SetColourDirect(kSlotFill, 0);
  g.SetColourDirect(7, 15);
  g.DrawBox(x1, y1, x2, y2, 15);
  g.SetColourDirect(kSlotDraw, 0);
  const int32_t midX = (x1 + x2) / 2, midY = (y1 + y2) / 2;
  DrawArrowMarker(g, {int16_t(x1 + 9), int16_t(midY)}, 90, kArrowSize);
  DrawArrowMarker(g, {int16_t(x2 - 9), int16_t(midY)}, 270, kArrowSize);
  DrawArrowMarker(g, {int16_t(midX), int16_t(y1 + 9)}, 180, kArrowSize);
  DrawArrowMarker(g, {int16_t(midX), int16_t(y2 - 9)}, 0, kArrowSize);
  // No state was saved above, so the colour slots changed for the frame are set again by hand for
  // whatever draws next.
  g.SetColour(kSlotDraw, 7);
  g.SetColour(kSlotFill, 6);
  g.SetColour(7, 1);
}

// Move mode ends with the window: no box stays selected, no page keeps
// laying its boxes out at every pass.
void tWndChartDataOptions::LeaveMoveMode() {
  if (!Moving) return;
  Moving = 0;
  SetDataOverlaysEditing(false);
  tDataBoxOptionsArray& boxes = Boxes();
  // Clears the mark on all boxes, not just the selected row. Nothing is saved here; Close does
  // that straight afterwards.
  for (int32_t i = 0; i < boxes.Count; ++i) boxes[i].Flags &= uint16_t(~kBoxSelected);
  boxes.DrawCount = 0;
}

// The order matters: move mode ends first, so that no box is stored as selected, then the set is
// saved and both records are committed, and only then are the other windows told and this one
// closed. A repeated call returns at once.
void tWndChartDataOptions::Close() {
  if (CloseRequested) return;
  LeaveMoveMode();
  SaveDataOverlays(SetIndex, Boxes());
  tInterfaceDataStorage storage;
  int32_t id = kDataOverlaysRecord;
  storage.CommitObject(id, SetIndex);
  id = kDisplaySettingsRecord;
  storage.CommitObject(id, 0);
  tInterfaceGroupManager().OptionsChanged();
  tWindow::Close();
}
