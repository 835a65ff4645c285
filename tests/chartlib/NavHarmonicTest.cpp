/*
 * Exercises harmonic tide and current prediction, from its constituent table up to whole sample
 * runs. MakeSet turns constituent names, amplitudes and phase lags into a set, and the prediction
 * calls evaluate that set at station time, counted in seconds since 2000, returning a status
 * beside the integers they write. Small cases compare against values that can be worked out by
 * hand, longer runs against the reference sums ExactHeight and ExactSum. The tests share no
 * mutable state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PredictorTestSupport.h"
#include "chartlib/core/NavHarmonic.h"

namespace {

using namespace Orvane;
using predictor_test::Constant;
using predictor_test::ExactHeight;
using predictor_test::ExactSum;
using predictor_test::MakeSet;
using predictor_test::RowOf;

constexpr uint32_t kDay = 86400;
// 24 years of 365 days plus 6 leap days make 8766 days, and 8766 * 86400 = 757382400.
constexpr uint32_t k2024 = 757382400;  // 2024-01-01 00:00 since 2000

TEST(NavHarmonicTest, TheTellingRowsAreWhereTheyBelong) {
  const char* const names[] = {"M2", "S2", "K1", "O1", "SA", "SSA", "MM", "MSF", "MF", "S1"};
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(kNavConstituentNames[i], names[i]);
  EXPECT_EQ(RowOf("P1"), 11);
  EXPECT_EQ(RowOf("N2"), 12);
  EXPECT_EQ(RowOf("K2"), 14);
  EXPECT_EQ(RowOf("M4"), 19);
  EXPECT_EQ(RowOf("S4"), 30);
  EXPECT_EQ(RowOf("S6"), 31);
  // Period is a scaled integer: seconds are Period / 2^Scale. For M2, 183149217 / 4096 is about
  // 44714.16 s, or 12.42 hours.
  const NavConstituentRow& m2 = kNavConstituentTable[0];
  EXPECT_EQ(m2.Period, 183149217u);
  EXPECT_EQ(m2.Scale, 12u);
  EXPECT_EQ(m2.V0, 24847u);
  const NavConstituentRow& s2 = kNavConstituentTable[1];
  EXPECT_EQ(s2.FactorSlot, 0u);
  EXPECT_EQ(s2.V0, 0u);
  EXPECT_EQ(s2.PhaseSlot, 0u);
  EXPECT_EQ(kNavConstituentTable[9].V0, 32768u);
  EXPECT_EQ(kNavConstituentTable[4].Scale, 0u);
  // These rows hold a period of 1 rather than 0 with their other fields zero, so they still occupy
  // their index and later rows keep their positions.
  for (int i : {65, 68, 69, 70}) {
    const NavConstituentRow& r = kNavConstituentTable[i];
    EXPECT_EQ(r.Period, 1u);
    EXPECT_EQ(r.Scale + r.FactorSlot + r.V0 + r.PhaseSlot, 0u);
  }
  EXPECT_NEAR(
      std::ldexp(double(kNavConstituentTable[132].Period), -int(kNavConstituentTable[132].Scale)) / 3600,
      2.046, 0.001);
  // M4's factor is M2's squared; the first samples sit near their values.
  NavNodalArray nodal;
  ASSERT_TRUE(NavComputeNodalArray(0, nodal));
  // Slots hold 16.16 fixed point, where 0x10000 is 1.0. S2 points at factor slot 0, so its
  // amplitude is left unscaled, which is what lets the tests below expect exact S2 values.
  const uint32_t m4 = kNavConstituentTable[RowOf("M4")].FactorSlot;
  EXPECT_EQ(nodal.Slot[m4], NavFixedSquare(nodal.Slot[m2.FactorSlot]));
  EXPECT_EQ(nodal.Slot[0], 0x10000);
  EXPECT_EQ(nodal.Slot[43], 0);
}

TEST(NavHarmonicTest, SingleValues) {
  // S2 alone with g = 0 is Z0 + H at station time 0.
  NavConstituentSet s2 = MakeSet(500, {{"S2", 1000, 0}});
  int32_t value = 0;
  ASSERT_EQ(NavTideValueAt(s2, 0, value), kNavPredictionOk);
  EXPECT_EQ(value, 1500);
  // S2 has a 12-hour period, so six hours is half a cycle and the height is 500 - 1000 = -500.
  ASSERT_EQ(NavTideValueAt(s2, 6 * 3600, value), kNavPredictionOk);
  EXPECT_EQ(value, -500);

  // The square-root form keeps the sign of the sum.
  NavConstituentSet stream = MakeSet(0, {{"S2", 400, 0}});
  // In this form the amplitudes add up to a squared quantity: the root of 400 is 20, and the
  // scaling by 10 * 10 gives 2000. Half a cycle later the sum is -400, and the sign is put back
  // after the root is taken.
  stream.SquareRoot = true;
  ASSERT_EQ(NavCurrentValueAt(stream, 0, value), kNavPredictionOk);
  EXPECT_NEAR(value, 2000, 2);
  ASSERT_EQ(NavCurrentValueAt(stream, 6 * 3600, value), kNavPredictionOk);
  EXPECT_NEAR(value, -2000, 2);
  stream.SquareRoot = false;
  stream.Z0 = 100;
  ASSERT_EQ(NavCurrentValueAt(stream, 6 * 3600, value), kNavPredictionOk);
  EXPECT_EQ(value, -300);

  // A rotary station with both components zero.
  NavRotaryStation calm;
  // With no speed there is no direction to offset, so the result is 0 and not 5400. Starting both
  // outputs at -1 proves that they are written.
  calm.DirectionOffset = 5400;
  calm.Sets[0] = MakeSet(0, {{"M2", 0, 0}});
  int32_t direction = -1, speed = -1;
  ASSERT_EQ(NavRotaryValueAt(calm, 1000, direction, speed), kNavPredictionOk);
  EXPECT_EQ(direction, 0);
  EXPECT_EQ(speed, 0);

  // A rotary stream turns with its two components: east is 90° clockwise
  // of north, plus the offset.
  NavRotaryStation rotary;
  rotary.DirectionOffset = 1800;  // 30°
  rotary.Sets[0] = MakeSet(0, {{"S2", 1000, 0}});
  // Directions are in sixtieths of a degree, 21600 to the turn. Sets[0] is north and Sets[1] east;
  // the 90° lag makes east follow the sine while north follows the cosine, so the speed stays at
  // 1000. A step of 10800 s is a quarter of the S2 period and adds 5400 to the direction.
  rotary.Sets[1] = MakeSet(0, {{"S2", 1000, 90}});
  int32_t pairs[8];
  ASSERT_EQ(NavRotarySamples(rotary, 0, 10800, 4, pairs), kNavPredictionOk);
  const int32_t expected[4] = {1800, 1800 + 5400, 1800 + 10800, 1800 + 16200};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(pairs[2 * i], expected[i], 3) << i;
    EXPECT_NEAR(pairs[2 * i + 1], 1000, 1) << i;
  }
}

TEST(NavHarmonicTest, EbbSideIncludesTheArcBoundaries) {
  struct Case {
    int32_t direction, flood, ebb;
    bool ebbSide;
  };
  // The boundaries lie midway between flood and ebb, and a direction exactly on one counts as
  // flood. For 21000 and 9000 the midpoints are 15000 and, half a turn away, 4200. The values one
  // unit past each boundary pin down which side owns it.
  const Case cases[] = {
      // Flood 0, ebb 10800: the flood half runs from 16200 through 0 to 5400, ends included.
      {0, 0, 10800, false},
      {10800, 0, 10800, true},
      {5400, 0, 10800, false},
      {5401, 0, 10800, true},
      {16200, 0, 10800, false},
      {16199, 0, 10800, true},
      {21599, 0, 10800, false},
      // Ebb before flood: flood 21000, ebb 9000, the flood half from 15000 through 0 to 4200.
      {3000, 21000, 9000, false},
      {9000, 21000, 9000, true},
      {15000, 21000, 9000, false},
      {14999, 21000, 9000, true},
      {4200, 21000, 9000, false},
      {4201, 21000, 9000, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NavIsEbbDirection(c.direction, c.flood, c.ebb), c.ebbSide)
        << c.direction << " " << c.flood << " " << c.ebb;
}

TEST(NavHarmonicTest, RefreshesWithin1800SecondsKeepTheirFactors) {
  // Large amplitudes on the constituents whose factors move fastest make a
  // refresh at another time show in the rounded samples.
  const NavConstituentSet set = MakeSet(0, {{"K2", 32000, 10}, {"L2", 32000, 50}, {"M1", 32000, 70}});
  int differing = 0;
  // The odd 333 seconds shift the time of day from one start to the next, giving 50 varied starts
  // over the 200 days.
  for (uint32_t start = k2024; start < k2024 + 200 * kDay; start += 4 * kDay + 333) {
    int32_t fine[32], coarse[2], single = 0, refreshed[32];
    ASSERT_EQ(NavTideSamples(set, start, 60, 32, fine), kNavPredictionOk);
    ASSERT_EQ(NavTideSamples(set, start, 1800, 2, coarse), kNavPredictionOk);
    // Sample 30 of the fine run and sample 1 of the coarse run both fall at start + 1800. An age
    // of exactly 1800 seconds does not yet trigger a refresh, so the step size must not alter the
    // result.
    EXPECT_EQ(fine[30], coarse[1]) << start;  // both use the terms of start
    ASSERT_EQ(NavTideValueAt(set, start + 1860, single), kNavPredictionOk);
    EXPECT_EQ(fine[31], single) << start;  // refreshed at this very sample
    // A run that begins at start + 1800 computes its terms there, so it may differ from coarse[1].
    // Without at least one difference, the equalities above would hold even if the refresh rule
    // were broken.
    ASSERT_EQ(NavTideSamples(set, start + 1800, 60, 1, refreshed), kNavPredictionOk);
    differing += refreshed[0] != coarse[1];
  }
  EXPECT_GT(differing, 0) << "a refresh at another time should show somewhere";
}

TEST(NavHarmonicTest, HeightsFollowTheDoubleSum) {
  const std::vector<std::vector<Constant>> stations = {
      {{"M2", 1200, 40}},
      {{"S2", 400, 200}},
      {{"K1", 900, 310}},
      {{"O1", 700, 15}},
      {{"M4", 150, 100}},
      {{"M2", 1500, 120}, {"S2", 500, 150}, {"K1", 800, 250}, {"O1", 600, 230}, {"M4", 120, 10}},
  };
  for (size_t n = 0; n < stations.size(); ++n) {
    NavConstituentSet set = MakeSet(2000, stations[n]);
    set.ZoneOffset = n == 5 ? 3600 : 0;
    std::vector<int32_t> samples(480);
    for (uint32_t day : {0u, 30u, 9000u, 18500u}) {
      // The two-hour lead keeps day 0 inside the tables for the mixed station, whose zone offset
      // moves UTC one hour earlier. 480 samples of 180 s then cover one full day.
      const uint32_t start = day * kDay + 7200;
      ASSERT_EQ(NavTideSamples(set, start, 180, 480, samples.data()), kNavPredictionOk);
      for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(samples[i], ExactHeight(set, start + uint32_t(i) * 180), 2.0)
            << n << " " << day << " " << i;
    }
  }
}

TEST(NavHarmonicTest, StreamsFollowTheDoubleSum) {
  NavConstituentSet set = MakeSet(150, {{"M2", 1800, 40}, {"S2", 600, 80}, {"M4", 200, 10}});
  NavConstituentSet rooted = MakeSet(15, {{"M2", 300, 40}, {"S2", 90, 80}});
  rooted.SquareRoot = true;
  std::vector<int32_t> plain(200), root(200);
  ASSERT_EQ(NavCurrentSamples(set, k2024, 600, 200, plain.data()), kNavPredictionOk);
  ASSERT_EQ(NavCurrentSamples(rooted, k2024, 600, 200, root.data()), kNavPredictionOk);
  for (uint32_t i = 0; i < 200; ++i) {
    const uint32_t t = k2024 + i * 600;
    EXPECT_NEAR(plain[i], ExactHeight(set, t), 2.0) << i;
    const double s = ExactSum(rooted, t);
    // Z0 joins after the root, not under it: a sum of 100 gives (10 * 10 + 15) * 10 = 1150, and
    // -100 gives (-100 + 15) * 10 = -850.
    const double want = (std::copysign(std::sqrt(std::fabs(s)), s) * 10 + 15) * 10;
    EXPECT_NEAR(root[i], want, 4.0 + 0.003 * std::fabs(want)) << i;
  }
}

TEST(NavHarmonicTest, NothingIsPredictedPastTheNodalTables) {
  const NavConstituentSet set = MakeSet(0, {{"M2", 1000, 0}});
  int32_t value = 0;
  const uint32_t end = uint32_t(kNavNodalSpan);
  EXPECT_EQ(NavTideValueAt(set, end - 1, value), kNavPredictionOk);
  EXPECT_EQ(NavTideValueAt(set, end, value), kNavBeyondNodalTables);
  EXPECT_EQ(NavTideValueAt(set, 0xFFFFFFFFu, value), kNavBeyondNodalTables);
  int32_t samples[4];
  // The samples fall at end - 3600, end - 1800, end and end + 1800. The first two are within the
  // span, yet the call as a whole reports failure.
  EXPECT_EQ(NavTideSamples(set, end - 3600, 1800, 4, samples), kNavBeyondNodalTables);
  NavConstituentSet ahead = set;
  // The limit applies to UTC, which is station time minus ZoneOffset, so the range is bounded at
  // the start as well.
  ahead.ZoneOffset = 3600;  // station time 0 is 23:00 UTC on 1999-12-31
  EXPECT_EQ(NavTideValueAt(ahead, 0, value), kNavBeyondNodalTables);
  EXPECT_EQ(NavTideValueAt(ahead, 3600, value), kNavPredictionOk);
  NavNodalArray nodal;
  EXPECT_FALSE(NavComputeNodalArray(kNavNodalSpan + 99999999, nodal));
}

TEST(NavHarmonicTest, RelativeSpeeds) {
  const NavConstituentSet set =
      MakeSet(0, {{"K1", 1, 0}, {"M2", 1, 0}, {"SA", 1, 0}, {"M4", 1, 0}, {"S2", 1, 0}});
  // The result is a table row, not a position within the set, where M4 is at index 3.
  EXPECT_EQ(NavFastestConstituent(set), uint32_t(RowOf("M4")));
  NavRelativeSpeedSet speeds;
  NavRelativeSpeeds(set, NavFastestConstituent(set), speeds);
  const double m4 = 2 * 28.9841042;
  // Ratios follow the order of the set and are 16.16 fractions of the fastest speed, so M4 is
  // 65536 and M2 half of that. The speeds here are in degrees per hour; the tolerance is slightly
  // more than one unit of 1/65536.
  const double want[5] = {15.0410686 / m4, 28.9841042 / m4, 0.0410686 / m4, 1.0, 30.0 / m4};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(speeds.Ratio[i] / 65536.0, want[i], 2e-5) << i;
}

}  // namespace
