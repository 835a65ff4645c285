// The chart page's view and frames: where the boat sits, the rotation, the
// automatic range, the frame tracker's events with the canvas retry, the
// periodic refresh, a view too small to map, the cursor it publishes and
// the heading time-out that writes its options back.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ChartPageFixture.h"
#include "chartpages/ChartPageMath.h"
#include "events/PackageEventGenerator.h"
#include "graphics/GraphicsState.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/Serialize.h"
#include "kernel/UnitFactors.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr double kViewNm = kMetresPerNauticalMile;

TEST_F(ChartPageTest, OpeningAsksForAFrameOfItsViewOnALargerCanvas) {
  ScriptVessel(25.0, -80.0, 0.0, 0.0);
  tWndGPSMap& page = Open();
  EXPECT_EQ(page.ViewSize, (tShortPair{800, 480}));
  EXPECT_EQ(page.FrameSize, (tShortPair{861, 521}));
  tShortPair size;
  ASSERT_EQ(tInterfaceGraphics().GetCanvasSize(page.FrameCanvas, size), 0);
  EXPECT_EQ(size, page.FrameSize);
  EXPECT_EQ(page.FrameRequests, 1);
  EXPECT_EQ(Pending(), 1);
  EXPECT_TRUE(page.InFlight);
  // North up without a cursor: the boat in the middle, the view on it.
  EXPECT_EQ(page.Request.BoatY, 240);
  EXPECT_EQ(page.Settings.viewCentre, LatLonToMercator({25.0 * kDegree, -80.0 * kDegree}));
  ASSERT_TRUE(page.Shown.View);
  tScreenPoint vessel;
  ASSERT_TRUE(page.Shown.View->ContainsPoint(page.Shown.Vessel, vessel));
  EXPECT_EQ(vessel.x - page.Shown.OffsetX, 400);
  EXPECT_EQ(vessel.y - page.Shown.OffsetY, 240);
}

TEST_F(ChartPageTest, TheBoatSitsLowWhenTheViewTurnsWithTheCourse) {
  ScriptVessel(10.0, 10.0, 30.0, 5.0);
  tWndGPSMap& page = Open();
  struct tCase {
    int32_t orientation;
    bool cursor, placedAtVessel, destinationView;
    int16_t chartOption3;
    int16_t boatY;
  } cases[] = {
      {kNorthUp, false, false, false, 0, 240},   {kCourseUp, false, false, false, 0, 300},
      {kCourseUp, false, false, false, 4, 262},  {kDestinationUp, false, false, false, 0, 240},
      {kHeadingUp, false, false, false, 0, 300}, {kPerspective, false, false, false, 0, 300},
      {kCourseUp, true, false, false, 0, 240},   {kCourseUp, true, true, false, 0, 300},
      {kCourseUp, false, false, true, 0, 240},   {kPerspective, false, false, false, 8, 262},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.orientation * 100 + c.cursor * 10 + c.destinationView);
    page.Options.orientation = c.orientation;
    page.Options.destinationView = c.destinationView ? 1 : 0;
    page.CursorOn = c.cursor;
    page.PlacedAtVessel = c.placedAtVessel;
    page.ChartOptions.chartOption3 = c.chartOption3;
    page.RequestFrame();
    EXPECT_EQ(page.Request.BoatY, c.boatY);
    EXPECT_EQ(page.Request.BoatX, 400);
  }
}

TEST_F(ChartPageTest, TheRotationFollowsTheOrientation) {
  ScriptVessel(10.0, 10.0, 30.0, 5.0, true, 47.9);
  tWndGPSMap& page = Open();
  struct tCase {
    int32_t orientation;
    bool headingValid, navigating;
    double rangeNm;
    uint8_t headingBar, autoRange;
    int16_t rotation;
  } cases[] = {
      {kNorthUp, true, false, 5.0, 0, 0, 0},
      {kCourseUp, true, false, 5.0, 0, 0, 30},
      {kPerspective, true, false, 5.0, 0, 0, 30},
      {kHeadingUp, true, false, 5.0, 0, 0, 47},  // whole degrees, cut
      {kHeadingUp, false, false, 5.0, 0, 0, 30},
      {kDestinationUp, true, true, 5.0, 0, 0, 300},
      {kDestinationUp, true, false, 5.0, 0, 0, 0},
      // Beyond 400 statute miles north up, unless the heading bar or the
      // automatic range is asked for.
      {kCourseUp, true, false, 400.0, 0, 0, 0},
      {kCourseUp, true, false, 400.0, 1, 0, 30},
      {kCourseUp, true, false, 400.0, 0, 1, 30},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.orientation * 1000 + c.rangeNm);
    page.Options.orientation = c.orientation;
    page.Options.headingBar = c.headingBar;
    page.Options.autoRange = c.autoRange;
    page.Settings.range = c.rangeNm * kViewNm;
    page.Vessel.HeadingValid = c.headingValid;
    page.Vessel.Navigating = c.navigating;
    page.Vessel.NavigationBearing = 300;
    page.UpdateVesselState();
    page.Vessel.HeadingValid = c.headingValid;
    page.Vessel.Navigating = c.navigating;
    page.Vessel.NavigationBearing = 300;
    page.SelectRotation();
    EXPECT_EQ(page.Rotation, c.rotation);
  }
  EXPECT_EQ(page.Vessel.Heading, 47);
}

// The page with automatic range, navigating to a destination, its first
// frame complete.
class AutoRangeTest : public ChartPageTest {
public:
  void NavigateTo(double latitude, double longitude) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.Navigation.RouteNavigator.GotoPosition({latitude * kDegree, longitude * kDegree},
                                                     {10.0 * kDegree, 10.0 * kDegree}, tString("Target"), 0,
                                                     false);
  }
  tWndGPSMap& OpenAt(double rangeNm) {
    ScriptVessel(10.0, 10.0, 0.0, 0.0);
    tChartWindowOptions options;
    options.autoRange = 1;
    StoreOptions(options);
    tMapSettings settings;
    settings.range = rangeNm * kViewNm;
    StoreSettings(settings);
    tWndGPSMap& page = Open();
    FrameDone();
    return page;
  }
  int32_t Index(const tWndGPSMap& page) const {
    return RangeToIndex(page.Settings.range, page.Units.S[kDistanceSelector]);
  }
};

TEST_F(AutoRangeTest, ADestinationOutOfViewStepsTheRangeOutOncePerRequest) {
  NavigateTo(12.0, 10.0);  // 120 nm north
  tWndGPSMap& page = OpenAt(1.0);
  const int32_t first = Index(page);
  // The shown view the destination is judged against is the same until
  // the frame comes: one step per request all the same.
  for (int32_t request = 1; request <= 3; ++request) {
    page.RequestFrame();
    EXPECT_EQ(Index(page), first + request);
    FrameDone();
  }
  // A zoom key rests the automatic range for 5 s.
  page.SuspendAutoRange(GetMilliseconds() + 5000);
  page.RequestFrame();
  EXPECT_EQ(Index(page), first + 3);
  Advance(5000);
  page.RequestFrame();
  EXPECT_EQ(Index(page), first + 4);
}

TEST_F(AutoRangeTest, ADestinationWellInsideStepsInButNotBelowATenth) {
  NavigateTo(10.0005, 10.0);  // 0.03 nm north: well inside
  tWndGPSMap& page = OpenAt(1.0);
  const int32_t first = Index(page);
  page.RequestFrame();
  EXPECT_EQ(Index(page), first - 1);
  FrameDone();
  page.Settings.range = 0.1 * kViewNm;
  page.RequestFrame();
  EXPECT_NEAR(page.Settings.range, 0.1 * kViewNm, 1e-6);
  // Without navigation the range stays.
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.Navigation.RouteNavigator.Stop();
  }
  page.Settings.range = 1.0 * kViewNm;
  page.RequestFrame();
  EXPECT_NEAR(page.Settings.range, 1.0 * kViewNm, 1e-6);
}

TEST_F(ChartPageTest, TheTrackersEventsBringTheFrameIn) {
  ScriptVessel(25.0, -80.0, 0.0, 0.0);
  tMapSettings settings;
  settings.range = 1.0 * kViewNm;  // 800 pixels
  StoreSettings(settings);
  tWndGPSMap& page = Open();
  ASSERT_TRUE(page.InFlight);
  EXPECT_FALSE(page.PictureAvailable);
  // A layer of a progressive frame: the picture is there.
  FrameUpdated();
  EXPECT_TRUE(page.PictureAvailable);
  // 1500 ms for the frame: the estimate grows by 100.
  Advance(1500);
  const tRef<tViewport> requested = page.Request.View;
  FrameDone();
  EXPECT_FALSE(page.InFlight);
  EXPECT_TRUE(page.ShownValid);
  EXPECT_TRUE(page.MayRequest);  // event 18 came after 17
  EXPECT_EQ(page.Shown.View.Get(), requested.Get());
  EXPECT_EQ(page.FrameTimeEstimate, 1100);
  EXPECT_EQ(Pending(), 0);
  // A vessel that keeps its place asks for nothing more.
  page.OnEvent(kChartEventNavigation);
  EXPECT_EQ(page.FrameRequests, 1);
  // One that nears the frame's edge (16 pixels east) does.
  ScriptVessel(25.0, -80.0 + 0.02 / (60.0 * std::cos(25.0 * kDegree)), 0.0, 0.0);
  page.OnEvent(kChartEventNavigation);
  EXPECT_EQ(page.FrameRequests, 2);
  EXPECT_TRUE(page.InFlight);
  // An answer for an older frame is not this one.
  const uint16_t current = page.LastFrame;
  EventGenerator().FrameTracker.OnFrameDone(int16_t(current - 1), 0, 0, 0);
  EXPECT_TRUE(page.InFlight);
  // An aborted frame brings event 18 alone: nothing of the page is
  // outstanding, and the request it still wants follows.
  page.RequestWanted = true;
  FrameAborted();
  EXPECT_EQ(page.FrameRequests, 3);
  EXPECT_TRUE(page.InFlight);
}

TEST_F(ChartPageTest, WithoutRoomForTheMarginTheCanvasTakesTheViewsSize) {
  // Canvas memory filled to leave room for 801 x 481 but not 861 x 521.
  const int32_t wanted = tCanvas::AccountedSize(PackSize(801, 481), 0, 0, 0) + 3000;
  std::vector<tResourceID> fillers;
  while (kCanvasMemoryLimit - GraphicsState.CanvasTotal > wanted) {
    const int32_t left = kCanvasMemoryLimit - GraphicsState.CanvasTotal - wanted;
    const int16_t rows = int16_t(std::max(1, std::min(1000, left / 2000)));
    int32_t mode = 0;
    tResourceID filler;
    if (tInterfaceGraphics().CreateCanvas({1000, rows}, 0, mode, 0, filler) != 0) break;
    fillers.push_back(filler);
  }
  ScriptVessel(25.0, -80.0, 0.0, 0.0);
  tWndGPSMap& page = Open();
  EXPECT_FALSE(page.FrameMargin);
  EXPECT_EQ(page.FrameSize, (tShortPair{801, 481}));
  EXPECT_TRUE(page.FrameCanvas.IsSet());
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
  // The page lays itself out again for the smaller canvas.
  page.OnOptionsChanged();
  EXPECT_EQ(page.FrameSize, (tShortPair{801, 481}));
  EXPECT_EQ(page.Request.OffsetX, 0);

  // With no room at all nothing is made; the next event 18 tries again.
  page.Deactivate();
  Page = nullptr;
  int32_t mode = 0;
  tResourceID last;
  while (tInterfaceGraphics().CreateCanvas({100, 100}, 0, mode, 0, last) == 0) fillers.push_back(last);
  tWndGPSMap& again = Open();
  EXPECT_FALSE(again.FrameCanvas.IsSet());
  EXPECT_EQ(again.FrameRequests, 0);
  fillers.clear();
  again.OnEvent(kChartEventFramesSettled);
  EXPECT_TRUE(again.FrameCanvas.IsSet());
  EXPECT_EQ(again.FrameRequests, 1);
}

TEST_F(ChartPageTest, HeadingUpRefreshesEveryTwoSeconds) {
  ScriptVessel(25.0, -80.0, 10.0, 0.0, true, 10.0);
  tChartWindowOptions options;
  options.orientation = kHeadingUp;
  StoreOptions(options);
  tWndGPSMap& page = Open();
  FrameDone();
  ASSERT_EQ(page.FrameRequests, 1);
  for (int32_t second = 1; second <= 3; ++second) {
    Advance(1999);
    page.OnEvent(kChartEventPeriodic);
    EXPECT_EQ(page.FrameRequests, second);
    Advance(1);
    page.OnEvent(kChartEventPeriodic);
    EXPECT_EQ(page.FrameRequests, second + 1);
    FrameDone();
  }
  // North up waits five minutes.
  page.Options.orientation = kNorthUp;
  Advance(2000);
  page.OnEvent(kChartEventPeriodic);
  EXPECT_EQ(page.FrameRequests, 4);
  Advance(298000);
  page.OnEvent(kChartEventPeriodic);
  EXPECT_EQ(page.FrameRequests, 5);
}

TEST_F(ChartPageTest, APolarViewAndATinyViewAskForNoFrame) {
  tMapSettings settings;
  settings.cursorActive = true;
  settings.viewCentre = settings.cursorPosition = {kPolarNorthing + 1000, 0};
  StoreSettings(settings);
  tWndGPSMap& page = Open();
  EXPECT_TRUE(page.Polar);
  EXPECT_EQ(page.FrameRequests, 0);
  EXPECT_EQ(Pending(), 0);
  page.Deactivate();
  Page = nullptr;

  StoreSettings(tMapSettings());
  for (tShortPair size : {tShortPair{1, 480}, tShortPair{800, 1}}) {
    tWndGPSMap& tiny = Open(size.first, size.second);
    EXPECT_EQ(tiny.FrameRequests, 0);
    tiny.OnEvent(kChartEventNavigation);
    tiny.OnEvent(kChartEventFramesSettled);
    EXPECT_EQ(tiny.FrameRequests, 0);
    tiny.Draw();
    Page->Deactivate();
    Page = nullptr;
  }
}

TEST_F(ChartPageTest, TheFocusedPagePublishesItsCursor) {
  tMapSettings settings;
  settings.cursorActive = true;
  settings.cursorPosition = LatLonToMercator({25.0 * kDegree, -80.0 * kDegree});
  StoreSettings(settings);
  ScriptVessel(25.0, -80.0, 0.0, 0.0);
  tWndGPSMap& page = Open();
  page.PaintFlags[0] = 1;
  page.Draw();
  tChartCursor cursor = tPackageEventGenerator::GetChartCursor();
  EXPECT_TRUE(cursor.Active);
  EXPECT_EQ(cursor.Instance, 0);
  EXPECT_EQ(cursor.Position, page.Settings.cursorPosition);
  page.Deactivate();
  Page = nullptr;
  EXPECT_FALSE(tPackageEventGenerator::GetChartCursor().Active);
}

TEST_F(ChartPageTest, TheHeadingTimeOutWritesThePublishedPagesOptionsBack) {
  // Hostile options in instances 0 and 2; the focused page is instance 2.
  tChartWindowOptions hostile;
  hostile.orientation = 9;
  tPackedOptions bytes;
  SerializeLayoutRecord(bytes, hostile);
  int32_t id = kChartWindowOptionsId;
  ASSERT_EQ(tInterfaceDataStorage().WriteObject(id, 0, bytes), 0);
  ASSERT_EQ(tInterfaceDataStorage().WriteObject(id, 2, bytes), 0);
  tPackageEventGenerator::PublishChartCursor({false, {}, 2});
  tSerialDataSource& serial = EventGenerator().SerialData;
  serial.SetHeading(120);
  Advance(kHeadingTimeoutMs);
  serial.Tick();
  auto storedOrientation = [&](int32_t slot) {
    tPackedOptions stored;
    EXPECT_EQ(tInterfaceDataStorage().ReadObject(id, slot, stored), 0);
    tChartWindowOptions read;
    ReadLayoutRecord(stored, read);
    return read.orientation;
  };
  EXPECT_EQ(storedOrientation(2), kNorthUp);  // read, bounded and written back
  EXPECT_EQ(storedOrientation(0), 9);         // another instance untouched
}

}  // namespace
