#include <gtest/gtest.h>

#include <string>

#include "kernel/StringNumbers.h"
#include "sonar/SonarRecords.h"
#include "sonar/SonarTables.h"
#include "sonarpages/SonarPageScale.h"

namespace {

std::string ScaleText(const tString& s) { return s.ToUtf8().Get(); }

TEST(SonarPageScaleTest, EndLabelsKeepADecimalOnlyWhereItMatters) {
  struct Case {
    float value;
    const char* top;
    const char* bottom;
  };
  const Case cases[] = {
      {0.0f, "0", "0"},         {50.0f, "50", "50"},  {50.5f, "50.5", "50.5"},
      {150.5f, "150.5", "151"}, {49.95f, "50", "50"}, {12.3f, "12.3", "12.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ScaleText(DepthScaleTopText(c.value)), c.top);
    EXPECT_EQ(ScaleText(DepthScaleBottomText(c.value)), c.bottom);
  }
}

// The scale's labels and the depth beside the cursor's row take the decimal
// mark of the language numbers are shown in (German: a comma), as the data
// boxes' numbers do.
TEST(SonarPageScaleTest, DecimalsTakeTheLanguagesMark) {
  struct Case {
    int32_t language;
    const char* top;
    const char* bottom;
    const char* cursor;
  };
  const Case cases[] = {{0, "12.3", "50.5", "11.25"}, {4, "12,3", "50,5", "11,25"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetNumberFormatLanguage(c.language);
    EXPECT_EQ(ScaleText(DepthScaleTopText(12.3f)), c.top);
    EXPECT_EQ(ScaleText(DepthScaleBottomText(50.5f)), c.bottom);
    EXPECT_EQ(ScaleText(SonarCursorDepthText(11.25f)), c.cursor);
    EXPECT_EQ(ScaleText(DepthScaleBottomText(150.5f)), "151");
  }
  SetNumberFormatLanguage(0);
}

// The default range record shows 0..50 ft over the page's 471 rows; at 2x
// the window spans half of that.
TEST(SonarPageScaleTest, DefaultRangeReadsZeroToFifty) {
  const tSonarChartSettings range;
  const float mid = range.UpperLimit + (range.LowerLimit - range.UpperLimit) * 0.5f;
  const float bottom = ScaleSonarSpan480To471(range.UpperLimit, mid);
  EXPECT_EQ(ScaleText(DepthScaleTopText(range.UpperLimit)), "0");
  EXPECT_EQ(ScaleText(DepthScaleBottomText(bottom)), "50");
  EXPECT_NEAR((bottom - range.UpperLimit) / 2.0f, 25.0f, 0.01f);
  EXPECT_NEAR(ScaleSonarSpan471To480(0.0f, ScaleSonarSpan480To471(0.0f, 101.9f)), 101.9f, 0.001f);
}

TEST(SonarPageScaleTest, StepRowsFollowTheSpanPerLabel) {
  struct Case {
    float span;
    int32_t rows;
    float major, minor;
  };
  const Case cases[] = {
      {50.0f, 471, 10, 2},                                     // 8.6 rows' worth per label
      {25.0f, 471, 5, 1},                                      // 2.9
      {120.0f, 471, 40, 10},                                   // the fixed 120 span
      {0.5f, 471, 0.1f, 0.02f}, {100000.0f, 471, 5000, 1000},  // past the table: its last row
      {50.0f, 942, 5, 1},                                      // a zoomed view counts its rows twice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    const tSonarScaleStep step = ChooseDepthScaleStep(c.span, c.rows);
    EXPECT_FLOAT_EQ(step.Major, c.major);
    EXPECT_FLOAT_EQ(step.Minor, c.minor);
  }
}

TEST(SonarPageScaleTest, NarrowPanesDropTheBandFirstThenTheZoomBar) {
  struct Case {
    int32_t width;
    bool zoomBar, band;
    bool wantZoom, wantBand;
  };
  const Case cases[] = {
      {500, true, true, true, true},   {389, true, true, true, false},  {390, true, true, true, true},
      {285, true, true, false, false}, {286, true, false, true, false}, {285, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const tSonarPaneBars bars = SonarPaneBars(c.width, c.zoomBar, c.band);
    EXPECT_EQ(bars.ZoomBar, c.wantZoom);
    EXPECT_EQ(bars.DepthBand, c.wantBand);
  }
}

TEST(SonarPageScaleTest, ScrollThumbAndState) {
  // No stored column: no thumb (and no division by zero).
  EXPECT_FALSE(SonarScrollThumb(0, 0, 0, 300).Shown);
  EXPECT_FALSE(SonarScrollThumb(-5, 3, 3, 300).Shown);
  // Newest columns: thumb at the right end.
  tSonarScrollThumb t = SonarScrollThumb(1000, 300, 300, 300);
  EXPECT_TRUE(t.Shown);
  EXPECT_EQ(t.Width, 90);
  EXPECT_EQ(t.Offset, 210);
  EXPECT_EQ(t.State, 1);
  // Oldest columns: thumb at the left end.
  t = SonarScrollThumb(1000, 1000, 300, 300);
  EXPECT_EQ(t.Offset, 0);
  EXPECT_EQ(t.State, -1);
  // Between.
  t = SonarScrollThumb(1000, 600, 300, 300);
  EXPECT_EQ(t.Offset, 120);
  EXPECT_EQ(t.State, 0);
  // A history shorter than the window fills the bar.
  t = SonarScrollThumb(100, 100, 300, 300);
  EXPECT_EQ(t.Width, 300);
}

TEST(SonarPageScaleTest, TemperatureStepAndUnits) {
  EXPECT_EQ(SonarTemperatureStep(20.2f, 20.9f), 1);
  EXPECT_EQ(SonarTemperatureStep(20.2f, 21.5f), 2);
  EXPECT_EQ(SonarTemperatureStep(10.0f, 14.0f), 5);
  EXPECT_EQ(SonarTemperatureStep(0.0f, 60.0f), 100);
  EXPECT_FLOAT_EQ(SonarTemperatureInUnit(20.0f, 0), 68.0f);
  EXPECT_FLOAT_EQ(SonarTemperatureInUnit(20.0f, 1), 20.0f);
  EXPECT_FLOAT_EQ(SonarTemperatureInUnit(20.0f, 2), 293.15f);
}

TEST(SonarPageScaleTest, CursorDepthTable) {
  struct Case {
    int32_t row, level;
    float top;
    float want;
    const char* text;
  };
  // A 0..50 span over 471 rows.
  const Case cases[] = {
      {0, 0, 0.0f, 0.0f, "0.00"},      {470, 0, 0.0f, 50.0f, "50.00"},  {235, 0, 0.0f, 25.0f, "25.00"},
      {470, 1, 10.0f, 35.0f, "35.00"}, {235, 2, 5.0f, 11.25f, "11.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const float depth = SonarCursorDepth(c.row, 50.0f, c.level, 471, c.top);
    EXPECT_NEAR(depth, c.want, 0.01f);
    EXPECT_EQ(ScaleText(SonarCursorDepthText(depth)), c.text);
  }
  EXPECT_EQ(ScaleText(SonarCursorDepthText(123456.0f)), "9999.99");
}

TEST(SonarPageScaleTest, StripThresholdPaletteScaleAndCaptions) {
  EXPECT_EQ(SonarStripThreshold(0, 0), 245);
  EXPECT_EQ(SonarStripThreshold(50, 0), 122);
  EXPECT_EQ(SonarStripThreshold(100, 0), 1);
  EXPECT_EQ(SonarStripThreshold(90, 20), 1);
  // Record 94's default 31 in the pages' own formula.
  EXPECT_EQ(SonarPagePaletteScale(31), 98);
  EXPECT_EQ(SonarPagePaletteScale(0), 256);
  EXPECT_EQ(SonarChannelKilohertz(0), 200);
  EXPECT_EQ(SonarChannelKilohertz(4), 800);
  EXPECT_EQ(SonarChannelKilohertz(5), 0);
}

}  // namespace
