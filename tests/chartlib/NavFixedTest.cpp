/*
 * Checks the fixed-point arithmetic in which 65536 stands for 1.0 and, for angles, for one whole
 * turn. Exact edge values come first: rounding, saturation, division by zero and the axis
 * directions. Then the square root, polar and sine functions are held against the double-precision
 * library within tolerances. Last, the shared lookup tables are recomputed entry by entry.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "chartlib/core/NavFixed.h"

namespace {

using namespace Orvane;

// One turn in radians, as a plain double despite the name; it turns fixed angles into arguments
// for std::sin and std::cos.
constexpr double kTwoPiFixed = 6.283185307179586;

TEST(NavFixedTest, EdgeCases) {
  struct Case {
    const char* what;
    int64_t got, want;
  };
  int32_t angle = 0;
  NavFixed magnitude = 0;
  // Straight down is three quarters of a turn, 0xC000. The second vector is one raw unit long,
  // 1/65536, and must still give exactly half a turn, 0x8000.
  NavFixedPolar(0, -5 * 65536, angle, magnitude);
  int32_t angle2 = 0;
  NavFixed magnitude2 = 0;
  NavFixedPolar(-1, 0, angle2, magnitude2);
  // Halves round away from zero: 0x8000 is 0.5 and gives 1, -0x8000 gives -1. Saturation starts
  // just past the range: -0x40000000 times 2 is exactly INT_MIN, while one unit lower has to
  // clamp. The product -0x10 by 0x10 is -256/65536 and must be 0, where a plain right shift would
  // give -1. NavFraction16 can return a full 65536, so its result does not always fit 16 bits.
  // Cosine ignores whole turns: 0x18000 counts as 0x8000, half a turn, hence -1.0.
  const Case cases[] = {
      {"round +half", NavFixedRound(0x8000), 1},
      {"round -half", NavFixedRound(-0x8000), -1},
      {"round -0x7FFF", NavFixedRound(-0x7FFF), 0},
      {"round large", NavFixedRound(INT_MAX), 32768},
      {"add clamps up", NavFixedAddSat(INT_MAX, 1), INT_MAX},
      {"add clamps down", NavFixedAddSat(INT_MIN, -1), INT_MIN},
      {"add mixed", NavFixedAddSat(INT_MAX, INT_MIN), -1},
      {"sub clamps down", NavFixedSubSat(INT_MIN, 1), INT_MIN},
      {"sub clamps up", NavFixedSubSat(0, INT_MIN), INT_MAX},
      {"sub mixed", NavFixedSubSat(-5, -7), 2},
      {"mulint clamps up", NavFixedMulIntSat(0x40000000, 2), INT_MAX},
      {"mulint clamps down", NavFixedMulIntSat(-0x40000001, 2), INT_MIN},
      {"mulint most negative", NavFixedMulIntSat(-0x40000000, 2), INT_MIN},
      {"mulint by 0", NavFixedMulIntSat(INT_MIN, 0), 0},
      {"mul one", NavFixedMul(0x10000, 0x10000), 0x10000},
      {"mul signs", NavFixedMul(-0x18000, 0x20000), -0x30000},
      {"mul tiny is +0", NavFixedMul(-0x10, 0x10), 0},
      {"square 1.5", NavFixedSquare(-0x18000), 0x24000},
      {"divround +", NavDivRound(5, 2), 3},
      {"divround -", NavDivRound(-5, 2), -3},
      {"fraction 1/3", NavFraction16(1, 3), 21845},
      {"fraction rounds to one", NavFraction16(0xFFFFFFFEu, 0xFFFFFFFFu), 65536},
      {"fraction half up", NavFraction16(1, 131072), 1},
      {"div", NavFixedDiv(0x30000, -0x20000), -0x18000},
      {"div 0 numerator", NavFixedDiv(0, 0x20000), 0},
      {"div by 0 +", NavFixedDiv(0x10000, 0), INT_MAX},
      {"div by 0 -", NavFixedDiv(-0x10000, 0), INT_MIN},
      {"div overflow saturates", NavFixedDiv(INT_MAX, 1), INT_MAX},
      {"shiftround 0", NavShiftRound(7, 0), 7},
      {"shiftround half up", NavShiftRound(6, 2), 2},
      {"shiftround down", NavShiftRound(5, 2), 1},
      {"sqrt 1", NavFixedSqrt(0x10000), 0x10000},
      {"sqrt 4", NavFixedSqrt(0x40000), 0x20000},
      {"sqrt 0", NavFixedSqrt(0), 0},
      {"sin 0", NavFixedSin(0), 0},
      {"sin quarter", NavFixedSin(0x4000), 0x10000},
      {"cos low bits only", NavFixedCos(0x18000), -0x10000},
      {"atan 1", NavFixedAtan(0x10000), 8192},
      {"polar down angle", angle, 0xC000},
      {"polar down magnitude", magnitude, 5 * 65536},
      {"polar left angle", angle2, 0x8000},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // Zero counts as non-negative, so it matches 5 but not -1.
  EXPECT_TRUE(NavSameSign(0, 5));
  EXPECT_FALSE(NavSameSign(0, -1));
}

TEST(NavFixedTest, SquareRootAndPolarFollowTheirFunctions) {
  // The table-driven forms stay within a few units of the exact functions
  // across the ranges the predictor uses.
  for (double v : {1e-4, 0.003, 0.25, 0.7, 2.0, 3.9, 4.1, 17.0, 1000.0, 30000.0}) {
    // The cast cuts 1e-4 to 6 raw units. The expected root is taken from that cut value, so the
    // loss is not blamed on NavFixedSqrt. The tolerance grows with the root, and its constant part
    // covers the smallest inputs.
    const NavFixed a = static_cast<NavFixed>(v * 65536);
    EXPECT_NEAR(NavFixedSqrt(a) / 65536.0, std::sqrt(a / 65536.0), 2e-4 * std::sqrt(v) + 3e-5) << v;
  }
  for (int deg = 0; deg < 360; deg += 7) {
    const double r = deg * kTwoPiFixed / 360;
    // A radius of 3000 is 196608000 raw units, which fits int32_t.
    const int32_t x = int32_t(std::lround(std::cos(r) * 3000 * 65536)),
                  y = int32_t(std::lround(std::sin(r) * 3000 * 65536));
    int32_t angle = 0;
    NavFixed magnitude = 0;
    NavFixedPolar(x, y, angle, magnitude);
    EXPECT_NEAR(angle / 65536.0 * 360, deg, 0.01) << deg;
    EXPECT_NEAR(magnitude / 65536.0, 3000, 0.05) << deg;
    // The integer division cuts the angle, 7 degrees to 1274 units, so the reference sine uses the
    // same cut angle rather than deg.
    EXPECT_NEAR(NavFixedSin(int32_t(deg * 65536 / 360)) / 65536.0,
                std::sin(double(deg * 65536 / 360) / 65536 * kTwoPiFixed), 4e-5)
        << deg;
  }
  // Phase of M2 after one day: 24 / 12.4206 turns, fraction part.
  const double m2 = 24.0 / (183149217.0 / 4096 / 3600);
  // The period is given in 1/4096 s, matching the shift of 12: 183149217 / 4096 is about 44714.16
  // s. One day holds about 1.9323 periods, and dropping the whole one leaves 0.9323, allowed to be
  // one unit off.
  EXPECT_NEAR(NavPhaseFraction(86400, 183149217u, 12) / 65536.0, m2 - std::floor(m2), 1.0 / 65536);
}

TEST(NavFixedTest, TablesFollowTheirRules) {
  const NavFixedTables& t = NavGetFixedTables();
  for (int i = 0; i <= 256; ++i) ASSERT_EQ(t.Sqrt[i], std::lround(8192 * std::sqrt(double(i)))) << i;
  // The same array continues after its 257 roots with nine powers of two, 1 to 256, so changing
  // the root count would move them.
  for (int i = 0; i < 9; ++i) ASSERT_EQ(t.Sqrt[257 + i], 1 << i);
  for (int j = 0; j <= 128; ++j)
    ASSERT_EQ(t.Hypot[j], std::lround(65536 * std::sqrt(1 + (j / 128.0) * (j / 128.0)))) << j;
  // The 512 steps span a whole turn, so index 384 is three quarters and holds -65536.
  for (int j = 0; j <= 512; ++j)
    ASSERT_EQ(t.Sine[j], std::lround(65536 * std::sin(kTwoPiFixed * j / 512))) << j;
  // Indexed by the ratio in 1/128 steps and holding angle units: entry 128 is ratio 1, an eighth
  // of a turn, 8192.
  for (int j = 0; j <= 128; ++j)
    ASSERT_EQ(t.Atan[j], std::lround(65536 * std::atan(j / 128.0) / kTwoPiFixed)) << j;
  EXPECT_EQ(t.Sqrt[256], 131072);
  EXPECT_EQ(t.Hypot[128], 92682);
  EXPECT_EQ(t.Sine[384], -65536);
  EXPECT_EQ(t.Atan[1], 81);
  // One entry past the loop above: the ratio 129/128 lies just over an eighth of a turn, about
  // 8232.6 units, rounded to 8233.
  EXPECT_EQ(t.Atan[129], 8233);
}

}  // namespace
