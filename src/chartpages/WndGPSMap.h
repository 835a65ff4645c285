#pragma once
// tWndGPSMap: the chart page. It shows the chart picture the plotter draws
// for it into its frame canvas, and over it the vessel with its course line,
// range rings, the scale bar, the north indicator, the cursor with what
// belongs to it and the data boxes. The factory builds it for {0, 3002} and
// {0, 3003}.
//
// The page decides what piece of the chart it shows (range steps,
// orientation, where the boat sits, how far the view looks ahead, the
// automatic range) and asks the event generator's frame tracker for
// pictures; the tracker's events 16, 17 and 18 tell it how a frame gets on.
// The frame canvas is larger than the view, so the view moves inside the
// last frame as the vessel moves and a new frame is asked for only near its
// edge, when the rotation drifts, the extents change or a refresh falls due.
//
// Its state lives in settings records 29 and 30 (plotter/MapSettings.h),
// which other pages write to steer it. Its life and events are in
// WndGPSMap.cpp, the view and frames in ChartPageView.cpp, the drawing in
// ChartPageDrawing.cpp, the keys and cursor in ChartPageKeys.cpp, the search
// under the cursor and the cursor texts in ChartPageSelection.cpp, the
// context menu, menu events, questions and route building in
// ChartPageCommands.cpp; its arithmetic (range steps, view extents, frame
// canvas, scale bar, north sector) in ChartPageMath.h, its units in
// kernel/UnitFactors.h, and the
// course-over-ground extension in COGExtension.h.
//
// Thread ownership: runs on the group manager's task (keys, commands,
// drawing) and in the event generator's notifications (events), both under
// the window lock. It reads the navigation state under the event
// generator's lock and publishes its cursor under the kernel lock.

#include <cstdint>
#include <vector>

#include "chartpages/COGExtension.h"
#include "database/DrawingLists.h"
#include "gps/PositionFormat.h"
#include "graphics/GraphicsState.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Rect.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "plotter/MapSettings.h"
#include "plotter/PlotterOptions.h"
#include "plotter/Viewport.h"
#include "plotter/overlays/DataOverlays.h"
#include "storage/datastorage/UserDataRecords.h"
#include "windows/KeyPresses.h"
#include "windows/Window.h"

inline constexpr tInt32Pair kChartPageWindow{kGroupPages, 3002};
inline constexpr tInt32Pair kChartPageSecondWindow{kGroupPages, 3003};

// Events the page listens to.
enum eChartPageEvent : int32_t {
  kChartEventPeriodic = 1,
  kChartEventNavigation = 12,
  kChartEventFrameUpdated = 16,
  kChartEventFrameDone = 17,
  kChartEventFramesSettled = 18,
  kChartEventMapFeatureReply = 19,
  kChartEventWaypointReply = 20,
  kChartEventRouteReply = 21,
  kChartEventTrailReply = 22,
  kChartEventIconReply = 23,
  kChartEventIgnored40 = 40,
  kChartEventUserDataChanged = 49,
  kChartEventNavigationChanged = 50,
  kChartEventIgnored54 = 54,
  // Raised by the page's menu lines.
  kChartEventSelectionInformation = 64,
  kChartEventNewWaypoint = 65,
  kChartEventExit = 68,
  kChartEventMoveWaypoint = 69,
  kChartEventEndMove = 70,
  kChartEventEditWaypoint = 71,
  kChartEventDelete = 72,
  kChartEventRouteVisibility = 73,
  kChartEventEditRoute = 74,
  kChartEventDeleteRoute = 75,
};

// The chart feature kinds the page treats apart.
enum eChartFeatureKind : int32_t {
  kFeaturePoint = 1,
  kFeatureOrvanePort = 5,
  kFeatureOrvanePoint = 6,
  kFeatureHighwayExit = 8,
  kFeatureLine = 9,
  kFeatureTide = 10,
  kFeatureCurrent = 11,
};
// Features with a position a line or a new point can take.
inline bool IsPointOrLineFeature(int32_t kind) {
  return kind == kFeaturePoint || kind == kFeatureHighwayExit || kind == kFeatureLine;
}

// One view request or shown view: the vessel, its course (the symbol keeps
// it while the heading bar is asked for), the view and where it sits.
struct tChartViewState {
  tMercatorPoint Vessel;
  int16_t CourseDegrees = 0;
  double Course = 0.0;  // radians
  int32_t Range = 0;    // metres
  tMercatorPoint Centre;
  int16_t BoatX = 0, BoatY = 0;
  int16_t OffsetX = 0, OffsetY = 0;  // the view inside the frame canvas
  int16_t TrailSlot = -1;
  uint8_t TrailFlag = 0;
  tRef<tViewport> View;
};

// What the page takes from the navigation state on each update.
struct tVesselState {
  tMercatorPoint Position;
  bool FixValid = false;
  double Course = 0.0;  // radians
  float CourseSingle = 0.0f;
  int16_t CourseDegrees = 0;
  float SpeedKnots = 0.0f;
  float Speed = 0.0f;  // Mercator metres per second
  bool HeadingValid = false;
  int16_t Heading = 0;
  int16_t NavigationBearing = 0;  // degrees, while navigating
  bool Navigating = false;
  tMercatorPoint Destination;
  tMercatorPoint PreviousPosition;
  uint32_t PreviousTime = 0;
  uint32_t FixTime = 0;
  int32_t ValidFixes = 0;  // consecutive, up to 2
};

// What lies under the cursor; the page's searches fill it.
struct tChartSelection {
  bool WaypointFound = false;
  int16_t WaypointSlot = -1;
  tString WaypointName;
  tMercatorPoint WaypointPosition;
  tWaypointRecord WaypointRecord;
  int32_t RoutesUsingWaypoint = 0;
  bool RouteFound = false;
  int16_t RouteSlot = -1;
  tString RouteName;
  bool TrailFound = false;
  int16_t TrailSlot = -1;
  tString TrailName;
  tMercatorPoint TrailPoint;
  bool FeatureFound = false;
  int32_t FeatureKind = 0;
  tMercatorPoint FeaturePosition;
  tResourceID Feature;
  tString FeatureTexts[2];
  bool FeatureTwoLines = false;
  // A highway exit's own data: its number, its road text and the symbols
  // of its services.
  tString ExitNumber;
  tString ExitText;
  std::vector<int32_t> ExitServiceSymbols;
  bool IconFound = false;
  int16_t IconIndex = 0;
  bool Pending = false;
  bool Restart = false;
  bool Any() const { return WaypointFound || RouteFound || TrailFound || FeatureFound || IconFound; }
  // Forgets what was found, keeping the search's pending and restart flags.
  void ClearResults();
  // The point a measurement or a new route point takes: the selected
  // waypoint, point or line feature, the trail's nearest point, else none.
  bool Target(tMercatorPoint& point) const;
};

// The question the page waits for an answer to.
enum class eChartQuestion : int32_t { kNone, kDeleteWaypoint, kRemovePoint, kRouteVisibility, kDeleteRoute };

class tWndGPSMap : public tWindow {
public:
  explicit tWndGPSMap(const tWindowCreationRecord& record);
  ~tWndGPSMap() override;

  // The factory's constructor of both ids.
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnOptionsChanged() override;
  void OnOpen() override;
  // Keys (ChartPageKeys.cpp); each takes the press flag.
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void OnPagesKey(bool pressed) override;
  void OnMenuKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void OnZoomOutKey(bool pressed) override;
  void EnableKeyRepeat() override;
  // One range step about the cursor (or the view centre); false at the end
  // of the range table.
  bool ZoomIn();
  bool ZoomOut();
  // The context menu, the commands and the questions (ChartPageCommands.cpp).
  void ShowContextMenu() override;
  void OnDialogResult(int32_t result) override;
  // ENTER in the route-building modes: the point at the cursor into the
  // route at the insertion index.
  void AddRoutePoint();
  void SetModeTitle();
  // The search replies (ChartPageSelection.cpp): events 20, 21, 22, 19, 23.
  void OnWaypointReply();
  void OnRouteReply();
  void OnTrailReply();
  void OnMapFeatureReply();
  void OnIconReply();
  // The cursor texts, on the "WindowCalculation" task: the page's inputs
  // are taken and its texts stored under the window lock; the formatting
  // runs outside it.
  void ComputeCursorTexts();
  // Makes ComputeCursorTexts the window-calculation task's view hook.
  static void InstallCursorTextsHook();
  void OnDeactivate() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  // Records 29 and 30 into the page; true when record 29 was taken as the
  // page's new state.
  bool ReloadSettings();
  void UpdateLayout();

  // The view (ChartPageView.cpp).
  int32_t RangeToIndex(double metres) const;
  bool SetUpView(int32_t step, const tMercatorPoint& centre, double range, double& outRange,
                 tMercatorPoint& outExtents);
  void SelectRotation();
  void UpdateVesselState();
  void FollowVessel();
  // True when no range change was made.
  bool AutoRange();
  // 1 near or beyond an edge of the shown view, -1 well inside, 0 between.
  int32_t ClassifyInView(const tMercatorPoint& point) const;
  void RequestFrame();
  bool LocateVessel();
  void OnFrameUpdated();
  void OnFrameDone();
  void OnFramesSettled();
  void OnPeriodic();
  void OnNavigationUpdate();
  // Waypoints or user data changed: a new frame with a fresh selection.
  void OnUserDataChanged();
  // Clears the selection and asks for a new frame.
  void ClearSelection();
  // The cursor (the keys move it): on at the vessel, its chart position
  // from its screen point, the view centred on it.
  void EnterCursorMode();
  void UpdateCursorPosition(bool select);
  void CentreOnCursor();
  // The search under the cursor; the selection replies fill it.
  void SelectAtCursor();
  // The focused page's cursor for other windows.
  void PublishCursorGlobals() const;
  // Navigation changed: a new frame without a new selection.
  void OnNavigationChanged();

  // The automatic range rests until this time after a zoom key (0: not).
  void SuspendAutoRange(uint32_t until) { autoRangeSuspendedUntil_ = until; }

  // State, read by the tests and the drawing.
  tMapSettings Settings;
  tChartWindowOptions Options;
  tUnitOptions Units;
  tPositionFormatSettings PositionFormat;
  int32_t PositionGrid = 0;
  tDisplaySettings Display;
  uint8_t Layers[kOptions31Size] = {};
  tPlotterOptions32 ChartOptions;
  bool TrailRecordingOn = false;
  bool ReplayingSonarLog = false;
  int32_t DisplayStyle = 0;

  tCOGExtension Extension;
  // The data boxes over the page, drawn while OverlaysOn.
  tRef<tDataBoxOptionsArray> DataBoxes;
  tDataOverlay Overlay;
  tVesselState Vessel;
  tChartViewState Request, Shown, Spare;
  tChartSelection Selection;
  // The route points before and at the insertion index of the route being
  // built or shown (modes 2, 3, 6 and 8).
  struct tEditedLegEnds {
    bool BeforeValid = false, AfterValid = false;
    tMercatorPoint Before, After;
  } EditedLeg;

  int32_t Instance = 0;
  bool CursorOn = false;
  bool Polar = false;
  bool ModeActive = false;
  bool OwnFrame = false;  // the page shares its group and frames itself
  bool OverlaysOn = false;
  bool BlinkOn = true;
  int16_t Rotation = 0;  // of the view, whole degrees clockwise
  int16_t Heading = 0;   // kept by heading-up

  // Frame bookkeeping.
  uint16_t LastFrame = 0;
  tResourceID FrameCanvas;
  // The symbols and labels of the shown frame when it is a perspective
  // view: the page's own copy, drawn upright over the tilted picture.
  tMapLabelArray FrameLabels;
  tResourceID SecondCanvas;
  tShortPair FrameSize;
  tRect CreationRect;
  tRect ViewRect;
  tShortPair ViewSize;
  tShortPair RangeViewSize;  // the size the extents are worked out for
  tMercatorPoint Extents;    // {y: height, x: width}
  int32_t FrameTimeEstimate = 1000;
  uint32_t RequestTime = 0;
  bool MayRequest = true;
  bool RequestWanted = false;
  bool Requested = false;
  bool PictureAvailable = false;
  bool InFlight = false;
  bool ShownValid = false;
  bool NewFrameNeeded = false;
  bool FrameDeferred = false;
  int32_t FrameRequests = 0;  // asked of the tracker so far
  // False after the frame canvas could only be made at the view's size.
  bool FrameMargin = true;

  // The vessel's point in the view (follow mode).
  tScreenPoint32 LocatedVessel() const;

  // The cursor.
  int16_t CursorX = 0, CursorY = 0;
  int16_t Acceleration = 8;
  bool PlacedAtVessel = false;
  bool CursorTextsStale = false;
  uint32_t CursorMovedAt = 0;
  bool ArrowHeld[4] = {};  // up, down, left, right
  int32_t ZoomOutFailures = 0;
  // ENTER, EXIT and PAGES act on a release only after their own press.
  tKeyPresses Presses;

  // The waypoint being moved (mode 5; slot -1 none) and the question the
  // page waits for.
  int16_t MovingSlot = -1;
  tWaypointRecord MovingRecord;
  eChartQuestion Question = eChartQuestion::kNone;
  // The message or question box the page opened last.
  tRef<tWindow> LastBox;

  // Texts.
  tString ModeTitle;
  tString PositionLines[2];
  tString ThirdLine;
  tString DistanceText, DistanceUnitText, BearingText;
  tString ScaleText;
  int32_t ScaleTextWidth = 0;
  int32_t CursorBoxHeight = 0;
  int32_t NorthSector = 0;

  // The trail recorder's state at the last complete frame.
  tMercatorPoint TrailLast;
  bool TrailConnected = false;
  bool TrailLastPresent = false;
  bool TrailTailValid = false;
  tMercatorPoint TrailTailPoint;

private:
  // Drawing (ChartPageDrawing.cpp).
  void DrawPicture();
  // The database's selected chart features (a feature goto's destination,
  // route points made from chart features): the chart layers leave them
  // out, and the database draws each here with its halo.
  void DrawSelectedFeatures();
  void DrawPolarNotice();
  void DrawTrailTail();
  void DrawRangeRings();
  void DrawVessel();
  void DrawReplayPosition();
  void DrawHeadingBar();
  void DrawEditedRoute();
  // The leg just added to the route being built, drawn at once into the
  // frame canvases so it shows before the next frame brings it.
  void DrawLegOnCanvas(const tMercatorPoint& from, const tMercatorPoint& to);
  // Reads the positions of the route points around the insertion index, so
  // that drawing the rubber band reads no store.
  void CacheEditedLegEnds();
  void DrawCursorInfo();
  void DrawNorthIndicator();
  void DrawScaleBar();
  void DrawCursorLabel();
  // The box of a highway exit under the cursor: its name, the distance and
  // bearing to it, its services' symbols.
  void DrawExitInformation();
  // Copies the finished frame's perspective labels (ChartPageView.cpp).
  void TakeFrameLabels();
  void DrawDataBoxes();
  void LoadDataBoxes();
  // A point of the shown frame's flat canvas on the window; false when it
  // falls outside the perspective picture.
  bool FrameToWindow(int32_t x, int32_t y, tScreenPoint32& window) const;
  // A chart position on the window through the shown view; false outside.
  bool WorldToWindow(const tMercatorPoint& world, tScreenPoint32& window) const;
  tString PhraseText(int32_t id) const;

  // The view (ChartPageView.cpp).
  int32_t BoatFraction() const;
  void ComputeRequest();
  void AdoptRequest();
  bool NearFrameEdge(const tChartViewState& state, int16_t ox, int16_t oy) const;
  int32_t UncoveredCost(int16_t ox, int16_t oy) const;
  bool EnsureFrameCanvas();
  void SendRequest();
  void AbortFrame();
  void TakeTrailState();

  // Whether the current layout holds the page at its place, and whether
  // that place is the layout's focused window.
  struct tOwnLayoutPlace {
    bool Found = false;
    bool Focused = false;
  };
  tOwnLayoutPlace FindOwnCatalogueEntry() const;

  // Keys (ChartPageKeys.cpp).
  enum eArrow : int32_t { kArrowUp = 0, kArrowDown = 1, kArrowLeft = 2, kArrowRight = 3 };
  void ArrowKey(eArrow arrow, bool pressed);
  void ZoomKey(bool in, bool pressed);
  bool Zoom(int32_t step);
  void KeyTouched(bool clearZoomFailures);
  void LeaveCursorMode();
  void EmptyCursorTexts();
  void ReturnFromMode();
  // Commands (ChartPageCommands.cpp).
  void OnCommandEvent(int32_t event);
  // What ENTER (or the information line) opens for the selection; false
  // when nothing was opened.
  bool OpenSelection(bool trailEditor);
  void NewWaypointAtCursor();
  void NewWaypointAtVessel();
  void ShowMessage(int32_t message);
  void Ask(eChartQuestion question, int32_t title, const tString& message, const int32_t (&buttons)[3],
           const int32_t (&helps)[3]);
  void AskDeleteWaypoint();
  void AskRemovePoint();
  void AskRouteVisibility();
  void AskDeleteRoute();
  void StartMovingWaypoint();
  void EndMovingWaypoint();
  void MeasureFromSelection();
  void StoreMovedWaypoint();
  // Selection (ChartPageSelection.cpp): false when the reply only restarted
  // the search.
  bool TakeReply();
  void SearchTrail();
  void SearchMapFeature();

  bool zoomDeadlineSet_[2] = {};
  uint32_t zoomDeadline_[2] = {};
  bool trackerClient_ = false;
  tScreenPoint32 vesselFrame_;  // the located vessel on the shown frame
  int32_t autoRangeClass_ = 0;
  uint32_t autoRangeSuspendedUntil_ = 0;
  bool periodicRefresh_ = false;
  bool rotationAfterReload_ = false;
  int32_t lastCursorFlag_ = -1;
  int32_t lastMode_ = -1;
};

// The vessel's arrow at a point of the flat view (the view's part of the
// frame canvas) turned by angle degrees clockwise, or with a valid heading
// the heading arrow turned by heading; within 4 degrees of up it points
// straight up. In a perspective view every corner is mapped into the tilted
// picture, and nothing is drawn when one falls outside it.
class tPackageGraphics;
void DrawRotatedSymbol(tPackageGraphics& graphics, const tRect& viewRect, tScreenPoint32 flat, int32_t angle,
                       const tViewport& view, bool headingValid, int32_t heading);
