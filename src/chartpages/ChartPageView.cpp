// The chart page's view and frames: the range and extents, the rotation,
// the vessel, the automatic range, when a frame is asked for and what the
// frame tracker's events do.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chartpages/ChartPageMath.h"
#include "chartpages/WndGPSMap.h"
#include "database/Database.h"
#include "events/EventGenerator.h"
#include "events/RouteNavigator.h"
#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Maths.h"
#include "kernel/Time.h"
#include "kernel/UnitFactors.h"
#include "plotter/PackagePlotter.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/WindowCalculationTask.h"

namespace {
constexpr int32_t kBackgroundColour = 38;
// Above this range (400 statute miles) the view is north up unless the
// heading bar or the automatic range is asked for.
constexpr double kNorthUpRange = 643737.6;
// A shown rotation this far from the page's asks for a new frame.
constexpr int32_t kRotationDrift = 2;
// Compared with UncoveredCost: 600 bare columns at 480 each, or 360 bare rows at 800 each, just
// reach the limit without passing it.
constexpr int32_t kUncoveredCostLimit = 288000;
constexpr uint32_t kHeadingUpRefreshMs = 2000;
constexpr uint32_t kRefreshMs = 300000;
constexpr double kSmallestAutoRange = 0.1;  // display units

// The result lies in 0..359: -6 degrees becomes 354, and 359.7 rounds to 360 and becomes 0.
int16_t WholeDegrees(double radians) {
  int32_t degrees = RoundToInt(radians * kDegreesPerRadian) % 360;
  if (degrees < 0) degrees += 360;
  return int16_t(degrees);
}

// Destination up is left out, so that orientation keeps the boat central and skips the rotation
// drift check in RequestFrame.
bool TurnsWithCourse(int32_t orientation) {
  return orientation == kCourseUp || orientation == kHeadingUp || orientation == kPerspective;
}

// A fix the boat is shown at: a usable position, from a receiver that is
// delivering or from the simulator. The simulator runs without a receiver,
// so its fixes carry a clear valid byte while no real data comes in; the
// boat it moves is still the one to show.
bool ShowsVessel(const tGPSFix& fix) {
  return fix.PositionValid != 0 && (fix.Valid != 0 || fix.Simulated != 0);
}

}  // namespace

int32_t tWndGPSMap::RangeToIndex(double metres) const {
  // The :: is needed to reach the free function; without it the name would find this member.
  return ::RangeToIndex(metres, Units.S[kDistanceSelector]);
}

// Returns whether the range differs from the one given, which AutoRange uses to see that a step
// took effect. outExtents is read as well as written: a polar centre keeps it. Even with scratch
// outputs the call changes Polar, ScaleText and ScaleTextWidth.
bool tWndGPSMap::SetUpView(int32_t step, const tMercatorPoint& centre, double range, double& outRange,
                           tMercatorPoint& outExtents) {
  const double given = range;
  const tViewSetup setup =
      SetUpViewFor(step, centre, given, Units.S[kDistanceSelector], RangeViewSize, outExtents);
  Polar = setup.Polar;
  outRange = setup.Range;
  outExtents = setup.Extents;
  if (!setup.Polar) {
    ScaleText = RangeScaleText(setup.Range, Units.S[kDistanceSelector]);
    tShortPair size{0, 0};
    tInterfaceGraphics().GetTextWidth(14, ScaleText, false, size);
    ScaleTextWidth = size.first;
  }
  return outRange != given;
}

void tWndGPSMap::SelectRotation() {
  int32_t rotation = 0;
  // Beyond the limit the rotation stays 0 if both the heading bar and the automatic range are off.
  if (!(Settings.range > kNorthUpRange && Options.headingBar == 0 && Options.autoRange == 0)) {
    switch (Options.orientation) {
      case kCourseUp:
      case kPerspective: rotation = Vessel.CourseDegrees; break;
      case kDestinationUp: rotation = Vessel.Navigating ? Vessel.NavigationBearing : 0; break;
      case kHeadingUp:
        // A fix without a heading falls back to the course, so the view still turns.
        Heading = Vessel.HeadingValid ? Vessel.Heading : Vessel.CourseDegrees;
        rotation = Heading;
        break;
      default: break;
    }
  }
  // Brings a negative angle into 0..359 too: -90 becomes 270.
  Rotation = int16_t(((rotation % 360) + 360) % 360);
}

// Takes the navigation state in one go under the generator's lock, then works on the copies. With
// the cursor on, the view stays put and just the cursor texts are renewed; otherwise the centre,
// the polar flag and the rotation follow the boat.
void tWndGPSMap::UpdateVesselState() {
  tGPSFix fix;
  bool navigating = false;
  double bearing = 0.0;
  tLatLon destination;
  uint32_t fixTime = 0;
  int16_t trail = -1;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    const tGPSKV& navigation = generator.Navigation;
    fix = navigation.Current.Fix;
    navigating = navigation.Navigating;
    bearing = navigation.Current.BearingToDestination;
    destination = navigation.RouteNavigator.GetDestination();
    fixTime = navigation.LastUpdateTime;
    trail = navigation.TrailRecorder.GetActiveTrail();
  }
  tVesselState& v = Vessel;
  v.Position = LatLonToMercator({fix.Latitude, fix.Longitude});
  WrapMercatorX(v.Position);
  v.Course = fix.CourseOverGround;
  v.CourseSingle = float(fix.CourseOverGround);
  v.CourseDegrees = WholeDegrees(fix.CourseOverGround);
  v.PreviousPosition = v.Position;
  v.PreviousTime = v.FixTime;
  v.FixTime = fixTime;
  v.FixValid = ShowsVessel(fix);
  v.SpeedKnots = float(fix.SpeedOverGround);
  const double cosine = CachedCos(fix.Latitude);
  // Mercator stretches distances by 1 / cos(latitude), so the speed is stretched alike: at 60
  // degrees 5 m/s becomes 10 Mercator metres per second. ComputeRequest moves the centre by it.
  // Next to the pole the speed is 0, which avoids dividing by almost nothing.
  v.Speed = float(cosine > 1e-9 ? KnotsToMetresPerSecond(fix.SpeedOverGround) / cosine : 0.0);
  v.HeadingValid = fix.HeadingValid != 0;
  v.Heading = v.HeadingValid ? int16_t(int32_t(fix.Heading) % 360) : int16_t(0);
  v.Navigating = navigating;
  v.NavigationBearing = navigating ? WholeDegrees(bearing) : int16_t(0);
  v.Destination = LatLonToMercator(destination);
  WrapMercatorX(v.Destination);

  Request.TrailSlot = trail;
  // Preset to 0 for the case of no active trail, which is slot -1.
  Request.TrailFlag = 0;
  if (trail != -1) tInterfaceDataStorage().GetTrailFlag(trail, Request.TrailFlag);
  // Counts usable fixes in a row, up to 2; an unusable one starts it again: good, good, bad, good
  // gives 1, 2, 0, 1.
  v.ValidFixes = v.FixValid ? std::min(v.ValidFixes + 1, 2) : 0;

  // Shown is updated too, so LocateVessel can place the new position on the picture already shown,
  // without a new frame.
  Request.Vessel = Shown.Vessel = v.Position;
  if (Options.headingBar == 0) {
    Request.CourseDegrees = Shown.CourseDegrees = v.CourseDegrees;
    Request.Course = Shown.Course = v.Course;
  }
  if (CursorOn) {
    // With the cursor on, the rotation is otherwise left alone here; this flag lets it be chosen
    // once.
    if (rotationAfterReload_) {
      rotationAfterReload_ = false;
      SelectRotation();
    }
    WindowCalculation.SetViewItems(Instance, tRef<tResourceObject>(this));
    return;
  }
  // The centre has to move first, because the polar test below reads it.
  FollowVessel();
  Polar = Settings.viewCentre.y > kPolarNorthing || Settings.viewCentre.y < -kPolarNorthing;
  SelectRotation();
}

// Reads the fix for itself, but relies on UpdateVesselState for Navigating and Destination. In
// destination view the centre goes to the destination and the vessel fields are left as they are.
void tWndGPSMap::FollowVessel() {
  if (Options.destinationView != 0 && Vessel.Navigating) {
    Settings.viewCentre = Vessel.Destination;
    return;
  }
  tGPSFix fix;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    fix = generator.Navigation.Current.Fix;
  }
  Vessel.Position = LatLonToMercator({fix.Latitude, fix.Longitude});
  WrapMercatorX(Vessel.Position);
  Vessel.Course = fix.CourseOverGround;
  Vessel.CourseSingle = float(fix.CourseOverGround);
  Vessel.FixValid = ShowsVessel(fix);
  Settings.viewCentre = Vessel.Position;
}

// Tells AutoRange what to do: 1 steps out, -1 steps in, 0 leaves the range alone.
int32_t tWndGPSMap::ClassifyInView(const tMercatorPoint& point) const {
  const int32_t w = ViewSize.first, h = ViewSize.second;
  // Nothing is shown yet to keep the point in.
  if (!Shown.View || w < 2 || h < 2) return 0;
  const tScreenPoint screen = Shown.View->WorldToScreen(point);
  // WorldToScreen gives frame pixels; taking off the offset turns them into view pixels.
  const int32_t x = screen.x - Shown.OffsetX, y = screen.y - Shown.OffsetY;
  if (x < 0 || y < 0 || x >= w || y >= h) return 1;
  const int32_t dx = std::min(x, w - 1 - x), dy = std::min(y, h - 1 - y);
  // In a 480 x 800 view, a point under 30 pixels from a side or under 50 from the top or bottom
  // gives 1. Past that, more than 60 or more than 100 gives -1. A point 45 from the side and 75
  // from the top gives 0.
  if (dx < w / 16 || dy < h / 16) return 1;
  if (dx > w / 8 || dy > h / 8) return -1;
  return 0;
}

// True means the range is settled; false means it was stepped and the caller must work out its
// request again.
bool tWndGPSMap::AutoRange() {
  const uint32_t now = GetMilliseconds();
  // 0 stands for no suspension. The signed difference keeps the test right when the millisecond
  // counter wraps round.
  const bool suspended = autoRangeSuspendedUntil_ != 0 && int32_t(now - autoRangeSuspendedUntil_) < 0;
  if (Options.autoRange == 0 || CursorOn || suspended) return true;
  tRouteNavigationState state;
  LoadRouteNavigationState(state);
  if (!state.Navigating) return true;
  tMercatorPoint point = Vessel.Position;
  // In destination view the centre is the destination, so the vessel is the point to keep in view;
  // otherwise it is the destination.
  if (!(Options.destinationView != 0 && Vessel.Navigating)) {
    point = LatLonToMercator(state.Destination);
    WrapMercatorX(point);
  }
  const int32_t where = ClassifyInView(point);
  if (where == 1) {
    // If the range cannot be stepped further out, nothing changes and the method ends with true.
    if (SetUpView(kStepOut, Settings.viewCentre, Settings.range, Settings.range, Extents)) {
      autoRangeClass_ = 1;
      return false;
    }
  } else if (where == -1 && autoRangeClass_ != 1) {
    // The step in is tried on copies and adopted if the range stays at or above the smallest one.
    // It is not tried after a step out, which stops the two from alternating.
    double range = Settings.range;
    tMercatorPoint extents = Extents;
    const bool polar = Polar;
    if (SetUpView(kStepIn, Settings.viewCentre, Settings.range, range, extents) &&
        MetresToDisplayDistance(range, Units.S[kDistanceSelector]) >= kSmallestAutoRange - 1e-9) {
      Settings.range = range;
      Extents = extents;
      autoRangeClass_ = -1;
      return false;
    }
    Polar = polar;
    // The scratch step must not leave its scale text behind.
    SetUpView(kNoStep, Settings.viewCentre, Settings.range, range, extents);
  }
  return true;
}

// Gives 70, 80 or 64 in 128ths of the height: in a view 400 high, the boat sits at row 218, 250 or
// 200.
int32_t tWndGPSMap::BoatFraction() const {
  if (TurnsWithCourse(Options.orientation) && (!CursorOn || PlacedAtVessel) && Options.destinationView == 0)
    return ChartOptions.chartOption3 != 0 ? kBoatForward : kBoatLow;
  return kBoatCentre;
}

// Works out the viewport for the whole frame canvas. Request.BoatX and BoatY must be set
// beforehand, and the view must be at least 2 pixels each way, since the code divides by w - 1 and
// by BoatY. RequestFrame sees to both.
void tWndGPSMap::ComputeRequest() {
  const int32_t w = ViewSize.first, h = ViewSize.second;
  const int32_t fw = FrameSize.first, fh = FrameSize.second;
  const int32_t fraction = BoatFraction();
  const tMercatorPoint extentsBefore = Extents;
  bool autoRangeRun = false;
  for (;;) {
    Request.Range = int32_t(std::min(Settings.range, 2147483647.0));
    // The offsets say where the view begins in the frame. A 480 x 800 view in a 541 x 841 frame
    // gives ox = 270 - 240 = 30. With fraction 64, oy = 420 - 400 = 20; with 80 it is 525 - 500 =
    // 25, so the spare rows are shared out in the boat's proportion.
    const int32_t ox = fw / 2 - w / 2;
    const int32_t oy = (fraction * fh >> 7) - (fraction * h >> 7);
    tMercatorPoint centre = Settings.viewCentre;
    if (!CursorOn && Options.destinationView == 0 && Vessel.FixValid) {
      // Aims the view at where the boat should be when the frame is ready: an estimate of 1000 ms
      // at 10 m/s moves the centre 10 metres along the course. The northing is held at the pole,
      // and the easting wraps.
      const double d = FrameTimeEstimate * double(Vessel.Speed) * 0.001;
      centre.y = int32_t(std::clamp<int64_t>(int64_t(centre.y) + RoundToInt(std::cos(Vessel.Course) * d),
                                             -kMercatorPoleY, kMercatorPoleY));
      centre.x = WrapEasting(int64_t(centre.x) + RoundToInt(std::sin(Vessel.Course) * d));
    }
    // Half the frame's width in metres: with 2 metres per pixel and ox + BoatX = 270 it is 540.
    const int64_t hw = RoundToInt(double(ox + Request.BoatX) * Extents.x / (w - 1));
    // The view's height extent, enlarged to the frame's: oy = 20 and BoatY = 400 give a factor of
    // 1.05, so 1600 metres become 1680.
    const int64_t fullHeight = RoundToInt(double(oy + Request.BoatY) * Extents.y / Request.BoatY);
    // The height is split round the centre by the boat's fraction. With 80, 1680 metres leave 1050
    // beyond the boat and 630 behind it, so a boat low in the view sees more ahead.
    const int64_t farY = int64_t(centre.y) + (fraction * fullHeight >> 7);
    const int64_t originY = int64_t(centre.y) - ((128 - fraction) * fullHeight >> 7);
    const int32_t originX = WrapEasting(int64_t(centre.x) - hw), farX = WrapEasting(int64_t(centre.x) + hw);
    Request.Centre = centre;
    Request.OffsetX = int16_t(ox);
    Request.OffsetY = int16_t(oy);
    // The frame size travels in one number, with the width in the low 16 bits and the height in
    // the high 16.
    Request.View =
        tRef<tViewport>::New(int32_t(std::clamp<int64_t>(originY, INT32_MIN, INT32_MAX)), originX,
                             int32_t(std::clamp<int64_t>(farY, INT32_MIN, INT32_MAX)), farX,
                             uint32_t(uint16_t(fw)) | uint32_t(uint16_t(fh)) << 16, Rotation, centre.y,
                             centre.x, 1.0f, Options.orientation == kPerspective, ViewSize);
    if (DisplayStyle != 1 && !autoRangeRun) {
      // One step per request: the shown view the destination is judged
      // against does not change until a frame comes.
      autoRangeRun = true;
      // The step changed the range and extents, so the viewport is built a second time from them.
      if (!AutoRange()) continue;
    }
    break;
  }
  // Without this, RequestFrame could return early and the new range would not be drawn.
  if (Extents != extentsBefore) NewFrameNeeded = true;
}

// Makes the request the shown state before its frame has been drawn, then finds the boat's place
// in it.
void tWndGPSMap::AdoptRequest() {
  Shown = Request;
  Spare = Request;
  LocateVessel();
}

// Sets the shown offsets so that the anchor falls on the boat's place: an anchor at frame pixel
// (300, 450) with the boat at (240, 400) gives offsets (60, 50). False means there is no view or
// the anchor lies outside it, and the offsets are unchanged.
bool tWndGPSMap::LocateVessel() {
  if (!Shown.View) return false;
  // The view follows the vessel, or in cursor mode and destination view
  // the view centre, which keeps its place in the view.
  const bool follow = !CursorOn && Options.destinationView == 0;
  const tMercatorPoint anchor = follow ? Shown.Vessel : Settings.viewCentre;
  tScreenPoint screen;
  if (!Shown.View->ContainsPoint(anchor, screen)) return false;
  Shown.OffsetX = int16_t(screen.x - Shown.BoatX);
  Shown.OffsetY = int16_t(screen.y - Shown.BoatY);
  // Kept when the view does not follow the vessel, as the anchor is then not the boat.
  if (follow) vesselFrame_ = {screen.x, screen.y};
  return true;
}

tScreenPoint32 tWndGPSMap::LocatedVessel() const {
  return {vesselFrame_.x - Shown.OffsetX, vesselFrame_.y - Shown.OffsetY};
}

// The limits are three quarters of the margin, halved at the bottom. A 480 x 800 view in a 541 x
// 841 frame has mx = 22 and my = 15, so it is near the edge when ox is below 22 or from 39 up, or
// oy is below 15 or from 34 up.
bool tWndGPSMap::NearFrameEdge(const tChartViewState&, int16_t ox, int16_t oy) const {
  const int32_t mx = (FrameSize.first - ViewSize.first) / 2 * 3 / 4;
  const int32_t my = (FrameSize.second - ViewSize.second) / 2 * 3 / 4;
  return ox < mx || oy < my || ox + ViewSize.first >= FrameSize.first - mx ||
         oy + ViewSize.second >= FrameSize.second - my / 2;
}

// Weighs how much of the view lies outside the frame: ox = -10 leaves 10 bare columns and costs
// 4800.
int32_t tWndGPSMap::UncoveredCost(int16_t ox, int16_t oy) const {
  const int32_t columns = std::max(0, -ox) + std::max(0, ox + ViewSize.first - FrameSize.first);
  const int32_t rows = std::max(0, -oy) + std::max(0, oy + ViewSize.second - FrameSize.second);
  return columns * 480 + rows * 800;
}

// Decides whether the shown frame will still do or a new one is needed. RequestWanted stays set
// when the request cannot go out yet, and OnFrameDone and OnFramesSettled then call this again.
void tWndGPSMap::RequestFrame() {
  if (Marked) {
    FrameDeferred = true;
    return;
  }
  // Nothing to show in the polar region, nor in a view too small to map.
  if (Polar || ViewSize.first < 2 || ViewSize.second < 2) return;
  RequestWanted = true;
  const int32_t fraction = BoatFraction();
  Request.BoatX = int16_t(ViewSize.first / 2);
  Request.BoatY = int16_t(fraction * ViewSize.second >> 7);
  Request.Range = int32_t(std::min(Settings.range, 2147483647.0));
  Request.Centre = Settings.viewCentre;

  bool settle = true;  // steps 6 and 7 decide
  if (InFlight) {
    // With a frame on its way the request is not worked out anew; the shown frame is just checked.
    settle = Requested;
  } else if (MayRequest || !Requested) {
    ComputeRequest();
    if (!Requested) {
      // With no earlier frame to go on showing, the request becomes the shown state at once.
      AdoptRequest();
      settle = false;
    }
  }
  if (settle) {
    if (LocateVessel()) {
      if (!CursorOn) SelectRotation();
      if (TurnsWithCourse(Options.orientation) && Shown.View) {
        // Takes the shorter way round: 350 against 10 differs by 340, which counts as 20.
        int32_t drift = std::abs(Rotation - Shown.View->rotationDegrees) % 360;
        if (drift > 180) drift = 360 - drift;
        if (drift > kRotationDrift) NewFrameNeeded = true;
      }
      if (Shown.Range != Request.Range) NewFrameNeeded = true;
      if (NearFrameEdge(Shown, Shown.OffsetX, Shown.OffsetY)) {
        // Lets a moved cursor view ask for a frame without waiting for the one on its way.
        if (CursorOn) InFlight = false;
        bool keepWaiting = false;
        // If the frame on its way will hold the boat well clear of its edges, it is awaited
        // instead of asking again.
        if (InFlight && !NewFrameNeeded && Request.View) {
          tScreenPoint screen;
          keepWaiting =
              Request.View->ContainsPoint(Request.Vessel, screen) &&
              !NearFrameEdge(Request, int16_t(screen.x - Request.BoatX), int16_t(screen.y - Request.BoatY));
        }
        if (keepWaiting) return;
        if (UncoveredCost(Shown.OffsetX, Shown.OffsetY) > kUncoveredCostLimit) {
          AdoptRequest();
          // With Requested cleared, SendRequest treats the next frame as a first one.
          Requested = InFlight = false;
        }
        NewFrameNeeded = true;
      }
      // The shown frame still serves; a periodic refresh goes on regardless.
      if (!NewFrameNeeded && !periodicRefresh_) return;
    } else {
      AdoptRequest();
      Requested = InFlight = false;
    }
  }
  if (InFlight) return;
  if (!MayRequest) {
    // The tracker has not been idle since the last request: the request
    // follows on event 18.
    AbortFrame();
    return;
  }
  SendRequest();
}

// Does nothing without a canvas and a view, in which case RequestWanted stays set for a later
// attempt.
void tWndGPSMap::SendRequest() {
  if (!FrameCanvas.IsSet() || !Request.View) return;
  const bool first = !Requested;
  MayRequest = RequestWanted = NewFrameNeeded = false;
  RequestTime = GetMilliseconds();
  const int32_t values[3] = {kBackgroundColour, first ? 1 : 0, Options.orientation == kPerspective ? 1 : 0};
  // The corners are inclusive, hence one less than the size.
  const tRect rectangle{0, 0, int16_t(ViewSize.first - 1), int16_t(ViewSize.second - 1)};
  tEventGenerator& generator = EventGenerator();
  generator.FrameTracker.RequestFrame(Instance, FrameCanvas, SecondCanvas, Request.View, rectangle, values,
                                      LastFrame);
  // A search is cancelled because its view is being replaced; a periodic refresh lets it run on.
  if (!periodicRefresh_) generator.ReplyCache.CancelSelection(int16_t(Instance));
  InFlight = Requested = true;
  ++FrameRequests;
}

void tWndGPSMap::AbortFrame() {
  if (FrameCanvas.IsSet()) tPackagePlotter().AbortFrame(int16_t(LastFrame), FrameCanvas);
}

bool tWndGPSMap::EnsureFrameCanvas() {
  tInterfaceGraphics graphics;
  if (FrameCanvas.IsSet()) {
    tShortPair size{0, 0};
    graphics.GetCanvasSize(FrameCanvas, size);
    if (size == FrameSize) return true;
    // The frame being drawn into the old canvas is stopped before the page gives that canvas up.
    AbortFrame();
    FrameCanvas = tResourceID();
  }
  if (FrameSize.first <= 0 || FrameSize.second <= 0) return false;
  int32_t mode = 0;
  if (graphics.CreateCanvas(FrameSize, 0, mode, 0, FrameCanvas) == 0) return true;
  // Too little canvas memory for the margin: the view's own size, which
  // the page then lays itself out for.
  FrameMargin = false;
  // Setting the lowest bit makes both sizes odd: 480 becomes 481, and 481 stays.
  FrameSize = {int16_t(ViewSize.first | 1), int16_t(ViewSize.second | 1)};
  mode = 0;
  if (graphics.CreateCanvas(FrameSize, 0, mode, 0, FrameCanvas) != 0) return false;
  tPackageGraphics fill;
  fill.SetTarget(FrameCanvas);
  fill.SetColour(kSlotFill, kBackgroundColour);
  fill.DrawBox(0, 0, FrameSize.first - 1, FrameSize.second - 1, 0);
  tInterfaceGroupManager().OptionsChanged();
  return true;
}

// The three recorder values are read under one lock so that they belong together. The tail begins
// again at the last recorded point.
void tWndGPSMap::TakeTrailState() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  generator.Navigation.TrailRecorder.GetState(TrailLast, TrailConnected, TrailLastPresent);
  TrailTailPoint = TrailLast;
  TrailTailValid = TrailLastPresent;
}

void tWndGPSMap::OnFrameUpdated() {
  Extension.SetSegment(Options, Units.S[kDistanceSelector], 0);
  // The picture counts as available from here, but InFlight stays set; OnFrameDone clears it.
  if (InFlight && EventGenerator().FrameTracker.CancelFrames(int16_t(LastFrame))) {
    PictureAvailable = true;
    LocateVessel();
  }
}

void tWndGPSMap::OnFrameDone() {
  // Passes over the event when no frame is out, or when LastFrame is no longer pending.
  if (!InFlight || !EventGenerator().FrameTracker.IsPending(int16_t(LastFrame))) return;
  FrameTimeEstimate = NextFrameTimeEstimate(FrameTimeEstimate, GetMilliseconds() - RequestTime);
  // UpdateVesselState has kept Request.Vessel current since the request went out, so the boat is
  // located at its newest position.
  Shown = Request;
  Spare = Request;
  if (LocateVessel()) {
    PictureAvailable = ShownValid = true;
    TakeTrailState();
    TakeFrameLabels();
  } else {
    // The boat has already left the new frame, so the page goes back to having nothing to show and
    // the next request counts as a first one.
    Requested = PictureAvailable = ShownValid = false;
  }
  // Must come before the two calls below: SelectAtCursor gives up while a frame is in flight, and
  // RequestFrame would not send.
  InFlight = false;
  if (CursorOn) SelectAtCursor();
  if (RequestWanted) RequestFrame();
}

void tWndGPSMap::TakeFrameLabels() {
  // Cleared before the tests, so a view without perspective is not left with old labels.
  FrameLabels.Clear();
  if (!Shown.View || !Shown.View->perspective || Instance < 0 || Instance >= kViewSlotCount) return;
  // The next frame's preparation clears the slot's list: it is copied
  // before that frame is asked for.
  GetDatabase().CopyViewLabels(Instance, FrameLabels);
}

void tWndGPSMap::OnFramesSettled() {
  // Nothing of the page is outstanding, also after a frame that was
  // aborted, which brings no event 17.
  InFlight = false;
  if (!FrameCanvas.IsSet()) EnsureFrameCanvas();
  // Set before RequestFrame, which would otherwise abort instead of sending.
  MayRequest = true;
  if (FrameCanvas.IsSet() && RequestWanted) RequestFrame();
}

void tWndGPSMap::OnPeriodic() {
  const uint32_t now = GetMilliseconds();
  const uint32_t period = Options.orientation == kHeadingUp ? kHeadingUpRefreshMs : kRefreshMs;
  if (!InFlight && now - RequestTime >= period) {
    // Set just for this call: it carries RequestFrame past its early return and keeps SendRequest
    // from cancelling a search.
    periodicRefresh_ = true;
    RequestFrame();
    periodicRefresh_ = false;
  }
  if (autoRangeSuspendedUntil_ != 0 && !CursorOn && int32_t(now - autoRangeSuspendedUntil_) >= 0) {
    // Cleared first, so the end of the suspension is acted on once. With the cursor on it waits
    // until the cursor is off.
    autoRangeSuspendedUntil_ = 0;
    OnUserDataChanged();
  }
}

void tWndGPSMap::OnNavigationUpdate() {
  UpdateVesselState();
  if (CursorOn) return;
  if (Marked) {
    FrameDeferred = true;
    return;
  }
  // The vessel update has moved the centre, and the extents depend on it, so they are renewed
  // before the frame is asked for.
  SetUpView(kNoStep, Settings.viewCentre, Settings.range, Settings.range, Extents);
  RequestFrame();
}
