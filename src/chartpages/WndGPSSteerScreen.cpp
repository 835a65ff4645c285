// The steer page's life: construction, options, the navigation state it
// reads, its frames, zoom keys, ENTER and the context menu. The drawing is
// in SteerScreenDrawing.cpp, the arithmetic in SteerGeometry.cpp.

#include "chartpages/WndGPSSteerScreen.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "kernel/KeyCode.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/UnitFactors.h"
#include "plotter/PackagePlotter.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/NewWaypoint.h"
#include "userdata/UserDataWindows.h"
#include "windows/WndPopupBox.h"

namespace {

// 1 only redraws, so that the missing-fix mark blinks.
constexpr int32_t kSteerEvents[] = {1, 12, 49, 50, 16, 17, 18};
constexpr int32_t kSteerTitlePhrase = 1563;
constexpr int32_t kSteerSimulatingPhrase = 1398;
constexpr int32_t kSteerFeetPhrase = 1324;
constexpr int32_t kSteerMetresPhrase = 148;
constexpr int32_t kSteerNoFixTitlePhrase = 1444;
constexpr int32_t kSteerErrorIcon = 73;
constexpr int32_t kSteerNoFixMessagePhrase = 1491;
constexpr int32_t kSteerNoFixButtonPhrase = 683;
constexpr int32_t kSteerDestinationFont = 7;
constexpr int32_t kSteerMagneticReference = 1;
constexpr int32_t kSteerMetricShortDistance = 2;
constexpr double kSteerFeetPerMile = kUnitsPerNauticalMile[3];
constexpr double kSteerMetresPerMile = kUnitsPerNauticalMile[5];
// Index 0 of the colour map is the no-colour entry, which the transparent
// copy leaves out: only the trails show over the highway.
constexpr int32_t kSteerFrameBackground = 0;
// Names of up to this many characters are kept whole; longer ones are shortened in ReadState.
constexpr int32_t kSteerDestinationNameLength = 20;

// Atomic because SteerZoomIndex and SteerZoom read it without taking a lock. Being outside the
// class, the step also outlives the page that set it.
std::atomic<int16_t> gZoomIndex{kSteerZoomStart};

// Rounds before reducing, so 359.6 degrees becomes 360 and then 0, never 360. The remainder of a
// negative angle is negative, so -10 becomes 350.
int16_t SteerWholeDegrees(double radians) {
  int32_t degrees = RoundToInt(radians * kDegreesPerRadian) % 360;
  if (degrees < 0) degrees += 360;
  return int16_t(degrees);
}

// The limit is in nautical miles. With 1852 metres to the mile, 0.05 gives 92.6, written as 93
// with the metres phrase after it. The number is padded to four places, and TrimLeft then removes
// the leading blanks.
tString SteerLimitText(double limit, const tUnitOptions& units, int32_t language) {
  const bool metres = units.S[kShortDistanceSelector] == kSteerMetricShortDistance;
  const double value = limit * (metres ? kSteerMetresPerMile : kSteerFeetPerMile);
  tString text;
  text.AppendIntegerPadded(RoundToInt(value), 4, MakeUnit(' '));
  text.Append(tString(GetPhrase(metres ? kSteerMetresPhrase : kSteerFeetPhrase, language)));
  text.TrimLeft();
  return text;
}

}  // namespace

int16_t SteerZoomIndex() { return gZoomIndex.load(); }
double SteerZoom() { return SteerZoomScale(gZoomIndex.load()); }
void ResetSteerZoomForTest() { gZoomIndex = kSteerZoomStart; }

// Registers with the frame tracker; trackerClient_ remembers this, so that OnDeactivate and the
// destructor together remove the client just once.
tWndGPSSteerScreen::tWndGPSSteerScreen(const tWindowCreationRecord& record) : tWindow(record) {
  InterestList = kSteerEvents;
  InterestCount = int16_t(std::size(kSteerEvents));
  Focusable = 1;
  DataBoxes = tRef<tDataBoxOptionsArray>::New();
  EventGenerator().FrameTracker.AddClient();
  trackerClient_ = true;
}

// Removes the client only when OnDeactivate has not done so already.
tWndGPSSteerScreen::~tWndGPSSteerScreen() {
  if (trackerClient_) EventGenerator().FrameTracker.RemoveClient();
}

tRef<tWindow> tWndGPSSteerScreen::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndGPSSteerScreen>::New(record));
}

tString tWndGPSSteerScreen::PhraseText(int32_t id) const { return tString(GetPhrase(id, Language)); }

tScreenPoint32 tWndGPSSteerScreen::Centre() const { return {X + (SavedWidth - 1) / 2, Y + Geometry.CentreY}; }

// Must run before OnOptionsChanged, which computes the geometry and the canvas size from these
// saved values.
void tWndGPSSteerScreen::OnOpen() {
  SavedWidth = Width;
  SavedHeight = Height;
}

// Rebuilds everything that depends on settings, then asks for a fresh frame. The order matters:
// the geometry gives the canvas size, and the units and the plotter options must be loaded and
// written before RequestFrame reads the state and has a frame drawn.
void tWndGPSSteerScreen::OnOptionsChanged() {
  int16_t fontHeight = 0, top = 0, pixels = 0, outline = 0;
  tInterfaceGraphics().GetFontMetrics(kSteerDestinationFont, fontHeight, top, pixels, outline);
  Geometry = ComputeSteerGeometry(SavedWidth, SavedHeight, fontHeight);
  // The last two members hold a width and a height here, not a right and bottom edge;
  // EnsureFrameCanvas reads them that way. L | 1 makes the height odd, so 300 becomes 301 and
  // there is a middle row.
  FrameRect = {int16_t(X + SavedWidth / 2 - Geometry.Rx), int16_t(Y + Geometry.CentreY - Geometry.Ry),
               int16_t(Geometry.W), int16_t(Geometry.L | 1)};
  EnsureFrameCanvas();
  Title = PhraseText(kSteerTitlePhrase);
  bool simulated = false;
  {
    // The flag is copied out under the generator's lock, which is released before the title is put
    // together.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    simulated = generator.Navigation.Current.Fix.Simulated != 0;
  }
  if (simulated) {
    Title.Append(tString(" - "));
    Title.Append(PhraseText(kSteerSimulatingPhrase));
  }
  LoadUnitOptions(Units);
  tDisplaySettings display;
  tInterfaceGraphics().LoadDisplaySettings(display);
  Night = display.ColourScheme == 2;
  WritePlotterOptions();
  tTrailRecordingSettings trails;
  tPackageEventGenerator().LoadTrailRecording(trails);
  TrailRecording = trails.On;
  // Clearing this makes RequestFrame copy the new state to Shown at once instead of waiting for
  // the frame to be done.
  RequestedOnce = false;
  NewFrameNeeded = true;
  RequestFrame();
}

void tWndGPSSteerScreen::WritePlotterOptions() {
  // The frame shows the trails alone over the highway.
  tPackagePlotter plotter;
  // The options are read, changed and written back, so the layers not named here keep their
  // settings.
  uint8_t layers[kOptions31Size];
  plotter.ReadOptions31(kSteerViewSlot, layers);
  layers[kShowWaypoints] = layers[kShowIcons] = layers[kShowRoutes] = layers[kShowGrid] = 0;
  layers[kShowTrails] = 1;
  layers[kTrailsInBasePicture] = 0;
  plotter.WriteOptions31(kSteerViewSlot, layers);
  tPlotterOptions32 options;
  plotter.ReadOptions32(kSteerViewSlot, options);
  options.chartOption1 = 0;
  options.chartOption2 = false;
  // Clears the low byte and keeps the rest: 0x1234 becomes 0x1200.
  options.chartOption3 = int16_t(options.chartOption3 & ~0xFF);
  plotter.WriteOptions32(kSteerViewSlot, options);
}

// Makes the canvas fit FrameRect. One of the right size is kept; otherwise its frame is aborted
// before the canvas is dropped, and the frame flags are cleared because they spoke of the old
// canvas. After an empty size or a failed creation FrameCanvas stays unset, and RequestFrame then
// asks for nothing.
void tWndGPSSteerScreen::EnsureFrameCanvas() {
  const tShortPair size{int16_t(FrameRect.x2), int16_t(FrameRect.y2)};
  tInterfaceGraphics graphics;
  if (FrameCanvas.IsSet()) {
    tShortPair now{0, 0};
    graphics.GetCanvasSize(FrameCanvas, now);
    if (now == size) return;
    tPackagePlotter().AbortFrame(int16_t(LastFrame), FrameCanvas);
    FrameCanvas = tResourceID();
    InFlight = FrameAvailable = FrameReady = false;
  }
  if (size.first <= 0 || size.second <= 0) return;
  int32_t mode = 2;
  if (graphics.CreateCanvas(size, 0, mode, 0, FrameCanvas) != 0) FrameCanvas = tResourceID();
}

void tWndGPSSteerScreen::EnableKeyRepeat() {
  tInterfaceGroupManager groups;
  for (int32_t key : {kKeyZoomOut, kKeyZoomIn}) groups.SetKeyRepeat(ResourceId, key, 1, 200);
}

// Copies the navigation values in one pass under the generator's lock, so they belong to the same
// moment, and does the scaling, storage lookup and viewport work after releasing it.
void tWndGPSSteerScreen::ReadState(tSteerState& state) const {
  double limit = 0.0, crossTrack = 0.0;
  int16_t trail = -1;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    const tGPSKV& navigation = generator.Navigation;
    const tGPSFix& fix = navigation.Current.Fix;
    state.Vessel = LatLonToMercator({fix.Latitude, fix.Longitude});
    WrapMercatorX(state.Vessel);
    state.Latitude = fix.Latitude;
    state.FixValid = fix.PositionValid != 0;
    const double course = fix.CourseOverGround;
    state.Course = SteerWholeDegrees(course);
    // Rotation follows the chosen heading reference, while Course stays as the fix gives it. With
    // a course of 90 degrees and a set variation of 10 the reference is 80 and Rotation is 280
    // degrees. A reference of 0 gives 2π, not 0.
    double reference = course;
    if (Units.S[kHeadingReferenceSelector] == kSteerMagneticReference)
      reference = Units.VariationAutomatic ? navigation.AutomaticVariation.Subtract(course)
                                           : WrapAngle2Pi(course - Units.Variation * kRadiansPerDegree);
    state.Rotation = kTwoPi - reference;
    state.Navigating = navigation.Navigating;
    limit = navigation.NavigationAlarms.OffCourseLimit;
    crossTrack = navigation.Current.CrossTrackError;
    // Without navigation the destination fields are not written and keep what the caller's state
    // held before, so readers must test Navigating first.
    if (state.Navigating) {
      // Both angles are turned relative to the course and wrapped: a bearing of 10 degrees on a
      // course of 350 gives -340, which becomes 20.
      state.DestinationBearing = WrapAngle2Pi(navigation.Current.BearingToDestination - course);
      state.LegCourse = WrapAngle2Pi(navigation.Current.LegCourseAbeam - course);
      state.Distance = navigation.Current.DistanceToDestination;
      state.NoSteer = navigation.RouteNavigator.State().NoSteer;
      state.Flagged = navigation.RouteNavigator.State().Flagged;
      const tString name = navigation.GetDestinationName();
      state.Destination = name.Length() > kSteerDestinationNameLength
                              ? name.SubString(0, kSteerDestinationNameLength - 1)
                              : name;
    }
    trail = navigation.TrailRecorder.GetActiveTrail();
  }
  const double zoom = SteerZoom();
  // A limit that yields no positive scale makes this false, and the viewport is then skipped
  // below.
  state.LimitUsable = SteerPixelsPerMile(Geometry.W, zoom, limit) > 0.0;
  if (state.Navigating) {
    state.Offset = SteerOffset(crossTrack, Geometry.W, zoom, limit, Geometry.MaxOffset);
    state.DestinationDistance = SteerDestinationDistance(state.Distance, Geometry.W, zoom, limit);
    state.LimitText = SteerLimitText(limit, Units, Language);
  }
  uint8_t shown = 0;
  // A trail of -1 means none is active, so the storage is not asked and the track counts as not
  // shown.
  if (trail != -1) tInterfaceDataStorage().GetTrailFlag(trail, shown);
  state.TrailShown = shown != 0;

  // Cleared before the early return, so a reused state cannot keep the view of an earlier
  // position.
  state.View = nullptr;
  const double width = SteerViewWidth(state.Latitude, zoom, limit);
  state.Polar = SteerViewPolar(state.Vessel, width);
  const int32_t w = Geometry.W, l = Geometry.L;
  // Fewer than two pixels either way would leave no span to scale; w - 1 is a divisor below.
  if (state.Polar || !state.LimitUsable || !std::isfinite(width) || w < 2 || l < 2) return;
  // The width spans w - 1 pixel steps. With w 401, l 601 and a width of 4000 units, half is 4000 *
  // 200 / 400 = 2000 and height is 600 * 4000 / 400 = 6000, so the view reaches 2000 units to each
  // side of the vessel and 3000 above and below.
  const int64_t half = RoundToInt(width * (w / 2) / (w - 1));
  const int64_t height = int64_t((l - 1) * width / (w - 1));
  // The sums run in 64 bits and are held to the 32-bit range before narrowing, which could
  // otherwise turn a large value into one of the opposite sign.
  tMercatorPoint origin{int32_t(std::clamp<int64_t>(state.Vessel.y - height / 2, INT32_MIN, INT32_MAX)),
                        int32_t(std::clamp<int64_t>(state.Vessel.x - half, INT32_MIN, INT32_MAX))};
  tMercatorPoint far{int32_t(std::clamp<int64_t>(int64_t(origin.y) + height, INT32_MIN, INT32_MAX)),
                     int32_t(std::clamp<int64_t>(state.Vessel.x + half, INT32_MIN, INT32_MAX))};
  WrapMercatorX(origin);
  WrapMercatorX(far);
  // The pixel size is packed with the width in the low 16 bits and the height in the high 16: 401
  // by 601 gives 601 * 65536 + 401 = 39387537.
  state.View = tRef<tViewport>::New(origin.y, origin.x, far.y, far.x,
                                    uint32_t(uint16_t(w)) | uint32_t(l) << 16, state.Course, state.Vessel.y,
                                    state.Vessel.x, 1.0f, false, tShortPair{int16_t(w), int16_t(l)});
}

// Keeps at most one request under way. A call made meanwhile only leaves FrameWanted set, and
// OnFrameDone or OnCanvasEvent calls again. When no view or canvas can be had, FrameWanted and
// NewFrameNeeded also stay set for a later try.
void tWndGPSSteerScreen::RequestFrame() {
  FrameWanted = true;
  if (InFlight) return;
  if (NewFrameNeeded || !RequestedOnce) {
    ReadState(Latest);
    // Before the first frame there is nothing to wait for, so the drawing gets the current state
    // straight away.
    if (!RequestedOnce) Shown = Latest;
  }
  if (!NewFrameNeeded || Latest.Polar || !Latest.View || !FrameCanvas.IsSet()) return;
  const int32_t values[3] = {kSteerFrameBackground, RequestedOnce ? 0 : 1, 0};
  const tRect rectangle{0, 0, int16_t(Geometry.W - 1), int16_t(Geometry.L - 1)};
  EventGenerator().FrameTracker.RequestFrame(kSteerViewSlot, FrameCanvas, tResourceID(), Latest.View,
                                             rectangle, values, LastFrame);
  // Set only after the tracker has been given the request. From here until InFlight falls, Latest
  // stays the state this frame is drawn for.
  InFlight = RequestedOnce = true;
  FrameWanted = NewFrameNeeded = FrameReady = false;
  ++FrameRequests;
}

// Called when a frame is done, so that the trail's last point is taken together with the state
// that becomes Shown. The connected answer is required by the call but not used.
void tWndGPSSteerScreen::TakeTrailState() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  bool connected = false;
  generator.Navigation.TrailRecorder.GetState(TrailLast, connected, TrailLastValid);
}

// Marks the frame as available without ending the request: InFlight stays set until OnFrameDone.
void tWndGPSSteerScreen::OnFrameUpdated() {
  if (InFlight && EventGenerator().FrameTracker.CancelFrames(int16_t(LastFrame))) FrameAvailable = true;
}

// Only the page's own pending frame is accepted. Latest has not been read anew while the frame was
// under way, so copying it to Shown keeps the highway and the picture at the same moment. InFlight
// must fall before RequestFrame, which would otherwise return at once.
void tWndGPSSteerScreen::OnFrameDone() {
  if (!InFlight || !EventGenerator().FrameTracker.IsPending(int16_t(LastFrame))) return;
  Shown = Latest;
  TakeTrailState();
  FrameAvailable = FrameReady = true;
  InFlight = false;
  if (FrameWanted) RequestFrame();
}

void tWndGPSSteerScreen::OnCanvasEvent() {
  // Event 18 tells that nothing was outstanding when the tracker sent it;
  // the frame asked for on the 17 before it may be drawn already, and its
  // own answer must still find the page waiting for it.
  if (InFlight && EventGenerator().FrameTracker.IsOutstanding(int16_t(LastFrame))) return;
  // Nothing of the page is outstanding now, also after an aborted frame,
  // which brings no event 17.
  InFlight = false;
  // The canvas may have been dropped or never created; RequestFrame needs it, so another attempt
  // comes first.
  if (!FrameCanvas.IsSet()) EnsureFrameCanvas();
  NewFrameNeeded = true;
  if (FrameWanted) RequestFrame();
}

// Events 12, 49 and 50 make the current frame outdated. If one is still being drawn,
// NewFrameNeeded remains set and the next request starts when that frame is done.
void tWndGPSSteerScreen::OnEvent(int32_t event) {
  switch (event) {
    case 12:
    case 49:
    case 50:
      NewFrameNeeded = true;
      RequestFrame();
      break;
    case 16: OnFrameUpdated(); break;
    case 17: OnFrameDone(); break;
    case 18: OnCanvasEvent(); break;
    default: break;
  }
}

// The abort needs the canvas and the frame number, so it comes before both the client's removal
// and the clearing of FrameCanvas.
void tWndGPSSteerScreen::OnDeactivate() {
  if (FrameCanvas.IsSet()) tPackagePlotter().AbortFrame(int16_t(LastFrame), FrameCanvas);
  if (trackerClient_) {
    EventGenerator().FrameTracker.RemoveClient();
    trackerClient_ = false;
  }
  FrameCanvas = tResourceID();
  InFlight = FrameAvailable = FrameReady = false;
}

// The step is taken on the release; the press only rearms the flutter, so that a step past either
// end flutters once per key press. At step 0, zooming in gives -1 and leaves the zoom unchanged.
void tWndGPSSteerScreen::Zoom(bool pressed, int32_t step) {
  if (pressed) {
    FlutterGiven = 0;
    return;
  }
  const int16_t index = gZoomIndex.load();
  const int32_t next = index + step;
  if (next < 0 || next >= kSteerZoomSteps) {
    FlutterKeyOnce();
    return;
  }
  gZoomIndex = int16_t(next);
  // Clearing InFlight lets RequestFrame go on although a frame at the old scale may be under way,
  // and clearing RequestedOnce makes Shown take the new scale immediately.
  FrameAvailable = FrameReady = InFlight = RequestedOnce = false;
  NewFrameNeeded = true;
  RequestFrame();
  RequestRedraw();
}

// Zooming in counts the step down and zooming out counts it up.
void tWndGPSSteerScreen::OnZoomInKey(bool pressed) { Zoom(pressed, -1); }
void tWndGPSSteerScreen::OnZoomOutKey(bool pressed) { Zoom(pressed, 1); }

// The press is only noted; the release makes a waypoint at the vessel's position, or tells that
// there is no fix. Both are answered with true, as used by the page.
bool tWndGPSSteerScreen::OnEnterKey(bool pressed) {
  if (pressed) {
    presses_.Pressed(tKeyPresses::kEnter);
    return true;
  }
  // The release of an ENTER the alarm window took is not the page's.
  if (!presses_.Released(tKeyPresses::kEnter)) return false;
  tMercatorPoint vessel;
  bool valid = false;
  {
    // Validity and position are copied under one lock, so they come from the same fix.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    const tGPSFix& fix = generator.Navigation.Current.Fix;
    valid = fix.PositionValid != 0;
    vessel = LatLonToMercator({fix.Latitude, fix.Longitude});
  }
  WrapMercatorX(vessel);
  if (!valid) {
    const tString buttons[kPopupButtonSlots] = {PhraseText(kSteerNoFixButtonPhrase), tString(), tString(),
                                                tString()};
    const tString helps[kPopupButtonSlots];
    NewChildWindow<tWndPopupBox>(this, PhraseText(kSteerNoFixTitlePhrase),
                                 PhraseText(kSteerNoFixMessagePhrase), kSteerErrorIcon, 0, true, int16_t(1),
                                 buttons, false, false, helps);
    return true;
  }
  // The depth stays kNoDepth unless the sonar reports its value as valid.
  float depth = kNoDepth;
  uint8_t depthValid = 0;
  tPackageSonar().GetDepth(depth, depthValid);
  tWaypointRecord record;
  record.Position = vessel;
  record.CreationTime = WaypointCreationTimeNow();
  record.Depth = depthValid ? depth : kNoDepth;
  // The record holds the position from the moment of the release, so the vessel's movement while
  // the editor is open does not shift it.
  tWaypointWindows::OpenEditor(this, -1, record, false);
  return true;
}

// The navigating flag is copied first, so the generator's lock is not held during the menu calls.
// The menu server's entries are shared, so they are cleared before the page adds its own.
void tWndGPSSteerScreen::ShowContextMenu() {
  bool navigating = false;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    navigating = generator.Navigation.Navigating;
  }
  tMenuServer::ClearEntries();
  // These two entries appear only during navigation; the others keep their numbers 150 to 250 in
  // either case.
  if (navigating) {
    tMenuServer::AddEntry({4, 2013}, 100);
    tMenuServer::AddEntry({4, 35}, 125);
  }
  tMenuServer::AddEntry({4, 2015}, 150);
  tMenuServer::AddEntry({4, 35}, 175);
  tMenuServer::AddEntry({4, 2016}, 200);
  tMenuServer::AddEntry({4, 35}, 225);
  tMenuServer::AddEntry({4, 38}, 250);
}
