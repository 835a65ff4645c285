// The water temperature graph: its axis and tick choices, the range it
// keeps while no series has data, the out-of-range warning, the legend and
// title by the series present, and panes too short or narrow for a plot.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "ServicePageFixture.h"
#include "diagnostics/WndSonarTemperatureGraph.h"
#include "events/EventGenerator.h"
#include "format/Units.h"

namespace {

class TemperatureGraphTest : public ServicePageTest {
public:
  void SetUp() override {
    ServicePageTest::SetUp();
    ResetHistory();
  }
  void TearDown() override {
    ResetHistory();
    ServicePageTest::TearDown();
  }
  static void ResetHistory() {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.SonarData.TemperatureHistory = tSeriesHistory(20, 2500);
  }
  static void SetTemperatureUnit(int32_t unit) {
    tUnitOptions units;
    LoadUnitOptions(units);
    units.S[kTemperatureSelector] = unit;
    SaveUnitOptions(units);
  }
  tRef<tWndSonarTemperatureGraph> Open(int16_t width = 320, int16_t height = 240) {
    tRef<tWndSonarTemperatureGraph> graph =
        tRef<tWndSonarTemperatureGraph>::New(Record(kSonarTemperatureGraph, width, height));
    graph->HandleCommand(kCommandOpen, 0, 0);
    return graph;
  }
  // One sample of each series per history slot, oldest first; NAN leaves
  // a series empty in that slot.
  static void Feed(const std::vector<std::array<float, 3>>& samples) {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tSeriesHistory& history = generator.SonarData.TemperatureHistory;
    uint32_t now = 1000;
    for (const auto& sample : samples) {
      const float values[3] = {sample[0], sample[1], sample[2]};
      const bool valid[3] = {sample[0] == sample[0], sample[1] == sample[1], sample[2] == sample[2]};
      history.Add(now, values, valid);
      now += uint32_t(history.GetInterval()) + 1;
    }
  }
  // How many pixels of the rectangle differ between two pictures.
  static int32_t Differences(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int32_t x1,
                             int32_t y1, int32_t x2, int32_t y2) {
    int32_t count = 0;
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) count += a[size_t(y * 800 + x)] != b[size_t(y * 800 + x)];
    return count;
  }
  std::vector<uint16_t> Picture(tWndSonarTemperatureGraph& graph, bool blink) {
    Canvas.Clear();
    graph.DrawGraph(blink);
    std::vector<uint16_t> pixels(800 * 480);
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 800; ++x) pixels[size_t(y * 800 + x)] = Canvas.At(x, y);
    return pixels;
  }
};

constexpr float kNone = NAN;

TEST(TemperatureAxis, TheFirstStepWhoseTwoStepsReachTheHighEnd) {
  struct {
    float low, high, axisLow, axisHigh;
  } const cases[] = {
      {17, 19, 17, 19},    // 18.1 .. 18.4 widened by a quarter, then to whole degrees
      {17, 20, 16, 20},    // step 2
      {-1, 0, -1, 0},      // step 0.5
      {-3, 4, -5, 5},      // step 5 from the multiple below -3
      {0, 3000, 0, 2000},  // nothing fits: the last step
  };
  for (const auto& c : cases) {
    const tTemperatureAxis axis = ChooseTemperatureAxis(c.low, c.high);
    EXPECT_FLOAT_EQ(axis.Low, c.axisLow) << c.low << ".." << c.high;
    EXPECT_FLOAT_EQ(axis.High, c.axisHigh) << c.low << ".." << c.high;
    EXPECT_FLOAT_EQ(axis.Range, c.axisHigh - c.axisLow);
  }
}

TEST(TemperatureAxis, TicksFitOneLabelPer55PixelsAndAShortPaneStillGetsOne) {
  struct {
    const tTickPair* table;
    int32_t count;
    float span;
    int32_t pixels;
    float major;
  } const cases[] = {
      {kTimeTicks, int32_t(std::size(kTimeTicks)), 20, 275, 5},    // 20 / 5 labels
      {kTimeTicks, int32_t(std::size(kTimeTicks)), 20, 30, 20},    // under 55 pixels: one label
      {kTimeTicks, int32_t(std::size(kTimeTicks)), 20, 0, 20},     // no pixels at all
      {kTimeTicks, int32_t(std::size(kTimeTicks)), 900, 55, 150},  // beyond the table: its last
      {kTemperatureTicks, int32_t(std::size(kTemperatureTicks)), 2, 165, 1},
      {kTemperatureTicks, int32_t(std::size(kTemperatureTicks)), 0.5f, 600, 0.1f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(ChooseTicks(c.table, c.count, c.span, c.pixels).Major, c.major)
        << c.span << " " << c.pixels;
}

TEST_F(TemperatureGraphTest, TwoCloseTemperaturesGiveAnAxisOfTwoDegrees) {
  SetTemperatureUnit(1);
  tRef<tWndSonarTemperatureGraph> graph = Open();
  Feed({{18.1f, kNone, kNone}, {18.4f, kNone, kNone}, {18.4f, kNone, kNone}});
  graph->DrawGraph(true);
  ASSERT_GE(graph->Samples, 2);
  EXPECT_FLOAT_EQ(graph->Axis.Low, 17);
  EXPECT_FLOAT_EQ(graph->Axis.High, 19);
  EXPECT_EQ(graph->SavedLow, 17);
  EXPECT_EQ(graph->SavedHigh, 19);
  EXPECT_EQ(graph->LastValue[0], 18.4f) << "the legend shows the newest sample";
  EXPECT_FALSE(graph->AboveRange || graph->BelowRange);
}

TEST_F(TemperatureGraphTest, WithoutDataTheAxisKeepsTheSavedRangeInEachUnit) {
  struct {
    int32_t unit;
    float low, high;
  } const cases[] = {{0, 22, 42}, {1, -10, 10}, {2, 263.15f, 283.15f}};
  for (const auto& c : cases) {
    SetTemperatureUnit(c.unit);
    tRef<tWndSonarTemperatureGraph> graph = Open();
    const std::vector<uint16_t> lit = Picture(*graph, true);
    EXPECT_FLOAT_EQ(graph->Axis.Low, c.low) << c.unit;
    EXPECT_FLOAT_EQ(graph->Axis.High, c.high) << c.unit;
    const std::vector<uint16_t> dark = Picture(*graph, false);
    // The note blinks in the middle of the plot.
    const int32_t cx = graph->PlotLeft + graph->SampleCount / 2, cy = graph->PlotTop + graph->PlotHeight / 2;
    EXPECT_GT(Differences(lit, dark, cx - 60, cy - 10, cx + 60, cy + 10), 20) << c.unit;
  }
  // Data once, then none: the axis stays where the data put it.
  SetTemperatureUnit(1);
  tRef<tWndSonarTemperatureGraph> graph = Open();
  Feed({{18.1f, kNone, kNone}, {18.4f, kNone, kNone}, {18.4f, kNone, kNone}});
  graph->DrawGraph(true);
  ResetHistory();
  graph->DrawGraph(true);
  EXPECT_EQ(graph->HasData[0], 0);
  EXPECT_FLOAT_EQ(graph->Axis.Low, 17);
  EXPECT_FLOAT_EQ(graph->Axis.High, 19);
}

TEST_F(TemperatureGraphTest, AValueAboveTheLabelsBlinksAWarningAndHidesTheTopLabel) {
  SetTemperatureUnit(2);  // 800 C is 1073 K
  tRef<tWndSonarTemperatureGraph> graph = Open();
  Feed({{800.0f, kNone, kNone}, {800.0f, kNone, kNone}, {800.0f, kNone, kNone}});
  const std::vector<uint16_t> lit = Picture(*graph, true);
  EXPECT_TRUE(graph->AboveRange);
  EXPECT_FALSE(graph->BelowRange);
  const std::vector<uint16_t> dark = Picture(*graph, false);
  const int32_t labelX = graph->PlotRight + 7, top = graph->PlotTop;
  EXPECT_GT(Differences(lit, dark, labelX, top - 4, 319, top + 12), 5) << "the top label shows only lit";
  const int32_t bottom = graph->PlotBottom;
  EXPECT_EQ(Differences(lit, dark, labelX, bottom - 14, 319, bottom + 2), 0) << "the bottom label stays";
  const int32_t cx = graph->PlotLeft + graph->SampleCount / 2, cy = graph->PlotTop + graph->PlotHeight / 2;
  EXPECT_GT(Differences(lit, dark, cx - 60, cy - 10, cx + 60, cy + 10), 20) << "the warning blinks";
}

TEST_F(TemperatureGraphTest, SamplesThatAreNoTemperatureAreLeftOut) {
  // Far below absolute zero, infinite, past the range search's start or no
  // number at all: such samples neither range the axis nor draw, and the
  // graph is drawn (its tick loops once never ended for them).
  SetTemperatureUnit(1);
  tRef<tWndSonarTemperatureGraph> graph = Open();
  Feed({{18.1f, -1e16f, kNone},
        {-INFINITY, INFINITY, kNone},
        {-300.0f, 10000.0f, kNone},
        {18.4f, 1e16f, kNone},
        {18.4f, -1e16f, kNone},
        {18.4f, -1e16f, kNone}});
  graph->DrawGraph(true);
  ASSERT_GE(graph->Samples, 5);
  EXPECT_EQ(graph->HasData[0], 1);
  EXPECT_EQ(graph->HasData[1], 0);
  EXPECT_FLOAT_EQ(graph->Axis.Low, 17);
  EXPECT_FLOAT_EQ(graph->Axis.High, 19);
  EXPECT_FALSE(graph->AboveRange || graph->BelowRange);
  EXPECT_EQ(graph->LastValue[0], 18.4f);
  EXPECT_TRUE(Canvas.GuardsIntact());

  // Nothing but such samples: no data, and the axis keeps its last range.
  ResetHistory();
  Feed({{-1e16f, kNone, kNone}, {-INFINITY, kNone, kNone}, {-1e16f, kNone, kNone}});
  graph->DrawGraph(true);
  EXPECT_EQ(graph->HasData[0], 0);
  EXPECT_FLOAT_EQ(graph->Axis.Low, 17);
  EXPECT_FLOAT_EQ(graph->Axis.High, 19);
  EXPECT_EQ(graph->LastValue[0], 18.4f) << "the legend keeps the last temperature";
}

TEST_F(TemperatureGraphTest, TheTitleAndLegendFollowTheSeriesPresent) {
  SetTemperatureUnit(1);
  tRef<tWndSonarTemperatureGraph> graph = Open();
  const int16_t line = graph->LineHeight;
  ASSERT_GT(line, 0);
  Feed({{12.0f, kNone, kNone}, {12.5f, kNone, kNone}, {13.0f, kNone, kNone}});
  graph->DrawGraph(true);
  EXPECT_STREQ(graph->Title.ToUtf8().Get(), tString(GetPhrase(1403, 0)).ToUtf8().Get());
  // The title, one legend line, 4 pixels.
  EXPECT_EQ(graph->PlotTop, 27 + (line / 2 + 2) + line / 2 + 4);

  ResetHistory();
  graph = Open();
  Feed({{12.0f, 14.0f, kNone}, {12.5f, 14.0f, kNone}, {13.0f, 14.5f, kNone}});
  graph->DrawGraph(true);
  EXPECT_STREQ(graph->Title.ToUtf8().Get(), "");
  EXPECT_EQ(graph->PlotTop, 4 + (line / 2 + 2) + line + line / 2 + 4) << "two legend lines";
  EXPECT_FLOAT_EQ(graph->Axis.Low, 10);
  EXPECT_FLOAT_EQ(graph->Axis.High, 20);
}

TEST_F(TemperatureGraphTest, ShortAndNarrowPanesDrawWithoutAPlotOrDivision) {
  struct {
    int16_t width, height;
  } const panes[] = {{30, 240}, {12, 12}, {70, 240}, {320, 40}, {320, 10}};
  for (const auto& pane : panes) {
    ResetHistory();
    tRef<tWndSonarTemperatureGraph> graph = Open(pane.width, pane.height);
    Feed({{12.0f, 14.0f, 16.0f}, {12.5f, 14.0f, 16.0f}, {13.0f, 14.5f, 16.0f}});
    graph->DrawGraph(true);
    EXPECT_TRUE(Canvas.GuardsIntact()) << pane.width << "x" << pane.height;
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    const tSeriesHistory& history = generator.SonarData.TemperatureHistory;
    if (graph->SampleCount > 0) {
      // The history is spread over the pane's samples.
      EXPECT_EQ(history.SlotCount(), graph->SampleCount) << pane.width;
      EXPECT_EQ(history.GetInterval(), 20 * 60000 / graph->SampleCount) << pane.width;
    } else {
      EXPECT_EQ(graph->Samples, 0) << "only the frame";
      EXPECT_EQ(history.GetInterval(), 2500) << "no configuration of no samples";
    }
  }
}

}  // namespace
