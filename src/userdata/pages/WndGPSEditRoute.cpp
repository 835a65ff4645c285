/*
 * Edits one stored route: its name, whether it is shown, and its points. Point changes go to the
 * store at once, while the name and the shown tick wait for Close. A refresh through
 * OnOptionsChanged rebuilds the list with FillPointList, which writes the number and name columns
 * and hands the remaining columns to the window calculation task. That task enters
 * UpdateRouteLegTexts once per row, computes without the window lock and takes it again to add the
 * cells. Menu commands, dialog answers and events share InsertAtEnd and Pending to remember what
 * they were asked for.
 */
#include "userdata/pages/WndGPSEditRoute.h"

#include <algorithm>
#include <iterator>

#include "chartpages/GPSPageValues.h"
#include "database/DatabaseMessages.h"
#include "database/PackageDatabase.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "events/RouteNavigator.h"
#include "format/Units.h"
#include "gps/Positions.h"
#include "graphics/GlyphSets.h"
#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "kernel/Maths.h"
#include "kernel/StringNumbers.h"
#include "plotter/MapSettings.h"
#include "search/PackageDataSearch.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "userdata/RouteEditing.h"
#include "userdata/RouteSettings.h"
#include "userdata/WaypointDeletion.h"
#include "userdata/pages/WaypointPages.h"
#include "userdata/pages/WndGPSEditWaypoint.h"
#include "userdata/pages/WndGPSRoutes.h"
#include "userdata/pages/WndGPSWaypointData.h"
#include "userdata/pages/WndGPSWaypoints.h"
#include "windows/AngleFormat.h"
#include "windows/Button.h"
#include "windows/ListView.h"
#include "windows/TextEdit.h"
#include "windows/WindowCalculationTask.h"
#include "windows/WndPopupBox.h"

using namespace waypointpages;

namespace {

// Of these events, OnEvent in this class acts on 66 and 67 only.
constexpr int32_t kRouteEditorEvents[] = {12, 14, 66, 67};
enum : int32_t { kPickWaypointEvent = 66, kPlaceOnChartEvent = 67 };

constexpr int32_t kEditorFont = 15;
constexpr int32_t kNewRouteTitle = 995, kEditRouteTitle = 952;
constexpr int32_t kNumberPhrase = 1466, kLegDistancePhrase = 650, kTotalPhrase = 1, kLegBearingPhrase = 124;
constexpr int32_t kMagneticPhrase = 41, kTruePhrase = 42, kPositionTitle = 190, kWidthPhrase = 984;
constexpr int32_t kListHelp = 484, kSelectingHelp = 485;
constexpr int32_t kShownHelp = 1236, kHiddenHelp = 1237;
// The remove question, for a waypoint or a chart point: "Remove waypoint" /
// "Remove point", "Remove this waypoint from the route?" / "Remove this point
// from the route?", "Remove" with "Delete this waypoint from the route." /
// "Remove this point from the route.", and "Keep the point in the route.".
constexpr int32_t kRemoveWaypointTitle = 712, kRemovePointTitle = 1586;
constexpr int32_t kRemoveWaypointMessage = 900, kRemovePointMessage = 621;
constexpr int32_t kRemovePhrase = 1046, kRemoveWaypointHelp = 420, kRemovePointHelp = 419,
                  kKeepPointHelp = 421;
constexpr int32_t kMemoryFull = 555, kTooManyPoints = 1465, kNoRouteSlot = 1465;
constexpr int32_t kEditorQuestionIcon = 74;
constexpr int32_t kInsertMenu = 21, kOptionsMenu = 22, kAppendMenu = 25;
constexpr int16_t kEditorSeparator = 6;
constexpr int32_t kChartGroupId = 2;

// A unit outside 0 to 5 falls back to entry 1 of the phrase table, so an odd setting such as 7
// cannot index past its end.
tString EditorUnitText(int32_t unit, int32_t language) {
  return Phrase(kDistanceUnitPhrases[unit >= 0 && unit < 6 ? unit : 1], language);
}

int16_t EditorTextWidth(const tString& text) {
  tShortPair size;
  tInterfaceGraphics().GetTextWidth(kEditorFont, text, false, size);
  return size.first;
}

// The WindowCalculation task's entry into the editor it holds.
void RouteLegTextsHook(tResourceObject& object) {
  if (auto* editor = dynamic_cast<tWndGPSEditRoute*>(&object)) editor->UpdateRouteLegTexts();
}

// Called by the waypoint picker with the slot that was picked. InsertWaypoint takes no lock
// itself, so the editor's window lock is taken here. A requester that is no route editor, or has
// no lock, is ignored.
void InsertPicked(const tRef<tWindow>& requester, int32_t slot) {
  auto* editor = dynamic_cast<tWndGPSEditRoute*>(requester.Get());
  if (!editor || !editor->WindowLock) return;
  tLockScope lock(*editor->WindowLock);
  editor->InsertWaypoint(slot);
}

}  // namespace

// Gives the calculation task its way into UpdateRouteLegTexts. Without this call the distance,
// bearing and position columns have nothing to fill them.
void InstallRouteLegTexts() { tWindowCalculation::SetRouteLegTextsHook(&RouteLegTextsHook); }

// A negative slot asks for a new route. NewRoute is settled here and stays true after OnOpen has
// put the real slot into RouteSlot, so later code must test NewRoute and not the slot's sign to
// tell the two cases apart.
tWndGPSEditRoute::tWndGPSEditRoute(tWindow* parent, int32_t routeSlot)
    : tWindow(parent, kRouteEditorId, 0, 0, 800, 480, false, true),
      RouteSlot(routeSlot),
      NewRoute(routeSlot < 0) {
  Focusable = 1;
  InterestList = kRouteEditorEvents;
  InterestCount = int16_t(std::size(kRouteEditorEvents));
  Controls = controls_;
  Navigation = navigation_;
}

// The base class holds plain pointers into controls_, which is destroyed before the base
// destructor runs. They are cleared here so that the base finds no controls.
tWndGPSEditRoute::~tWndGPSEditRoute() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tListView* tWndGPSEditRoute::List() const { return dynamic_cast<tListView*>(controls_[kPoints].Get()); }
tTextEdit* tWndGPSEditRoute::NameEdit() const { return dynamic_cast<tTextEdit*>(controls_[kName].Get()); }
tCheckBox* tWndGPSEditRoute::ShownBox() const { return dynamic_cast<tCheckBox*>(controls_[kShown].Get()); }

// Turns the list's selection into an index into entries_, or -1 when there is none. The bound is
// PointCount, because entries_ holds one element more than there are points.
int32_t tWndGPSEditRoute::SelectedEntry() const {
  const tListView* list = List();
  const int32_t row = list ? list->GetSelectedIndex() : -1;
  return row >= 0 && row < PointCount ? row : -1;
}

void tWndGPSEditRoute::CreateControls() {
  tRect third{}, second{};
  // The row of three: the second and third columns.
  GetBottomButtonRect(4, third, uint16_t(Width), uint16_t(Height));
  GetBottomButtonRect(3, second, uint16_t(Width), uint16_t(Height));
  // A new route has three buttons, so Save moves to the second column and leaves the third to
  // Cancel. An existing route has Save in the third. Navigate is placed one button width and 10
  // pixels to the left of Save in both cases.
  const tRect save = NewRoute ? second : third;
  // Both ends of the rectangle belong to it, hence the + 1: x1 = 400 and x2 = 519 make a button
  // 120 wide.
  const int16_t buttonWidth = int16_t(save.x2 - save.x1 + 1), buttonHeight = int16_t(save.y2 - save.y1 + 1);
  auto name = tRef<tTextEdit>::New(PackPoint(int16_t(X + 5), int16_t(Y + 35)), PackPoint(390, 24), Graphics,
                                   Language, this, false);
  auto shown =
      tRef<tCheckBox>::New(PackPoint(int16_t(X + 405), int16_t(Y + 35)), PackPoint(390, 24), Graphics);
  auto list = tRef<tListView>::New(PackPoint(int16_t(X + 5), int16_t(Y + 64)), PackPoint(790, 361), Graphics,
                                   false, 0);
  auto navigate = tRef<tButton>::New(PackPoint(int16_t(X + save.x1 - buttonWidth - 10), int16_t(Y + save.y1)),
                                     PackPoint(buttonWidth, buttonHeight), Graphics);
  auto saveButton = tRef<tButton>::New(PackPoint(int16_t(X + save.x1), int16_t(Y + save.y1)),
                                       PackPoint(buttonWidth, buttonHeight), Graphics);
  controls_[kName] = tRef<tControl>(name);
  controls_[kShown] = tRef<tControl>(shown);
  controls_[kPoints] = tRef<tControl>(list);
  controls_[kNavigateButton] = tRef<tControl>(navigate);
  controls_[kSave] = tRef<tControl>(saveButton);
  ControlCount = 5;
  // Cancel exists for a new route only. For an existing one its slot stays null and lies outside
  // ControlCount, so every use of kCancel has to be tied to NewRoute.
  if (NewRoute) {
    controls_[kCancel] =
        tRef<tControl>(tRef<tButton>::New(PackPoint(int16_t(X + third.x1), int16_t(Y + third.y1)),
                                          PackPoint(buttonWidth, buttonHeight), Graphics));
    ControlCount = 6;
  }
  for (int32_t i = kNavigateButton; i < ControlCount; ++i)
    if (controls_[i]) controls_[i]->SetFont(kEditorFont);
  if (list) list->SetHorizontalScroll(false);
  // The neighbours are given in the order up, down, left, right, with -1 for none. Links to
  // kCancel are made only when that control exists.
  SetControlNeighbours(kName, kSave, kPoints, -1, kShown);
  SetControlNeighbours(kShown, NewRoute ? kCancel : kName, kPoints, kName, -1);
  SetControlNeighbours(kPoints, kName, kSave, kName, -1);
  SetControlNeighbours(kNavigateButton, kPoints, kName, -1, kSave);
  SetControlNeighbours(kSave, kPoints, kName, kNavigateButton, NewRoute ? kCancel : -1);
  if (NewRoute) SetControlNeighbours(kCancel, kPoints, kShown, kSave, -1);
  Focus = kName;
}

// Prepares the route and the fixed texts; the point list is not filled here but in
// OnOptionsChanged. A new route gets its slot in the store straight away, because points are
// inserted by slot before the page is saved.
void tWndGPSEditRoute::OnOpen() {
  NameChanged = VisibilityChanged = false;
  {
    tLatLon position{};
    int32_t seconds = 0;
    tPackageEventGenerator().GetFixAndDate(position, seconds);
    // The date is given to the magnetic model once, here. UpdateRouteLegTexts later sets only the
    // position, so without this step the declination would be worked out for the wrong date.
    MagneticModelSetTime(Magnetic, seconds);
  }
  LoadUnitOptions(Units);
  tInterfaceDataStorage storage;
  tString name;
  uint8_t visible = 1;
  if (NewRoute) {
    Title = Phrase(kNewRouteTitle, Language);
    int16_t slot = -1;
    const int32_t result = storage.AddRoute(0, slot);
    // Results 2 and 3 are explained to the user; another failure is silent. In each case RouteSlot
    // becomes -1, which makes OnOptionsChanged close the page and Close return before it stores
    // anything.
    if (result == 2 || result == 3) {
      LastChild =
          ShowNotice(this, kErrorTitle, result == 2 ? kMemoryFull : kNoRouteSlot, kErrorIcon, kOkPhrase);
      RouteSlot = -1;
      return;
    }
    if (result != 0) {
      RouteSlot = -1;
      return;
    }
    RouteSlot = slot;
    // Both flags start set for a new route, so that Close stores the suggested name and the tick
    // even if the user touches neither.
    NameChanged = VisibilityChanged = true;
    int32_t selector = 0;
    storage.GetNextRouteName(selector, name);
  } else {
    Title = Phrase(kEditRouteTitle, Language);
    storage.GetRouteName(RouteSlot, name);
    tRouteNavigationState state;
    LoadRouteNavigationState(state);
    // The active leg is preselected only if the navigator is following this very route. With
    // ActiveLeg = 3 the first fill selects row 3, whatever the list had selected before.
    if (state.Navigating && state.RouteMode && state.RouteSlot == RouteSlot) {
      SelectActiveLeg = true;
      ActiveLeg = state.ActiveLeg;
    }
    storage.GetRouteVisible(RouteSlot, visible);
  }
  if (tTextEdit* edit = NameEdit()) {
    edit->SetLength(0, int16_t(kMaximumNameLength));
    edit->SetText(name);
    edit->SetHelpText(Phrase(1235, Language));
  }
  if (tCheckBox* box = ShownBox()) {
    box->SetCaption(Phrase(4, Language), false);
    box->Ticked = visible ? 1 : 0;
    box->SetHelpText(Phrase(visible ? kShownHelp : kHiddenHelp, Language));
  }
  if (tListView* list = List()) list->SetHelpText(Phrase(kListHelp, Language));
  if (controls_[kNavigateButton]) {
    auto* button = static_cast<tButton*>(controls_[kNavigateButton].Get());
    button->SetCaption(Phrase(746, Language), false);
    button->SetHelpText(Phrase(1298, Language));
  }
  if (auto* save = static_cast<tButton*>(controls_[kSave].Get())) {
    save->SetCaption(Phrase(NewRoute ? 721 : 474, Language), false);
    save->SetHelpText(Phrase(NewRoute ? 27 : 475, Language));
  }
  if (NewRoute)
    if (auto* cancel = static_cast<tButton*>(controls_[kCancel].Get())) {
      cancel->SetCaption(Phrase(1416, Language), false);
      cancel->SetHelpText(Phrase(1238, Language));
    }
  FocusControl(kName);
}

// Closes the page if its route no longer exists or never got a slot. Otherwise it reads the
// settings again and rebuilds the list. Mode, Units and PositionFormat must be set before
// FillPointList, since the column titles and the calculation task depend on them.
void tWndGPSEditRoute::OnOptionsChanged() {
  int16_t position = 0;
  if (RouteSlot < 0 || tInterfaceDataStorage().GetRouteNumber(RouteSlot, position) != 0) {
    Close();
    return;
  }
  Mode = ReadRouteSettings();
  LoadUnitOptions(Units);
  PositionFormat = MakePositionFormat(Language);
  FillPointList();
  // The active leg is used for one fill only; later fills keep the row the user has selected.
  SelectActiveLeg = false;
  if (controls_[kNavigateButton]) controls_[kNavigateButton]->SetVisible(PointCount > 0);
}

// Rebuilds the list from the store. The caller must hold the window lock: the job is handed to the
// calculation task before entries_ is ready, and only that lock makes UpdateRouteLegTexts wait
// until the rows are complete.
void tWndGPSEditRoute::FillPointList() {
  NextRow = 0;
  // Tells a calculation already under way that its row belongs to the old list.
  // UpdateRouteLegTexts clears the flag when it starts a row and drops its result if it finds the
  // flag set afterwards.
  Cancelled = true;
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetRouteLegCount(RouteSlot, count);
  PointCount = std::max<int16_t>(count, 0);
  if (PointCount > 0) {
    RunningTotal = 0.0;
    WindowCalculation.SetRouteJob(tRef<tResourceObject>(this));
  }
  tListView* list = List();
  if (!list) return;
  if (PointCount == 0 && list->Editing) {
    // The last point was removed while selecting: nothing is left to
    // select, and EXIT must leave the page rather than end an unseen mode.
    list->BeginEdit(false);
    if (Focus == kPoints) Editing = 0;
    list->SetHelpText(Phrase(kListHelp, Language));
  }
  // A list with rows shows its selection bar; an empty one would show
  // nothing when it has the focus, as if it never took it.
  list->FocusBox = PointCount == 0 ? 1 : 0;
  // The scroll position and the selection have to be read before Clear, and the selected leg
  // before entries_ is assigned anew further down.
  const int32_t first = list->FirstVisibleRow;
  const int32_t current = list->GetSelectedIndex();
  int32_t select = -1;
  if (SelectActiveLeg)
    select = ActiveLeg;
  else if (current >= 0 && current < int32_t(entries_.size()))
    select = entries_[size_t(current)].LegIndex;
  list->Clear();
  const tString numberTitle = Phrase(kNumberPhrase, Language);
  const tString unit = tString("(") + EditorUnitText(Units.S[kDistanceSelector], Language) + tString(")");
  const tString distanceTitle =
      Phrase(Mode == kRouteListCumulative ? kTotalPhrase : kLegDistancePhrase, Language) + unit;
  const tString bearingTitle =
      Phrase(kLegBearingPhrase, Language) + tString("(") +
      Phrase(Units.S[kHeadingReferenceSelector] == 1 ? kMagneticPhrase : kTruePhrase, Language) +
      tString(")");
  // The columns grow where their titles need more room to show whole: the
  // distance column is w + 6 wide, and the header lets the bearing title
  // run on to the list's inner right edge (w + 2).
  const int16_t D = std::max<int16_t>(int16_t(5 + EditorTextWidth(numberTitle)),
                                      int16_t(tListView::TitleWidth(numberTitle) - 1));
  // w sets the width of the two right-hand columns. In position mode they merge into one column of
  // 2w + 12 pixels, so the distance and bearing titles do not count there.
  int16_t w = EditorTextWidth(Phrase(kWidthPhrase, Language));
  if (Mode != kRouteListPositions)
    w = std::max({w, int16_t(tListView::TitleWidth(distanceTitle) - 6),
                  int16_t(tListView::TitleWidth(bearingTitle) - 2)});
  // R is the list's right edge, and the columns are laid out back from it. With R = 780 and w =
  // 100 the name column ends at 568, distance runs from 569 to 674 and bearing from 675 to 780.
  const int16_t R = int16_t(list->X2 - list->X1);
  list->AddColumn(0, 0, D, kEditorFont);
  list->AddColumn(0, int16_t(D + 1), int16_t(R - 2 * w - 12), kEditorFont);
  list->SetColumnTitle(0, numberTitle);
  list->SetColumnTitle(1, Phrase(kNamePhrase, Language));
  if (Mode == kRouteListPositions) {
    list->AddColumn(0, int16_t(R - 2 * w - 11), R, kEditorFont);
    list->SetColumnTitle(2, Phrase(kPositionTitle, Language));
    int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
    tInterfaceGraphics().GetFontMetrics(kEditorFont, lineHeight, topOffset, pixelSize, outline);
    // A position takes two lines of text, so the row is made higher: a line height of 20 gives 52.
    list->RowHeight = int16_t(2 * lineHeight + 12);
  } else {
    list->AddColumn(0, int16_t(R - 2 * w - 11), int16_t(R - w - 6), kEditorFont);
    list->AddColumn(0, int16_t(R - w - 5), R, kEditorFont);
    list->SetColumnTitle(2, distanceTitle);
    list->SetColumnTitle(3, bearingTitle);
  }
  // There is one default entry more than there are points, so loops and index checks have to go by
  // PointCount rather than by the size of the vector.
  entries_.assign(size_t(PointCount) + 1, tRoutePointEntry());
  for (int32_t i = 0; i < PointCount; ++i) {
    tRoutePointEntry& entry = entries_[size_t(i)];
    entry.LegIndex = int16_t(i);
    storage.GetRouteLeg(RouteSlot, i, entry.WaypointSlot);
    storage.GetWaypoint(entry.WaypointSlot, entry.Waypoint);
    // For a point of kind 2 the map is searched by position and name. Only if both lookups succeed
    // does the row show the map's name; otherwise it keeps the name stored with the point. Line
    // breaks in the map's name become spaces so that it stays on one line.
    if (entry.Waypoint.Kind == 2 && tPackageDataSearch().FindFeatureName(
                                        entry.Waypoint.Position, entry.Waypoint.Name, entry.Feature) == 0) {
      tMapFeatureInfo info;
      if (tPackageDatabase().GetFeatureInfo(entry.Feature, info) == 0) {
        entry.FeatureFound = 1;
        entry.FeatureName = info.Name;
        entry.FeatureName.ReplaceUnit('\r', ' ');
        entry.FeatureName.ReplaceUnit('\n', ' ');
      }
    }
    tString number;
    // No leg leads to the first point, so it shows a dash; the points after it are numbered 1, 2
    // and so on.
    if (i == 0)
      number = tString("-");
    else
      number.AppendNumber(i);
    // Only columns 0 and 1 are written here. AddCell takes no row number, so the cells of each
    // column must be added in row order, here and in UpdateRouteLegTexts.
    list->AddCell(0, number, true, 0);
    list->AddCell(1, entry.FeatureFound ? entry.FeatureName : entry.Waypoint.Name, true, 0);
  }
  if (PointCount > 0) {
    list->SetFirstVisibleRow(std::min(first, PointCount - 1));
    // The row is clamped because the list may have shrunk. If the last of five points was selected
    // (row 4) and is removed, four remain and the selection moves to min(4, 3) = 3.
    int32_t row = std::min(std::max(current, 0), PointCount - 1);
    if (select >= 0) row = std::min(select, PointCount - 1);
    list->SelectedRow = row;
    list->ScrollToRow(row, false);
  }
}

// Takes this editor off the calculation task, but leaves a job that belongs to another window
// alone. The reference is moved into a variable outside the lock scope, so if it is the last one,
// the editor is destroyed after JobLock is released. UpdateRouteLegTexts calls this with the
// window lock held, so code that holds JobLock must not wait for a window lock.
void tWndGPSEditRoute::Withdraw() {
  tRef<tResourceObject> old;
  {
    tLockScope lock(WindowCalculation.JobLock);
    if (WindowCalculation.RouteJob.Get() == this) old = std::move(WindowCalculation.RouteJob);
  }
}

void tWndGPSEditRoute::OnDeactivate() { Withdraw(); }

// Works out one row for each call. It copies the inputs under the window lock, calculates without
// it so that the page is not held up, then locks again to add the cells. The list may be rebuilt
// in between, which is what Cancelled guards against.
void tWndGPSEditRoute::UpdateRouteLegTexts() {
  if (!WindowLock) return;
  int32_t row = 0, mode = 0;
  tLatLon from{}, to{};
  tUnitOptions units;
  tPositionFormat format;
  {
    tLockScope lock(*WindowLock);
    Cancelled = false;
    // Nothing is left to do, for instance after the list became empty, so the job is given up.
    if (NextRow >= PointCount || NextRow >= int32_t(entries_.size())) {
      Withdraw();
      return;
    }
    row = NextRow;
    mode = Mode;
    units = Units;
    format = PositionFormat;
    // Each leg runs from the point before to this one, so row 0 has no starting point and gets
    // only dashes.
    to = MercatorToLatLon(entries_[size_t(row)].Waypoint.Position);
    if (row > 0) from = MercatorToLatLon(entries_[size_t(row - 1)].Waypoint.Position);
  }
  tString distanceText, bearingText, positionText;
  double legDistance = 0.0;
  if (mode == kRouteListCumulative || mode == kRouteListLegs) {
    if (row == 0) {
      distanceText = tString("--.--");
      bearingText = tString("---");
    } else {
      Course.Position = from;
      Course.Destination = to;
      Course.Set(to.latitude, to.longitude);
      Course.Prepare();
      Course.ComputeDistance();
      Course.ComputeBearing();
      legDistance = Course.DistanceToGo * GetUnitFactor(0, units.S[kDistanceSelector]);
      double bearing = Course.BearingToDestination;
      // For magnetic bearings the variation is subtracted, either the one set by the user,
      // converted from degrees, or the model's value at the start of the leg. A true bearing of 10
      // degrees with an offset of 15 gives -5, which wraps to 355.
      if (units.S[kHeadingReferenceSelector] == 1) {
        double offset = units.Variation * kRadiansPerDegree;
        if (units.VariationAutomatic) {
          MagneticModelSetPosition(Magnetic, from);
          offset = Magnetic.Declination;
        }
        bearing = WrapAngle2Pi(bearing - offset);
      }
      bearingText = FormatDegrees(bearing, AngleMode.load(), tString());
    }
  } else if (mode == kRouteListPositions) {
    tString line1, line2;
    FormatPositionTwoLines(format, to, line1, line2);
    positionText = line1 + tString("\n") + line2;
  }
  tLockScope lock(*WindowLock);
  // The list was rebuilt during the calculation and starts again at row 0; adding this cell would
  // put it in the wrong row.
  if (Cancelled) return;
  tListView* list = List();
  if (list && (mode == kRouteListCumulative || mode == kRouteListLegs)) {
    if (row > 0) {
      // The decimals follow the leg, also under a running total.
      const int32_t decimals = legDistance > 100 ? 0 : legDistance > 10 ? 1 : 2;
      double shown = legDistance;
      // The total grows only after the check of Cancelled, so a dropped row is never counted. Legs
      // of 4 and 6.5 show totals of 4.00 and 10.50: the second keeps two decimals because its leg
      // is not above 10.
      if (mode == kRouteListCumulative) {
        RunningTotal += legDistance;
        shown = RunningTotal;
      }
      distanceText = FormatDoubleClamped(shown, 5, decimals);
    }
    list->AddCell(2, distanceText, true, 0);
    list->AddCell(3, bearingText, true, 0);
  } else if (list && mode == kRouteListPositions) {
    list->AddCell(2, positionText, true, 0);
  }
  ++NextRow;
  // Each row asks for the next one. The page is redrawn once, after the last row, and not for
  // every cell.
  if (NextRow < PointCount) {
    WindowCalculation.Signal();
  } else {
    Withdraw();
    Redraw();
  }
}

void tWndGPSEditRoute::OnControlChanged(int32_t index) {
  if (index == kName) NameChanged = true;
  if (index == kShown) {
    VisibilityChanged = true;
    if (tCheckBox* box = ShownBox())
      box->SetHelpText(Phrase(box->Ticked ? kShownHelp : kHiddenHelp, Language));
  }
}

// Adds two things to the window's own handling of ENTER: a shortcut for an empty route, and the
// list's help text, which changes as selecting begins or ends. The shortcut acts on release; the
// press is left unhandled.
bool tWndGPSEditRoute::OnEnterKey(bool pressed) {
  tListView* list = List();
  // An empty route has no point to select: ENTER on its list goes straight
  // to adding the first one.
  if (list && Focus == kPoints && PointCount == 0 && !list->Editing) {
    if (pressed) return false;
    FlutterGiven = 0;
    RunCommand(kAppend);
    return true;
  }
  if (pressed && list && Focus == kPoints) {
    if (!list->Editing) {
      const bool result = tWindow::OnEnterKey(pressed);
      list->SetHelpText(Phrase(kSelectingHelp, Language));
      return result;
    }
    list->SetHelpText(Phrase(kListHelp, Language));
  }
  return tWindow::OnEnterKey(pressed);
}

bool tWndGPSEditRoute::Selecting() const {
  const tListView* list = List();
  return list && Focus == kPoints && list->Editing;
}

// Adds one line to the menu and notes its command at the same index, so that OnMenuCommand can
// translate the item number back. There is no bounds check: both arrays need room for the nine
// lines ShowContextMenu can add at most.
void tWndGPSEditRoute::AddMenuLine(void* items, int32_t text, int32_t help, int16_t kind, int32_t command) {
  static_cast<tPopupMenuItem*>(items)[menuCount_] = tPopupMenuItem{text, help, kind, 0, command, 0};
  menuCommands_[menuCount_++] = command;
}

// Builds the menu for the current state; lines that need a point appear only while selecting in a
// list with rows. When not selecting, item 0 is append, item 1 the separator and item 2 the
// options; an existing route has saving as item 3.
void tWndGPSEditRoute::ShowContextMenu() {
  tPopupMenuItem* items = menuItems_;
  menuCount_ = 0;
  const bool selecting = Selecting();
  const bool rows = PointCount > 0;
  const int32_t entry = SelectedEntry();
  const int32_t kind = entry >= 0 ? entries_[size_t(entry)].Waypoint.Kind : -1;
  if (selecting && rows) AddMenuLine(items, 977, 1220, 3, kInsert);
  if (selecting && rows && kind == 0) AddMenuLine(items, 961, 657, 0, kEditWaypoint);
  if (selecting && rows && (kind == 1 || kind == 2)) AddMenuLine(items, 396, 684, 0, kPointData);
  // Appending needs no selected point, so an empty route (whose list has
  // nothing to select) is built from here too.
  AddMenuLine(items, 891, 897, 3, kAppend);
  if (selecting && rows)
    AddMenuLine(items, 1046, kind == 0 ? 1585 : 1584, 0, kind == 0 ? kRemoveWaypoint : kRemovePoint);
  if (selecting && rows) AddMenuLine(items, 1415, 1224, 1, kNavigateFromHere);
  AddMenuLine(items, 1380, 1380, kEditorSeparator, kNoCommand);
  AddMenuLine(items, 31, 915, 3, kOptions);
  if (selecting) AddMenuLine(items, 476, 477, 1, kSelect);
  if (!NewRoute) AddMenuLine(items, 474, 475, 1, kSaveRoute);
  ShowMenu(items, menuCount_, 4);
}

// An item outside the menu becomes kNoCommand, which RunCommand ignores.
void tWndGPSEditRoute::OnMenuCommand(int32_t item, int32_t) {
  RunCommand(item >= 0 && item < menuCount_ ? menuCommands_[item] : kNoCommand);
}

void tWndGPSEditRoute::RunCommand(int32_t command) {
  const int32_t entry = SelectedEntry();
  switch (command) {
    case kInsert:
      // The menu only opens here and the point comes later, so the place is remembered:
      // InsertPosition, OpenPicker and PlaceOnChart all read InsertAtEnd.
      InsertAtEnd = false;
      tMenuServer::OpenMenu(kInsertMenu);
      break;
    case kAppend:
      InsertAtEnd = true;
      tMenuServer::OpenMenu(kAppendMenu);
      break;
    case kOptions: tMenuServer::OpenMenu(kOptionsMenu); break;
    case kEditWaypoint:
      if (entry >= 0)
        LastChild =
            NewChildWindow<tWndGPSEditWaypoint>(this, int32_t(entries_[size_t(entry)].WaypointSlot), false);
      break;
    case kPointData:
      if (entry >= 0)
        LastChild = NewChildWindow<tWndGPSWaypointData>(
            this, true, int32_t(entries_[size_t(entry)].WaypointSlot), entries_[size_t(entry)].Feature, false,
            tWaypointPickRequest{});
      break;
    case kRemovePoint:
    case kRemoveWaypoint:
      if (entry >= 0) AskRemove(command == kRemoveWaypoint);
      break;
    case kNavigateFromHere:
      if (entry < 0) break;
      tPackageEventGenerator().NavigateRoute(int16_t(RouteSlot), entries_[size_t(entry)].LegIndex, 0, 1, 0);
      CloseOrRequestClose(false);
      tInterfaceGroupManager().OptionsChanged();
      break;
    case kSelect:
      // A press and a release are passed on as if the key had been used, so the menu ends
      // selecting by the same path as ENTER.
      OnEnterKey(true);
      OnEnterKey(false);
      break;
    case kSaveRoute: Close(); break;
    default: break;
  }
}

void tWndGPSEditRoute::AskRemove(bool waypoint) {
  const int32_t entry = SelectedEntry();
  if (entry < 0) return;
  // Pending tells OnDialogResult which question the answer belongs to, so it has to be set along
  // with each question.
  Pending = kAskRemove;
  LastChild = Ask(this, waypoint ? kRemoveWaypointTitle : kRemovePointTitle,
                  WithName(Phrase(waypoint ? kRemoveWaypointMessage : kRemovePointMessage, Language),
                           entries_[size_t(entry)].Waypoint.Name),
                  kEditorQuestionIcon, kRemovePhrase, waypoint ? kRemoveWaypointHelp : kRemovePointHelp,
                  kCancelPhrase, kKeepPointHelp, 1);
}

// Asks for the direction of travel and names the first and last point in the help texts. The
// route's name comes from the edit box, so a change not yet saved is already shown. An empty route
// puts empty names into the help texts.
void tWndGPSEditRoute::AskNavigate() {
  const tString name = NameEdit() ? NameEdit()->GetText() : tString();
  const tString first = PointCount > 0 ? entries_[0].Waypoint.Name : tString();
  const tString last = PointCount > 0 ? entries_[size_t(PointCount - 1)].Waypoint.Name : tString();
  tString firstHelp = Phrase(kForwardHelp, Language), lastHelp = Phrase(kReverseHelp, Language);
  ReplacePhraseToken(firstHelp, tString("[first point/waypoint]"), first);
  ReplacePhraseToken(lastHelp, tString("[last point/waypoint]"), last);
  const tString buttons[kPopupButtonSlots] = {Phrase(kForwardPhrase, Language),
                                              Phrase(kReversePhrase, Language),
                                              Phrase(kCancelPhrase, Language), tString()};
  const tString helps[kPopupButtonSlots] = {firstHelp, lastHelp, Phrase(kDoNotNavigateHelp, Language),
                                            tString()};
  Pending = kAskNavigate;
  LastChild = tRef<tWindow>(NewChildWindow<tWndPopupBox>(
      this, Phrase(kNavigateTitle, Language), WithName(Phrase(kNavigateMessage, Language), name),
      kEditorQuestionIcon, 0, true, int16_t(1), buttons, false, false, helps));
}

void tWndGPSEditRoute::OnControlSelected(int32_t index) {
  switch (index) {
    case kSave: Close(); break;
    case kCancel:
      if (!NewRoute) break;
      if (RouteSlot >= 0) DeleteRoute(RouteSlot);
      // The base class's Close is called on purpose: this class's own Close would go on to store
      // the name and the tick in the route just deleted.
      tWindow::Close();
      break;
    case kNavigateButton: AskNavigate(); break;
    default: break;
  }
}

void tWndGPSEditRoute::OnDialogResult(int32_t result) {
  // The question is cleared before its answer is acted on, so one answer cannot be taken twice.
  const int32_t pending = Pending;
  Pending = kNoQuestion;
  if (pending == kAskRemove) {
    const int32_t entry = SelectedEntry();
    if (result == 1 && entry >= 0) DeleteRoutePoint(RouteSlot, entries_[size_t(entry)].LegIndex);
    return;
  }
  // Only a chosen direction starts the route: a question closed without an
  // answer (0) or cancelled (3) starts nothing.
  if (pending != kAskNavigate || (result != 1 && result != 2)) return;
  SetRouteVisible(RouteSlot, result == 2);
  CloseOrRequestClose(false);
}

// Gives the index a new point will take. Appending to five points gives 5; with the point at index
// 2 selected it is 2, ahead of that point; with nothing selected it is 0.
int32_t tWndGPSEditRoute::InsertPosition() const {
  if (InsertAtEnd) return PointCount;
  const int32_t entry = SelectedEntry();
  return entry >= 0 ? std::max<int32_t>(entries_[size_t(entry)].LegIndex, 0) : 0;
}

// Puts a waypoint into the route and saves it at once, without waiting for Close. The position is
// taken first, while the selection still refers to the old list; the rebuild comes later through
// OnOptionsChanged.
void tWndGPSEditRoute::InsertWaypoint(int32_t waypointSlot) {
  if (RouteSlot < 0) return;
  const int32_t position = InsertPosition();
  tInterfaceDataStorage storage;
  if (storage.InsertRouteLeg(RouteSlot, position, waypointSlot) != 0) {
    // Refused (a full route): nothing changed, so nothing is renamed or
    // announced, and the navigator's active leg stays where it is.
    LastChild = ShowNotice(this, kErrorTitle, kTooManyPoints, kErrorIcon, kOkPhrase);
    return;
  }
  storage.SaveRoute(RouteSlot);
  RenumberRoutePointNames(RouteSlot, true);
  tPackageEventGenerator().RouteLegInserted(int16_t(RouteSlot), int16_t(position));
  tInterfaceGroupManager().OptionsChanged();
}

void tWndGPSEditRoute::OpenPicker() {
  tWaypointPickRequest request;
  request.First = 1;
  request.Second = 1;
  request.Texts[0] = Phrase(1427, Language);
  request.Texts[1] = Phrase(1428, Language);
  request.Callback = &InsertPicked;
  // The request holds a reference to the editor, so the editor still exists when InsertPicked is
  // called, even if the page has been closed meanwhile.
  request.Requester = tRef<tWindow>(this);
  const int32_t use = InsertAtEnd ? kWaypointPickerByNameUse : kWaypointPickerUse;
  LastChild = NewChildWindow<tWndGPSWaypoints>(this, request, Phrase(726, Language), false, use);
}

// Hands the insertion over to the chart. The route slot and the position travel in the map
// settings, together with the view to go back to and the current mode as the group to return to.
void tWndGPSEditRoute::PlaceOnChart() {
  tMapSettings settings;
  GetMapSettings(0, settings);
  const int32_t position = InsertPosition();
  settings.mode = InsertAtEnd ? kChartModeBuildRouteFromList : kChartModeBuildRoute;
  settings.routeSlot = int16_t(RouteSlot);
  settings.routePointIndex = int16_t(position);
  // The present range, centre and cursor have to be saved before the lines below overwrite the
  // centre and the cursor.
  settings.savedRange = settings.range;
  settings.savedCursorActive = settings.cursorActive;
  settings.savedViewCentre = settings.viewCentre;
  settings.savedCursorPosition = settings.cursorPosition;
  if (PointCount > 0) {
    // The chart is centred on the point the new one will follow: position 3 shows entry 2, and
    // appending to five points shows entry 4. Position 0 has no point before it and shows entry 0.
    // An empty route keeps the present centre.
    const int32_t before = position > 0 ? std::min(position - 1, PointCount - 1) : 0;
    settings.viewCentre = entries_[size_t(before)].Waypoint.Position;
    settings.cursorActive = true;
  }
  settings.cursorPosition = settings.viewCentre;
  int32_t mode = 0;
  tInterfaceDataStorage().GetCurrentMode(mode);
  settings.returnGroup = mode;
  settings.returnVariant = 0;
  // The settings must be stored before the chart group opens, so that it finds the build mode in
  // them.
  PutMapSettings(0, settings);
  tInterfaceGroupManager groups;
  groups.OpenGroup(kChartGroupId, 0);
  groups.SetAllWindowsVisible(0);
}

void tWndGPSEditRoute::OnEvent(int32_t event) {
  if (event == kPickWaypointEvent) OpenPicker();
  if (event == kPlaceOnChartEvent) PlaceOnChart();
}

void tWndGPSEditRoute::ShowStoreRefused() {
  LastChild = ShowNotice(this, kErrorTitle, kMemoryFull, kErrorIcon, kOkPhrase);
}

// Closes the page and stores a changed name or tick. The controls are still read after
// tWindow::Close, so that call must leave them in place. A second call returns at once, and an
// editor without a slot stores nothing.
void tWndGPSEditRoute::Close() {
  if (CloseRequested) return;
  tWindow::Close();
  Withdraw();
  if (RouteSlot < 0) return;
  const tString name = NameEdit() ? NameEdit()->GetText() : tString();
  const bool store = NameChanged || VisibilityChanged;
  tInterfaceDataStorage storage;
  bool refused = false;
  // Result 2 means the name was refused. The tick and the save are then skipped too, so the page
  // does not store half of the changes.
  if (NameChanged && storage.SetRouteName(RouteSlot, name) == 2) {
    ShowStoreRefused();
    refused = true;
  }
  if (!refused) {
    if (VisibilityChanged) storage.SetRouteVisible(RouteSlot, ShownBox() && ShownBox()->Ticked ? 1 : 0);
    if (store) {
      if (storage.SaveRoute(RouteSlot) == 2) ShowStoreRefused();
      tInterfaceGroupManager().OptionsChanged();
    }
  }
  // If the route list opened this page, it is asked to select the edited route, even if nothing
  // was changed.
  if (auto* routes = dynamic_cast<tWndGPSRoutes*>(Parent)) routes->RequestSelectRoute(RouteSlot);
}
