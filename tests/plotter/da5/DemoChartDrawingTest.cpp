// The demo harbour drawn through the database and the renderer at the
// three levels of its regions, north up and turned, compared with golden
// pictures; what a perspective view collects instead of drawing, and its
// tilted picture with those labels drawn over it; the callout boxes.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "../PlotterGolden.h"
#include "ChartRig.h"
#include "da5/DA5DemoLibrary.h"
#include "database/ChartCoverage.h"
#include "gps/GPSState.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/DateTime.h"
#include "kernel/ResourceID.h"
#include "plotter/da5/LabelDrawing.h"
#include "plotter/da5/ModeWordSource.h"

namespace {

using namespace chart_rig;

class DemoChartDrawingTest : public tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    // The pictures draw their texts without the font faces unless a case
    // asks for them: the engine forgets the faces an earlier case loaded.
    fonttest::UseFontFolder("");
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
    // The chosen level is listed last, over the coarser ones.
    const tDatabase& database = GetDatabase();
    ASSERT_GE(database.VisibleRegionCount[0], 1);
    const tVisibleRegion& last = database.VisibleRegions[0][database.VisibleRegionCount[0] - 1];
    EXPECT_EQ(database.Libraries.Libraries[last.Library]->Blocks.Elements[last.Region].Kind, c.level);
    plotter_golden::ExpectMatchesGolden(canvas, c.golden);
  }
}

TEST_F(DemoChartDrawingTest, SoundingsStayApartAtEveryScale) {
  // A perspective view collects each drawn label at its flat screen point:
  // the soundings' depths (no symbol, the sounding colour) of the harbour,
  // the approach away from the harbour and the open lake, from the
  // harbour's finest scale out to where soundings stop showing, must never
  // crowd closer than a three-digit label and a gap.
  constexpr double kScales[] = {1.5, 2,  3,  4,  4.5, 6,  8,  8.5, 11,  16, 17,
                                22,  32, 33, 40, 45,  60, 61, 80,  100, 120};
  constexpr double kClosest = 28;  // pixels
  const struct {
    const char* where;
    int32_t e, n;
  } places[] = {
      {"harbour", kHarbourE, kHarbourN},
      {"approach", kHarbourE - 1000, kHarbourN + 5000},
      {"lake", kHarbourE + 13000, kHarbourN + 27000},
  };
  for (const auto& place : places) {
    int32_t shown = 0;
    for (const double scale : kScales) {
      SCOPED_TRACE(std::string(place.where) + " at " + std::to_string(scale) + " m/px");
      tTestCanvas canvas(800, 480);
      DrawChart(ViewAt(place.e, place.n, scale, 0, 800, 480, true), canvas);
      const tMapLabelArray& labels = GetDatabase().Labels[0];
      std::vector<const tMapLabel*> soundings;
      for (int32_t i = 0; i < labels.Count; ++i)
        if (labels.Elements[i].Symbol == kNoLabelSymbol && labels.Elements[i].TextColour == 4)
          soundings.push_back(&labels.Elements[i]);
      shown += int32_t(soundings.size());
      double closest = 1e9;
      const tMapLabel *a = nullptr, *b = nullptr;
      for (size_t i = 0; i < soundings.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
          const double d = std::hypot(soundings[i]->X - soundings[j]->X, soundings[i]->Y - soundings[j]->Y);
          if (d < closest) closest = d, a = soundings[i], b = soundings[j];
        }
      if (a && b) {
        EXPECT_GE(closest, kClosest) << soundings.size()
                                     << " soundings; the closest: " << a->Text.ToUtf8().Get() << " at "
                                     << a->X << "," << a->Y << " and " << b->Text.ToUtf8().Get() << " at "
                                     << b->X << "," << b->Y;
      }
    }
    EXPECT_GE(shown, 100) << place.where << ": soundings are drawn";
  }
}

TEST_F(DemoChartDrawingTest, ModeWordTwoLeavesViewSlotsTwoAndThreeWithoutRasters) {
  // The shore photograph is in view at 10 m/px (a picture: the word hides
  // it in slots 2 and 3 only, where a relief of the special raster types
  // would go unshaded in every slot). The word comes from the reader the
  // sonar installs; the job reads it when it starts.
  static std::atomic<int32_t> word{0};
  InstallModeWordSource([] { return word.load(); });
  struct tUninstall {
    ~tUninstall() { InstallModeWordSource(nullptr); }
  } const uninstall;
  const auto draw = [](int16_t slot, int32_t modeWord) {
    word = modeWord;
    tTestCanvas canvas(800, 480);
    canvas->FillRect(0, 0, 799, 479, 0x7FFF);
    DrawChart(ViewAt(kHarbourE + 5000, kHarbourN + 4500, 10), canvas, slot);
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 800; ++x) pixels.push_back(canvas.At(x, y));
    return pixels;
  };
  for (int16_t slot : {0, 1, 2, 3}) {
    const bool hidden = slot == 2 || slot == 3;
    EXPECT_EQ(draw(slot, 2) != draw(slot, 0), hidden) << "slot " << slot;
    EXPECT_EQ(draw(slot, 1), draw(slot, 0)) << "slot " << slot;
  }
  InstallModeWordSource(nullptr);
  EXPECT_EQ(CurrentModeWord(), 0) << "no reader installed reads 0";
}

TEST_F(DemoChartDrawingTest, TheShoreLinesAndAreasAreDrawnWhereverTheViewCutsThem) {
  // The approach's land, depth areas, coastline, contours and road run the
  // region's whole height; a view of its northern or southern end alone
  // shows them too, whichever tile holds their first points.
  // (The shore bends east towards the north end, where the lake widens.)
  const struct { int32_t north, east; } ends[] = {{-6000, 2000}, {6000, 4500}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.north);
    tTestCanvas canvas(800, 480);
    const tViewport view = ViewAt(kHarbourE + end.east, kHarbourN + end.north, 6);
    tDatabase& database = GetDatabase();
    tLockScope lock(database.ViewSlotLocks[0]);
    JobFor(-1, view, canvas)->PrepareView();
    ASSERT_GE(database.VisibleRegionCount[0], 1);
    const tVisibleRegion& first = database.VisibleRegions[0][0];
    EXPECT_EQ(database.Libraries.Libraries[first.Library]->Blocks.Elements[first.Region].Kind, 2);
    // Each kind on a clean canvas, in the frame's order (a kind resumes
    // each tile where the kind before it stopped).
    canvas->FillRect(0, 0, 799, 479, 0x7FFF);
    JobFor(400, view, canvas)->DrawPasses();
    for (const uint8_t colour : {uint8_t(20), uint8_t(88), uint8_t(93)})  // land, 0-5 m, 5-10 m
      EXPECT_GT(canvas.Count(GraphicsState.ColourTableEntry(colour)), 800 * 480 / 50) << int(colour);
    canvas->FillRect(0, 0, 799, 479, 0x7FFF);
    const tRef<tMapDrawJob> lines = JobFor(402, view, canvas);
    lines->DrawPasses();
    EXPECT_GE(lines->SegmentsDrawn, 5 * 5) << "five lines across the view";
    const uint16_t coast = GraphicsState.ColourTableEntry(0);
    for (const int32_t y : {2, 240, 477}) {
      int32_t dark = 0;
      for (int32_t x = 0; x < 800; ++x) dark += canvas.At(x, y) == coast ? 1 : 0;
      EXPECT_GE(dark, 2) << "the coastline crosses row " << y;
    }
  }
}

// The harbour level is chosen at 6 m a pixel, where the view (4.8 km of
// ground across) is wider than the harbour's region (5 km of Mercator
// metres, 4 km of ground): the approach fills the rest of the view around
// it (left and right of the harbour's 674 pixels) instead of leaving it
// unpainted.
TEST_F(DemoChartDrawingTest, TheCoarserLevelsFillTheViewAroundTheChosenOne) {
  // Magenta, no chart colour: the deep water's fill is white.
  constexpr uint16_t kUnpainted = 0x7C1F;
  tTestCanvas canvas(800, 480);
  canvas->FillRect(0, 0, 799, 479, kUnpainted);
  DrawChart(ViewAt(kHarbourE + 500, kHarbourN, 6), canvas);
  int32_t unpainted = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x : {0, 1, 30, 60, 739, 770, 798}) unpainted += canvas.At(x, y) == kUnpainted;
  EXPECT_EQ(unpainted, 0);
  plotter_golden::ExpectMatchesGolden(canvas, "demo_harbour_wide");
  const tDatabase& database = GetDatabase();
  int32_t clipped = 0;
  for (int32_t i = 0; i < database.VisibleRegionCount[0]; ++i) {
    const tVisibleRegion& entry = database.VisibleRegions[0][i];
    if (!entry.Clipped) continue;
    ++clipped;
    EXPECT_TRUE(entry.Clip.x2 < 140 || entry.Clip.x1 > 660) << entry.Clip.x1 << ".." << entry.Clip.x2;
  }
  EXPECT_GE(clipped, 2);
}

TEST_F(DemoChartDrawingTest, AScaleOutsideEveryBandDrawsNothing) {
  tTestCanvas canvas(800, 480);
  canvas->FillRect(0, 0, 799, 479, 0x7FFF);
  DrawChart(ViewAt(kHarbourE, kHarbourN, 30000), canvas);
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
  // unit draws with (the build tree's links to the Debian fonts), which the
  // font engine takes up afresh after the cases that drew without them.
  fonttest::UseDemoFonts();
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

namespace no_chart_check {

using namespace chart_rig;

class NoChartCheckTest : public tChartTest {};

// The chart page's no-chart check reads what the view's last preparation
// found: a view over the demo harbour is covered, one over the open ocean
// or one too wide for every region is not, and a view not prepared yet
// has no chart.
TEST_F(NoChartCheckTest, AViewIsCoveredWhenItsPreparationListsAChartRegion) {
  Install({WriteDemoLibrary()});
  EXPECT_TRUE(NoChartCoversView(1)) << "not prepared yet";
  const struct {
    const char* What;
    tViewport View;
    bool Covered;
  } cases[] = {
      {"the harbour", ViewAt(kHarbourE, kHarbourN, 3), true},
      {"the lake", ViewAt(kHarbourE, kHarbourN, 100), true},
      {"the open ocean", ViewAt(-5000000, 1000000, 3), false},
      {"the whole world", ViewAt(kHarbourE, kHarbourN, 60000), false},
  };
  for (const auto& c : cases) {
    tTestCanvas canvas(800, 480);
    DrawChart(c.View, canvas, 1);
    EXPECT_EQ(NoChartCoversView(1), !c.Covered) << c.What;
  }
  EXPECT_TRUE(NoChartCoversView(7)) << "no such view";
}

}  // namespace no_chart_check
