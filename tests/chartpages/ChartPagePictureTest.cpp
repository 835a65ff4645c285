// The chart page's pictures, over a chart of our own painted into its frame
// canvas (a grid, a coast and a channel, so that the view's place in the
// frame shows): north up with range rings, the course line and the scale
// bar; course up with the north indicator; the tilted perspective; the
// cursor box; the polar notice; the blinking "?" without a fix; the no-chart notice.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ChartPageFixture.h"
#include "chartpages/ChartPageMath.h"
#include "chartpages/ScreenText.h"
#include "database/Database.h"
#include "database/GrowableArray.h"
#include "database/MapFeatures.h"
#include "graphics/Canvas.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Time.h"
#include "kernel/UnitFactors.h"
#include "plotter/PackagePlotter.h"
#include "plotter/da5/MapDrawJob.h"

namespace {

constexpr double kPictureNm = kMetresPerNauticalMile;

class ChartPagePictureTest : public ChartPageTest {
public:
  // Sea, a grid every 40 pixels, a coast along the top and a channel
  // buoyed down the middle of the frame canvas.
  static void PaintChart(const tResourceID& canvas) {
    tPackageGraphics g;
    g.SetTarget(canvas);
    tShortPair size;
    g.GetTargetSize(size);
    g.SetColourDirect(kSlotFill, 9);
    g.DrawBox(0, 0, size.first - 1, size.second - 1, 0);
    g.SetColourDirect(kSlotDraw, 7);
    for (int32_t x = 0; x < size.first; x += 40) g.DrawLine(x, 0, x, size.second - 1, 0, true);
    for (int32_t y = 0; y < size.second; y += 40) g.DrawLine(0, y, size.first - 1, y, 0, true);
    g.SetColourDirect(kSlotFill, 14);
    g.BeginPolygon();
    g.SetFillMode(0);
    g.PolygonLineTo(0, 0);
    g.PolygonLineTo(size.first - 1, 0);
    g.PolygonLineTo(size.first - 1, 70);
    g.PolygonLineTo(600, 120);
    g.PolygonLineTo(300, 60);
    g.PolygonLineTo(0, 110);
    g.PolygonLineTo(0, 0);
    g.ClosePolygon();
    g.FillPolygon();
    g.SetColourDirect(kSlotDraw, 12);
    for (int32_t y = 140; y < size.second; y += 60) g.DrawCircle(size.first / 2 - 60, y, 5, 0);
    g.SetColourDirect(kSlotDraw, 10);
    for (int32_t y = 140; y < size.second; y += 60) g.DrawCircle(size.first / 2 + 60, y, 5, 0);
  }

  // The page at 25 N 80 W on a 2 nm view, its first frame complete and
  // painted, then drawn on the test canvas.
  tWndGPSMap& Show(const tChartWindowOptions& options, double course, double knots, bool fix = true) {
    ScriptVessel(25.0, -80.0, course, knots, fix);
    StoreOptions(options);
    tMapSettings settings;
    settings.range = 2.0 * kPictureNm;
    StoreSettings(settings);
    tWndGPSMap& page = Open();
    FrameDone();
    PaintChart(page.FrameCanvas);
    return page;
  }
  void DrawAndCompare(tWndGPSMap& page, const char* name) {
    Canvas.Clear();
    page.Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }
};

TEST_F(ChartPagePictureTest, NorthUpWithRingsTheCourseLineAndTheScale) {
  tChartWindowOptions options;
  options.rangeRings = 1;
  options.cogExtension = 1.0f;
  tWndGPSMap& page = Show(options, 60.0, 6.0);
  DrawAndCompare(page, "chart_page_north_up");
}

TEST_F(ChartPagePictureTest, CourseUpWithTheNorthIndicator) {
  tChartWindowOptions options;
  options.orientation = kCourseUp;
  options.cogExtension = 1.0f;
  tWndGPSMap& page = Show(options, 60.0, 6.0);
  EXPECT_EQ(page.Rotation, 60);
  DrawAndCompare(page, "chart_page_course_up");
  EXPECT_EQ(page.NorthSector, 13);  // north 300 degrees round from up
}

TEST_F(ChartPagePictureTest, PerspectiveTiltsThePicture) {
  // With a chart source of record 32 the boat sits at 70/128 of the view,
  // inside the tilted picture (at 5/8 it would sit just below its bottom).
  tPlotterOptions32 chart;
  tPackagePlotter().ReadOptions32(0, chart);
  chart.chartOption3 = 4;
  tPackagePlotter().WriteOptions32(0, chart);
  tChartWindowOptions options;
  options.orientation = kPerspective;
  tWndGPSMap& page = Show(options, 20.0, 6.0);
  ASSERT_TRUE(page.Shown.View);
  EXPECT_TRUE(page.Shown.View->perspective);
  DrawAndCompare(page, "chart_page_perspective");
}

// The cursor box is filled, so that its light text shows over any chart,
// and holds the position lines, the distance and the bearing.
TEST_F(ChartPagePictureTest, TheCursorBoxShowsItsTextsOverTheChart) {
  tWndGPSMap& page = Show(tChartWindowOptions(), 0.0, 0.0);
  page.HandleCommand(kCommandUpPress, 0, 0);
  page.HandleCommand(kCommandUpPress + 1, 0, 0);
  page.ComputeCursorTexts();
  ASSERT_FALSE(page.PositionLines[0].IsEmpty());
  Canvas.Clear();
  page.Draw();
  const uint16_t fill = GraphicsState.ResolveColourIndex(2), text = GraphicsState.ResolveColourIndex(1);
  ASSERT_NE(fill, text);
  // Inside the frames, left of and below the texts, only the fill shows.
  const int32_t x1 = page.ViewRect.x1, y2 = page.ViewRect.y2, y1 = y2 - page.CursorBoxHeight;
  for (int32_t y = y1 + 6; y <= y2 - 6; ++y) EXPECT_EQ(Canvas.At(x1 + 4, y), fill) << y;
  for (int32_t x = x1 + 6; x <= x1 + 124; ++x) EXPECT_EQ(Canvas.At(x, y2 - 4), fill) << x;
  // Each of the three text rows has ink of the text colour.
  for (int32_t row = 0; row < 3; ++row) {
    int32_t ink = 0;
    for (int32_t y = y1 + 5 + 18 * row; y < y1 + 5 + 18 * (row + 1); ++y)
      for (int32_t x = x1 + 5; x < x1 + 126; ++x) ink += Canvas.At(x, y) == text;
    EXPECT_GT(ink, 20) << "row " << row;
  }
  DrawAndCompare(page, "chart_page_cursor_box");
}

// The name of what the cursor is on stands in a box just above and right of
// the cross-hair, where the eye already is.
TEST_F(ChartPagePictureTest, TheCursorLabelStandsBesideTheCrossHair) {
  tWndGPSMap& page = Show(tChartWindowOptions(), 0.0, 0.0);
  page.HandleCommand(kCommandUpPress, 0, 0);
  page.HandleCommand(kCommandUpPress + 1, 0, 0);
  page.Active = 1;
  page.Selection.WaypointFound = true;
  page.Selection.WaypointName = tString("Fairway buoy");
  page.CursorMovedAt = GetMilliseconds();
  // The box is placed within the size of the drawing's target: a screen
  // sized canvas stands behind the test canvas the page draws on.
  tResourceID screen;
  int32_t mode = 0;
  ASSERT_EQ(tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, screen), 0);
  page.Graphics->SetTarget(screen);
  page.Graphics->SetCanvas(tRef<tCanvas>(&*Canvas));
  Canvas.Clear();
  page.Draw();
  const int32_t cx = page.ViewRect.x1 + page.CursorX, cy = page.ViewRect.y1 + page.CursorY;
  // The box's fill, searched up and right of the cross-hair.
  const uint16_t fill = GraphicsState.ResolveColourIndex(11);
  int32_t left = 800, bottom = -1;
  for (int32_t y = std::max(cy - 150, 0); y < cy; ++y)
    for (int32_t x = cx + 1; x < std::min(cx + 250, 800); ++x)
      if (Canvas.At(x, y) == fill) {
        left = std::min(left, x);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(bottom, 0) << "no label box";
  EXPECT_LE(left - cx, 20) << "the box starts " << left - cx << " pixels right of the cursor";
  EXPECT_LE(cy - bottom, 20) << "the box ends " << cy - bottom << " pixels above the cursor";
  DrawAndCompare(page, "chart_page_cursor_label");
}

TEST_F(ChartPagePictureTest, BeyondThePolarLimitOnlyTheNoticeShows) {
  tMapSettings settings;
  settings.cursorActive = true;
  settings.viewCentre = settings.cursorPosition = {kPolarNorthing + 5000, 0};
  StoreSettings(settings);
  tWndGPSMap& page = Open();
  ASSERT_TRUE(page.Polar);
  DrawAndCompare(page, "chart_page_polar");
}

TEST_F(ChartPagePictureTest, WithoutAFixAQuestionMarkBlinksOnTheVessel) {
  tWndGPSMap& page = Show(tChartWindowOptions(), 0.0, 0.0, false);
  DrawAndCompare(page, "chart_page_no_fix");
}

// The course line says where the vessel goes: without a fix its course and
// speed are the last fix's, or none, and no line is drawn from them. Each
// picture is drawn with the line switched on and off; only the line (and
// the compass ring about the vessel) may tell them apart.
TEST_F(ChartPagePictureTest, TheCourseLineIsDrawnOnlyWithAFix) {
  tChartWindowOptions options;
  options.cogExtension = 1.0f;
  for (const bool fix : {true, false}) {
    SCOPED_TRACE(fix ? "with a fix" : "without a fix");
    tWndGPSMap& page = Show(options, 90.0, 6.0, fix);
    auto picture = [&](float extension) {
      page.Options.cogExtension = extension;
      Canvas.Clear();
      page.Draw();
      return Canvas.Pixels();
    };
    const std::vector<uint16_t> on = picture(1.0f), off = picture(0.0f);
    // Due east: along the vessel's row, clear of its symbol.
    const tScreenPoint32 vessel = page.LocatedVessel();
    int32_t alongTheCourse = 0;
    for (int32_t x = vessel.x + 30; x < vessel.x + 70; ++x)
      for (int32_t y = vessel.y - 1; y <= vessel.y + 1; ++y)
        alongTheCourse += on[y * 800 + x] != off[y * 800 + x];
    if (fix) {
      EXPECT_GT(alongTheCourse, 20);
    } else {
      EXPECT_EQ(alongTheCourse, 0);
      EXPECT_TRUE(on == off) << "nothing of the extension anywhere";
    }
    page.Deactivate();
    Page = nullptr;
  }
}

// With the range set automatically the range bar says so under its scale
// text, in the unit's language.
TEST_F(ChartPagePictureTest, TheRangeBarNotesTheAutomaticRangeInTheUnitsLanguage) {
  tChartWindowOptions options;
  options.autoRange = 1;
  tWndGPSMap& page = Show(options, 60.0, 6.0);
  // A plain light chart: the note's dark letters stand out on it.
  tPackageGraphics g;
  g.SetTarget(page.FrameCanvas);
  g.SetColourDirect(kSlotFill, 7);
  g.DrawBox(0, 0, page.FrameSize.first - 1, page.FrameSize.second - 1, 0);
  constexpr int32_t kGreek = 21, kFinnish = 9, kNoticeFont = 14;
  const struct {
    int32_t Language;
    const char* Note;
  } cases[] = {{kGreek, "\u0391\u03A5\u03A4\u039F\u039C."}, {kFinnish, "Autom."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Note);
    SetLanguage(c.Language);
    page.Language = c.Language;
    Canvas.Clear();
    page.Draw();
    const screentext::tTextInk ink = screentext::InkOfText(kNoticeFont, c.Note);
    ASSERT_GT(ink.Width, 0);
    const std::vector<uint8_t> rgb = golden::ToRgb(Canvas, Canvas.Width(), Canvas.Height());
    // The range bar stands in the view's bottom right corner.
    EXPECT_TRUE(ScreenShowsInk(rgb.data(), Canvas.Width(), Canvas.Height(), ink.On.data(), ink.Width,
                               ink.Height, 600, 380, Canvas.Width(), Canvas.Height()));
  }
  SetLanguage(0);
}

TEST_F(ChartPagePictureTest, APictureWithoutACanvasShowsTheNoChartNotice) {
  tWndGPSMap& page = Show(tChartWindowOptions(), 0.0, 0.0);
  page.FrameCanvas = tResourceID();
  DrawAndCompare(page, "chart_page_no_chart");
}

struct tDrawnFeature {
  int16_t Slot;
  tResourceID Canvas;
  bool Perspective;
};
std::vector<tDrawnFeature>& DrawnFeatures() {
  static std::vector<tDrawnFeature> drawn;
  return drawn;
}

// The chart layers leave the database's selected features out (a feature
// goto's destination, route points made from chart features): the page has
// the database draw each one in its view over the picture, upright.
TEST_F(ChartPagePictureTest, TheSelectedChartFeaturesInTheViewAreDrawnByTheDatabase) {
  tWndGPSMap& page = Show(tChartWindowOptions(), 0.0, 0.0);
  const tMercatorPoint centre = LatLonToMercator({25.0 * kDegree, -80.0 * kDegree});
  const auto feature = [](const tMercatorPoint& at) {
    tRef<tDBPointFeature> point = tRef<tDBPointFeature>::New();
    point->Position = at;
    tResourceID id;
    AttachMapFeature(id, tRef<tDBMapFeature>(point));
    return id;
  };
  tRef<tResourceID> ids;
  ASSERT_TRUE(tResourceIDArray::Create(ids, 2));
  ids[0] = feature({centre.y + 500000, centre.x});  // far outside the 2 nm view
  ids[1] = feature(centre);
  GetDatabase().SetSelectedFeatures(2, ids);
  // Aimed at a canvas of the graphics package, as the factory aims a page.
  tResourceID target;
  int32_t mode = kCanvasOwnPixels;
  ASSERT_EQ(tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, target), 0);
  page.Graphics->SetTarget(target);
  DrawnFeatures().clear();
  GetDatabase().DrawHookForTest.store([](const tMapDrawJob& job) {
    DrawnFeatures().push_back({job.ViewSlot, job.Canvas, job.Viewport.perspective != 0});
  });
  page.Draw();
  GetDatabase().DrawHookForTest.store(nullptr);
  GetDatabase().SetSelectedFeatures(0, tRef<tResourceID>());
  ASSERT_EQ(DrawnFeatures().size(), 1u);
  EXPECT_EQ(DrawnFeatures()[0].Slot, 0);
  EXPECT_TRUE(DrawnFeatures()[0].Canvas.RefersTo(target));
  EXPECT_FALSE(DrawnFeatures()[0].Perspective);
}

// The labels the frame's perspective drawing collected stand upright over
// the tilted picture: a callout and a boxed label, taken with the frame.
TEST_F(ChartPagePictureTest, PerspectiveShowsTheFramesLabelsUpright) {
  tPlotterOptions32 chart;
  tPackagePlotter().ReadOptions32(0, chart);
  chart.chartOption3 = 4;
  tPackagePlotter().WriteOptions32(0, chart);
  {
    tDatabase& database = GetDatabase();
    tLockScope lock(database.ViewSlotLocks[0]);
    tMapLabelArray& labels = database.Labels[0];
    labels.Clear();
    ASSERT_TRUE(labels.Add(tMapLabel(420, 300, 0, 0, tString("Keystone Point"), 0x408, 0, 14, 0, 15, 0, 0)));
    ASSERT_TRUE(
        labels.Add(tMapLabel(520, 380, 8, 0, tString("Fl R 4s"), 0x408 | 0x1000, 0, 13, 0, 15, 44, 0)));
  }
  tChartWindowOptions options;
  options.orientation = kPerspective;
  tWndGPSMap& page = Show(options, 20.0, 6.0);
  ASSERT_TRUE(page.Shown.View && page.Shown.View->perspective);
  EXPECT_EQ(page.FrameLabels.Count, 2);
  // The slot's list is the drawing's: a later frame's clearing leaves the
  // page's copy.
  {
    tDatabase& database = GetDatabase();
    tLockScope lock(database.ViewSlotLocks[0]);
    database.Labels[0].Clear();
  }
  DrawAndCompare(page, "chart_page_perspective_labels");
}

}  // namespace
