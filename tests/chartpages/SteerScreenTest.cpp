// The steer page: its geometry at the two widths it is laid out for, the
// highway's pixels from the navigation values, the zoom steps and their
// tones, frames near the pole and with no cross-track limit, ENTER, and
// its pictures (navigating, idle, without a fix, at night) with the data
// panel beside it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ChartPageFixture.h"
#include "chartpages/SteerDataPanel.h"
#include "chartpages/SteerGeometry.h"
#include "chartpages/WndGPSSteerScreen.h"
#include "events/EventGenerator.h"
#include "events/EventListeners.h"
#include "format/UnitRecords.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "support/Translations.h"

namespace {

constexpr double kSteerTestDegree = kRadiansPerDegree;

TEST(SteerGeometryTest, RadiiHighwayAndOffsetsAtBothWidths) {
  struct {
    int32_t width, height, font;
    int32_t r, w, l, centreY, maxOffset, textY, image;
  } cases[] = {
      // 650: the ring is held by the height's three fifths.
      {650, 480, 19, 143, 285, 285, 241, 190, 459, 186},
      {800, 480, 19, 143, 285, 285, 241, 190, 459, 186},
      // A tall font leaves less height: ry = 237 - 40 - 56.
      {650, 480, 40, 141, 281, 281, 241, 187, 458, 184},
      // Narrow: the width decides.
      {300, 480, 19, 99, 197, 197, 241, 131, 437, 142},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const tSteerGeometry g = ComputeSteerGeometry(c.width, c.height, c.font);
    EXPECT_EQ(g.Rx, c.r);
    EXPECT_EQ(g.Ry, c.r);
    EXPECT_EQ(g.W, c.w);
    EXPECT_EQ(g.L, c.l);
    EXPECT_EQ(g.CentreY, c.centreY);
    EXPECT_EQ(g.MaxOffset, c.maxOffset);
    EXPECT_EQ(g.DestinationTextY, c.textY);
    EXPECT_EQ(g.Top.y, -c.image);
    EXPECT_EQ(g.Left.x, -c.image);
    EXPECT_EQ(g.Right.x, c.image);
    EXPECT_EQ(g.Bottom.y, c.image);
  }
}

TEST(SteerGeometryTest, NavigationValuesBecomePixels) {
  // W 285, zoom 1, limit 0.05 nm: the view reaches 0.2 nm, 1425 px per nm.
  EXPECT_NEAR(SteerOffset(0.01, 285, 1.0, 0.05, 190), -14.25, 1e-9);
  EXPECT_NEAR(SteerOffset(-0.01, 285, 1.0, 0.05, 190), 14.25, 1e-9);
  // Held to the maximum offset.
  EXPECT_EQ(SteerOffset(1.0, 285, 1.0, 0.05, 190), -190.0);
  EXPECT_NEAR(SteerDestinationDistance(0.1, 285, 1.0, 0.05), 142.5, 1e-9);
  EXPECT_EQ(SteerDestinationDistance(0.21, 285, 1.0, 0.05), kSteerBeyondView);
  // A limit of 0 or less gives no scale: no offset, nothing within reach.
  for (double limit : {0.0, -0.05, std::nan("")}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(SteerPixelsPerMile(285, 1.0, limit), 0.0);
    EXPECT_EQ(SteerOffset(0.01, 285, 1.0, limit, 190), 0.0);
    EXPECT_EQ(SteerDestinationDistance(0.0, 285, 1.0, limit), kSteerBeyondView);
  }
}

TEST(SteerGeometryTest, AnOffsetPastTheHalfWidthHidesTheLine) {
  tSteerLine line;
  const tScreenPoint32 centre{324, 241};
  // Straight up: the line runs from the top to the bottom at x + d.
  ASSERT_TRUE(SteerLineAt(0.0, 20.0, 285, 285, centre, line));
  EXPECT_EQ(line.From.x, 344);
  // Half a pixel past the square's edge at each end: (L + 2) / 2 = 143.5.
  EXPECT_EQ(line.From.y, 241 - 144);
  EXPECT_EQ(line.To.x, 344);
  EXPECT_EQ(line.To.y, 241 + 144);
  // Half width (285 + 2) / 2 = 143.5: from there on the line is gone.
  EXPECT_TRUE(SteerLineAt(0.0, 143.0, 285, 285, centre, line));
  EXPECT_FALSE(SteerLineAt(0.0, 143.5, 285, 285, centre, line));
  EXPECT_FALSE(SteerLineAt(0.0, -190.0, 285, 285, centre, line));
  // A leg to the right: the line lies across the screen.
  ASSERT_TRUE(SteerLineAt(kHalfPi, 0.0, 285, 285, centre, line));
  EXPECT_EQ(line.From.y, line.To.y);
  EXPECT_EQ(line.From.x, 324 + 144);
  // The marker 100 px ahead, 10 px right of the vessel.
  const tScreenPoint32 marker = SteerMarkerAt(0.0, 10.0, 100.0, 285, 285, centre);
  EXPECT_EQ(marker.x, 334);
  EXPECT_EQ(marker.y, 141);
}

TEST(SteerGeometryTest, ZoomTableAndPolarViews) {
  EXPECT_DOUBLE_EQ(SteerZoomScale(0), 0.45);
  EXPECT_DOUBLE_EQ(SteerZoomScale(10), 0.95);
  EXPECT_DOUBLE_EQ(SteerZoomScale(kSteerZoomStart), 1.0);
  EXPECT_DOUBLE_EQ(SteerZoomScale(12), 1.1);
  EXPECT_DOUBLE_EQ(SteerZoomScale(20), 1.9);
  EXPECT_TRUE(SteerViewPolar({70803445, 0}, 1000.0));
  EXPECT_TRUE(SteerViewPolar({-70803445, 0}, 1000.0));
  EXPECT_TRUE(SteerViewPolar({0, 0}, -1.0));
  EXPECT_FALSE(SteerViewPolar({70803444, 0}, 1000.0));
  EXPECT_NEAR(SteerViewWidth(0.0, 1.0, 0.05), 370.4, 1e-9);
  EXPECT_NEAR(SteerViewWidth(60.0 * kSteerTestDegree, 1.0, 0.05), 740.8, 1e-6);
}

class SteerScreenTest : public ChartPageTest {
public:
  void SetUp() override {
    ChartPageTest::SetUp();
    ResetSteerZoomForTest();
  }
  void TearDown() override {
    if (Steer) {
      Steer->Deactivate();
      Steer = nullptr;
    }
    ChartPageTest::TearDown();
  }

  // The page at width x 480 at the origin of the test canvas.
  tWndGPSSteerScreen& OpenSteer(int16_t width = 650) {
    Steer = tRef<tWndGPSSteerScreen>::New(Record(kSteerScreenWindow, width, 480));
    Steer->CanvasWidth = 800;
    Steer->CanvasHeight = 480;
    Steer->HandleCommand(kCommandOpen, 0, 0);
    Steer->OnOptionsChanged();
    return *Steer;
  }

  // Navigating a leg: cross-track error and distance in nm, bearings in
  // degrees, the off-course limit in nm.
  static void ScriptLeg(double legCourse, double bearing, double crossTrack, double distance, double limit,
                        const char* name) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tGPSKV& navigation = generator.Navigation;
    navigation.Navigating = true;
    navigation.Current.Navigating = 1;
    navigation.Current.LegCourseAbeam = legCourse * kSteerTestDegree;
    navigation.Current.BearingToDestination = bearing * kSteerTestDegree;
    navigation.Current.CrossTrackError = crossTrack;
    navigation.Current.DistanceToDestination = distance;
    navigation.NavigationAlarms.OffCourseLimit = limit;
    navigation.DestinationName = tString(name);
  }
  void FrameDone() { EventGenerator().FrameTracker.OnFrameDone(int16_t(Steer->LastFrame), 0, 0, 0); }
  void DrawAndCompare(tWindow& window, const char* name) {
    window.Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }

  tRef<tWndGPSSteerScreen> Steer;
};

TEST_F(SteerScreenTest, TheStateFollowsTheLegAndTheLimitText) {
  ScriptVessel(25.0, -80.0, 30.0, 6.0);
  ScriptLeg(40.0, 50.0, 0.01, 0.1, 0.05, "A destination named far too long");
  tWndGPSSteerScreen& page = OpenSteer();
  const tSteerState& s = page.Shown;
  EXPECT_TRUE(s.Navigating);
  EXPECT_NEAR(s.LegCourse, 10.0 * kSteerTestDegree, 1e-9);
  EXPECT_NEAR(s.DestinationBearing, 20.0 * kSteerTestDegree, 1e-9);
  EXPECT_NEAR(s.Offset, -14.25, 1e-9);
  EXPECT_NEAR(s.DestinationDistance, 142.5, 1e-9);
  EXPECT_EQ(s.Course, 30);
  EXPECT_NEAR(s.Rotation, kTwoPi - 30.0 * kSteerTestDegree, 1e-9);
  EXPECT_EQ(Text(s.Destination), "A destination named ");
  // 0.05 nm is 304 feet; in metres 93.
  EXPECT_EQ(Text(s.LimitText), "304ft");
  ASSERT_TRUE(s.View);
  EXPECT_EQ(s.View->rotationDegrees, 30);
  EXPECT_EQ(page.FrameRequests, 1);
}

TEST_F(SteerScreenTest, ADestinationBeyondTheViewAndAZeroLimit) {
  ScriptVessel(25.0, -80.0, 0.0, 6.0);
  ScriptLeg(0.0, 0.0, 0.0, 5.0, 0.05, "Far");
  tWndGPSSteerScreen& page = OpenSteer();
  EXPECT_EQ(page.Shown.DestinationDistance, kSteerBeyondView);
  EXPECT_EQ(page.FrameRequests, 1);
  page.Deactivate();
  Steer = nullptr;
  // A limit of 0 builds no view, asks for no frame and places nothing.
  ScriptLeg(0.0, 0.0, 0.01, 0.0, 0.0, "Near");
  tWndGPSSteerScreen& zero = OpenSteer();
  EXPECT_FALSE(zero.Shown.LimitUsable);
  EXPECT_FALSE(zero.Shown.View);
  EXPECT_EQ(zero.Shown.Offset, 0.0);
  EXPECT_EQ(zero.Shown.DestinationDistance, kSteerBeyondView);
  EXPECT_EQ(zero.FrameRequests, 0);
  Canvas.Clear();
  zero.Draw();
  EXPECT_TRUE(Canvas.GuardsIntact());
}

TEST_F(SteerScreenTest, APolarVesselRequestsNoFrame) {
  // Beyond northing 70803444, a few metres from the pole.
  ScriptVessel(89.99999, 10.0, 0.0, 6.0);
  tWndGPSSteerScreen& page = OpenSteer();
  EXPECT_TRUE(page.Shown.Polar);
  EXPECT_FALSE(page.Shown.View);
  EXPECT_EQ(page.FrameRequests, 0);
  EXPECT_EQ(Pending(), 0);
  page.OnEvent(12);
  EXPECT_EQ(page.FrameRequests, 0);
}

TEST_F(SteerScreenTest, FramesCycleAndNavigationWaitsForTheOneInFlight) {
  ScriptVessel(25.0, -80.0, 0.0, 6.0);
  tWndGPSSteerScreen& page = OpenSteer();
  ASSERT_EQ(page.FrameRequests, 1);
  ScriptVessel(25.001, -80.0, 10.0, 6.0);
  page.OnEvent(12);
  // One in flight: the update waits, the shown state stays the first.
  EXPECT_EQ(page.FrameRequests, 1);
  EXPECT_EQ(page.Shown.Course, 0);
  FrameDone();
  page.OnEvent(17);
  EXPECT_TRUE(page.FrameAvailable);
  // The wanted frame follows at once, for the new course.
  EXPECT_EQ(page.FrameRequests, 2);
  EXPECT_EQ(page.Latest.Course, 10);
  FrameDone();
  page.OnEvent(17);
  EXPECT_EQ(page.Shown.Course, 10);
  EXPECT_EQ(page.FrameRequests, 2);
}

// The page opened before the navigation state has its destination (a
// man-overboard goto whose update comes a moment after the page), with a
// vessel that does not move, so no later notice comes. The first frame's
// answer brings event 17 and then 18 (nothing was outstanding when it
// came); the frame the notice asked for, requested on 17, is still drawn
// when 18 arrives, and its answer must still reach the picture.
TEST_F(SteerScreenTest, ANoticeDuringTheFirstFrameReachesThePictureThroughTheNextFrame) {
  ScriptVessel(25.0, -80.0, 0.0, 6.0);
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.Navigation.Navigating = false;
  }
  // Opened as the group manager opens it: the open reads the options once.
  Steer = tRef<tWndGPSSteerScreen>::New(Record(kSteerScreenWindow, 650, 480));
  Steer->CanvasWidth = 800;
  Steer->CanvasHeight = 480;
  Steer->HandleCommand(kCommandOpen, 0, 0);
  tWndGPSSteerScreen& page = *Steer;
  ASSERT_EQ(page.FrameRequests, 1);
  ASSERT_FALSE(page.Shown.Navigating);
  ScriptLeg(0.0, 180.0, 0.0, 0.0002, 1.0, "MOB");
  tEventListeners::NotifyEvent(12);
  // 17 shows the first frame and asks for the wanted one; 18 follows.
  FrameDone();
  ASSERT_EQ(page.FrameRequests, 2);
  EXPECT_TRUE(page.InFlight);
  FrameDone();
  EXPECT_TRUE(page.Shown.Navigating);
  EXPECT_EQ(Text(page.Shown.Destination), "MOB");
  EXPECT_FALSE(page.InFlight);
  EXPECT_EQ(Pending(), 0);
}

TEST_F(SteerScreenTest, EachZoomEndTonesOnce) {
  ScriptVessel(25.0, -80.0, 0.0, 6.0);
  tWndGPSSteerScreen& page = OpenSteer();
  // From the start zoom in narrows and zoom out widens.
  page.OnZoomInKey(true);
  page.OnZoomInKey(false);
  EXPECT_DOUBLE_EQ(SteerZoom(), 0.95);
  page.OnZoomOutKey(true);
  page.OnZoomOutKey(false);
  page.OnZoomOutKey(true);
  page.OnZoomOutKey(false);
  EXPECT_DOUBLE_EQ(SteerZoom(), 1.1);
  for (int32_t i = 0; i < 30; ++i) {
    page.OnZoomInKey(true);
    page.OnZoomInKey(false);
  }
  EXPECT_EQ(SteerZoomIndex(), 0);
  const int32_t tones = Posted(kMsgGMKeyFlutter);
  EXPECT_GT(tones, 0);
  // Held at the end (releases without presses): no further tone.
  Inbox.Clear();
  page.OnZoomInKey(false);
  page.OnZoomInKey(false);
  EXPECT_EQ(Posted(kMsgGMKeyFlutter), 0);
  // A new press and release at the end tones once.
  page.OnZoomInKey(true);
  page.OnZoomInKey(false);
  EXPECT_EQ(Posted(kMsgGMKeyFlutter), 1);
  for (int32_t i = 0; i < 25; ++i) {
    page.OnZoomOutKey(true);
    page.OnZoomOutKey(false);
  }
  EXPECT_EQ(SteerZoomIndex(), 20);
  EXPECT_DOUBLE_EQ(SteerZoom(), 1.9);
}

TEST_F(SteerScreenTest, EnterMarksAWaypointOrSaysThereIsNoFix) {
  ScriptVessel(25.0, -80.0, 0.0, 6.0, false);
  tWndGPSSteerScreen& page = OpenSteer();
  page.OnEnterKey(true);
  page.OnEnterKey(false);
  int16_t count = 0;
  tInterfaceDataStorage().GetWaypointCount(count);
  EXPECT_EQ(count, 0);
  ScriptVessel(25.0, -80.0, 0.0, 6.0);
  // The release of an ENTER whose press an alarm window took marks nothing.
  page.OnEnterKey(false);
  tInterfaceDataStorage().GetWaypointCount(count);
  EXPECT_EQ(count, 0);
  page.OnEnterKey(true);
  page.OnEnterKey(false);
  tInterfaceDataStorage().GetWaypointCount(count);
  ASSERT_EQ(count, 1);
  int16_t slot = -1;
  tWaypointRecord record;
  tInterfaceDataStorage().GetWaypointSlot(0, slot);
  ASSERT_EQ(tInterfaceDataStorage().GetWaypoint(slot, record), 0);
  tMercatorPoint vessel = LatLonToMercator({25.0 * kSteerTestDegree, -80.0 * kSteerTestDegree});
  WrapMercatorX(vessel);
  EXPECT_EQ(record.Position.y, vessel.y);
  EXPECT_EQ(record.Position.x, vessel.x);
  // No sonar depth in this test: none is stored.
  EXPECT_EQ(record.Depth, kNoDepth);
  EXPECT_FALSE(record.Name.IsEmpty());
}

TEST_F(SteerScreenTest, ThePictures) {
  struct {
    const char* name;
    bool navigating, fix, night;
  } cases[] = {
      {"steer_navigating", true, true, false},
      {"steer_idle", false, true, false},
      {"steer_no_fix", true, false, false},
      {"steer_night", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptVessel(25.0, -80.0, 30.0, 6.0, c.fix);
    if (c.navigating) {
      ScriptLeg(60.0, 75.0, -0.008, 0.12, 0.05, "Harbour mouth");
    } else {
      tEventGenerator& generator = EventGenerator();
      tLockScope lock(generator.Lock);
      generator.Navigation.Navigating = false;
    }
    tWndGPSSteerScreen& page = OpenSteer();
    page.Night = c.night;
    Canvas.Clear();
    DrawAndCompare(page, c.name);
    page.Deactivate();
    Steer = nullptr;
  }
}

// Without a fix the bearing to the destination is the last fix's, or none
// at all after a restart: the ring shows no pointer until a fix comes.
TEST_F(SteerScreenTest, ThePointerOnTheRingWaitsForAFix) {
  // The centre line has the pointer's red: the destination lies 90 degrees
  // off the leg, so that the line crosses the ring far from the pointer.
  const uint16_t pointer = GraphicsState.ResolveColourIndex(76);
  for (const bool fix : {true, false}) {
    SCOPED_TRACE(fix ? "with a fix" : "without a fix");
    ScriptVessel(25.0, -80.0, 30.0, 6.0, fix);
    ScriptLeg(60.0, 150.0, -0.008, 0.12, 0.05, "Harbour mouth");
    tWndGPSSteerScreen& page = OpenSteer();
    Canvas.Clear();
    page.Draw();
    // The tip at 120 degrees on the ring's inner edge, the base 18 pixels
    // inside it: what of the ring lies within 30 pixels of the tip.
    const int32_t cx = (650 - 1) / 2, cy = page.Geometry.CentreY, r = page.Geometry.Rx;
    const double tipX = cx + (r - 1) * std::sin(120.0 * kSteerTestDegree);
    const double tipY = cy - (r - 1) * std::cos(120.0 * kSteerTestDegree);
    int32_t filled = 0;
    for (int32_t y = cy - r; y <= cy + r; ++y)
      for (int32_t x = cx - r; x <= cx + r; ++x)
        filled += std::hypot(x - cx, y - cy) <= r && std::hypot(x - tipX, y - tipY) <= 30.0 &&
                  Canvas.At(x, y) == pointer;
    if (fix)
      EXPECT_GT(filled, 100);
    else
      EXPECT_EQ(filled, 0);
    page.Deactivate();
    Steer = nullptr;
  }
}

TEST_F(SteerScreenTest, ThePanelShowsItsSixRows) {
  ScriptVessel(25.0, -80.0, 30.0, 6.0);
  ScriptLeg(60.0, 75.0, -0.008, 0.12, 0.05, "Harbour mouth");
  {
    // The leg's values as the navigation update leaves them for the data
    // items, and the fix's speed as it publishes it.
    tEventGenerator& generator = EventGenerator();
    tGPSKV& navigation = generator.Navigation;
    tNavRecord record = navigation.Current;
    navigation.OnNavigationRecord(record);
    tLockScope lock(generator.Lock);
    navigation.Navigating = navigation.RouteData = navigation.ClockKnown = navigation.WaypointEtaKnown = true;
    navigation.DistanceToWaypoint = 0.12;
    navigation.CrossTrackError = -0.008;
    navigation.CourseToSteer = 60.0 * kSteerTestDegree;
    navigation.BearingToWaypoint = 75.0 * kSteerTestDegree;
    navigation.WaypointEta.FromSeconds(770515200 + 14 * 3600 + 30 * 60);  // 2024-06-01 14:30
  }
  tWindowCreationRecord record = Record(kSteerDataPanelWindow, 150, 480);
  record.X = 650;
  tRef<tSteerDataPanel> panel = tRef<tSteerDataPanel>::New(record);
  panel->OnOptionsChanged();
  Canvas.Clear();
  DrawAndCompare(*panel, "steer_data_panel");
}

// Off a route the course and bearing rows have nothing to show: they read
// the missing value's text whole, in a font that keeps it inside the frame.
TEST_F(SteerScreenTest, AMissingValueReadsWholeInsideThePanel) {
  ScriptVessel(25.0, -80.0, 30.0, 6.0);
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.Navigation.Navigating = false;
  }
  tWindowCreationRecord record = Record(kSteerDataPanelWindow, 150, 480);
  record.X = 650;
  tRef<tSteerDataPanel> panel = tRef<tSteerDataPanel>::New(record);
  panel->OnOptionsChanged();
  Canvas.Clear();
  panel->Draw();
  const uint16_t ink = GraphicsState.ResolveColourIndex(7);
  for (const int32_t k : {2, 5}) {
    tString caption, unit, value;
    panel->FormatRow(k, caption, unit, value);
    EXPECT_EQ(Text(value), Text(tString(GetPhrase(177, 0)))) << k;
    // The value's band, beside the frame on either side, holds no ink.
    const int32_t top = 39 + kSteerPanelRowHeight * k - 30, bottom = 39 + kSteerPanelRowHeight * k + 30;
    for (int32_t y = top; y <= bottom; ++y)
      for (const int32_t x : {650 + 3, 650 + 4, 650 + 5, 799 - 5, 799 - 4, 799 - 3})
        EXPECT_NE(Canvas.At(x, y), ink) << "row " << k << " at (" << x << ", " << y << ")";
  }
  DrawAndCompare(*panel, "steer_data_panel_idle");
}

// At the page's 150 pixels no row's caption may reach its unit text; a
// wide panel keeps the long captions, with their own capitals.
TEST_F(SteerScreenTest, PanelCaptionsEndBeforeTheirUnits) {
  ScriptVessel(25.0, -80.0, 30.0, 6.0);
  ScriptLeg(60.0, 75.0, -0.008, 0.12, 0.05, "Harbour mouth");
  SaveDateTimeOptions(1, 0);  // a 12-hour clock gives the arrival row its "AM"
  std::vector<std::string> wide;
  for (const int16_t width : {int16_t(400), int16_t(150)}) {
    tWindowCreationRecord record = Record(kSteerDataPanelWindow, width, 480);
    record.X = int16_t(800 - width);
    tRef<tSteerDataPanel> panel = tRef<tSteerDataPanel>::New(record);
    panel->OnOptionsChanged();
    int32_t shortened = 0;
    for (int32_t k = 0; k < 6; ++k) {
      tString caption, unit, value;
      panel->FormatRow(k, caption, unit, value);
      tShortPair captionSize, unitSize;
      panel->Graphics->GetTextWidth(kSteerPanelCaptionFont, caption, false, captionSize);
      panel->Graphics->GetTextWidth(kSteerPanelCaptionFont, unit, false, unitSize);
      EXPECT_FALSE(caption.IsEmpty()) << k;
      EXPECT_LE(10 + captionSize.first + kSteerPanelCaptionGap + unitSize.first + 10, width)
          << width << " row " << k << ": " << Text(caption) << " / " << Text(unit);
      if (width == 400)
        wide.push_back(Text(caption));
      else
        shortened += Text(caption) != wide[size_t(k)];
    }
    if (width == 400) {
      EXPECT_EQ(wide[5], "Bearing");
    } else {
      EXPECT_GT(shortened, 0);  // the long captions do not all fit
    }
  }
}

class SteerPanelLanguageTest : public SteerScreenTest,
                               public testing::WithParamInterface<tShippedLanguage> {};

// In every shipped language, at the page's 150 pixels and a wide panel's
// 400, each row's caption ends before its unit text.
TEST_P(SteerPanelLanguageTest, PanelCaptionsEndBeforeTheirUnits) {
  UseShippedLanguage(GetParam());
  ScriptVessel(25.0, -80.0, 30.0, 6.0);
  ScriptLeg(60.0, 75.0, -0.008, 0.12, 0.05, "Harbour mouth");
  SaveDateTimeOptions(1, 0);
  tFitReport report(GetParam());
  for (const int16_t width : {int16_t(400), int16_t(150)}) {
    tWindowCreationRecord record = Record(kSteerDataPanelWindow, width, 480);
    record.X = int16_t(800 - width);
    record.Language = GetParam().Index;
    tRef<tSteerDataPanel> panel = tRef<tSteerDataPanel>::New(record);
    panel->OnOptionsChanged();
    for (int32_t k = 0; k < 6; ++k) {
      tString caption, unit, value;
      panel->FormatRow(k, caption, unit, value);
      EXPECT_FALSE(caption.IsEmpty()) << k;
      tShortPair captionSize, unitSize;
      panel->Graphics->GetTextWidth(kSteerPanelCaptionFont, caption, false, captionSize);
      panel->Graphics->GetTextWidth(kSteerPanelCaptionFont, unit, false, unitSize);
      report.Check("the steer page's data panel, " + std::to_string(width) + " pixels wide: row " +
                       std::to_string(k) + "'s caption, its unit \"" + ShownText(unit) + "\" beside it",
                   caption, captionSize.first, width - 20 - kSteerPanelCaptionGap - unitSize.first);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Translations, SteerPanelLanguageTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

TEST_F(SteerScreenTest, PanelCaptionIsLongThenShortThenCut) {
  tRef<tPackageGraphics> graphics = Graphics;
  auto width = [&](const char* text) {
    tShortPair size;
    graphics->GetTextWidth(kSteerPanelCaptionFont, tString(text), false, size);
    return int32_t(size.first);
  };
  const tString name("Distance to waypoint"), abbreviation("DTW");
  EXPECT_EQ(Text(FitSteerPanelCaption(*graphics, name, abbreviation, width("Distance to waypoint"))),
            "Distance to waypoint");
  EXPECT_EQ(Text(FitSteerPanelCaption(*graphics, name, abbreviation, width("Distance to waypoint") - 1)),
            "DTW");
  const std::string cut = Text(FitSteerPanelCaption(*graphics, name, abbreviation, width("DTW") - 1));
  EXPECT_FALSE(cut.empty());
  EXPECT_EQ(std::string("Distance to waypoint").rfind(cut, 0), 0u) << cut;
  EXPECT_EQ(Text(FitSteerPanelCaption(*graphics, name, abbreviation, width("Dist"))), "Dist");
  EXPECT_EQ(Text(FitSteerPanelCaption(*graphics, name, abbreviation, 0)), "");
}

}  // namespace
