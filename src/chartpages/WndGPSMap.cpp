// The chart page's life: construction, opening, the options it reloads,
// leaving the screen, its events and the cursor it publishes. The view and
// frames are in ChartPageView.cpp, the drawing in ChartPageDrawing.cpp.

#include "chartpages/WndGPSMap.h"

#include <algorithm>

#include "chartpages/ChartPageMath.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "gps/Grids.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "kernel/Phrase.h"
#include "plotter/PackagePlotter.h"
#include "plotter/Viewport.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/AngleFormat.h"
#include "windows/WindowCalculationTask.h"

namespace {

// The events the page asks for. Those from kChartEventSelectionInformation on have no case of
// their own in OnEvent and fall through to OnCommandEvent.
constexpr int32_t kChartPageEvents[] = {kChartEventPeriodic,
                                        kChartEventNavigation,
                                        kChartEventFrameUpdated,
                                        kChartEventFrameDone,
                                        kChartEventFramesSettled,
                                        kChartEventMapFeatureReply,
                                        kChartEventWaypointReply,
                                        kChartEventRouteReply,
                                        kChartEventTrailReply,
                                        kChartEventIconReply,
                                        kChartEventUserDataChanged,
                                        kChartEventNavigationChanged,
                                        kChartEventSelectionInformation,
                                        kChartEventNewWaypoint,
                                        kChartEventExit,
                                        kChartEventMoveWaypoint,
                                        kChartEventEndMove,
                                        kChartEventEditWaypoint,
                                        kChartEventDelete,
                                        kChartEventRouteVisibility,
                                        kChartEventEditRoute,
                                        kChartEventDeleteRoute};
// The frame the page draws round itself when it shares its group.
constexpr int16_t kOwnFrameInset = 4;

}  // namespace

tWndGPSMap::tWndGPSMap(const tWindowCreationRecord& record) : tWindow(record), Extension(Graphics) {
  InterestList = kChartPageEvents;
  InterestCount = int16_t(std::size(kChartPageEvents));
  Focusable = 1;
  EventGenerator().FrameTracker.AddClient();
  // Remembers that AddClient still awaits its RemoveClient. OnDeactivate or the destructor,
  // whichever comes first, pays it back, and the flag keeps the other from doing so twice.
  trackerClient_ = true;
}

tWndGPSMap::~tWndGPSMap() {
  if (trackerClient_) EventGenerator().FrameTracker.RemoveClient();
}

tRef<tWindow> tWndGPSMap::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndGPSMap>::New(record));
}

tString tWndGPSMap::PhraseText(int32_t id) const { return tString(GetPhrase(id, Language)); }

void tWndGPSMap::OnOpen() {
  // Kept as the page's identity: OnOptionsChanged restores the window from it, and
  // FindOwnCatalogueEntry compares its top left corner with the stored layout.
  CreationRect = {X, Y, Right, Bottom};
  ScaleTextWidth = 0;
  Instance = 0;
  GetMapSettings(Instance, Settings);
  // Has to be set before UpdateLayout, which treats RangeViewSize differently while the cursor is
  // on.
  CursorOn = Settings.cursorActive;
  OwnFrame = tInterfaceGroupManager::CountActiveWindows() > 1;
  Acceleration = 8;
  UpdateLayout();
  if (Settings.mode == kChartModeBuildRoute || Settings.mode == kChartModeShowRoute ||
      Settings.mode == kChartModeBuildRouteFromList || Settings.mode == kChartModeShowRoutePoint)
    EventGenerator().Navigation.NotifyNavigationChanged();
}

// Works out the drawing area inside the optional frame. A page covering 0..799 by 0..479 with its
// own frame gets a view of 4..795 by 4..475, which is 792 by 472 pixels. The sizes never fall
// below 0, however small the window.
void tWndGPSMap::UpdateLayout() {
  ViewRect = {X, Y, Right, Bottom};
  if (OwnFrame) {
    ViewRect.x1 = int16_t(ViewRect.x1 + kOwnFrameInset);
    ViewRect.y1 = int16_t(ViewRect.y1 + kOwnFrameInset);
    ViewRect.x2 = int16_t(ViewRect.x2 - kOwnFrameInset);
    ViewRect.y2 = int16_t(ViewRect.y2 - kOwnFrameInset);
  }
  ViewSize = {int16_t(std::max(0, ViewRect.x2 - ViewRect.x1 + 1)),
              int16_t(std::max(0, ViewRect.y2 - ViewRect.y1 + 1))};
  // While the cursor is on, RangeViewSize keeps the size from before; a width of 0 means none was
  // stored yet, so the present one is taken.
  if (!CursorOn || RangeViewSize.first == 0) RangeViewSize = ViewSize;
  // Without a margin the size is only made odd: 792 by 472 becomes 793 by 473, and an odd size
  // stays as it is.
  FrameSize = FrameMargin ? FrameCanvasSize(ViewSize)
                          : tShortPair{int16_t(ViewSize.first | 1), int16_t(ViewSize.second | 1)};
}

// Looks for this page in the stored layout of the current mode by its window id and top left
// corner; the size is not compared. A failed read of the mode, entry or count returns an empty
// place, which OnOptionsChanged takes as neither found nor focused.
tWndGPSMap::tOwnLayoutPlace tWndGPSMap::FindOwnCatalogueEntry() const {
  tInterfaceDataStorage storage;
  int32_t mode = 0, entry = 0;
  if (storage.GetCurrentMode(mode) != 0 || storage.GetModeCurrentEntry(mode, entry) != 0) return {};
  int16_t count = 0;
  if (storage.GetModeEntryWindowCount(mode, entry, count) != 0) return {};
  // A layout whose focus was never set has its first window in front.
  int16_t focused = 0;
  storage.GetModeEntryFocus(mode, entry, focused);
  tOwnLayoutPlace place;
  for (int32_t w = 0; w < count; ++w) {
    tInt32Pair id;
    tShortPair position, size;
    tDeviceDataIdent source;
    // An entry that cannot be read is passed over and the search goes on.
    if (storage.GetModeEntryWindow(mode, entry, w, id, position, size, source) != 0) continue;
    if (id.First == ResourceId.First && id.Second == ResourceId.Second && position.first == CreationRect.x1 &&
        position.second == CreationRect.y1) {
      place.Found = true;
      // The search does not stop at the first match: should several entries match, one of them
      // having the focus is enough.
      place.Focused = place.Focused || w == focused;
    }
  }
  return place;
}

void tWndGPSMap::PublishCursorGlobals() const {
  tPackageEventGenerator::PublishChartCursor({CursorOn, Settings.cursorPosition, Instance});
}

// Returns true when the stored map settings replaced the page's own. The window options, layers,
// chart options and trail flag are read again in either case.
bool tWndGPSMap::ReloadSettings() {
  tMapSettings record;
  GetMapSettings(Instance, record);
  bool taken = false;
  // The page stores its own cursor and mode as it changes them: a stored
  // flag or mode unlike the page's was set by another (the chart menus'
  // cursor and measuring lines), even when it matches the last read.
  const bool changedElsewhere = record.cursorActive != CursorOn || record.mode != Settings.mode;
  // With the cursor off the stored record is always taken. With it on, the page keeps its own view
  // centre, range and cursor unless the flag or the mode differs from the page's or from the last
  // read.
  if (!CursorOn || changedElsewhere || int32_t(record.cursorActive) != lastCursorFlag_ ||
      record.mode != lastMode_) {
    Settings = record;
    CursorOn = record.cursorActive;
    // Has OnOptionsChanged call SelectRotation once the view is set up, provided the cursor is on.
    rotationAfterReload_ = true;
    taken = true;
  }
  lastCursorFlag_ = record.cursorActive ? 1 : 0;
  lastMode_ = record.mode;
  GetChartWindowOptions(Instance, Options);
  if (Settings.mode != kChartModeNormal) {
    // The options were read afresh just above, so this saves the stored orientation and not the
    // north up forced by an earlier pass.
    Options.savedOrientation = Options.orientation;
    Options.orientation = kNorthUp;
  }
  tPackagePlotter plotter;
  plotter.ReadOptions31(int16_t(Instance), Layers);
  plotter.ReadOptions32(int16_t(Instance), ChartOptions);
  tTrailRecordingSettings trails;
  tPackageEventGenerator().LoadTrailRecording(trails);
  TrailRecordingOn = trails.On;
  return taken;
}

// Brings the page in line with all stored options. ReloadSettings comes before the view is set up
// because it settles the cursor, mode, centre and range used there. The settings are stored last,
// so that a mode dropped or a cursor switched on along the way is in the record; otherwise the
// next ReloadSettings would take the difference for a change made by another.
void tWndGPSMap::OnOptionsChanged() {
  // 1: the published cursor only on the page's own place; the overlays
  // only while that place has the focus, as a page of several panes shows
  // one set of boxes, drawn by the pane in front.
  const tOwnLayoutPlace place = FindOwnCatalogueEntry();
  if (place.Found) PublishCursorGlobals();
  OverlaysOn = place.Focused;
  // 2, 3: the window as made, the display, the sonar's replay and units.
  X = CreationRect.x1;
  Y = CreationRect.y1;
  Right = CreationRect.x2;
  Bottom = CreationRect.y2;
  tInterfaceGraphics().LoadDisplaySettings(Display);
  tSonarChartSource source;
  tPackageSonar().ReadSetting8(source);
  ReplayingSonarLog = source.Replay && source.GpsFlag;
  LoadUnitOptions(Units);
  DisplayStyle = AngleMode.load();
  // 4, 5.
  ReloadSettings();
  CacheEditedLegEnds();
  Extension.SetSegment(Options, Units.S[kDistanceSelector], 0);
  LoadDataBoxes();
  // 6: the mode's title and what the menu offers.
  SetModeTitle();
  ModeActive = Settings.mode != kChartModeNormal;
  tMenuServer::SetContextText(ModeActive ? 0 : 1, tString());
  // 7.
  ReadPositionFormatSettings(PositionFormat);
  FormatKindToGridIndex(PositionFormat.Kind, &PositionGrid);
  // 8.
  if (!CursorOn) FollowVessel();
  // Holds past kPolarNorthing on either side of the equator. The steps below then neither switch
  // the cursor on nor check its distance from the edge.
  Polar = Settings.viewCentre.y > kPolarNorthing || Settings.viewCentre.y < -kPolarNorthing;
  SetUpView(kNoStep, Settings.viewCentre, Settings.range, Settings.range, Extents);
  // 9.
  EmptyCursorTexts();
  UpdateVesselState();
  if (rotationAfterReload_ && CursorOn) SelectRotation();
  EnsureFrameCanvas();
  NewFrameNeeded = true;
  ClearSelection();
  // 10.
  if (!CursorOn && Settings.mode != kChartModeNormal) {
    // A mode other than normal needs the cursor. Where the view is polar the mode is given up
    // instead.
    if (Polar)
      Settings.mode = kChartModeNormal;
    else
      EnterCursorMode();
  }
  // 11: a cursor that would sit on or beyond the view's edge centres it.
  if (CursorOn && !Polar && Shown.View) {
    tScreenPoint screen;
    const bool inside = Shown.View->ContainsPoint(Settings.cursorPosition, screen);
    // ContainsPoint answers in the frame's pixels; taking off the offset gives the view's. The
    // test leaves 38 pixels free on each side: in a view 800 wide, x from 38 to 761 is accepted.
    const int32_t x = screen.x - Shown.OffsetX, y = screen.y - Shown.OffsetY;
    if (!inside || x < 38 || y < 38 || x > ViewSize.first - 39 || y > ViewSize.second - 39) {
      CentreOnCursor();
      // The centre has just moved, so the view is set up again and the selection made for the old
      // one dropped.
      SetUpView(kNoStep, Settings.viewCentre, Settings.range, Settings.range, Extents);
      ClearSelection();
    } else {
      CursorX = int16_t(x);
      CursorY = int16_t(y);
    }
    // Passes false because SelectAtCursor follows directly; true would select twice.
    UpdateCursorPosition(false);
    SelectAtCursor();
  }
  // 12.
  PutMapSettings(Instance, Settings);
}

void tWndGPSMap::OnDeactivate() {
  // Withdraws the handle on this page that UpdateCursorPosition gave the calculation task.
  WindowCalculation.ClearViewItems(Instance);
  tChartCursor cursor = tPackageEventGenerator::GetChartCursor();
  // Only the flag is cleared; position and instance stay as last published.
  cursor.Active = false;
  tPackageEventGenerator::PublishChartCursor(cursor);
  // Comes before the canvases are let go, so that the frame is given up while they still exist.
  AbortFrame();
  FrameCanvas = tResourceID();
  SecondCanvas = tResourceID();
  // The boxes are no longer offered for editing, but an options window already open goes on with
  // the array through its own counted handle.
  if (DataBoxes) WithdrawEditedDataOverlays(DataBoxes.Get());
  if (trackerClient_) {
    EventGenerator().FrameTracker.RemoveClient();
    trackerClient_ = false;
  }
  tDataSearchReplyCache& cache = EventGenerator().ReplyCache;
  cache.ClearWaypointSelection(int16_t(Instance));
  cache.ClearRouteSelection(int16_t(Instance));
  cache.ClearTrailSelection(int16_t(Instance));
}

// Replies about things under the cursor are dropped, not kept for later, when the cursor has been
// switched off in the meantime.
void tWndGPSMap::OnEvent(int32_t event) {
  switch (event) {
    case kChartEventPeriodic: OnPeriodic(); break;
    case kChartEventNavigation: OnNavigationUpdate(); break;
    case kChartEventFrameUpdated: OnFrameUpdated(); break;
    case kChartEventFrameDone: OnFrameDone(); break;
    case kChartEventFramesSettled: OnFramesSettled(); break;
    case kChartEventWaypointReply:
      if (CursorOn) OnWaypointReply();
      break;
    case kChartEventRouteReply:
      if (CursorOn) OnRouteReply();
      break;
    case kChartEventTrailReply:
      if (CursorOn) OnTrailReply();
      break;
    case kChartEventMapFeatureReply:
      if (CursorOn) OnMapFeatureReply();
      break;
    case kChartEventIconReply:
      if (CursorOn) OnIconReply();
      break;
    case kChartEventUserDataChanged:
      // A route point moved or went: the rubber band's ends are read again.
      CacheEditedLegEnds();
      OnUserDataChanged();
      break;
    case kChartEventNavigationChanged:
      CacheEditedLegEnds();
      OnNavigationChanged();
      break;
    default: OnCommandEvent(event); break;
  }
}

// Requests the frame itself, so callers need not do so after clearing.
void tWndGPSMap::ClearSelection() {
  Selection = tChartSelection();
  Requested = PictureAvailable = InFlight = false;
  RequestFrame();
}

void tWndGPSMap::OnNavigationChanged() {
  NewFrameNeeded = true;
  InFlight = false;
  Requested = false;
  // Noted before the selection is replaced, since the reset loses the flag that tells whether a
  // lookup must be cancelled.
  const bool pending = Selection.Pending;
  Selection = tChartSelection();
  if (pending) EventGenerator().ReplyCache.CancelSelection(int16_t(Instance));
  if (!RequestWanted) AbortFrame();
  RequestFrame();
}

void tWndGPSMap::OnUserDataChanged() {
  NewFrameNeeded = true;
  InFlight = false;
  const bool pending = Selection.Pending;
  Selection = tChartSelection();
  if (pending) EventGenerator().ReplyCache.CancelSelection(int16_t(Instance));
  // Looks again because the changed data may alter what lies under the cursor. It follows the
  // cancelling above, which goes by instance and could otherwise hit the new lookup.
  if (CursorOn) SelectAtCursor();
  if (!RequestWanted) AbortFrame();
  RequestFrame();
}

void tWndGPSMap::EnterCursorMode() {
  // Both flags change together: Settings is what gets stored, and ReloadSettings compares the
  // stored flag with CursorOn.
  CursorOn = Settings.cursorActive = true;
  // The middle of the view is the fallback for a destination view, a missing view or a vessel
  // outside it.
  tScreenPoint32 at{ViewSize.first / 2, ViewSize.second / 2};
  if (!Options.destinationView && Shown.View) {
    tScreenPoint screen;
    if (Shown.View->ContainsPoint(Shown.Vessel, screen))
      at = {screen.x - Shown.OffsetX, screen.y - Shown.OffsetY};
  }
  // The vessel may lie in the frame but outside the visible part: in a view 800 wide, x = -12
  // becomes 0 and 805 becomes 799. The inner max keeps the upper bound from dropping below 0 in an
  // empty view, which std::clamp does not allow.
  CursorX = int16_t(std::clamp(at.x, 0, std::max(0, ViewSize.first - 1)));
  CursorY = int16_t(std::clamp(at.y, 0, std::max(0, ViewSize.second - 1)));
  PlacedAtVessel = true;
  UpdateCursorPosition(true);
  // Runs with CursorOn already set, so a RangeViewSize stored earlier is kept.
  UpdateLayout();
  EmptyCursorTexts();
}

// Turns the cursor's pixel into a world position: perspective is removed first, then the view's
// offset in the frame is added, then the view converts the point. Without a cursor or a view
// nothing changes.
void tWndGPSMap::UpdateCursorPosition(bool select) {
  if (!CursorOn || !Shown.View) return;
  tScreenPoint32 point{CursorX, CursorY};
  Shown.View->PerspectiveToFlat(point);
  point.x += Shown.OffsetX;
  point.y += Shown.OffsetY;
  // x goes in the low half and y in the high half. Clamping stops a far point from wrapping, as
  // 40000 would to -25536, and the uint16_t step keeps a negative x out of y's half: x = -1, y = 2
  // packs to 0x0002FFFF.
  const uint32_t packed = uint32_t(uint16_t(int16_t(std::clamp(point.x, -32768, 32767)))) |
                          uint32_t(uint16_t(int16_t(std::clamp(point.y, -32768, 32767)))) << 16;
  Settings.cursorPosition = Shown.View->ScreenToWorld(packed);
  // The cursor texts are worked out on the "WindowCalculation" task.
  WindowCalculation.SetViewItems(Instance, tRef<tResourceObject>(this));
  if (select) SelectAtCursor();
}

void tWndGPSMap::CentreOnCursor() {
  Settings.viewCentre = Settings.cursorPosition;
  // Polar tests for values strictly beyond the limit, so a centre clamped to it does not count as
  // polar.
  Settings.viewCentre.y = std::clamp(Settings.viewCentre.y, -kPolarNorthing, kPolarNorthing);
  // The pixel is right only once the view is set up round the new centre, which is left to the
  // caller.
  CursorX = int16_t(ViewSize.first / 2);
  CursorY = int16_t(ViewSize.second / 2);
}
