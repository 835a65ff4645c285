/*
 * Pins down the numeric contracts of the kernel's maths helpers: how results wrap, round, saturate
 * and scale, and which points the line walkers visit. The integer trigonometry is checked against
 * exact values and, within a tolerance, against the C++ library. The line tests pass a vector
 * through the walkers' context pointer and the callbacks append to it, so the order of visits is
 * compared as well as the points.
 */
#include "kernel/Maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

TEST(Maths, WrapAngleAndOffsets) {
  EXPECT_DOUBLE_EQ(WrapAngle2Pi(-0.5), kTwoPi - 0.5);
  EXPECT_DOUBLE_EQ(WrapAngle2Pi(kTwoPi), 0.0);
  EXPECT_DOUBLE_EQ(WrapAngle2Pi(13.0), 13.0 - 2 * kTwoPi);
  EXPECT_DOUBLE_EQ(WrapAngle2Pi(1.0), 1.0);
  EXPECT_EQ(WrapAngle2Pi(NAN), 0.0);
  EXPECT_LT(WrapAngle2Pi(1e300), kTwoPi);
  tAngleOffset variation;
  InitAngleRecord(variation);
  EXPECT_EQ(variation.Third, 1000.0);
  variation.BaseAngle = 0.2;
  // The base is taken off and the result wrapped: 0.1 - 0.2 = -0.1, which becomes kTwoPi - 0.1.
  // Add goes past a full turn instead and comes back to 0.1.
  EXPECT_DOUBLE_EQ(variation.Subtract(0.1), kTwoPi - 0.1);
  EXPECT_NEAR(variation.Add(kTwoPi - 0.1), 0.1, 1e-12);
}

TEST(Maths, Rounding) {
  // Halves round away from zero, values beyond int32_t saturate, and NaN gives 0.
  const std::pair<double, int32_t> cases[] = {{2.5, 3},  {-2.5, -3},         {-2.4, -2},
                                              {0.49, 0}, {1e12, 2147483647}, {NAN, 0}};
  for (const auto& [x, expected] : cases) EXPECT_EQ(RoundToInt(x), expected) << x;
  EXPECT_EQ(RoundFloatToInt(2.5f), 3);
  EXPECT_EQ(RoundFloatToInt(-0.5f), -1);
  EXPECT_EQ(RoundFloatClamped(-3.0f, 10), 0);
  EXPECT_EQ(RoundFloatClamped(9.6f, 10), 10);
  EXPECT_EQ(RoundFloatClamped(99.0f, 10), 10);
}

TEST(Maths, IntegerTrigonometry) {
  EXPECT_EQ(IntCos(0), 65536);
  EXPECT_EQ(IntCos(180), -65536);
  EXPECT_EQ(IntCos(-1), IntCos(359));
  EXPECT_EQ(IntCos(90), 0);
  // Angles are whole degrees and results are scaled by 65536: 780 reduces to 60, whose cosine of
  // 0.5 gives 32768.
  EXPECT_EQ(IntCos(720 + 60), 32768);
  EXPECT_EQ(IntSin(90), 65536);
  EXPECT_EQ(IntSin(-90), -65536);
  EXPECT_EQ(IntSin(30), 32768);
  // 7 shares no factor with 360, so the loop meets a new degree of the circle on each pass.
  for (int d = -720; d <= 720; d += 7)
    EXPECT_NEAR(IntCos(d) / 65536.0, std::cos(d * kRadiansPerDegree), 1e-4) << d;
}

TEST(Maths, IntAtan2Quadrants) {
  // Results are eighths of a degree, so 45 degrees is 360 and 180 degrees is 1440; y comes first,
  // and the origin gives 0.
  struct {
    int32_t y, x, expected;
  } cases[] = {{1, 1, 360}, {1, -1, 1080}, {-1, -1, -1080}, {-1, 1, -360}, {0, -5, 1440},
               {0, 5, 0},   {7, 0, 720},   {-7, 0, -720},   {0, 0, 0},     {1000000000, 1000000000, 360}};
  for (const auto& c : cases) EXPECT_EQ(IntAtan2(c.y, c.x), c.expected) << c.y << "," << c.x;
  EXPECT_EQ(IntAtan2Coarse(1, 0), 90);
  EXPECT_EQ(IntAtan2Coarse(-1, -1), -135);
  for (int a = -179; a < 180; a += 3) {
    const double r = a * kRadiansPerDegree;
    // One result step is 0.125 degrees, and truncating the coordinates at radius 10000 adds about
    // 0.01, which the tolerance of 0.2 covers.
    EXPECT_NEAR(
        IntAtan2(static_cast<int32_t>(10000 * std::sin(r)), static_cast<int32_t>(10000 * std::cos(r))) / 8.0,
        a, 0.2);
  }
  // Extreme inputs stay defined.
  EXPECT_EQ(IntAtan2(INT32_MIN, 1), -720);
  EXPECT_EQ(IntAtan2(1, INT32_MIN), 1440);
}

TEST(Maths, RootsAndHypot) {
  EXPECT_EQ(IntSqrt(0), 0);
  EXPECT_EQ(IntSqrt(2), 1);
  EXPECT_EQ(IntSqrt(3), 2);
  // Roots round to nearest, so this one, just under 65536, needs 17 bits.
  EXPECT_EQ(IntSqrt(0xFFFFFFFFu), 65536);
  EXPECT_EQ(IntHypot(3, 4), 5);
  // The squares sum to 2^31, one more than a signed 32-bit value holds. A leg longer than 32768
  // gives 0x7FFFFFFF even where the true length would fit.
  EXPECT_EQ(IntHypot(-32768, -32768), 46341);
  EXPECT_EQ(IntHypot(40000, 0), 0x7FFFFFFF);
  EXPECT_EQ(IntHypot(0, -32769), 0x7FFFFFFF);
}

TEST(Maths, MemoRecomputesWhenAnotherFunctionHoldsTheSlot) {
  const double x = 0.7;
  EXPECT_DOUBLE_EQ(CachedCos(x), std::cos(x));
  EXPECT_DOUBLE_EQ(CachedSin(x), std::sin(x));  // same slot, other function
  EXPECT_DOUBLE_EQ(CachedCos(x), std::cos(x));
  EXPECT_DOUBLE_EQ(CachedCos(x), std::cos(x));  // a hit
  EXPECT_DOUBLE_EQ(CachedTan(0.3), std::tan(0.3));
  EXPECT_DOUBLE_EQ(CachedAsin(0.3), std::asin(0.3));
  EXPECT_DOUBLE_EQ(CachedAcos(0.3), std::acos(0.3));
  EXPECT_DOUBLE_EQ(CachedAtan(0.3), std::atan(0.3));
  EXPECT_DOUBLE_EQ(CachedExp(0.3), std::exp(0.3));
  EXPECT_DOUBLE_EQ(CachedSqrt(2.0), std::sqrt(2.0));
  EXPECT_TRUE(std::isnan(CachedSqrt(NAN)));
  EXPECT_TRUE(std::isnan(CachedSqrt(NAN)));
}

TEST(Maths, MovingAverage) {
  tMovingAverage m;
  m.Add(50);
  EXPECT_EQ(m.GetAverage(), 50);
  m.Add(60);
  EXPECT_EQ(m.GetAverage(), 51);
  m.ResetAndAdd(10);
  EXPECT_EQ(m.GetAverage(), 10);
  tMovingAverage f(4, 100.0f);
  f.AddFloat(1.25f);
  EXPECT_FLOAT_EQ(f.GetAverageFloat(), 1.25f);
  f.AddFloat(2.25f);
  // The first sample fills the whole window, so the average is (3 * 1.25 + 2.25) / 4 = 1.5 and the
  // constructor's 100.0f plays no part.
  EXPECT_FLOAT_EQ(f.GetAverageFloat(), 1.5f);
  tMovingAverage copy = f;
  f.ResetAndAddFloat(0.0f);
  EXPECT_FLOAT_EQ(copy.GetAverageFloat(), 1.5f);  // copies share no slots
  tMovingAverage one(0, 1.0f);                    // count is at least 1
  one.Add(3);
  one.Add(9);
  EXPECT_EQ(one.GetAverage(), 9);
}

namespace {

using tPoints = std::vector<std::pair<int32_t, int32_t>>;

int32_t Collect(void* context, int32_t x, int32_t y) {
  static_cast<tPoints*>(context)->emplace_back(x, y);
  // The sum lets a test tell which point's result BresenhamLine returned.
  return x + y;
}

tPoints Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  tPoints points;
  BresenhamLine(x0, y0, x1, y1, &points, Collect);
  return points;
}

}  // namespace

TEST(Maths, BresenhamCoversTheSamePointsFromEitherEnd) {
  EXPECT_EQ(Line(0, 0, 3, 1), (tPoints{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
  EXPECT_EQ(Line(3, 1, 0, 0), (tPoints{{3, 1}, {2, 1}, {1, 0}, {0, 0}}));
  EXPECT_EQ(Line(5, 5, 5, 5), (tPoints{{5, 5}}));
  const int32_t ends[][4] = {{0, 0, 7, 3},   {0, 0, -7, 3}, {0, 0, 3, -7},
                             {2, -4, -9, 6}, {0, 0, 5, 5},  {0, 0, -4, -4}};
  for (const auto& e : ends) {
    tPoints forward = Line(e[0], e[1], e[2], e[3]);
    tPoints backward = Line(e[2], e[3], e[0], e[1]);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    // The longer axis advances by one per point: (2, -4) to (-9, 6) spans 11 and 10, giving 12
    // points.
    EXPECT_EQ(forward.size(),
              static_cast<size_t>(std::max(std::abs(e[2] - e[0]), std::abs(e[3] - e[1])) + 1));
  }
  tPoints unused;
  EXPECT_EQ(BresenhamLine(0, 0, 2, 0, &unused, Collect), 2);  // the last callback's result
}

namespace {

struct tSpan {
  // w is the second edge's position across the band: its y under a horizontal line, its x beside a
  // vertical one.
  int32_t x, y, w;
  bool operator==(const tSpan&) const = default;
};

void CollectSpan(void* context, int32_t x, int32_t y, int32_t w) {
  static_cast<std::vector<tSpan>*>(context)->push_back({x, y, w});
}

}  // namespace

TEST(Maths, BresenhamParallelLinesStepsBothEdges) {
  // A horizontal band two rows thick: the second edge runs one row below.
  std::vector<tSpan> spans;
  BresenhamParallelLines(0, 0, 3, 0, 0, 1, &spans, CollectSpan);
  EXPECT_EQ(spans, (std::vector<tSpan>{{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}}));
  // A vertical band: w is the second edge's x.
  spans.clear();
  BresenhamParallelLines(0, 0, 0, 2, 4, 0, &spans, CollectSpan);
  EXPECT_EQ(spans, (std::vector<tSpan>{{0, 0, 4}, {0, 1, 4}, {0, 2, 4}}));
  // An end that lies behind the start is not chased forever.
  spans.clear();
  BresenhamParallelLines(0, 0, 2, 0, -10, 1, &spans, CollectSpan);
  EXPECT_EQ(spans.size(), 1u);
}
