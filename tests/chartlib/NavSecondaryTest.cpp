#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "PredictorTestSupport.h"
#include "chartlib/core/NavSecondary.h"

namespace {

using namespace Orvane;
using predictor_test::MakeSet;

constexpr uint32_t kSecondaryStart2024 = 757382400;  // 2024-01-01 00:00 since 2000

NavConstituentSet SecondaryReference() {
  return MakeSet(1500,
                 {{"M2", 1200, 40}, {"S2", 400, 75}, {"K1", 250, 200}, {"O1", 180, 310}, {"N2", 230, 20}});
}

TEST(NavSecondaryTest, WeightsAndPerEventCorrections) {
  auto ring = std::make_unique<NavEventRing>();
  NavTideCorrections c;
  c.HighTimeDifference = 1200;
  c.LowTimeDifference = -600;
  NavRingInitTide(*ring, c);
  ring->Low = -800;
  ring->High = 1000;
  struct Case {
    int32_t Value;
    NavFixed Weight;
    int32_t Correction;
  };
  const Case cases[] = {{1000, kNavFixedOne, 1200},  // at the high level: the high-water difference
                        {-800, 0, -600},             // at the low level: the low-water difference
                        {500, 49152, 750},           // midway to the high level: 0.75
                        {-400, 16384, -150},         // midway to the low level: 0.25
                        {5000, kNavFixedOne, 1200},
                        {-5000, 0, -600}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Value);
    EXPECT_EQ(NavLevelWeight(k.Value, *ring), k.Weight);
    NavRingEvent e;
    e.Value = k.Value;
    EXPECT_EQ(NavTideTimeCorrection(*ring, e), k.Correction);
  }
  // Speed weights run from the low to the high level; a collapsed window is 0.5.
  EXPECT_EQ(NavSpeedWeight(100, *ring), NavFixed(NavFraction16(900, 1800)));
  ring->Low = ring->High = 10;
  EXPECT_EQ(NavSpeedWeight(10, *ring), 0);
}

TEST(NavSecondaryTest, TimeOffsetHoldsWhereCorrectedTimesMeet) {
  auto ring = std::make_unique<NavEventRing>();
  ring->Previous = 5;
  ring->Current = 6;
  ring->Slots[5] = {1000, 1600, 0, 0, 0};
  ring->Slots[6] = {23000, 23600, 1, 0, 0};
  EXPECT_EQ(NavRingTimeOffset(*ring, 12600), 600);
  // Differences that cross make the corrected times meet: the last offset holds.
  ring->Slots[6].Corrected = 1600;
  EXPECT_EQ(NavRingTimeOffset(*ring, 12600), 600);
  // A ring that stopped long ago: the product of the spans exceeds 32 bits.
  ring->Slots[6] = {23000, 23600, 1, 0, 0};
  const int64_t far = 1600 + int64_t(3) * 86400 * 365;
  EXPECT_EQ(NavRingTimeOffset(*ring, far), 600);
}

TEST(NavSecondaryTest, RotaryDirectionBlendsAndAnswersSouthWithoutEvents) {
  auto ring = std::make_unique<NavEventRing>();
  NavStreamCorrections c;
  NavRingInitRotary(*ring, c);
  ring->Previous = 5;
  ring->Current = 6;
  ring->Slots[5] = {0, 0, 3, 0, 0};           // slack before ebb, heading 0
  ring->Slots[6] = {3600, 3600, 0, 0, 5400};  // flood maximum heading 90 degrees
  // The reference at the maximum's direction takes the secondary's flood.
  EXPECT_EQ(NavRotaryDirection(*ring, 1200, 12000, 5400), 1200);
  ring->Slots[6].Kind = kNavStreamNone;
  EXPECT_EQ(NavRotaryDirection(*ring, 1200, 12000, 5400), 10800);
}

// With no differences and ratios of 1 a secondary is its reference.
TEST(NavSecondaryTest, NeutralCorrectionsReproduceTheReference) {
  const NavConstituentSet reference = SecondaryReference();
  NavTideCorrections c;
  c.Reference = &reference;
  std::vector<int32_t> ours(480), theirs(480);
  ASSERT_EQ(NavSecondaryTideSamples(c, kSecondaryStart2024, 180, 480, ours.data()), kNavPredictionOk);
  ASSERT_EQ(NavTideSamples(reference, kSecondaryStart2024, 180, 480, theirs.data()), kNavPredictionOk);
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i], 1) << i;

  NavSecondaryEvent events[8];
  ASSERT_EQ(NavSecondaryTideEvents(c, kSecondaryStart2024, 8, events), 8);
  NavSearchContext search;
  uint32_t from = kSecondaryStart2024;
  for (const NavSecondaryEvent& e : events) {
    const NavEventResult r = NavFindTideEvent(reference, from, search);
    EXPECT_EQ(e.Kind, r.Kind);
    EXPECT_LE(std::llabs(e.Time - int64_t(r.Time)), 60);
    from = r.Time + 10800;
  }

  NavConstituentSet stream = MakeSet(0, {{"M2", 1500, 10}, {"S2", 500, 50}, {"K1", 120, 80}});
  NavStreamCorrections sc;
  sc.Reference = &stream;
  ASSERT_EQ(NavSecondaryStreamSamples(sc, kSecondaryStart2024, 180, 480, ours.data()), kNavPredictionOk);
  ASSERT_EQ(NavCurrentSamples(stream, kSecondaryStart2024, 180, 480, theirs.data()), kNavPredictionOk);
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i], 1) << i;
}

// Constant differences: the curve is the reference shifted and scaled.
TEST(NavSecondaryTest, ConstantDifferencesShiftAndScale) {
  const NavConstituentSet reference = SecondaryReference();
  NavTideCorrections c;
  c.Reference = &reference;
  c.HighTimeDifference = c.LowTimeDifference = 2700;
  c.HighHeightDifference = c.LowHeightDifference = -120;
  c.HighRatio = c.LowRatio = 3 * kNavFixedOne / 2;
  std::vector<int32_t> ours(480), theirs(480);
  ASSERT_EQ(NavSecondaryTideSamples(c, kSecondaryStart2024, 180, 480, ours.data()), kNavPredictionOk);
  ASSERT_EQ(NavTideSamples(reference, kSecondaryStart2024 - 2700, 180, 480, theirs.data()), kNavPredictionOk);
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], std::lround(theirs[i] * 1.5) - 120, 2) << i;

  NavSecondaryEvent events[6];
  ASSERT_EQ(NavSecondaryTideEvents(c, kSecondaryStart2024 + 7200, 6, events), 6);
  NavSearchContext search;
  for (const NavSecondaryEvent& e : events) {
    const NavEventResult r = NavFindTideEvent(reference, uint32_t(e.Time - 2700 - 1800), search);
    EXPECT_EQ(e.Kind, r.Kind);
    EXPECT_LE(std::llabs(e.Time - (int64_t(r.Time) + 2700)), 60);
  }
}

TEST(NavSecondaryTest, StreamEventsInsertSlacksOnlyWhereTheSignChanges) {
  NavConstituentSet stream = MakeSet(0, {{"M2", 1500, 10}, {"S2", 300, 50}});
  NavStreamCorrections sc;
  sc.Reference = &stream;
  sc.FloodTimeDifference = sc.EbbTimeDifference = 1800;
  sc.SlackBeforeFloodDifference = sc.SlackBeforeEbbDifference = 1800;
  NavSecondaryEvent events[12];
  const int32_t n = NavSecondaryStreamEvents(sc, kSecondaryStart2024, 12, events);
  ASSERT_EQ(n, 12);
  std::vector<int32_t> curve(1);
  for (int32_t i = 0; i < n; ++i) {
    const NavSecondaryEvent& e = events[i];
    if (e.Kind == kNavSlackBeforeFlood || e.Kind == kNavSlackBeforeEbb) {
      // The slack lies where the reference, shifted, changes sign: within a minute.
      ASSERT_LT(i + 1, n);
      EXPECT_EQ(events[i + 1].Kind, e.Kind == kNavSlackBeforeFlood ? kNavStreamMaxFlood : kNavStreamMaxEbb);
      int32_t before = 0, after = 0;
      NavCurrentValueAt(stream, uint32_t(e.Time - 1800 - 60), before);
      NavCurrentValueAt(stream, uint32_t(e.Time - 1800 + 60), after);
      EXPECT_FALSE(NavSameSign(before, after)) << e.Time;
    } else {
      ASSERT_TRUE(e.Kind == kNavStreamMaxFlood || e.Kind == kNavStreamMaxEbb);
      EXPECT_EQ(e.Value > 0, e.Kind == kNavStreamMaxFlood);
    }
  }
  // A stream that never turns has maxima and minima of one sign and no slack.
  NavConstituentSet steady = MakeSet(2000, {{"M2", 500, 10}});
  sc.Reference = &steady;
  const int32_t steadyCount = NavSecondaryStreamEvents(sc, kSecondaryStart2024, 6, events);
  ASSERT_EQ(steadyCount, 6);
  for (int32_t i = 0; i < steadyCount; ++i) {
    EXPECT_NE(events[i].Kind, kNavSlackBeforeFlood);
    EXPECT_NE(events[i].Kind, kNavSlackBeforeEbb);
  }
}

}  // namespace
