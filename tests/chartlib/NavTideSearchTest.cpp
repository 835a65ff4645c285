#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "PredictorTestSupport.h"
#include "chartlib/core/NavTideSearch.h"

namespace {

using namespace Orvane;
using predictor_test::Constant;
using predictor_test::ExactExtremes;
using predictor_test::ExactHeight;
using predictor_test::ExactSum;
using predictor_test::MakeSet;

constexpr uint32_t k2024 = 757382400;  // 2024-01-01 00:00 since 2000
constexpr uint32_t kHour = 3600;

// A long-period constituent phased so that its extreme (angle 0) falls at
// station time at.
NavConstituentSet LongPeriodAt(uint32_t at, int16_t z0, int16_t amplitude) {
  NavConstituentSet set = MakeSet(z0, {{"MF", amplitude, 0}});
  NavStationTerms terms;
  NavRefreshTerms(set, at, terms);
  // Choose g so that the angle at `at` is a whole turn.
  set.Entries[0].Phase = NavConstituentAngle(set.Entries[0].Index, terms.Phase[0], at) - 0x10000;
  return set;
}

TEST(NavTideSearchTest, CoarseStepsAndWindows) {
  auto c = std::make_unique<NavSearchContext>();
  // Slope exactly zero at the first 10800-s step: that step, kind from the
  // sign before (rising, so a high water).
  NavConstituentSet s2 = MakeSet(0, {{"S2", 1000, 90}});
  NavEventResult e = NavFindTideEvent(s2, 0, *c);
  EXPECT_EQ(e.Kind, kNavTideHigh);
  EXPECT_EQ(e.Time, 10800u);
  e = NavFindPrevTideEvent(s2, 10800 + 5000, *c);
  EXPECT_EQ(e.Kind, kNavTideHigh);
  EXPECT_NEAR(double(e.Time), 10800, 60);
  // Starting exactly at a high water: moved past it, the next is the low.
  s2.Entries[0].Phase = 0;
  e = NavFindTideEvent(s2, 0, *c);
  EXPECT_EQ(e.Kind, kNavTideLow);
  EXPECT_NEAR(double(e.Time), 21600, 60);

  // A maximum exactly at a 3600-s step of a stream that never turns:
  // labelled by the slope before it (rising: maximum flood).
  NavConstituentSet stream = MakeSet(2000, {{"S2", 1000, 0}});
  stream.Entries[0].Phase =
      int32_t(NavPhaseFraction(3600, kNavConstituentTable[1].Period, kNavConstituentTable[1].Scale));
  e = NavFindStreamEvent(stream, 0, *c);
  EXPECT_EQ(e.Kind, kNavStreamMaxFlood);
  EXPECT_EQ(e.Time, 3600u);

  // A stream maximum bracketed only after 30 hours is not used.
  e = NavFindStreamEvent(LongPeriodAt(k2024 + 30 * kHour + 1800, 3000, 1000), k2024, *c);
  EXPECT_EQ(e.Kind, kNavStreamNone);
  e = NavFindStreamEvent(LongPeriodAt(k2024 + 29 * kHour + 1800, 3000, 1000), k2024, *c);
  EXPECT_EQ(e.Kind, kNavStreamMaxFlood);
  EXPECT_NEAR(double(e.Time), k2024 + 29 * kHour + 1800, 60);
}

TEST(NavTideSearchTest, RotaryWindows) {
  auto c = std::make_unique<NavSearchContext>();
  // Speed is the first component alone: its extremes are the speed's.
  const auto station = [](uint32_t extremeAt) {
    NavRotaryStation s;
    s.Sets[0] = LongPeriodAt(extremeAt, 2000, 500);
    s.Sets[1] = MakeSet(0, {{"MF", 0, 0}});
    return s;
  };
  // Forward: gives up after 30 hours.
  NavRotaryStation s = station(k2024 + 35 * kHour);
  EXPECT_EQ(NavFindRotaryExtreme(s, k2024, *c).Kind, kNavStreamNone);
  s = station(k2024 + 20 * kHour);
  NavEventResult e = NavFindRotaryExtreme(s, k2024, *c);
  EXPECT_EQ(e.Kind, 0);
  EXPECT_NEAR(double(e.Time), k2024 + 20 * kHour, 60);
  // Backward: finds one 35 hours before, gives up after 40.
  s = station(k2024 - 35 * kHour);
  e = NavFindPrevRotaryExtreme(s, k2024, *c);
  EXPECT_EQ(e.Kind, 0);
  EXPECT_NEAR(double(e.Time), k2024 - 35 * kHour, 60);
  s = station(k2024 - 42 * kHour);
  EXPECT_EQ(NavFindPrevRotaryExtreme(s, k2024, *c).Kind, kNavStreamNone);
}

TEST(NavTideSearchTest, RotaryEventsAreClassifiedBySide) {
  // A stream flooding north-east and ebbing south-west, never quite still:
  // the major axis along 45°, a small cross component.
  NavRotaryStation s;
  s.DirectionOffset = 0;
  s.FloodDirection = 2700;
  s.EbbDirection = 13500;
  s.Sets[0] = MakeSet(0, {{"M2", 1000, 30}});
  s.Sets[1] = MakeSet(0, {{"M2", 1000, 30}, {"M2", 150, 120}});
  auto c = std::make_unique<NavSearchContext>();
  uint32_t t = k2024;
  int kinds[4] = {};
  for (int i = 0; i < 12; ++i) {
    const NavRotaryEvent e = NavNextRotaryEvent(s, t, *c);
    ASSERT_NE(e.Kind, kNavStreamNone) << i;
    ASSERT_GT(e.Time, t);
    ++kinds[e.Kind];
    if (e.Kind <= 1) {
      EXPECT_EQ(NavIsEbbDirection(e.Direction, s.FloodDirection, s.EbbDirection), e.Kind == 1) << i;
      EXPECT_GT(e.Speed, 1000);
    }
    const NavRotaryEvent back = NavPrevRotaryEvent(s, e.Time + 1, *c);
    EXPECT_EQ(back.Kind, e.Kind) << i;
    EXPECT_NEAR(double(back.Time), e.Time, 60) << i;
    t = e.Time;
  }
  for (int k = 0; k < 4; ++k) EXPECT_GE(kinds[k], 2) << k;
  EXPECT_EQ(NavStateForNextEvent(0), kNavStateFlood);
  EXPECT_EQ(NavStateForNextEvent(3), kNavStateFlood);
  EXPECT_EQ(NavStateForNextEvent(1), kNavStateEbb);
  EXPECT_EQ(NavStateForNextEvent(2), kNavStateEbb);
  EXPECT_EQ(NavStateForNextEvent(6), kNavStreamNone);
}

// Every high and low water of 30 days, searched forward and backward,
// against the turning points of the double sum.
void ExpectTideEventsMatch(const NavConstituentSet& set, uint32_t from) {
  const uint32_t to = from + 30 * 86400;
  const auto exact = ExactExtremes([&](uint32_t t) { return ExactHeight(set, t); }, from, to);
  ASSERT_GT(exact.size(), 50u);
  auto c = std::make_unique<NavSearchContext>();
  uint32_t t = from;
  for (size_t i = 0; i < exact.size(); ++i) {
    const NavEventResult e = NavFindTideEvent(set, t, *c);
    ASSERT_EQ(e.Kind, exact[i].Kind) << i;
    ASSERT_NEAR(double(e.Time), exact[i].Time, 60) << i;
    const NavEventResult back = NavFindPrevTideEvent(set, e.Time + 600, *c);
    EXPECT_EQ(back.Kind, exact[i].Kind) << i;
    EXPECT_NEAR(double(back.Time), exact[i].Time, 60) << i;
    t = e.Time + 600;
  }
}

TEST(NavTideSearchTest, TideEventsFollowTheDoubleSum) {
  ExpectTideEventsMatch(
      MakeSet(1500,
              {{"M2", 1500, 120}, {"S2", 500, 150}, {"K1", 800, 250}, {"O1", 600, 230}, {"M4", 120, 10}}),
      k2024 + 1234);
  ExpectTideEventsMatch(MakeSet(1000, {{"M2", 900, 20}, {"S2", 200, 50}, {"K1", 500, 300}, {"O1", 400, 280}}),
                        200 * 86400 + 5000);
}

TEST(NavTideSearchTest, StreamEventsFollowTheDoubleSum) {
  const NavConstituentSet set = MakeSet(200, {{"M2", 1800, 40}, {"S2", 600, 80}, {"M4", 250, 10}});
  const uint32_t from = k2024 + 777, to = from + 15 * 86400;
  const auto value = [&](uint32_t t) { return ExactHeight(set, t); };
  // Maxima of |flow| by the sign, slacks where the flow changes sign.
  struct Expected {
    uint8_t Kind;
    uint32_t Time;
  };
  std::vector<Expected> expected;
  for (const auto& x : ExactExtremes(value, from, to)) {
    const double v = value(x.Time);
    if (x.Kind == 0 && v > 0) expected.push_back({kNavStreamMaxFlood, x.Time});
    if (x.Kind == 1 && v < 0) expected.push_back({kNavStreamMaxEbb, x.Time});
  }
  for (uint32_t t = from; t < to; t += 30) {
    if ((value(t) > 0) != (value(t + 30) > 0))
      expected.push_back({uint8_t(value(t) > 0 ? kNavSlackBeforeEbb : kNavSlackBeforeFlood), t + 15});
  }
  std::sort(expected.begin(), expected.end(),
            [](const Expected& a, const Expected& b) { return a.Time < b.Time; });
  ASSERT_GT(expected.size(), 40u);
  auto c = std::make_unique<NavSearchContext>();
  uint32_t t = from;
  size_t matched = 0;
  for (const Expected& x : expected) {
    const NavEventResult e = NavFindStreamEvent(set, t, *c);
    // Extremes of the same sign that are not maxima (a dip within a flood)
    // are maxima for the search too; only compare the kinds both know.
    ASSERT_NE(e.Kind, kNavStreamNone);
    if (e.Kind == x.Kind && std::abs(double(e.Time) - x.Time) <= 60)
      ++matched;
    else
      ADD_FAILURE() << "expected kind " << int(x.Kind) << " at " << x.Time << ", found " << int(e.Kind)
                    << " at " << e.Time;
    t = std::max(e.Time, x.Time) + 600;
  }
  EXPECT_EQ(matched, expected.size());
  (void)ExactSum;
}

TEST(NavTideSearchTest, SearchesStopAtTheEndOfTheNodalTables) {
  const NavConstituentSet set = MakeSet(0, {{"M2", 1000, 0}});
  auto c = std::make_unique<NavSearchContext>();
  const uint32_t end = uint32_t(kNavNodalSpan);
  EXPECT_EQ(NavFindTideEvent(set, end + 100, *c).Kind, kNavTideNone);
  EXPECT_EQ(NavFindTideEvent(set, end - 3000, *c).Kind, kNavTideNone);
  EXPECT_EQ(NavFindStreamEvent(set, end - 100, *c).Kind, kNavStreamNone);
  EXPECT_EQ(NavFindTideEvent(set, 0xFFFFFF00u, *c).Kind, kNavTideNone);
  EXPECT_EQ(NavFindPrevTideEvent(set, 100, *c).Kind, kNavTideNone);
}

}  // namespace
