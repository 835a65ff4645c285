// The demo chart's lake as the unit shows it: the water holds the demo
// sonar log's whole track, the depths vary as a lake's do, a depth area is
// labelled in the user's depth unit, and no label stands on another at any
// range of the chart page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ChartRig.h"
#include "TreePaths.h"
#include "chartpages/ChartPageMath.h"
#include "da5/DA5DemoLibrary.h"
#include "da5/DemoLake.h"
#include "gps/Positions.h"
#include "graphics/FontServices.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GraphicsState.h"
#include "graphics/TextFlags.h"
#include "kernel/Phrase.h"
#include "kernel/UnitOptions.h"
#include "sonar/log/ReplayFixture.h"

namespace demo_lake_test {

using namespace chart_rig;

constexpr uint16_t kUnpainted = 0x7C1F;  // magenta: no chart colour

class DemoLakeTest : public tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    units_ = GetUnitOptions();
    Install({WriteDemoLibrary()});
  }
  void TearDown() override {
    SetUnitOptions(units_);
    tChartTest::TearDown();
  }
  // The area layer of a view, alone on a clean canvas.
  static void DrawAreas(const tViewport& view, tTestCanvas& canvas) {
    tDatabase& database = GetDatabase();
    tLockScope lock(database.ViewSlotLocks[0]);
    JobFor(-1, view, canvas)->PrepareView();
    canvas->FillRect(0, 0, 799, 479, kUnpainted);
    JobFor(400, view, canvas)->DrawPasses();
  }
  static uint16_t Colour(uint8_t entry) { return GraphicsState.ColourTableEntry(entry); }
  // The chart of a flat view drawn with its symbols and labels collected
  // where they stand instead of drawn.
  static const tMapLabelArray& CollectLabels(const tViewport& view) {
    tTestCanvas canvas(800, 480);
    tDatabase& database = GetDatabase();
    {
      tLockScope lock(database.ViewSlotLocks[0]);
      database.Labels[0].Clear();
      JobFor(-1, view, canvas)->PrepareView();
    }
    for (int16_t kind : ChartKinds()) {
      tLockScope lock(database.ViewSlotLocks[0]);
      tRef<tMapDrawJob> job = JobFor(kind, view, canvas);
      job->CollectsLabels = 1;
      job->DrawPasses();
    }
    return database.Labels[0];
  }

  tUnitOptions units_;
};

// Canvas colours of the land and of the depth bands, shallowest first.
constexpr uint8_t kLand = 20, kBands[] = {83, 88, 93, 15};

TEST_F(DemoLakeTest, TheLakesWaterHoldsTheDemoSonarLogsTrack) {
  std::ifstream in(FwSourceDir() + "/data/demo/simulator/DemoChart.sl2", std::ios::binary);
  const std::vector<uint8_t> log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, log, "DemoChart.sl2"));
  tRecordingSink sink;
  for (int32_t i = 0; i < replay.FrameCount(); ++i) replay.Step(0, 0, sink);
  ASSERT_GT(sink.Published.size(), 100u);
  // The chart's own areas around the loop, at a scale the harbour is drawn
  // at: no position of the track lies on land.
  const tViewport view = ViewAt(kHarbourE + 750, kHarbourN, 4);
  tTestCanvas canvas(800, 480);
  DrawAreas(view, canvas);
  const uint16_t land = Colour(kLand);
  int32_t onLand = 0, shown = 0;
  for (const tKeptPosition& kept : sink.Published) {
    const tMercatorPoint p = LatLonToMercator(kept.Position);
    EXPECT_GT(demolake::DepthAt(p.x, p.y), 2.0) << p.x << ", " << p.y;
    tScreenPoint screen;
    if (!view.ContainsPoint(p, screen)) continue;
    ++shown;
    onLand += canvas.At(screen.x, screen.y) == land ? 1 : 0;
  }
  EXPECT_EQ(shown, int32_t(sink.Published.size())) << "the whole loop is in the view";
  EXPECT_EQ(onLand, 0);
}

TEST_F(DemoLakeTest, DepthsVaryAsALakesDoDeeperTowardsTheMiddle) {
  // Across the lake at the harbour: from either shore the water deepens
  // band by band to the deepest in the middle.
  tTestCanvas canvas(800, 480);
  DrawAreas(ViewAt(kHarbourE, kHarbourN, 12), canvas);
  std::vector<int32_t> row;            // the band of each water pixel, -1 for land
  for (int32_t x = 0; x < 799; ++x) {  // the fills end a column short of the edge
    const uint16_t c = canvas.At(x, 240);
    int32_t band = c == Colour(kLand) ? -1 : -2;
    EXPECT_NE(c, kUnpainted) << x;
    for (int32_t b = 0; b < 4; ++b)
      if (c == Colour(kBands[b])) band = b;
    if (band != -2) row.push_back(band);
  }
  const auto water = std::find_if(row.begin(), row.end(), [](int32_t b) { return b >= 0; });
  const auto last = std::find_if(row.rbegin(), row.rend(), [](int32_t b) { return b >= 0; });
  ASSERT_NE(water, row.end()) << "no water across the harbour";
  EXPECT_EQ(*water, 0) << "the west shore's water is the shallowest";
  EXPECT_EQ(*last, 0) << "the east shore's water is the shallowest";
  EXPECT_EQ(*std::max_element(row.begin(), row.end()), 3) << "the middle is the deepest";
  const auto deepest = std::find(row.begin(), row.end(), 3);
  EXPECT_TRUE(std::is_sorted(water, deepest)) << "deeper band by band from the west shore";
  EXPECT_TRUE(std::is_sorted(last, std::make_reverse_iterator(deepest))) << "and from the east shore";
  // The soundings of the lake, the approach and the harbour: many
  // different depths, from the shallows to the deep water.
  std::set<int32_t> feet;
  const struct {
    int32_t e, n;
    double scale;
  } views[] = {{kHarbourE, kHarbourN, 3},
               {kHarbourE, kHarbourN, 20},
               {kHarbourE + 8000, kHarbourN + 18000, 100},
               {kHarbourE + 18700, kHarbourN + 37500, 60}};
  for (const auto& v : views) {
    const tMapLabelArray& labels = CollectLabels(ViewAt(v.e, v.n, v.scale));
    for (int32_t i = 0; i < labels.Count; ++i)
      if (labels.Elements[i].Symbol == kNoLabelSymbol && labels.Elements[i].TextColour == 4)
        feet.insert(std::stoi(labels.Elements[i].Text.ToUtf8().Get()));
  }
  EXPECT_GE(feet.size(), 30u);
  EXPECT_LE(*feet.begin(), 10);
  EXPECT_GE(*feet.rbegin(), 60);
}

TEST_F(DemoLakeTest, ADepthAreaIsLabelledInTheUnitsDepthUnit) {
  // A place in the 5 - 10 m band, south of the channel, away from the
  // contours on either side.
  double e = kHarbourE + 2500;
  const double n = kHarbourN - 600;
  while (demolake::DepthAt(e, n) < 7.5) e -= 5;
  const struct {
    int32_t unit;
    const char* label;
    int32_t phrase;
  } cases[] = {{0, "16 - 33", 1294}, {2, "5 - 10", 116}, {1, "2.7 - 5.5", 1297}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    tUnitOptions units = units_;
    units.S[kDepthSelector] = c.unit;
    SetUnitOptions(units);
    tTestCanvas canvas(800, 480);
    DrawChart(ViewAt(kHarbourE, kHarbourN, 3), canvas);
    tRef<tMapDrawJob> job = JobFor(400, ViewAt(kHarbourE, kHarbourN, 3), canvas);
    job->Graphics = {};
    const tMapDrawJob::tHitResult hit = job->HitTest({int32_t(n), int32_t(e)}, {0, 0}, 10, 10);
    ASSERT_TRUE(hit.Found);
    EXPECT_EQ(hit.Kind, 3);
    const std::string expected = std::string(c.label) + " " + tString(GetPhrase(c.phrase, 0)).ToUtf8().Get();
    EXPECT_EQ(std::string(hit.Name.ToUtf8().Get()), expected);
  }
}

// A collected label's text box on the flat screen, and its symbol's.
struct tBox {
  int32_t x1, y1, x2, y2;
  bool Meets(const tBox& o) const { return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2; }
};
tBox TextBox(const tMapLabel& label) {
  tShortPair size;
  GetTextWidth(label.Font, label.Text, (label.TextFlags & kTextOutline) != 0, size);
  int32_t x = label.X + label.TextDx, y = label.Y + label.TextDy;
  if (label.TextFlags & kTextCentre) x -= size.first / 2;
  if (label.TextFlags & kTextRightAlign) x -= size.first;
  if (label.TextFlags & kTextCentreVertically) y -= size.second / 2;
  // A boxed label's box stands a pixel or two round its text.
  const int32_t pad = (label.TextFlags & (kTextBox | kTextBoxWithGap)) ? 2 : 0;
  return {x - pad, y - pad, x + size.first + pad, y + size.second + pad};
}
tBox SymbolBox(const tMapLabel& label) { return {label.X - 5, label.Y - 5, label.X + 5, label.Y + 5}; }

TEST_F(DemoLakeTest, NoLabelStandsOnAnotherAtAnyRangeOfTheChartPage) {
  fonttest::UseDemoFonts();
  const double cosine = std::cos(MercatorToLatLon({kHarbourN, kHarbourE}).latitude);
  for (int32_t unit : {0, 1}) {
    for (int32_t step = 0; step < kChartRangeCount; ++step) {
      const tViewSetup setup =
          SetUpViewFor(kNoStep, {kHarbourN, kHarbourE}, RangeMetres(step, unit), unit, {800, 480}, {0, 0});
      // The page's frame and the scale its view is drawn at differ a
      // little from the range's own; a band's edge is not to hide there.
      for (const double near : {0.87, 1.0, 1.15}) {
        const double scale = near * setup.Extents.x * cosine / 800;
        SCOPED_TRACE(std::to_string(kChartRanges[setup.Index]) + " units of " + std::to_string(unit) + ", " +
                     std::to_string(scale) + " m/px");
        const tMapLabelArray& labels = CollectLabels(ViewAt(kHarbourE, kHarbourN, scale));
        for (int32_t i = 0; i < labels.Count; ++i) {
          const tMapLabel& a = labels.Elements[i];
          if (a.Text.IsEmpty()) continue;
          const tBox text = TextBox(a);
          if (!text.Meets({0, 0, 800, 480})) continue;  // off the screen
          for (int32_t j = 0; j < labels.Count; ++j) {
            if (j == i) continue;
            const tMapLabel& b = labels.Elements[j];
            // The same mark of two levels, or of two passes, is drawn twice
            // over itself.
            if (b.X == a.X && b.Y == a.Y && (b.Text.IsEmpty() || b.Text.Equals(a.Text))) continue;
            const bool onText = !b.Text.IsEmpty() && text.Meets(TextBox(b));
            const bool onSymbol = b.Symbol != kNoLabelSymbol && text.Meets(SymbolBox(b));
            EXPECT_FALSE(j < i && onText)
                << '"' << a.Text.ToUtf8().Get() << "\" at " << a.X << "," << a.Y << " on \""
                << b.Text.ToUtf8().Get() << "\" at " << b.X << "," << b.Y;
            EXPECT_FALSE(onSymbol) << '"' << a.Text.ToUtf8().Get() << "\" at " << a.X << "," << a.Y
                                   << " on the symbol at " << b.X << "," << b.Y;
          }
        }
      }
    }
  }
}

}  // namespace demo_lake_test
