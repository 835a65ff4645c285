// The chart page's keys: the arrows move an accelerating cursor that pans
// the chart near the view's edge, the zoom keys step the range (a held key
// once, then after a second every repeat), ENTER acts on what lies under
// the cursor or by the page's mode, EXIT leaves the cursor or the mode,
// PAGES is refused while a mode is active and MENU brings the context menu.
// ENTER, EXIT and PAGES act on the release only after the page had the
// press: an alarm window above it takes those presses.

#include <algorithm>

#include "chartpages/ChartPageMath.h"
#include "chartpages/WndGPSMap.h"
#include "events/EventGenerator.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "kernel/KeyCode.h"
#include "kernel/Time.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/WindowCalculationTask.h"

namespace {

// The cursor pans the chart this close to the view's edge.
constexpr int32_t kPanMargin = 38;
constexpr int16_t kSlowestStep = 8;  // the acceleration counter at rest: 1 pixel
// The cursor's step is the counter divided by 8, so this caps it at 8 pixels. The counter gains
// one per repeat, so a held arrow needs 56 repeats, nearly three seconds at 50 ms, to get there.
constexpr int16_t kFastestStep = 64;
constexpr uint32_t kZoomHoldMs = 1000;
constexpr uint32_t kAutoRangeRestMs = 5000;
constexpr int32_t kArrowRepeatMs = 50;
constexpr int32_t kZoomRepeatMs = 200;
// After this many refused zoom-outs in a row the window-move mode goes off.
constexpr int32_t kZoomOutFailuresToReset = 7;

struct tArrowStep {
  int32_t dx, dy;
};
// Indexed by eArrow, so the rows must keep its order. Y grows downwards, hence -1 for up.
constexpr tArrowStep kArrowSteps[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

// Picks the modes whose ENTER press goes on to tWindow. The others act on the release alone, so
// OnEnterKey returns false for their press.
bool ModeEntersOrdinarily(int32_t mode) {
  return mode == kChartModeNormal || mode == kChartModeShowWaypoint || mode == kChartModeShowTrail ||
         mode >= kChartModeShowListedWaypoint;
}

}  // namespace

// Only the zoom-out key passes false: its refusals must add up over several presses, while a touch
// of another key breaks the row.
void tWndGPSMap::KeyTouched(bool clearZoomFailures) {
  CursorMovedAt = GetMilliseconds();
  if (clearZoomFailures) ZoomOutFailures = 0;
}

// A repeat arrives as another press without a release between. ArrowKey's acceleration and
// ZoomKey's hold time both rely on that.
void tWndGPSMap::EnableKeyRepeat() {
  tInterfaceGroupManager groups;
  for (int32_t key : {kKeyUpArrow, kKeyDownArrow, kKeyLeftArrow, kKeyRightArrow})
    groups.SetKeyRepeat(ResourceId, key, 1, kArrowRepeatMs);
  for (int32_t key : {kKeyZoomOut, kKeyZoomIn}) groups.SetKeyRepeat(ResourceId, key, 1, kZoomRepeatMs);
  groups.AllowDiagonalKeys(ResourceId, 1);
}

void tWndGPSMap::OnUpKey(bool pressed) { ArrowKey(kArrowUp, pressed); }
void tWndGPSMap::OnDownKey(bool pressed) { ArrowKey(kArrowDown, pressed); }
void tWndGPSMap::OnLeftKey(bool pressed) { ArrowKey(kArrowLeft, pressed); }
void tWndGPSMap::OnRightKey(bool pressed) { ArrowKey(kArrowRight, pressed); }

// Each press or repeat moves the cursor one step and drops what was found under it. The search at
// the new place waits for the release.
void tWndGPSMap::ArrowKey(eArrow arrow, bool pressed) {
  KeyTouched(true);
  if (!pressed) {
    ArrowHeld[arrow] = false;
    FlutterGiven = 0;
    const bool vertical = arrow == kArrowUp || arrow == kArrowDown;
    const bool otherAxisHeld = vertical ? ArrowHeld[kArrowLeft] || ArrowHeld[kArrowRight]
                                        : ArrowHeld[kArrowUp] || ArrowHeld[kArrowDown];
    // The speed survives while an arrow of the other axis is held, so letting go of one key of a
    // diagonal doesn't slow the other.
    if (!otherAxisHeld) Acceleration = kSlowestStep;
    SelectAtCursor();
    return;
  }
  if (Polar) {
    FlutterKeyOnce();
    return;
  }
  ArrowHeld[arrow] = true;
  if (!CursorOn) EnterCursorMode();
  // The step is taken before the counter grows: the first eight presses move 1 pixel each (8/8 to
  // 15/8), the ninth moves 2 (16/8).
  const int32_t step = Acceleration / 8;
  Acceleration = int16_t(std::min<int32_t>(kFastestStep, Acceleration + 1));
  const int32_t width = ViewSize.first, height = ViewSize.second;
  // The inner max keeps the upper bound from going below 0 when the view has no size yet, since
  // std::clamp needs ordered bounds.
  CursorX = int16_t(std::clamp(CursorX + kArrowSteps[arrow].dx * step, 0, std::max(0, width - 1)));
  CursorY = int16_t(std::clamp(CursorY + kArrowSteps[arrow].dy * step, 0, std::max(0, height - 1)));
  Selection.WaypointFound = Selection.RouteFound = Selection.TrailFound = false;
  Selection.IconFound = Selection.FeatureFound = false;
  UpdateCursorPosition(false);
  bool nearEdge = false;
  // Only the edge the arrow points to counts, so moving away from an edge doesn't pan. In a view
  // 200 wide, right pans from x = 162 and left up to x = 37, 38 pixels on either side.
  switch (arrow) {
    case kArrowUp: nearEdge = CursorY < kPanMargin; break;
    case kArrowDown: nearEdge = CursorY > height - kPanMargin - 1; break;
    case kArrowLeft: nearEdge = CursorX < kPanMargin; break;
    case kArrowRight: nearEdge = CursorX > width - kPanMargin - 1; break;
  }
  if (nearEdge) {
    CentreOnCursor();
    SetUpView(kNoStep, Settings.viewCentre, Settings.range, Settings.range, Extents);
    // The frame in progress was begun for the old centre, so it is dropped before a new one is
    // requested.
    AbortFrame();
    PlacedAtVessel = false;
    RequestFrame();
  }
  PutMapSettings(Instance, Settings);
  Redraw();
}

void tWndGPSMap::OnZoomInKey(bool pressed) { ZoomKey(true, pressed); }
void tWndGPSMap::OnZoomOutKey(bool pressed) { ZoomKey(false, pressed); }

// Each key has its own deadline, set by its first press and removed by its release. A press at 0
// ms zooms at once, the repeats up to 800 ms are ignored, and from 1000 ms each repeat zooms
// because the deadline isn't moved on.
void tWndGPSMap::ZoomKey(bool in, bool pressed) {
  KeyTouched(in);
  const int32_t key = in ? 0 : 1;
  if (!pressed) {
    zoomDeadlineSet_[key] = false;
    FlutterGiven = 0;
    return;
  }
  if (Polar) {
    FlutterKeyOnce();
    return;
  }
  const uint32_t now = GetMilliseconds();
  // Done before the deadline test, so ignored repeats also push back the return of auto range.
  if (Options.autoRange) SuspendAutoRange(now + kAutoRangeRestMs);
  if (zoomDeadlineSet_[key]) {
    // The signed difference stays right when the millisecond counter wraps: with now at 4294967000
    // the deadline becomes 704, yet the difference is still -1000. A plain comparison would zoom
    // on every repeat there.
    if (int32_t(now - zoomDeadline_[key]) < 0) return;
  } else {
    zoomDeadlineSet_[key] = true;
    zoomDeadline_[key] = now + kZoomHoldMs;
  }
  if (in)
    ZoomIn();
  else
    ZoomOut();
}

bool tWndGPSMap::ZoomIn() { return Zoom(kStepIn); }
bool tWndGPSMap::ZoomOut() { return Zoom(kStepOut); }

// Zooms about the cursor if it is on, otherwise about the view's centre. Range and extents are
// worked on as copies and kept only when the view changed, so a refused step leaves the old view
// whole.
bool tWndGPSMap::Zoom(int32_t step) {
  tMercatorPoint reference = CursorOn ? Settings.cursorPosition : Settings.viewCentre;
  // SetUpViewFor takes only points strictly beyond this northing as polar, so a clamped reference
  // still gets an ordinary range.
  reference.y = std::clamp(reference.y, -kPolarNorthing, kPolarNorthing);
  double range = Settings.range;
  tMercatorPoint extents = Extents;
  const bool changed = SetUpView(step, reference, Settings.range, range, extents);
  if (changed) {
    Settings.range = range;
    Extents = extents;
    if (CursorOn) {
      Settings.cursorPosition = reference;
      CentreOnCursor();
    }
    PlacedAtVessel = false;
    SelectRotation();
    ClearSelection();
    UpdateCursorPosition(true);
    Redraw();
    if (step == kStepOut) ZoomOutFailures = 0;
  } else {
    FlutterKeyOnce();
    // Repeats of a held key count too, once past the hold time. The count restarts at zero, so the
    // next reset takes another seven refusals.
    if (step == kStepOut && ++ZoomOutFailures >= kZoomOutFailuresToReset) {
      ZoomOutFailures = 0;
      LayoutEdit = tLayoutEditState{};  // the framework's window-move mode ends
    }
  }
  PutMapSettings(Instance, Settings);
  return changed;
}

// The distance unit stays filled while its value is empty. The stale flag marks the texts as
// needing to be made again.
void tWndGPSMap::EmptyCursorTexts() {
  for (tString& line : PositionLines) line = tString();
  ThirdLine = DistanceText = BearingText = tString();
  DistanceUnitText = PhraseText(DistanceUnitPhrase(Units.S[kDistanceSelector]));
  CursorTextsStale = true;
}

// Drops the selections in the shared reply cache as well as the page's own results, so the two
// don't disagree. The changed settings aren't stored here: OnExitKey does that afterwards.
void tWndGPSMap::LeaveCursorMode() {
  CursorOn = Settings.cursorActive = false;
  UpdateLayout();
  EmptyCursorTexts();
  tDataSearchReplyCache& cache = EventGenerator().ReplyCache;
  cache.ClearWaypointSelection(int16_t(Instance));
  cache.ClearRouteSelection(int16_t(Instance));
  cache.ClearTrailSelection(int16_t(Instance));
  Selection.ClearResults();
  UpdateVesselState();
  SelectAtCursor();
  SetUpView(kNoStep, Settings.viewCentre, Settings.range, Settings.range, Extents);
  AbortFrame();
  NewFrameNeeded = true;
  Request.Centre = Settings.viewCentre;
  RequestFrame();
}

// Returns whether the key was used. A release without its press returns false before anything is
// touched.
bool tWndGPSMap::OnEnterKey(bool pressed) {
  if (pressed)
    Presses.Pressed(tKeyPresses::kEnter);
  else if (!Presses.Released(tKeyPresses::kEnter))
    return false;
  KeyTouched(true);
  const int32_t mode = Settings.mode;
  if (pressed) {
    FlutterGiven = 0;
    return ModeEntersOrdinarily(mode) ? tWindow::OnEnterKey(true) : false;
  }
  switch (mode) {
    case kChartModeNormal:
      if (CursorOn) {
        // An object under the cursor takes precedence: a waypoint is made only if OpenSelection
        // had nothing to open.
        if (!OpenSelection(false)) NewWaypointAtCursor();
      } else {
        NewWaypointAtVessel();
      }
      return true;
    case kChartModeMeasure: MeasureFromSelection(); return true;
    case kChartModeBuildRoute:
    case kChartModeBuildRouteFromList: AddRoutePoint(); return true;
    case kChartModeShowRoute:
    case kChartModeShowRoutePoint: FlutterKeyOnce(); return false;
    case kChartModeMoveWaypoint: StoreMovedWaypoint(); return true;
    default: return tWindow::OnEnterKey(false);
  }
}

void tWndGPSMap::MeasureFromSelection() {
  // Starts as the cursor's position, which remains the anchor if the selection offers no target of
  // its own.
  tMercatorPoint anchor = Settings.cursorPosition;
  Selection.Target(anchor);
  Settings.measureAnchor = anchor;
  Settings.measureAnchorSet = true;
  WindowCalculation.SetViewItems(Instance, tRef<tResourceObject>(this));
  Redraw();
}

void tWndGPSMap::StoreMovedWaypoint() {
  // Settings are read again from instance 0, so the cursor position used below is the stored one.
  GetMapSettings(0, Settings);
  Settings.mode = kChartModeNormal;
  Settings.movedPosition = Settings.cursorPosition;
  PutMapSettings(0, Settings);
  if (MovingSlot >= 0) {
    MovingRecord.Position = Settings.cursorPosition;
    tInterfaceDataStorage().StoreWaypoint(MovingSlot, MovingRecord);
    EventGenerator().Navigation.WaypointChanged(MovingSlot);
  }
  // With no slot left, a later call can't store the same waypoint twice.
  MovingSlot = -1;
  ClearSelection();
  OnOptionsChanged();
}

void tWndGPSMap::OnExitKey(bool pressed) {
  if (pressed) {
    Presses.Pressed(tKeyPresses::kExit);
    KeyTouched(true);
    FlutterGiven = 0;
    return;
  }
  if (!Presses.Released(tKeyPresses::kExit)) return;
  KeyTouched(true);
  // Kept aside because Settings.mode is reset below, while the last test still needs the mode that
  // was left. ReturnFromMode reads Settings.mode itself, so it has to run before the reset.
  const int32_t mode = Settings.mode;
  switch (mode) {
    case kChartModeNormal:
    case kChartModeMeasure:
      // EXIT only ever takes the cursor away. Outside cursor mode it has
      // nothing to do: bringing back a cursor the user cleared (and moving
      // the chart off the boat to it) is what an EXIT meant for menus that
      // had already closed themselves after a choice would do. The arrows
      // and the menu's cursor line bring the cursor back.
      if (CursorOn)
        LeaveCursorMode();
      else
        FlutterKeyOnce();
      break;
    default: ReturnFromMode(); break;
  }
  Settings.mode = kChartModeNormal;
  tMenuServer::SetContextText(1, tString());
  // Options and settings are stored before the reload, so that what ReturnFromMode restored isn't
  // replaced by older stored values.
  PutChartWindowOptions(Instance, Options);
  PutMapSettings(Instance, Settings);
  ReloadSettings();
  CacheEditedLegEnds();
  SetModeTitle();
  ModeActive = false;
  // Relies on the numeric order of the mode constants: a new mode's place decides whether leaving
  // it notifies navigation.
  if (mode >= kChartModeBuildRoute && mode != kChartModeMoveWaypoint)
    EventGenerator().Navigation.NotifyNavigationChanged();
  Redraw();
}

// Undoes a mode in up to three parts: window group, orientation and view. The route-building modes
// restore all three, the waypoint and trail showing modes keep the view the user ends on, and the
// remaining modes restore the view but not the orientation.
void tWndGPSMap::ReturnFromMode() {
  const int32_t mode = Settings.mode;
  tInterfaceGroupManager groups;
  groups.OpenGroup(Settings.returnGroup, Settings.returnVariant);
  if (mode != kChartModeMoveWaypoint) {
    groups.SetAllWindowsVisible(1);
    groups.OptionsChanged();
  }
  const bool restoresOrientation = mode == kChartModeBuildRoute || mode == kChartModeBuildRouteFromList ||
                                   mode == kChartModeShowWaypoint || mode == kChartModeShowTrail ||
                                   mode == kChartModeShowListedWaypoint;
  if (restoresOrientation) Options.orientation = Options.savedOrientation;
  const bool keepsView =
      mode == kChartModeShowWaypoint || mode == kChartModeShowTrail || mode == kChartModeShowListedWaypoint;
  if (keepsView) return;
  CursorOn = Settings.cursorActive = Settings.savedCursorActive;
  Settings.range = Settings.savedRange;
  if (mode != kChartModeMoveWaypoint) Settings.routeSlot = Settings.routePointIndex = -1;
  Settings.cursorPosition = Settings.savedCursorPosition;
  Settings.viewCentre = Settings.savedViewCentre;
  // Comes last because it works from the range and centre restored just above.
  SetUpView(kNoStep, Settings.viewCentre, Settings.range, Settings.range, Extents);
}

void tWndGPSMap::OnPagesKey(bool pressed) {
  if (pressed)
    Presses.Pressed(tKeyPresses::kPages);
  else if (!Presses.Released(tKeyPresses::kPages))
    return;
  KeyTouched(true);
  if (pressed) FlutterGiven = 0;
  if (ModeActive) {
    // The refusal is signalled on the release only, so one keystroke gives one flutter.
    if (!pressed) FlutterKeyOnce();
    return;
  }
  tWindow::OnPagesKey(pressed);
}

void tWndGPSMap::OnMenuKey(bool pressed) {
  KeyTouched(true);
  tWindow::OnMenuKey(pressed);
}
