// The chart page's arithmetic as tables: range steps, the view a range
// gives at a latitude, the scale text, the frame canvas, the frame-time
// estimate, the north indicator's sector and the scale bar.

#include <gtest/gtest.h>

#include <string>

#include "chartpages/ChartPageMath.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/StringNumbers.h"
#include "kernel/UnitFactors.h"

namespace {

constexpr double kMathNm = kMetresPerNauticalMile;
constexpr double kMathDegree = kRadiansPerDegree;

std::string MathText(const tString& text) { return text.ToUtf8().Get(); }

tMercatorPoint At(double latitudeDegrees) { return LatLonToMercator({latitudeDegrees * kMathDegree, 0.0}); }

TEST(ChartPageMathTest, RangeToIndexTakesTheNearestStepAndTheSmallerOnATie) {
  struct tCase {
    double nauticalMiles;
    int32_t unit;
    int32_t index;
  } cases[] = {
      {0.25, 1, 8},                               // between 0.2 and 0.3: the tie goes down
      {0.26, 1, 9},                               // nearer 0.3
      {0.001, 1, 0},                              // below the first step
      {4000.0, 1, 38},                            // the largest step of nautical miles
      {1e9, 1, 38},                               // beyond it
      {8000.0 / UnitsPerNauticalMile(2), 2, 39},  // kilometres reach 8000
      {1.0 / UnitsPerNauticalMile(0), 0, 13},     // 1 statute mile
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.nauticalMiles);
    EXPECT_EQ(RangeToIndex(c.nauticalMiles * kMathNm, c.unit), c.index);
  }
  EXPECT_NEAR(RangeMetres(8, 1), 0.2 * kMathNm, 1e-9);
  EXPECT_EQ(kChartRanges[29], 150.0);
  EXPECT_EQ(kChartRanges[30], 300.0);
}

TEST(ChartPageMathTest, SetUpViewStepsWithinTheTableAndKeepsExtentsEven) {
  const tShortPair view{800, 480};
  struct tCase {
    const char* what;
    int32_t step;
    double latitude;
    double nauticalMiles;
    int32_t expectIndex;
  } cases[] = {
      {"no step", kNoStep, 0.0, 1.0, 13},
      {"in", kStepIn, 0.0, 1.0, 12},
      {"out", kStepOut, 0.0, 1.0, 14},
      // Below 100 m of width the steps are skipped: at the equator 0.06 nm
      // is the first, and zooming in there changes nothing.
      {"the first step", kNoStep, 0.0, 0.02, 4},
      {"in at the first step", kStepIn, 0.0, 0.06, 4},
      // The widest step whose extent stays below 6656775 m at the equator
      // is 3000 nm: zooming out there changes nothing.
      {"out at the widest", kStepOut, 0.0, 3000.0, 37},
      {"beyond the widest", kNoStep, 0.0, 4000.0, 37},
      // 3000 nm / cos(60) reaches 6656775 m: stepped down until it fits.
      {"too wide at 60 degrees", kNoStep, 60.0, 3000.0, 35},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const tViewSetup setup = SetUpViewFor(c.step, At(c.latitude), c.nauticalMiles * kMathNm, 1, view, {});
    EXPECT_FALSE(setup.Polar);
    EXPECT_EQ(setup.Index, c.expectIndex);
    EXPECT_NEAR(setup.Range, kChartRanges[c.expectIndex] * kMathNm, 1e-6);
    EXPECT_EQ(setup.Extents.x % 2, 0);
    EXPECT_EQ(setup.Extents.y % 2, 0);
    EXPECT_LT(setup.Extents.x, 6656775);
    // Height to width as the view's 479 to 799 pixels.
    EXPECT_NEAR(double(setup.Extents.y) / setup.Extents.x, 479.0 / 799.0, 1e-3);
  }
  // The width extent is the range over the cosine of the latitude.
  const tViewSetup far = SetUpViewFor(kNoStep, At(60.0), 10 * kMathNm, 1, view, {});
  EXPECT_NEAR(far.Extents.x, 10 * kMathNm / 0.5, 2.0);
}

TEST(ChartPageMathTest, APolarCentreGivesTheFirstStepAndKeepsTheExtents) {
  const tMercatorPoint extents{1000, 2000};
  for (int32_t northing : {kPolarNorthing + 1, -kPolarNorthing - 1}) {
    const tViewSetup setup = SetUpViewFor(kStepOut, {northing, 0}, 100 * kMathNm, 1, {800, 480}, extents);
    EXPECT_TRUE(setup.Polar);
    EXPECT_NEAR(setup.Range, 0.02 * kMathNm, 1e-9);
    EXPECT_EQ(setup.Extents, extents);
  }
  EXPECT_FALSE(SetUpViewFor(kNoStep, {kPolarNorthing, 0}, kMathNm, 1, {800, 480}, {}).Polar);
}

TEST(ChartPageMathTest, ATinyViewDividesByNothing) {
  for (tShortPair size : {tShortPair{1, 480}, tShortPair{800, 1}, tShortPair{0, 0}}) {
    const tViewSetup setup = SetUpViewFor(kNoStep, At(10.0), 5 * kMathNm, 1, size, {});
    EXPECT_GT(setup.Extents.x, 0);
    EXPECT_EQ(setup.Extents.y, setup.Extents.x);
  }
}

// The rings' labels of a range of the table: each a quarter of the range,
// read back from the range's metres. In kilometres the range had come back
// a hair off (1 km as 0.9999999999999999), so the last ring of 1 km read
// "1.00", the first of 15 km "3.7" for 3.75, and the first of 2 km in
// display style 3 "500" (metres) for 0.5.
TEST(ChartPageMathTest, RangeRingsReadTheQuartersOfTheRange) {
  struct tCase {
    int32_t unit;
    int32_t index;
    int32_t ring;
    int32_t style;
    const char* text;
    bool small;
  } cases[] = {
      {2, 13, 4, 0, "1.0", false},  {2, 22, 1, 0, "3.8", false}, {2, 22, 3, 0, "11.3", false},
      {2, 15, 1, 3, "0.50", false}, {2, 13, 1, 3, "250", true},  {0, 29, 3, 0, "113", false},
      {1, 14, 1, 0, "0.38", false}, {0, 1, 1, 0, "39.6", true},  {1, 1, 1, 2, "0.01", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + " " + std::to_string(kChartRanges[c.index]) + " ring " +
                 std::to_string(c.ring));
    const tRangeRing ring = RangeRingValue(RangeMetres(c.index, c.unit), c.ring, c.unit, c.style);
    EXPECT_EQ(MathText(FormatNumberAutoDecimals(ring.Value, false)), c.text);
    EXPECT_EQ(ring.SmallUnit, c.small);
  }
}

TEST(ChartPageMathTest, ScaleTextsDropTrailingZeros) {
  struct tCase {
    double nauticalMiles;
    const char* text;
  } cases[] = {{2.0, "2"}, {1.5, "1.5"}, {0.25, "0.25"}, {0.1, "0.1"}, {150.0, "150"}, {4000.0, "4000"}};
  for (const tCase& c : cases) EXPECT_EQ(MathText(RangeScaleText(c.nauticalMiles * kMathNm, 1)), c.text);
  EXPECT_EQ(MathText(RangeScaleText(1500.0, 2)), "1.5");
}

TEST(ChartPageMathTest, FrameCanvasesAreLargerAndOdd) {
  EXPECT_EQ(FrameCanvasSize({800, 480}), (tShortPair{861, 521}));
  EXPECT_EQ(FrameCanvasSize({399, 240}), (tShortPair{429, 261}));
  EXPECT_EQ(FrameCanvasSize({400, 480}), (tShortPair{461, 521}));
}

TEST(ChartPageMathTest, TheFrameTimeEstimateFollowsInStepsOf100) {
  struct tCase {
    int32_t estimate;
    uint32_t elapsed;
    int32_t next;
  } cases[] = {{1000, 1500, 1100},  {1000, 400, 900}, {1000, 1000, 1000},
               {9000, 20000, 9000}, {100, 0, 100},    {8950, 9999, 9050}};
  for (const tCase& c : cases) EXPECT_EQ(NextFrameTimeEstimate(c.estimate, c.elapsed), c.next) << c.estimate;
}

TEST(ChartPageMathTest, TheNorthIndicatorKeepsItsSectorWithin12Degrees) {
  struct tCase {
    int32_t current;
    double direction;
    int32_t sector;
  } cases[] = {{0, 0.0, 0},   {0, 12.0, 0},  {0, 13.0, 1},  {0, 348.0, 0},   {0, 347.0, 15}, {4, 100.0, 4},
               {4, 103.0, 5}, {0, 360.0, 0}, {15, 11.0, 0}, {15, 345.0, 15}, {15, 12.5, 1}};
  for (const tCase& c : cases)
    EXPECT_EQ(NorthIndicatorSector(c.current, c.direction), c.sector) << c.current << " " << c.direction;
}

TEST(ChartPageMathTest, TheScaleBarTakesANiceValueAndTheSmallUnitBelowATenth) {
  // 0.08 nm over the nominal 75 pixels is 162 yards: 150 yards.
  const double metresPerPixel = 0.08 * kMathNm / 75.0;
  const tScaleBar yards = ChooseScaleBar(metresPerPixel, 100, 1);
  EXPECT_TRUE(yards.SmallUnit);
  EXPECT_DOUBLE_EQ(yards.Value, 150.0);
  EXPECT_NEAR(yards.Pixels, 75.0 * 150.0 / 162.03, 1.0);
  // 2 nm over 75 pixels: a bar of exactly 2 nm.
  const tScaleBar miles = ChooseScaleBar(2.0 * kMathNm / 75.0, 100, 1);
  EXPECT_FALSE(miles.SmallUnit);
  EXPECT_DOUBLE_EQ(miles.Value, 2.0);
  EXPECT_NEAR(miles.Pixels, 75, 1);
  struct tCase {
    double v, nice;
  } nice[] = {{0.12, 0.1}, {0.16, 0.2},  {0.31, 0.5},    {0.8, 1.0},     {3.2, 5.0},
              {7.4, 10.0}, {31.0, 50.0}, {140.0, 150.0}, {301.0, 300.0}, {0.04, 0.1}};
  for (const tCase& c : nice) EXPECT_DOUBLE_EQ(NiceScaleValue(c.v), c.nice) << c.v;
  // 0.375 nm over the nominal pixels rounds up to 0.5 nm, the whole box.
  const tScaleBar whole = ChooseScaleBar(1.0 * kMathNm / 200.0, 100, 1);
  EXPECT_DOUBLE_EQ(whole.Value, 0.5);
  EXPECT_NEAR(whole.Pixels, 100, 1);
  EXPECT_EQ(ChooseScaleBar(0.0, 100, 1).Pixels, 0);
  // A bar of a whole number of pixels keeps its last one where the
  // arithmetic lands a hair under it (it was drawn a pixel short): 0.2 mi
  // over the 2 mi range across 800 pixels, 0.2 nm over 0.8 nm across 320.
  struct tWhole {
    int32_t index, unit, width;
  } const wholeBars[] = {{15, 0, 800}, {12, 1, 320}};
  for (const tWhole& w : wholeBars) {
    const tScaleBar bar = ChooseScaleBar(RangeMetres(w.index, w.unit) / w.width, 100, w.unit);
    EXPECT_DOUBLE_EQ(bar.Value, 0.2) << w.unit;
    EXPECT_EQ(bar.Pixels, 80) << w.unit;
  }
}

}  // namespace
