// The demo harbour drawn through the database and the renderer at the
// three levels of its regions, north up and turned, compared with golden
// pictures; what a perspective view collects instead of drawing, and its
// tilted picture with those labels drawn over it; the callout boxes.

#include <gtest/gtest.h>

#include <cstdio>

#include "../PlotterGolden.h"
#include "ChartRig.h"
#include "da5/DA5DemoLibrary.h"
#include "gps/GPSState.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/DateTime.h"
#include "kernel/PathsConfig.h"
#include "kernel/ResourceID.h"
#include "plotter/da5/LabelDrawing.h"

namespace {

using namespace chart_rig;

class DemoChartDrawingTest : public tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    Install({WriteDemoLibrary()});
    // The tide symbol and the current arrow show the values of the clock's
    // time: a fixed one keeps the pictures the same from run to run.
    tDateTime noon;
    noon.Year = 2026;
    noon.Month = 3;
    noon.Day = 15;
    noon.Hour = 12;
    GetGPSState().SetClock(noon);
  }
};

TEST_F(DemoChartDrawingTest, EachScaleDrawsItsLevel) {
  struct {
    const char* golden;
    double scale;
    int16_t rotation;
    int32_t level;
  } const cases[] = {
      {"demo_harbour", 3, 0, 1},
      {"demo_harbour_turned", 3, 35, 1},
      {"demo_approach", 20, 0, 2},
      {"demo_lake", 100, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    tTestCanvas canvas(800, 480);
    canvas->FillRect(0, 0, 799, 479, 0x7FFF);
    DrawChart(ViewAt(kHarbourE, kHarbourN, c.scale, c.rotation), canvas);
    const tDatabase& database = GetDatabase();
    ASSERT_GE(database.VisibleRegionCount[0], 1);
    const tVisibleRegion& first = database.VisibleRegions[0][0];
    EXPECT_EQ(database.Libraries.Libraries[first.Library]->Blocks.Elements[first.Region].Kind, c.level);
    plotter_golden::ExpectMatchesGolden(canvas, c.golden);
  }
}

TEST_F(DemoChartDrawingTest, AScaleOutsideEveryBandDrawsNothing) {
  tTestCanvas canvas(800, 480);
  canvas->FillRect(0, 0, 799, 479, 0x7FFF);
  DrawChart(ViewAt(kHarbourE, kHarbourN, 20000), canvas);
  EXPECT_EQ(GetDatabase().VisibleRegionCount[0], 0);
  EXPECT_EQ(canvas.Count(0x7FFF), 800 * 480);
}

TEST_F(DemoChartDrawingTest, APerspectiveViewCollectsLabelsInsteadOfDrawing) {
  tTestCanvas tilted(800, 480);
  DrawChart(ViewAt(kHarbourE, kHarbourN, 3, 0, 800, 480, true), tilted);
  const tMapLabelArray& labels = GetDatabase().Labels[0];
  ASSERT_GT(labels.Count, 10);
  // Symbols and texts are collected, not drawn: the flat picture holds the
  // areas and lines, but no pixel of the buoys' symbols.
  for (uint8_t entry : {uint8_t(4), uint8_t(2)})
    EXPECT_EQ(tilted.Count(GraphicsState.ColourTableEntry(entry)), 0) << int(entry);
  int32_t withBoth = 0;
  for (int32_t i = 0; i < labels.Count; ++i) {
    const tMapLabel& label = labels.Elements[i];
    if (label.Symbol != kNoLabelSymbol && !label.Text.IsEmpty()) ++withBoth;
    for (int32_t j = 0; j < i; ++j) {
      const tMapLabel& other = labels.Elements[j];
      EXPECT_FALSE(other.X == label.X && other.Y == label.Y && other.Symbol == kNoLabelSymbol &&
                   label.Symbol == kNoLabelSymbol && other.Text.Equals(label.Text))
          << "one entry per point";
    }
  }
  EXPECT_GT(withBoth, 0) << "a buoy's symbol and name share an entry";
}

TEST_F(DemoChartDrawingTest, APerspectiveViewShowsItsLabelsUprightOverTheTiltedPicture) {
  // The callouts are as wide as their texts: measured in the faces the
  // unit draws with (the build tree's links to the Debian fonts).
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/fonts/", FW_BINARY_DIR);
  const tViewport view = ViewAt(kHarbourE, kHarbourN, 3, 0, 800, 480, true);
  tTestCanvas frame(800, 480), shown(800, 480);
  frame->FillRect(0, 0, 799, 479, 0x7FFF);
  DrawChart(view, frame);
  const tMapLabelArray& labels = GetDatabase().Labels[0];
  ASSERT_GT(labels.Count, 10);
  tResourceID source;
  tResourceServer::Attach(tRef<tResourceObject>(&*frame), source);
  tPackageGraphics graphics{tRef<tCanvas>(&*shown)};
  view.DrawPerspective(graphics, {0, 0}, {0, 0}, source, true);
  const tTestCanvas& picture = shown;
  const int32_t before = picture.Count(GraphicsState.ColourTableEntry(4));
  DrawMapLabels(graphics, view, labels, {0, 0}, false);
  EXPECT_GT(picture.Count(GraphicsState.ColourTableEntry(4)), before) << "the buoys' symbols are drawn";
  EXPECT_TRUE(shown.GuardsIntact());
  plotter_golden::ExpectMatchesGolden(shown, "demo_harbour_perspective");
}

TEST(CalloutBoxTest, BesideThePointAboveItAndCutToTheScreen) {
  struct {
    const char* what;
    tScreenPoint32 point;
    bool left;
    bool drawn;
    tRect box;
  } const cases[] = {
      {"left half: on the point's left", {300, 200}, false, true, {260, 152, 300, 187}},
      {"right half: on its right", {500, 200}, false, true, {500, 152, 540, 187}},
      {"asked for the left", {500, 200}, true, true, {460, 152, 500, 187}},
      {"cut at the top", {500, 30}, false, true, {500, 0, 540, 17}},
      {"two rows left at the top", {500, 14}, false, false, {}},
      {"two columns left at the left edge", {1, 200}, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tRect box;
    ASSERT_EQ(CalloutBox(c.point, {30, 20}, c.left, 800, 480, box), c.drawn);
    if (!c.drawn) continue;
    EXPECT_EQ(box.x1, c.box.x1);
    EXPECT_EQ(box.y1, c.box.y1);
    EXPECT_EQ(box.x2, c.box.x2);
    EXPECT_EQ(box.y2, c.box.y2);
  }
}

}  // namespace

namespace {

using namespace chart_rig;

class DemoChartSlotsTest : public tChartTest {};

TEST_F(DemoChartSlotsTest, EachViewSlotKeepsItsOwnLabels) {
  Install({WriteDemoLibrary()});
  tTestCanvas first(800, 480), second(800, 480);
  DrawChart(ViewAt(kHarbourE, kHarbourN, 3, 0, 800, 480, true), first, 0);
  const int32_t collected = GetDatabase().Labels[0].Count;
  ASSERT_GT(collected, 0);
  DrawChart(ViewAt(kHarbourE, kHarbourN, 3, 0, 800, 480, true), second, 1);
  DrawChart(ViewAt(kHarbourE, kHarbourN, 20), second, 2);
  EXPECT_EQ(GetDatabase().Labels[0].Count, collected) << "another slot's frames leave them";
  EXPECT_EQ(GetDatabase().Labels[1].Count, collected);
  EXPECT_EQ(GetDatabase().Labels[2].Count, 0) << "a flat view draws its labels";
}

}  // namespace
