/*
 * Shows the stored routes as a list with end points, legs and length, and carries out the commands
 * on the selected one. OnOptionsChanged reads and sorts the routes and fills the list with blank
 * distances. The lengths are then asked for one at a time: AskLength requests the route at
 * DistanceCursor, and the reply event or a timeout moves the cursor on. Questions work in two
 * steps: Pending records what was asked, and OnDialogResult acts on it when the answer comes.
 * entries_ and the list rows share one order, so a row number serves as an index into both.
 */
#include "userdata/pages/WndGPSRoutes.h"

#include <algorithm>
#include <iterator>

#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "events/RouteNavigator.h"
#include "format/Units.h"
#include "graphics/GlyphSets.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/StringNumbers.h"
#include "kernel/Time.h"
#include "kernel/UnitOptions.h"
#include "plotter/MapSettings.h"
#include "plotter/PackagePlotter.h"
#include "plotter/PlotterOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/RouteEditing.h"
#include "userdata/pages/WaypointPages.h"
#include "userdata/pages/WndExchangeUserData.h"
#include "userdata/pages/WndGPSEditRoute.h"
#include "windows/ListView.h"
#include "windows/WndPopupBox.h"

using namespace waypointpages;

namespace {

constexpr int32_t kRouteListEvents[] = {12, 43, 48};
enum : int32_t { kNavigationChanged = 12, kUserDataLoaded = 43, kRouteLengthArrived = 48 };

constexpr int32_t kRouteFont = 15;
constexpr int32_t kRouteListTitle = 720;
// Column titles: the route's first and last point and its number of legs.
constexpr int32_t kRouteDistancePhrase = 650, kLegsPhrase = 2422, kFirstPhrase = 2420, kLastPhrase = 2421;
constexpr int32_t kRouteInfoIcon = 72, kRouteQuestionIcon = 74;
constexpr int32_t kMaxRouteSlots = 100;
constexpr double kLargestShowRange = 2000.0;
constexpr int32_t kRouteChartGroup = 2;

// Measures in the font the columns are created with; another font would give widths that do not
// fit the cells.
int16_t RouteTextWidth(const tString& text) {
  tShortPair size;
  tInterfaceGraphics().GetTextWidth(kRouteFont, text, false, size);
  return size.first;
}

constexpr tUserDataListShape kRouteListShape{
    .Title = kRouteListTitle,
    .Events = kRouteListEvents,
    .EventCount = int16_t(std::size(kRouteListEvents)),
    .MenuHelps = {655, 637, 1308, 642},
    .MenuMode = 0,
    // "Delete route" / "Delete route [name]?", "Delete the route." or "Keep the route.".
    .DeleteOne = {644, 619, 1153, 1146},
    // "Delete all routes" / "Delete all routes?", "Delete every route." or "Keep the routes.".
    .DeleteAll = {641, 617, 1151, 2153},
    .HintLayer = kShowRoutes,
    .HintMessage = 1583,
};

tString DistanceUnitText(int32_t unit, int32_t language) {
  // A unit outside 0 to 5 falls back to the phrase at index 1 instead of reading past the table:
  // unit 7 gives the same text as unit 1.
  return Phrase(kDistanceUnitPhrases[unit >= 0 && unit < 6 ? unit : 1], language);
}

// The text with the first occurrence of the placeholder replaced.
tString Replaced(const tString& text, const char* placeholder, const tString& value) {
  tString result = text;
  ReplacePhraseToken(result, tString(placeholder), value);
  return result;
}

// A route holds waypoint slots, not names, so this takes two lookups: leg to slot, then slot to
// record. If either fails the name is empty and the cell stays blank.
tString LegName(tInterfaceDataStorage& storage, int32_t route, int32_t leg) {
  int16_t slot = -1;
  tWaypointRecord point;
  if (storage.GetRouteLeg(route, leg, slot) != 0 || storage.GetWaypoint(slot, point) != 0) return tString();
  return point.Name;
}

}  // namespace

tWndGPSRoutes::tWndGPSRoutes(tWindow* parent, const tInt32Pair& id)
    : tUserDataListPageOf(parent, id, kRouteListShape) {}

tWndGPSRoutes::tWndGPSRoutes(const tWindowCreationRecord& record)
    : tUserDataListPageOf(record, kRouteListShape) {}

tRef<tWindow> tWndGPSRoutes::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndGPSRoutes>::New(record));
}

// Following needs both flags: navigation to a single waypoint does not count as following a route.
// FollowedRoute has meaning just while Following is true.
void tWndGPSRoutes::RefreshNavigationState() {
  tRouteNavigationState state;
  LoadRouteNavigationState(state);
  Following = state.Navigating && state.RouteMode;
  FollowedRoute = state.RouteSlot;
}

void tWndGPSRoutes::OnOpening() {
  RefreshNavigationState();
  // Asks for the followed route to be selected. Without one, the request is still raised but
  // SelectSlot keeps its present value. FillList reads the request without clearing it, so it
  // holds until OnOptionsChanged drops it.
  if (Following) {
    SelectRequested = true;
    SelectSlot = FollowedRoute;
  } else if (!entries_.empty()) {
    SelectRequested = true;
  }
  if (tListView* list = List()) list->SetHorizontalScroll(false);
}

// Rebuilds everything from storage, so it serves both for changed options and for newly loaded
// user data. A change of distance unit also comes through here, and the lengths are asked for
// again in the new unit.
void tWndGPSRoutes::OnOptionsChanged() {
  tUnitOptions units;
  LoadUnitOptions(units);
  DistanceUnit = units.S[kDistanceSelector];
  SelectRequested = false;
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetRouteCount(count);
  // A negative count is treated as zero. Fresh entries replace the old ones, so no distance from
  // an earlier reading survives.
  entries_.assign(size_t(std::max<int16_t>(count, 0)), tRouteListEntry());
  for (int32_t i = 0; i < int32_t(entries_.size()); ++i) {
    tRouteListEntry& entry = entries_[size_t(i)];
    int16_t slot = 0;
    // i is a position among the stored routes, while the slot is what storage and navigation go
    // by. With slots 0, 2 and 5 in use, position 1 gives slot 2.
    storage.GetRouteSlot(i, slot);
    entry.Slot = uint16_t(slot);
    storage.GetRouteName(slot, entry.Name);
    storage.GetRouteLegCount(slot, entry.PointCount);
    if (entry.PointCount > 0) {
      uint8_t reversed = 0;
      storage.GetRouteFlag(slot, reversed);
      entry.FirstPoint = LegName(storage, slot, 0);
      entry.LastPoint = LegName(storage, slot, entry.PointCount - 1);
      // The names are put in the direction of travel: a route stored from A to C and flagged
      // reversed shows C first and A last. The stored order is not touched.
      if (reversed) std::swap(entry.FirstPoint, entry.LastPoint);
    }
    entry.DistanceValid = 0;
  }
  // Routes with equal names keep their storage order, so their rows do not change places between
  // rebuilds. Sorting has to be finished before the first length is asked for, because
  // DistanceCursor is an index into the sorted entries.
  if (entries_.size() > 1)
    std::stable_sort(
        entries_.begin(), entries_.end(),
        [](const tRouteListEntry& a, const tRouteListEntry& b) { return a.Name.CompareNatural(b.Name) < 0; });
  // The list is shown at once with empty distances, which are filled in as replies arrive.
  FillList(false);
  DistanceCursor = 0;
  AskLength();
}

// Every listed route is measured by its own slot: slots have gaps once a
// route in the middle was deleted.
void tWndGPSRoutes::AskLength() {
  // Cleared first so that each early return leaves no timeout running.
  LengthOutstanding = false;
  if (DistanceCursor < 0 || DistanceCursor >= int32_t(entries_.size())) return;
  const int32_t slot = entries_[size_t(DistanceCursor)].Slot;
  if (slot >= kMaxRouteSlots) return;
  // The return value decides whether a timeout runs. The reply itself comes later as event 48 and
  // is picked up in OnLengthArrived.
  LengthOutstanding = EventGenerator().ReplyCache.CalculateTotalRouteDistance(int16_t(slot));
  LengthAskedAt = GetMilliseconds();
}

// There is no timer behind this; it is polled from OnEvent and Draw. A route that gives no answer
// is passed over and its distance stays blank: with three routes and the cursor at 1, a timeout
// moves on to 2, and a timeout there ends the round.
void tWndGPSRoutes::CheckLengthTimeout() {
  if (!LengthOutstanding || GetMilliseconds() - LengthAskedAt < kLengthTimeoutMs) return;
  if (DistanceCursor + 1 >= int32_t(entries_.size())) {
    LengthOutstanding = false;
    return;
  }
  ++DistanceCursor;
  AskLength();
}

void tWndGPSRoutes::OnLengthArrived() {
  tEventGenerator& generator = EventGenerator();
  bool pending = false;
  double length = 0.0;
  int32_t slot = -1;
  {
    // The three values are copied under one lock so that they belong together. The lock is
    // released before the list is filled or the next length requested.
    tLockScope lock(generator.Lock);
    pending = generator.ReplyCache.TotalDistance.Pending;
    length = generator.ReplyCache.RouteDistance;
    slot = generator.ReplyCache.RouteDistanceSlot;
  }
  if (DistanceCursor < 0 || DistanceCursor >= int32_t(entries_.size())) return;
  tRouteListEntry& entry = entries_[size_t(DistanceCursor)];
  // The reply is for another route, perhaps one that already timed out or was asked about before
  // the list was rebuilt. Its length must not land in this row, so the present route is asked
  // about again and the cursor stays.
  if (slot != entry.Slot) {
    AskLength();
    return;
  }
  // A result still marked pending has no usable length. The cell stays blank and the round goes on
  // to the next route.
  entry.DistanceValid = pending ? 0 : 1;
  if (entry.DistanceValid) {
    // Converted when it is stored, so FillList can format it without knowing the unit.
    entry.Distance = length * GetUnitFactor(0, DistanceUnit);
    FillList(true);
  }
  if (DistanceCursor + 1 < int32_t(entries_.size())) {
    ++DistanceCursor;
    AskLength();
  } else {
    LengthOutstanding = false;
  }
}

void tWndGPSRoutes::FillList(bool useRequest) {
  RefreshNavigationState();
  tListView* list = List();
  if (!list) return;
  const int32_t count = int32_t(entries_.size());
  // The scroll position and the selection are read before Clear, since the rows they refer to are
  // about to go.
  const int32_t first = list->FirstVisibleRow;
  int32_t current = list->GetSelectedIndex();
  // After deletions the old row may lie past the end: row 6 of a list that now has 4 routes
  // becomes row 0.
  if (current >= count) current = 0;
  // The selection is held as a route slot while the rows are rebuilt, then looked up again.
  // entries_ may already have been rebuilt by then, in which case the row number is kept and not
  // necessarily the same route.
  int32_t select = -1;
  if (useRequest && SelectRequested)
    select = SelectSlot;
  else if (current >= 0 && current < list->GetRowCount() && current < count)
    select = entries_[size_t(current)].Slot;
  list->Clear();
  const int16_t width = int16_t(list->X2 - list->X1 + 1);
  // An empty list gets one column over the full width and is disabled, so there is no row to
  // select.
  if (count == 0) {
    list->AddColumn(0, 0, int16_t(width - 1), kRouteFont);
    list->Enabled = 0;
    RequestRedraw();
    return;
  }
  const tString unit = DistanceUnitText(DistanceUnit, Language);
  // The distance column is measured in the fallback language so the
  // columns stay put whatever language shows, and widened where its title,
  // which the header draws in its own font after a margin, needs more (the
  // English title too): the title is kept whole, as the legs column's. The
  // column ends at the list's outer edge, 4 pixels past the inner one where
  // the header clips: its title has wD + 6 pixels, not the column's wD + 10.
  const tString distance = Phrase(kRouteDistancePhrase, Language) + tString("(") + unit + tString(")");
  const int16_t wD = std::max<int16_t>(
      RouteTextWidth(Phrase(kRouteDistancePhrase, 0) + tString("()") + DistanceUnitText(DistanceUnit, 0)),
      int16_t(tListView::TitleWidth(distance) - 6));
  // The legs column (wL + 10 wide) is sized by its title likewise.
  const tString legs = Phrase(kLegsPhrase, Language);
  const int16_t wL = std::max<int16_t>(RouteTextWidth(legs), int16_t(tListView::TitleWidth(legs) - 10));
  // Eight digits serve as the sample width for each of the two point name columns; the route name
  // gets whatever is left.
  const int16_t wS = RouteTextWidth(tString("12345678"));
  const int16_t W = width;
  // With W 400, wD 60, wL 40 and wS 50 the columns run 0 to 159, 161 to 219, 220 to 279, 280 to
  // 329 and 330 to 399. The positions are counted from the right edge, so a wider title takes its
  // space from the route name.
  list->AddColumn(0, 0, int16_t(W - wD - wL - 2 * wS - 41), kRouteFont);
  list->AddColumn(0, int16_t(W - wD - wL - 2 * wS - 39), int16_t(W - wD - wL - wS - 31), kRouteFont);
  list->AddColumn(0, int16_t(W - wD - wL - wS - 30), int16_t(W - wD - wL - 21), kRouteFont);
  list->AddColumn(0, int16_t(W - wD - wL - 20), int16_t(W - wD - 11), kRouteFont);
  list->AddColumn(0, int16_t(W - wD - 10), int16_t(W - 1), kRouteFont);
  list->SetColumnTitle(0, Phrase(kNamePhrase, Language));
  list->SetColumnTitle(1, Phrase(kFirstPhrase, Language));
  list->SetColumnTitle(2, Phrase(kLastPhrase, Language));
  list->SetColumnTitle(3, legs);
  list->SetColumnTitle(4, distance);
  int32_t chosen = -1;
  for (int32_t i = 0; i < count; ++i) {
    const tRouteListEntry& entry = entries_[size_t(i)];
    list->AddCell(0, entry.Name, true, 0);
    list->AddCell(1, entry.FirstPoint, true, 0);
    list->AddCell(2, entry.LastPoint, true, 0);
    tString legs;
    // The legs are the stretches between points, one fewer than the points: 5 points give 4, and a
    // route with one point or none gives 0.
    legs.AppendNumber(entry.PointCount > 0 ? entry.PointCount - 1 : 0);
    list->AddCell(3, legs, true, 0);
    list->AddCell(4, entry.DistanceValid ? FormatNumberAutoDecimals(entry.Distance, false) : tString(), true,
                  0);
    if (chosen < 0 && entry.Slot == select) chosen = i;
  }
  list->Enabled = 1;
  // Keeps the scroll position but not beyond the last row: a first row of 9 with 4 routes left
  // becomes 3.
  list->SetFirstVisibleRow(std::min(first, count - 1));
  // If the wanted slot is not listed, the old row is used, or row 0 when nothing was selected.
  // Scrolling to it afterwards can override the scroll position restored above.
  list->SelectedRow = chosen >= 0 ? chosen : std::max(current, 0);
  list->ScrollToRow(list->SelectedRow, false);
  RequestRedraw();
}

// A change in navigation refreshes just the followed route; the rows are not rebuilt. The timeout
// is checked after any event, and after the reply has been handled, so a reply that has just
// arrived is not taken as overdue.
void tWndGPSRoutes::OnEvent(int32_t event) {
  switch (event) {
    case kRouteLengthArrived: OnLengthArrived(); break;
    case kUserDataLoaded: OnOptionsChanged(); break;
    case kNavigationChanged: RefreshNavigationState(); break;
    default: break;
  }
  CheckLengthTimeout();
}

void tWndGPSRoutes::Draw() {
  // Checked here as well, so that a missing reply is noticed even when no event comes in.
  CheckLengthTimeout();
  tWindow::Draw();
}

void tWndGPSRoutes::OpenEditor(int32_t slot) { LastChild = NewChildWindow<tWndGPSEditRoute>(this, slot); }

void tWndGPSRoutes::AddOwnMenuLines(int32_t row) {
  // A route without points has no place to show and nowhere to navigate to, so neither line is
  // offered.
  if (row < 0 || entries_[size_t(row)].PointCount <= 0) return;
  AddMenuLine(731, 1306, kLeaveLine, kShowOnChart);
  AddMenuLine(746, 1429, kPlainLine, kNavigate);
}

void tWndGPSRoutes::AskNavigate(const tRouteListEntry& entry) {
  if (!tPackageEventGenerator().IsPositionFixValid()) {
    // The notice also ends in an answer. With no question pending, OnDialogResult does nothing
    // with it.
    Pending = kNoQuestion;
    LastChild = ShowNotice(this, kNoFixTitle, kNoFixMessage, kRouteInfoIcon, kOkPhrase);
    return;
  }
  // The help texts name the points as stored, whatever the direction.
  tInterfaceDataStorage storage;
  const tString first = LegName(storage, entry.Slot, 0);
  const tString last = LegName(storage, entry.Slot, entry.PointCount - 1);
  // The order fixes the answers OnDialogResult tests: 1 is forward, 2 is reverse, and 3, Cancel,
  // is matched by no branch there.
  const tString buttons[kPopupButtonSlots] = {Phrase(kForwardPhrase, Language),
                                              Phrase(kReversePhrase, Language),
                                              Phrase(kCancelPhrase, Language), tString()};
  const tString helps[kPopupButtonSlots] = {
      Replaced(Phrase(kForwardHelp, Language), "[first point/waypoint]", first),
      Replaced(Phrase(kReverseHelp, Language), "[last point/waypoint]", last),
      Phrase(kDoNotNavigateHelp, Language), tString()};
  Pending = kAskNavigate;
  LastChild = tRef<tWindow>(NewChildWindow<tWndPopupBox>(
      this, Phrase(kNavigateTitle, Language), WithName(Phrase(kNavigateMessage, Language), entry.Name),
      kRouteQuestionIcon, 0, true, int16_t(1), buttons, false, false, helps));
}

void tWndGPSRoutes::RunCommand(int32_t command) {
  const int32_t row = SelectedRow();
  switch (command) {
    case kShowOnChart: {
      if (row < 0) break;
      const tRouteListEntry& entry = entries_[size_t(row)];
      tInterfaceDataStorage storage;
      int16_t slot = -1;
      tWaypointRecord point;
      // The first point gives the chart its place. If it cannot be read, the list stays as it is
      // and no setting is changed.
      if (storage.GetRouteLeg(entry.Slot, 0, slot) != 0 || storage.GetWaypoint(slot, point) != 0) break;
      tMapSettings settings;
      GetMapSettings(0, settings);
      settings.viewCentre = point.Position;
      settings.cursorPosition = point.Position;
      // The chart mode depends on the kind of the first point: kinds 1 and 2 use the route point
      // mode, others the route mode.
      settings.mode = point.Kind == 1 || point.Kind == 2 ? kChartModeShowRoutePoint : kChartModeShowRoute;
      settings.cursorActive = true;
      // The range is limited but never raised: 5000 becomes 2000, while 300 stays 300.
      settings.range = std::min(settings.range, kLargestShowRange);
      settings.routeSlot = int16_t(entry.Slot);
      settings.routePointIndex = 0;
      int32_t mode = 0;
      storage.GetCurrentMode(mode);
      // The present mode is kept as the group to return to. It has to be read before the chart's
      // group is opened.
      settings.returnGroup = mode;
      settings.returnVariant = 0;
      // The settings were read whole and are written back whole, so fields not set here keep their
      // values. This is done before the group is opened, so the chart starts with them.
      PutMapSettings(0, settings);
      tInterfaceGroupManager groups;
      groups.OpenGroup(kRouteChartGroup, 0);
      groups.SetAllWindowsVisible(0);
      break;
    }
    case kNavigate:
      if (row >= 0) AskNavigate(entries_[size_t(row)]);
      break;
    default: tUserDataListPage::RunCommand(command); break;
  }
}

// Removes the routes first, then the waypoints whose kind is not 0. Waypoints of kind 0 stay, even
// those a route used.
void tWndGPSRoutes::DeleteAllRoutes() {
  tInterfaceDataStorage storage;
  storage.DeleteAllRoutes();
  tPackageEventGenerator().AllRoutesDeleted();
  int16_t count = 0;
  storage.GetWaypointCount(count);
  // Runs from the end because a deletion moves later positions down: removing position 3 of 5
  // leaves 0 to 2 where they were. Counting upwards would skip the waypoint that moved into the
  // gap. One that cannot be read is passed over.
  for (int32_t position = count - 1; position >= 0; --position) {
    int16_t slot = -1;
    tWaypointRecord point;
    if (storage.GetWaypointSlot(position, slot) != 0 || storage.GetWaypoint(slot, point) != 0) continue;
    if (point.Kind != 0) storage.DeleteWaypoint(slot);
  }
  // Called once after the loop, so the lists are refreshed a single time and not for each
  // waypoint.
  tInterfaceGroupManager().OptionsChanged();
}

void tWndGPSRoutes::OnDialogResult(int32_t result) {
  // The question is taken and cleared before acting, so one answer cannot be used twice and a
  // question opened by the action is not wiped out.
  const int32_t pending = Pending;
  Pending = kNoQuestion;
  // The row is read when the answer arrives, so the action applies to the route selected at that
  // moment; without a selection, deleting one route or navigating does nothing.
  const int32_t row = SelectedRow();
  if (pending == kAskDelete && result == 1 && row >= 0) {
    DeleteRoute(entries_[size_t(row)].Slot);
  } else if (pending == kAskDeleteAll && result == 1) {
    DeleteAllRoutes();
  } else if (pending == kAskNavigate && (result == 1 || result == 2) && row >= 0) {
    // A question closed without an answer (0) starts nothing.
    SetRouteVisible(entries_[size_t(row)].Slot, result == 2);
    CloseOrRequestClose(false);
  }
}
