/*
 * Shows the stored waypoints as a scrolling list with symbol, name, position and, if asked for,
 * distance, either as a managing page with a menu or as a picker that reports one slot to its
 * requester. Rows come in two steps: RebuildList asks the event generator for a sort and lays out
 * the columns, and FillRows later copies the answer into items_ and the list. Until then
 * SortOutstanding is set and Draw paints a notice over the empty list. The answer is taken from
 * the sorted event, or from the reply cache at a draw or a position fix. Questions are answered
 * later through OnDialogResult, with Pending telling which one was open.
 */
#include "userdata/pages/WndGPSWaypoints.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "chartpages/GPSPageValues.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "gps/CourseLine.h"
#include "gps/PositionFormat.h"
#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Collation.h"
#include "kernel/Maths.h"
#include "kernel/StringNumbers.h"
#include "kernel/Time.h"
#include "kernel/UnitOptions.h"
#include "plotter/PackagePlotter.h"
#include "plotter/PlotterOptions.h"
#include "settings/WndKeyboard.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "userdata/WaypointDeletion.h"
#include "userdata/WaypointSortMode.h"
#include "userdata/pages/UserDataListPage.h"
#include "userdata/pages/WndExchangeUserData.h"
#include "userdata/pages/WndGPSEditWaypoint.h"
#include "userdata/pages/WndGPSWaypointData.h"
#include "windows/DropDown.h"
#include "windows/ListView.h"
#include "windows/WndPopupBox.h"

using namespace waypointpages;

namespace {

// InterestList points at this array. OnEvent has a case for each of these values, so the array and
// the switch have to change together.
constexpr int32_t kListEvents[] = {12, 43, kUserDataChanged, 77, 78, 79, 80, 81};
enum : int32_t {
  kFixEvent = 12,
  kStoredWaypointsChanged = 43,
  kListNewWaypointEvent = 77,
  kFindTextChanged = 78,
  kFindLeft = 79,
  kFindAccepted = 80,
  kSorted = 81,
};

constexpr int32_t kListFont = 15;
constexpr int32_t kListTitle = 779, kPickerTitle = 726;
constexpr int32_t kDistancePhrase = 650, kSymbolPhrase = 976, kPositionPhrase = 190;
constexpr int32_t kSortingPhrase = 449;
constexpr int32_t kSeparator = 1380;
constexpr int32_t kPlainLine = 0, kLeaveLine = 1, kListLine = 5, kSeparatorLine = 6;
constexpr int32_t kInfoIcon = 72, kQuestionIcon = 74;
// "Delete waypoint" / "Delete waypoint [name]?", "Delete the waypoint." or
// "Keep the waypoint.".
constexpr int32_t kDeleteWaypointTitle = 945;
constexpr int32_t kDeleteWaypointHelp = 1024, kKeepWaypointHelp = 1017;
// "Delete all" / "Delete every waypoint that no route uses?" and its help.
constexpr int32_t kDeleteAllTitle = 942, kDeleteAllMessage = 899, kDeleteAllHelp = 1023;
// The sort orders: "Sort by distance" and "Name", with their helps.
constexpr int32_t kSortByDistancePhrase = 994, kSortByDistanceHelp = 741, kSortByNameHelp = 740;
// "Waiting for data..." / "Stopping navigation...": while delete-all ends the navigation.
constexpr int32_t kWaitingTitle = 1570, kStoppingNavigationMessage = 575;
constexpr int32_t kSelfClosing = -1000;
constexpr int32_t kFindTitle = 478;
constexpr int16_t kLongestName = 25;
// The shortest time between two refreshes of the visible distances made from RefreshBeforeDraw.
constexpr int32_t kDistanceRefreshMs = 1001;
constexpr int32_t kBoxRaised = 4;
constexpr int32_t kNoticeText = 7;
// Two units the same letter, ignoring case and accents; units without a
// collation weight only match themselves.
bool SameBaseLetter(tUnit a, tUnit b) {
  const uint16_t wa = CollationWeightA(a);
  return wa != 0 ? wa == CollationWeightA(b) : a == b;
}

// The widest position the position column is measured on.
constexpr tMercatorPoint kWidestPosition{1073741823, 19970325};

// A unit outside 0 to 5 falls back to entry 1 of the phrase table, so a bad setting cannot index
// past its end.
tString UnitPhrase(int32_t unit, int32_t language) {
  return Phrase(kDistanceUnitPhrases[unit >= 0 && unit < 6 ? unit : 1], language);
}

tString PositionText(const tPositionFormat& format, const tMercatorPoint& position) {
  tString line1, line2;
  FormatPositionTwoLines(format, MercatorToLatLon(position), line1, line2);
  line1.AppendChar('\n');
  line1.Append(line2);
  return line1;
}

int16_t TextWidth(const tString& text) {
  tShortPair size;
  tInterfaceGraphics().GetTextWidth(kListFont, text, false, size);
  return size.first;
}

// The great circle distance comes in nautical miles, and factor turns it into the unit the column
// shows.
double DistanceTo(const tLatLon& vessel, const tMercatorPoint& position, double factor) {
  const tLatLon place = MercatorToLatLon(position);
  return GreatCircleDistanceNm(vessel.latitude, vessel.longitude, place.latitude, place.longitude) * factor;
}

// Gives FindInSortedList the name of a row, with the page itself passed as the context. An index
// that is not listed yields an empty text instead of reading outside items_.
void FetchRowName(void* context, int32_t index, tString& text) {
  auto* page = static_cast<tWndGPSWaypoints*>(context);
  text = page->Listed(index) ? page->Row(index).Name : tString();
}

}  // namespace

// Static, so the choice outlives the page and the next one opened can start from it. -1 means that
// nothing is remembered.
int16_t tWndGPSWaypoints::RememberedWaypoint = -1;

tWndGPSWaypoints::tWndGPSWaypoints(tWindow* parent, const tInt32Pair& id, const tString& title,
                                   bool distanceColumn, int32_t use)
    : tWindow(parent, id, 0, 0, 800, 480, false, true) {
  Initialise(title, distanceColumn, use);
}

tWndGPSWaypoints::tWndGPSWaypoints(const tWindowCreationRecord& record, const tString& title,
                                   bool distanceColumn, int32_t use)
    : tWindow(record) {
  Initialise(title, distanceColumn, use);
}

tWndGPSWaypoints::tWndGPSWaypoints(tWindow* parent, const tWaypointPickRequest& request, const tString& title,
                                   bool distanceColumn, int32_t use)
    : tWindow(parent, tInt32Pair{kGroupDialogs, use}, 0, 0, 800, 480, false, true),
      Request(request),
      Picker(true) {
  Initialise(title, distanceColumn, use);
}

// Controls points at this object's own controls_ array, so it is cleared here, before that array
// is destroyed.
tWndGPSWaypoints::~tWndGPSWaypoints() {
  items_ = nullptr;
  sortDropDown_ = nullptr;
  controls_[0] = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

// The setup shared by the three constructors. It asks for no sort; that waits for the first
// RefreshBeforeDraw.
void tWndGPSWaypoints::Initialise(const tString& title, bool distanceColumn, int32_t use) {
  Focusable = 1;
  Title = title;
  Use = use;
  // Keeps a Picker already set by the request constructor, whose use may be some other value, and
  // also sets it for the two picker uses.
  Picker = Picker || use == kWaypointPickerUse || use == kWaypointPickerByNameUse;
  DistanceColumn = distanceColumn;
  ForceByName = use == kWaypointPickerByNameUse;
  ByName = ReadWaypointSortMode(ForceByName) == kSortWaypointsByName;
  InterestList = kListEvents;
  InterestCount = int16_t(std::size(kListEvents));
  Controls = controls_;
  Navigation = navigation_;
  int16_t count = 0;
  tInterfaceDataStorage().GetWaypointCount(count);
  // Until FillRows runs this is the number of stored waypoints, while items_ is still empty. A
  // positive rowCount_ alone therefore does not prove that a row can be read; check Listed or
  // items_ as well.
  rowCount_ = count;
}

tRef<tWindow> tWndGPSWaypoints::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  // Without a resource id the plain list is made. An id other than the two picker uses ends up
  // there too.
  const int32_t id = record.ResourceId ? record.ResourceId->Second : kWaypointListUse;
  if (id == kWaypointPickerUse || id == kWaypointPickerByNameUse) {
    tRef<tWndGPSWaypoints> picker =
        tRef<tWndGPSWaypoints>::New(record, Phrase(kPickerTitle, record.Language), false, id);
    if (picker) picker->Picker = true;
    return tRef<tWindow>(picker);
  }
  return tRef<tWindow>(
      tRef<tWndGPSWaypoints>::New(record, Phrase(kListTitle, record.Language), false, kWaypointListUse));
}

tListView* tWndGPSWaypoints::List() const { return dynamic_cast<tListView*>(controls_[0].Get()); }

int32_t tWndGPSWaypoints::SelectedRow() const {
  const tListView* list = List();
  return list ? list->GetSelectedIndex() : -1;
}

// Turns the selected row into the storage slot of its waypoint, or -1 when no listed row is
// selected. Rows change with each sort while slots identify the waypoint, so whatever must survive
// a rebuild is kept as a slot.
int32_t tWndGPSWaypoints::SelectedSlot() const {
  const int32_t row = SelectedRow();
  return Listed(row) ? items_[row].Slot : -1;
}

void tWndGPSWaypoints::CreateControls() {
  const int16_t margin = 5, titles = 30;
  // In an 800 by 480 window the list starts 75 below the top and is 790 wide and 400 high, which
  // leaves a margin of 5 at the sides and at the bottom.
  auto list = tRef<tListView>::New(PackPoint(int16_t(X + margin), int16_t(Y + 2 * titles + 3 * margin)),
                                   PackPoint(int16_t(Width - 10), int16_t(Height - 80)), Graphics, false, 0);
  if (!list) return;
  list->SetHorizontalScroll(false);
  controls_[0] = tRef<tControl>(list);
  ControlCount = 1;
  Focus = 0;
}

void tWndGPSWaypoints::OnOpen() {
  LayerHintShown = false;
  tUnitOptions units;
  LoadUnitOptions(units);
  // The unit has to be known before RefreshBeforeDraw below, because RebuildList puts it into the
  // column title and measures the column with it.
  DistanceUnit = units.S[kDistanceSelector];
  if (tListView* list = List()) {
    list->Enabled = rowCount_ > 0 ? 1 : 0;
    list->SetFocus(true);
    list->BeginEdit(true);
    Editing = 1;
  }
  // A tab of a tabbed page is drawn by the page, never through its own
  // Draw: the first sort is asked for here.
  RefreshBeforeDraw();
}

// Empties the list, asks for a new sort and builds the columns again; the rows follow in FillRows.
// The argument is a slot, not a row, and waits in SelectSlot until the answer arrives. If
// waypoints are stored, items_ and rowCount_ keep describing the old rows until then.
void tWndGPSWaypoints::RebuildList(int32_t select) {
  // Cleared first, because the rebuild reads the store as it is now and so covers each change
  // noted before it.
  StoreChanged = false;
  SelectSlot = int16_t(select);
  tListView* list = List();
  if (list) list->Clear();
  int16_t count = 0;
  tInterfaceDataStorage().GetWaypointCount(count);
  if (count <= 0) {
    // An older sort's answer would bring back what was just deleted.
    EventGenerator().ReplyCache.ClearWaypointSearch();
    // No sort is asked for when the store is empty, so no answer will come to lower these flags.
    // They are lowered here, or the sorting notice would stay up.
    SortOutstanding = false;
    FirstFillPending = false;
    rowCount_ = 0;
    items_ = nullptr;
  } else {
    tRef<tWaypointListItem> entries;
    if (entries.Create(count)) {
      SortOutstanding = true;
      tEventGenerator& generator = EventGenerator();
      // Clears the previous search before the new one is asked for, so that TakeAnsweredSort does
      // not mistake an older answer for this one.
      generator.ReplyCache.ClearWaypointSearch();
      tWaypointSort sort;
      sort.Entries = entries;
      sort.Count = count;
      sort.ByName = ByName ? 1 : 0;
      generator.ReplyCache.SortWaypointList(sort);
    }
  }
  if (!list) return;
  list->Enabled = rowCount_ > 0 ? 1 : 0;
  tString distanceTitle, distanceSample;
  if (DistanceColumn) {
    distanceTitle =
        Phrase(kDistancePhrase, Language) + tString("(") + UnitPhrase(DistanceUnit, Language) + tString(")");
    distanceSample = Phrase(kDistancePhrase, Language) + tString("()") + UnitPhrase(DistanceUnit, Language);
  }
  const tString position = PositionText(MakePositionFormat(Language), kWidestPosition) + tString("  ");
  // The columns are laid out from the right edge: o is where the distance starts and m where the
  // position starts, and the name gets what is left. With a width of 790, a distance sample of 100
  // and a position of 150, o is 790 - 11 - 100 - 10 = 669 and m is 669 - 150 - 10 = 509, so the
  // name ends at 508.
  const int16_t width = int16_t(list->X2 - list->X1 + 1);
  const int16_t o = int16_t(width - 11 - TextWidth(distanceSample) - 10);
  const int16_t m = int16_t(o - TextWidth(position) - 10);
  const int16_t symbol = int16_t(TextWidth(Phrase(kNamePhrase, Language)) + 10);
  list->AddColumn(1, 0, symbol, kListFont);
  list->AddColumn(0, symbol, int16_t(m - 1), kListFont);
  list->AddColumn(0, m, int16_t(o - 1), kListFont);
  list->AddColumn(0, o, int16_t(width - 12), kListFont);
  list->SetColumnTitle(0, Phrase(kSymbolPhrase, Language));
  list->SetColumnTitle(1, Phrase(kNamePhrase, Language));
  list->SetColumnTitle(2, Phrase(kPositionPhrase, Language));
  list->SetColumnTitle(3, distanceTitle);
  // Rows hold the two lines of a position.
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  tInterfaceGraphics().GetFontMetrics(kListFont, lineHeight, topOffset, pixelSize, outline);
  // Room for two text lines plus 12: a line height of 20 gives 52. Taking the maximum means a
  // rebuild never makes the rows lower than they already are.
  list->RowHeight = std::max<int16_t>(list->RowHeight, int16_t(2 * lineHeight + 12));
  RefillNeeded = false;
  ColumnsBuilt = true;
}

// Replaces the rows with the answer in the reply cache and lowers SortOutstanding and
// FirstFillPending. It needs the columns from RebuildList and does nothing before they exist.
void tWndGPSWaypoints::FillRows() {
  if (!ColumnsBuilt) return;
  tEventGenerator& generator = EventGenerator();
  int32_t count = 0;
  tRef<tWaypointListItem> entries;
  {
    // The count and the entries are taken under one lock so that both belong to the same answer.
    // The slower work on the list is done after the lock is released.
    tLockScope lock(generator.Lock);
    count = generator.ReplyCache.SortedList.Filled;
    entries = generator.ReplyCache.SortedList.Entries;
  }
  tListView* list = List();
  if (!list) return;
  // If rows are still showing, the present selection wins over the slot given to RebuildList.
  // SelectedSlot looks the row up in items_, so this must come before items_ is replaced below.
  if (list->GetRowCount() > 0) {
    const int32_t slot = SelectedSlot();
    if (slot >= 0) SelectSlot = int16_t(slot);
  }
  list->ClearRows();
  items_ = entries;
  rowCount_ = entries ? count : 0;
  const tPositionFormat format = MakePositionFormat(Language);
  // Stays 0 when no item has the wanted slot, for instance after it was deleted, so the first row
  // is selected then.
  int32_t noted = 0;
  for (int32_t i = 0; i < rowCount_; ++i) {
    const tWaypointListItem& item = items_[i];
    list->AddValueCell(0, 0, item.Icon);
    list->AddCell(1, item.Name, true, 0);
    list->AddCell(2, PositionText(format, item.Position), true, 0);
    if (DistanceColumn) list->AddCell(3, FormatNumberAutoDecimals(item.Distance, false), true, 0);
    if (item.Slot == SelectSlot) noted = i;
  }
  list->Enabled = rowCount_ > 0 ? 1 : 0;
  // While the find keyboard is open its text decides the selection. This call reads items_ and the
  // list rows, so it has to come after both are filled.
  if (FindKeyboardOpen) {
    FollowFindKeyboard();
  } else if (rowCount_ > 0) {
    SelectRow(std::min(noted, rowCount_ - 1));
  }
  FirstFillPending = false;
  SortOutstanding = false;
  if (RememberedWaypoint < 0 && rowCount_ > 0) RememberedWaypoint = int16_t(SelectedSlot());
  RequestRedraw();
  // A tab is shown by its tabbed page.
  if (DrawingSuppressed && Parent) Parent->RequestRedraw();
}

// Scrolls the row to the top and selects it. A row outside the filled list, such as -1, leaves the
// selection as it was.
void tWndGPSWaypoints::SelectRow(int32_t row) {
  tListView* list = List();
  if (!list || row < 0 || row >= list->GetRowCount()) return;
  list->SetFirstVisibleRow(row);
  list->SelectedRow = row;
}

// Waypoints changed elsewhere (one received on NMEA 0183, another page):
// the open list shows what the store holds, its selection kept. Not before
// the first fill, which reads the store anyway, nor while a question waits:
// its answer acts on the rows it named.
void tWndGPSWaypoints::FollowStore() {
  if (!StoreChanged || FirstFillPending || Pending != kNoQuestion) return;
  RefillNeeded = true;
  // With a sort under way the list has already been emptied and its selection says nothing, so the
  // slot asked for last is passed on again.
  RebuildList(SortOutstanding ? SelectSlot : SelectedSlot());
}

// Does what is due before the page shows: follows store changes, starts the first sort and
// refreshes the visible distances. FirstFillPending stays set until the answer is in, so the check
// of SortOutstanding keeps repeated draws from asking for the same sort again.
void tWndGPSWaypoints::RefreshBeforeDraw() {
  FollowStore();
  if (FirstFillPending && !SortOutstanding) {
    tEventGenerator& generator = EventGenerator();
    int16_t selected = -1;
    {
      tLockScope lock(generator.Lock);
      const int32_t instance = tPackageEventGenerator::GetChartCursor().Instance;
      // Each of the four chart instances has its own selection; an instance outside 0 to 3 uses
      // the first.
      const tSlotSelection& chosen =
          generator.ReplyCache.Waypoint[instance >= 0 && instance < 4 ? instance : 0];
      if (chosen.Found) selected = chosen.Slot;
    }
    // A waypoint chosen on the chart is selected first. Without one, distance order forgets the
    // remembered slot and starts at the first row, while name order returns to it.
    if (selected >= 0)
      RememberedWaypoint = selected;
    else if (!ByName)
      RememberedWaypoint = -1;
    RebuildList(RememberedWaypoint);
  }
  const uint32_t now = GetMilliseconds();
  // Unsigned subtraction keeps the interval right when the millisecond counter wraps: with a last
  // refresh at 4294967040 and now at 100 the difference is 356. During a sort the list is empty
  // while items_ may still hold old rows, so the refresh waits.
  if (!SortOutstanding && now - LastDistanceRefresh >= uint32_t(kDistanceRefreshMs)) {
    UpdateVisibleDistances();
    LastDistanceRefresh = now;
  }
}

// Recalculates the distances of the rows in view from the present vessel position. The rows are
// not sorted again, so in distance order they stay where the last sort put them.
void tWndGPSWaypoints::UpdateVisibleDistances() {
  tListView* list = List();
  if (!DistanceColumn || !list || !items_) return;
  tLatLon vessel{};
  int32_t seconds = 0;
  tPackageEventGenerator().GetFixAndDate(vessel, seconds);
  const double factor = GetUnitFactor(0, DistanceUnit);
  const int32_t first = list->FirstVisibleRow;
  const int32_t last = std::min(rowCount_, first + list->GetVisibleRowCount());
  for (int32_t row = first; row < last; ++row) {
    tWaypointListItem& item = items_[row];
    item.Distance = DistanceTo(vessel, item.Position, factor);
    // The cell row counts from the first visible row. With first at 10, six visible rows and 13 in
    // all, rows 10 to 12 are written to cell rows 0 to 2.
    list->SetCellText(3, row - first, FormatNumberAutoDecimals(item.Distance, false));
  }
}

void tWndGPSWaypoints::Draw() {
  // A sort answered while the page opened, before it listened, sent its
  // event to no one: a picker would show the sorting notice for good.
  TakeAnsweredSort();
  RefreshBeforeDraw();
  tWindow::Draw();
  if (!SortOutstanding || !Graphics) return;
  // The sorting notice over the list.
  const tString text = Phrase(kSortingPhrase, Language);
  tShortPair size;
  tInterfaceGraphics().GetTextWidth(kListFont, text, false, size);
  const tListView* list = List();
  const int16_t cx = int16_t(list ? (list->X1 + list->X2) / 2 : X + Width / 2);
  const int16_t cy = int16_t(list ? (list->Y1 + list->Y2) / 2 : Y + Height / 2);
  // The text size plus 5 on each side, around the middle of the list. A text of 120 by 20 centred
  // on 400, 275 gives a box from 335, 260 to 465, 290.
  tRect box{int16_t(cx - size.first / 2 - 5), int16_t(cy - size.second / 2 - 5),
            int16_t(cx + size.first / 2 + 5), int16_t(cy + size.second / 2 + 5)};
  // If the text is too wide on either side, both edges move to 10 inside the window. The text is
  // then centred on the box, not on the list.
  if (box.x1 < X + 10 || box.x2 > Right - 10) {
    box.x1 = int16_t(X + 10);
    box.x2 = int16_t(Right - 10);
  }
  tPackageGraphics& g = *Graphics;
  g.SetClipRect({X, Y, Right, Bottom});
  g.DrawBoxRect(box, kBoxRaised);
  g.SelectFont(kListFont);
  g.SetColour(kSlotText, kNoticeText);
  g.DrawTextRange(tShortPair{int16_t((box.x1 + box.x2) / 2), int16_t((box.y1 + box.y2) / 2)},
                  kTextCentre | kTextBaselineMiddle, text, 0, text.Length() - 1, 0, 0, false);
}

// LastChild is replaced only when a hint was really opened, so the window recorded before is not
// lost on other paints.
void tWndGPSWaypoints::PreparePaint() {
  if (tRef<tWindow> hint =
          ShowLayerHintOnce(this, LayerHintShown, rowCount_ > 0, kShowWaypoints, 1582, kInfoIcon))
    LastChild = hint;
}

// The base class moves the selection first, then the release of the key records it. The distances
// are refreshed at once because scrolling can bring rows into view whose values are older.
void tWndGPSWaypoints::OnUpKey(bool pressed) {
  tWindow::OnUpKey(pressed);
  if (!pressed && rowCount_ > 0) {
    RememberedWaypoint = int16_t(SelectedSlot());
    UpdateVisibleDistances();
  }
}

void tWndGPSWaypoints::OnDownKey(bool pressed) {
  tWindow::OnDownKey(pressed);
  if (!pressed && rowCount_ > 0) {
    RememberedWaypoint = int16_t(SelectedSlot());
    UpdateVisibleDistances();
  }
}

// Slot and request are copied before closing, and the callback runs afterwards, so the requester
// is called with the picker already closed. An empty list, or no callback, just closes. The base
// class Close is used, which leaves RememberedWaypoint as it is.
void tWndGPSWaypoints::PickSelected() {
  const int32_t slot = SelectedSlot();
  const tWaypointPickRequest request = Request;
  tWindow::Close();
  if (request.Callback && rowCount_ > 0 && slot >= 0) request.Callback(request.Requester, slot);
}

// Acts on the release of the key; the press is only reported as handled. An instant waypoint opens
// the data window, any other the editor.
bool tWndGPSWaypoints::OnEnterKey(bool pressed) {
  if (pressed) return true;
  if (Picker) {
    PickSelected();
    return true;
  }
  if (rowCount_ == 0) {
    FlutterKeyOnce();
    return true;
  }
  const int32_t row = SelectedRow();
  if (!Listed(row)) return true;
  if (items_[row].Icon == kInstantWaypointSymbol) {
    LastChild = NewChildWindow<tWndGPSWaypointData>(this, true, items_[row].Slot, tResourceID(), false,
                                                    tWaypointPickRequest{});
  } else {
    LastChild = NewChildWindow<tWndGPSEditWaypoint>(this, items_[row].Slot, false);
    RefillNeeded = true;
  }
  return true;
}

// Adds one line and stores its command at the same index in menuCommands_. Lines are left out
// depending on the state of the list, so a line number only has a meaning through that array.
void tWndGPSWaypoints::AddMenuLine(tPopupMenuItem* items, int32_t text, int32_t help, int16_t kind,
                                   int32_t command) {
  items[menuCount_] = tPopupMenuItem{text, help, kind, 0, command, 0};
  menuCommands_[menuCount_++] = command;
}

void tWndGPSWaypoints::ShowContextMenu() {
  tPopupMenuItem* items = menuItems_;
  menuCount_ = 0;
  if (Picker) {
    const bool byName = Use == kWaypointPickerByNameUse;
    AddMenuLine(items, 912, byName ? 1303 : 1301, kLeaveLine, kNoCommand);
    AddMenuLine(items, 890, byName ? 1304 : 1302, kLeaveLine, kNoCommand);
    ShowMenu(items, menuCount_, 1);
    return;
  }
  const bool rows = rowCount_ > 0;
  const int32_t row = SelectedRow();
  const bool instant = Listed(row) && items_[row].Icon == kInstantWaypointSymbol;
  if (rows && !instant) AddMenuLine(items, 658, 956, kPlainLine, kEdit);
  AddMenuLine(items, 265, 1086, kPlainLine, kNew);
  if (rows) {
    AddMenuLine(items, 731, 1076, kLeaveLine, kShowOnChart);
    AddMenuLine(items, 1415, 748, kLeaveLine, kGoto);
    AddMenuLine(items, 640, 645, kPlainLine, kDelete);
  }
  AddMenuLine(items, kSeparator, kSeparator, kSeparatorLine, kNoCommand);
  if (rows) {
    AddMenuLine(items, 1084, 761, kListLine, kSortOrder);
    AddMenuLine(items, 944, 943, kPlainLine, kDeleteAllCommand);
    AddMenuLine(items, 479, 478, kPlainLine, kFindByName);
  }
  AddMenuLine(items, 722, 1068, kPlainLine, kExport);
  AddMenuLine(items, 674, 982, kPlainLine, kImport);
  AddMenuLine(items, kSeparator, kSeparator, kSeparatorLine, kNoCommand);
  // The command of this line comes from the leave range, which the default case of RunCommand
  // answers by closing the host.
  const tLeaveMenuLine leave = LeaveMenuLine(kLeaveFirst);
  AddMenuLine(items, leave.Text, leave.Help, kLeaveLine, leave.Command);
  ShowMenu(items, menuCount_, 1);
}

// Fills the box of the sort order line; other lines are ignored. The order of the items matters:
// the stored sort mode is used as the index to select, and RunCommand writes mode 1 for the second
// item.
void tWndGPSWaypoints::OnDropDownSelected(tRef<tControl> control, int32_t index) {
  if (index < 0 || index >= menuCount_ || menuCommands_[index] != kSortOrder) return;
  sortDropDown_ = control;
  auto* box = dynamic_cast<tDropDownBox*>(control.Get());
  if (!box) return;
  box->Clear();
  box->AddItemEx(Phrase(kSortByDistancePhrase, Language), Phrase(kSortByDistanceHelp, Language), tString());
  box->AddItemEx(Phrase(kNamePhrase, Language), Phrase(kSortByNameHelp, Language), tString());
  box->SelectItem(int16_t(ReadWaypointSortMode(ForceByName)));
  box->SetVisible(true);
}

void tWndGPSWaypoints::OnMenuCommand(int32_t item, int32_t) {
  if (Picker) {
    if (item == 1)
      PickSelected();
    else
      tWindow::Close();
    return;
  }
  RunCommand(item >= 0 && item < menuCount_ ? menuCommands_[item] : kNoCommand);
}

void tWndGPSWaypoints::CloseHost() { CloseListHost(*this); }

// Carries out a menu command on the row selected now. Commands that need a waypoint do nothing
// when that row is not listed.
void tWndGPSWaypoints::RunCommand(int32_t command) {
  const int32_t row = SelectedRow();
  const bool valid = Listed(row);
  switch (command) {
    case kEdit:
      if (!valid) break;
      LastChild = NewChildWindow<tWndGPSEditWaypoint>(this, items_[row].Slot, false);
      RefillNeeded = true;
      break;
    case kNew:
      LastChild = NewChildWindow<tWndGPSEditWaypoint>(this, -1, tWaypointPickRequest{},
                                                      tPackageEventGenerator::GetChartCursor().Active);
      RefillNeeded = true;
      break;
    case kShowOnChart:
      if (valid) ShowPlaceOnChart(items_[row].Position, 4);
      break;
    case kGoto: {
      if (!valid) break;
      tMercatorPoint vessel;
      // Navigation needs a vessel position. Without one a notice opens and the page stays;
      // otherwise the slot is remembered and the host closes.
      if (!VesselPosition(vessel)) {
        LastChild = ShowNotice(this, kNoFixTitle, kNoFixMessage, kInfoIcon, kOkPhrase);
        break;
      }
      RememberedWaypoint = items_[row].Slot;
      tPackageEventGenerator().GotoWaypoint(items_[row].Slot);
      CloseHost();
      break;
    }
    case kDelete:
      if (!valid) break;
      LastChild = Ask(this, kDeleteWaypointTitle,
                      WithName(Phrase(kDeleteWaypointMessage, Language), items_[row].Name), kQuestionIcon,
                      kDeletePhrase, kDeleteWaypointHelp, kCancelPhrase, kKeepWaypointHelp, 1);
      // Ask only opens the question. The answer comes later to OnDialogResult, which has nothing
      // but Pending to tell what was asked.
      Pending = kDeleteOne;
      break;
    case kSortOrder: {
      auto* box = dynamic_cast<tDropDownBox*>(sortDropDown_.Get());
      // Only index 1 stores name order; any other index, no selection included, stores distance
      // order. OnOptionsChanged then reads the mode back and sorts again.
      if (box) WriteWaypointSortMode(box->GetSelectedIndex() == 1 ? 1 : 0);
      sortDropDown_ = nullptr;
      RefillNeeded = true;
      OnOptionsChanged();
      break;
    }
    case kDeleteAllCommand:
      LastChild = Ask(this, kDeleteAllTitle, Phrase(kDeleteAllMessage, Language), kQuestionIcon,
                      kDeleteAllPhrase, kDeleteAllHelp, kCancelPhrase, kKeepWaypointsHelp, 2);
      Pending = kAskDeleteAll;
      break;
    case kFindByName: OpenFind(); break;
    case kExport: LastChild = NewChildWindow<tWndExchangeUserData>(this, false); break;
    case kImport: LastChild = NewChildWindow<tWndExchangeUserData>(this, true); break;
    default:
      if (command >= kLeaveFirst && command <= kLeaveLast) CloseHost();
      break;
  }
}

void tWndGPSWaypoints::Close() {
  // Read before the base class closes the window, so the next page can start from the same
  // waypoint.
  RememberedWaypoint = int16_t(rowCount_ > 0 ? SelectedSlot() : -1);
  tWindow::Close();
}

void tWndGPSWaypoints::DeleteAllListed() {
  // Only what the question names: a waypoint a route uses stays, where
  // deleting it would leave the route an unnamed route point in its place.
  std::vector<int16_t> slots;
  // The slots are copied out first, because RebuildList replaces items_ once the waypoints are
  // gone.
  for (int32_t i = 0; Listed(i); ++i) slots.push_back(items_[i].Slot);
  DeleteWaypointsNoRouteUses(slots);
  RefillNeeded = true;
  RememberedWaypoint = -1;
  RebuildList(-1);
  tInterfaceGroupManager().OptionsChanged();
  tPackageEventGenerator().PostRedrawEvent(kUserDataChanged);
}

// Deleting all takes two answers. A 1 to the question moves Pending to kWaiting, cancels the
// navigation and opens a box that closes itself; that box's 0 then deletes. Deleting one waypoint
// needs a single 1. Any other answer drops the question, except during the wait, where Pending is
// left alone.
void tWndGPSWaypoints::OnDialogResult(int32_t result) {
  const int32_t pending = Pending;
  if (pending == kAskDeleteAll && result == 1) {
    Pending = kWaiting;
    tPackageEventGenerator().CancelNavigation();
    OnOptionsChanged();
    const tString none[kPopupButtonSlots];
    LastChild = NewChildWindow<tWndPopupBox>(this, Phrase(kWaitingTitle, Language),
                                             Phrase(kStoppingNavigationMessage, Language), kInfoIcon,
                                             kSelfClosing, false, int16_t(0), none, true, false, none);
    // This page hears the event as well, but FollowStore only leaves the change noted while
    // Pending is kWaiting.
    tPackageEventGenerator().PostRedrawEvent(kUserDataChanged);
  } else if (pending == kWaiting && result == 0) {
    // Only the wait box's own closing deletes: a dismissed question
    // answers 0 as well and must delete nothing.
    Pending = kNoQuestion;
    DeleteAllListed();
  } else if (pending == kDeleteOne && result == 1) {
    Pending = kNoQuestion;
    const int32_t row = SelectedRow();
    if (!Listed(row)) return;
    // Picks the slot to select afterwards: the row above, or the second row when the first is
    // deleted, or -1 when it was the only one. With slots 7, 3, 9, deleting slot 3 selects 7 and
    // deleting slot 7 selects 3. It is read before the deletion, while items_ still matches the
    // rows.
    int16_t next = -1;
    if (row > 0)
      next = items_[row - 1].Slot;
    else if (rowCount_ >= 2)
      next = items_[1].Slot;
    RememberedWaypoint = next;
    DeleteWaypoint(items_[row].Slot, true);
    RefillNeeded = true;
    RebuildList(RememberedWaypoint);
    tPackageEventGenerator().PostRedrawEvent(kUserDataChanged);
  } else if (pending != kWaiting) {
    Pending = kNoQuestion;
  }
}

void tWndGPSWaypoints::OnOptionsChanged() {
  tUnitOptions units;
  LoadUnitOptions(units);
  DistanceUnit = units.S[kDistanceSelector];
  ByName = ReadWaypointSortMode(ForceByName) == kSortWaypointsByName;
  // Before the first fill the new unit and order are just stored; the first sort uses them anyway.
  if (FirstFillPending) return;
  RefillNeeded = true;
  RebuildList(RememberedWaypoint);
}

// Opens the keyboard with the name of the selected row, or of the first row when none is selected,
// and with the cursor at its end.
void tWndGPSWaypoints::OpenFind() {
  const int32_t row = SelectedRow();
  FindText = Listed(0) ? items_[Listed(row) ? row : 0].Name : tString();
  FindCursor = FindText.Length();
  FindLink = tRef<tKeyboardLink>::New();
  FindKeyboard =
      NewChildWindow<tWndKeyboard>(this, FindText, FindLink, Phrase(kFindTitle, Language), kLongestName);
  if (FindKeyboard) FindKeyboard->SetCursor(FindCursor);
  LastChild = tRef<tWindow>(FindKeyboard);
  FindKeyboardOpen = true;
  // The search needs the rows in name order. If they are in distance order, the stored mode is
  // switched to name and stays so after the search; FillRows then follows the keyboard when the
  // new sort arrives, which is why FindKeyboardOpen is set before this point.
  if (ReadWaypointSortMode(ForceByName) == kSortWaypointsByName) {
    FollowFindKeyboard();
  } else {
    WriteWaypointSortMode(kSortWaypointsByName);
    RefillNeeded = true;
    OnOptionsChanged();
  }
}

// Takes text and cursor from the keyboard, limits its keys to letters that lead to a name, and
// scrolls to the match. Trimming can leave the cursor beyond the end of the text, so the users of
// FindCursor limit it to the length.
void tWndGPSWaypoints::FollowFindKeyboard() {
  if (FindKeyboard && FindKeyboard->Edit()) {
    FindText = FindKeyboard->GetEnteredText();
    FindText.TrimRight();
    FindCursor = FindKeyboard->Edit()->GetCursorPosition();
  }
  FindKeys = UpdateFindKeyboard();
  if (FindKeyboard) {
    // The keyboard takes at most 55 characters and enables a key for each
    // (case-blind): the list keeps one entry per key, so a long list of
    // names never leaves it with the keys of an older text.
    // An accented letter is typed on its base letter's key, as the search
    // finds it.
    std::string usable;
    for (const tKeyRecord& key : kKeyTable) {
      if (key.Characters[0] == ' ') continue;
      const tUnit k = MakeUnit(uint8_t(key.Characters[0]));
      for (int32_t i = 0; i < FindKeys.Length(); ++i)
        if (SameBaseLetter(MakeUnit(uint16_t(FindKeys.CodeAt(i) & 0xFF)), k)) {
          // The key's own character is added once, then the inner loop stops, so several accented
          // forms of a letter still give one entry.
          usable.push_back(key.Characters[0]);
          break;
        }
    }
    FindKeyboard->SetAllowedCharacters(tString(usable.c_str()), int32_t(usable.size()));
  }
  ScrollToFindMatch();
}

// With the flag lowered, later fills select by slot again and late keyboard events are ignored by
// OnEvent.
void tWndGPSWaypoints::EndFind() {
  FindKeyboardOpen = false;
  FindKeyboard = tRef<tWndKeyboard>();
  FindLink = tRef<tKeyboardLink>();
}

// Collects the letters that can follow the text before the cursor. For Bay, Beach, Bell and Cove
// with "Be" entered, the walk starts at Bell, adds l, then a from Beach, and stops at Bay, giving
// "la" and a line break. With the cursor at 0 the first letters of the names are collected.
tString tWndGPSWaypoints::UpdateFindKeyboard() {
  tString keys;
  uint32_t last = ' ';
  auto add = [&](uint32_t c) {
    // Only a repeat of the letter just added is dropped. Names in order keep equal letters mostly
    // together, and FollowFindKeyboard reduces the rest to one per key.
    if (c == last) return;
    keys.AppendUnit(MakeUnit(uint16_t(c)));
    last = c;
  };
  const int32_t n = std::min(FindCursor, FindText.Length());
  if (!items_) {
    // Nothing listed yet: no key leads anywhere.
  } else if (n > 0) {
    tString prefix = FindText.SubString(0, n - 1);
    tString key = prefix + tString("XXXXXX");
    int32_t found = -1, after = -1;
    tString before, next;
    FindInSortedList(key, rowCount_, false, this, &FetchRowName, found, before, after, next, false);
    // The prefix matches as the search compares, blind to case and
    // accents; a name whose next letter sorts after 'x' lies past the key:
    // the walk starts from the last row that still matches.
    auto matches = [&](int32_t row) {
      const tString& name = items_[row].Name;
      if (name.Length() < n) return false;
      for (int32_t i = 0; i < n; ++i)
        if (!SameBaseLetter(*name.UnitAt(i), *prefix.UnitAt(i))) return false;
      return true;
    };
    int32_t start = std::min(found, rowCount_ - 1);
    // When the search reports no found row, the row after may still carry the prefix. If it does
    // not, start stays -1 and no letter is added.
    if (start < 0 && after >= 0 && matches(after)) start = after;
    while (start >= 0 && start + 1 < rowCount_ && matches(start + 1)) ++start;
    for (int32_t row = start; row >= 0; --row) {
      // In name order the rows with the same prefix stand together, so the first one that differs
      // ends the walk.
      if (!matches(row)) break;
      // A name exactly as long as the prefix has no following letter to offer.
      if (items_[row].Name.Length() > n) add(items_[row].Name.CodeAt(n) & 0xFF);
    }
  } else {
    for (int32_t row = 0; row < rowCount_; ++row)
      if (!items_[row].Name.IsEmpty()) add(items_[row].Name.CodeAt(0) & 0xFF);
  }
  keys.AppendChar('\n');
  return keys;
}

void tWndGPSWaypoints::ScrollToFindMatch() {
  // An empty text, one starting with a blank, or an empty list leaves the selection where it is.
  if (FindText.IsEmpty() || FindText.CodeAt(0) == ' ' || !Listed(0)) return;
  const tString key = FindText.SubString(0, std::min(FindCursor, FindText.Length()) - 1);
  int32_t found = -1, after = -1;
  tString before, next;
  FindInSortedList(key, rowCount_, false, this, &FetchRowName, found, before, after, next, false);
  // The row after the key is the first choice, but the found row wins if it equals the key over
  // the key's length. For the key "Be", with Bay found and Beach after it, Bay differs and Beach
  // is selected.
  int32_t row = after >= 0 ? after : (found >= 0 ? found : 0);
  if (found >= 0 && items_[found].Name.Compare(key, key.Length(), false) == 0) row = found;
  SelectRow(row);
  // During a search this holds a row, not a slot; OnEvent passes it to SelectRow when the text is
  // accepted.
  RememberedWaypoint = int16_t(row);
}

// Picks up an answer whose event this page did not hear. FillRows takes the generator's lock
// itself, so it is called only after the lock here has been released.
void tWndGPSWaypoints::TakeAnsweredSort() {
  if (!SortOutstanding) return;
  bool answered = false;
  {
    // Only this sort's answer counts: the kept list may be an older sort's.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    answered = generator.ReplyCache.Sort.Answered && bool(generator.ReplyCache.SortedList.Entries);
  }
  if (answered) FillRows();
}

// The way a tab gets drawn by its tabbed page. Since Draw is not called then, store changes and an
// answered sort are taken up here.
void tWndGPSWaypoints::DrawRegion(bool filled, int32_t second, int16_t bottom, int32_t fourth, bool tabHeader,
                                  int16_t tabX, int16_t tabWidth, bool tabSelected) {
  FollowStore();
  TakeAnsweredSort();
  tWindow::DrawRegion(filled, second, bottom, fourth, tabHeader, tabX, tabWidth, tabSelected);
}

void tWndGPSWaypoints::OnEvent(int32_t event) {
  switch (event) {
    // These two rebuild at once, even with a question open, whereas kUserDataChanged goes through
    // FollowStore and may have to wait.
    case kStoredWaypointsChanged:
    case kListNewWaypointEvent:
      RefillNeeded = true;
      RebuildList(RememberedWaypoint);
      break;
    case kFindTextChanged:
      if (FindKeyboardOpen) FollowFindKeyboard();
      break;
    case kFindLeft:
      if (!FindKeyboardOpen) break;
      EndFind();
      SelectRow(0);
      break;
    case kFindAccepted:
      if (!FindKeyboardOpen) break;
      EndFind();
      SelectRow(RememberedWaypoint);
      break;
    case kUserDataChanged:
      // The flag stays set when FollowStore has to hold back, so a later draw or fix tries again.
      StoreChanged = true;
      FollowStore();
      break;
    case kSorted: FillRows(); break;
    case kFixEvent:
      // A sort answered before the page listened (a tab opens before its
      // tabbed page is shown) is taken with the next fix.
      TakeAnsweredSort();
      FollowStore();
      break;
    default: break;
  }
}
