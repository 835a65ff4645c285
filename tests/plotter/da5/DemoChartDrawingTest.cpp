// The demo harbour drawn through the database and the renderer at the
// three levels of its regions, north up and turned, compared with golden
// pictures; and what a perspective view collects instead of drawing.

#include <gtest/gtest.h>

#include "../PlotterGolden.h"
#include "ChartRig.h"
#include "da5/DA5DemoLibrary.h"
#include "graphics/GraphicsState.h"

namespace {

using namespace chart_rig;

class DemoChartDrawingTest : public tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    Install({WriteDemoLibrary()});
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
