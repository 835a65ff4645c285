// The harmonic sum's arithmetic: which constituents take part, the phase
// offsets, the minute count of the year, the speed table and the year data.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/Maths.h"
#include "tides/HarmonicPredictor.h"
#include "tides/TideTestSupport.h"

namespace {

using tide_test::At;

// Checks the harmonic sum without a station file, against cosines and minute counts worked out by
// hand. SumOfOne gives one slot an amplitude, in arrays just long enough to reach it, so the
// result is that slot's term alone; it sets the predictor's argument before building the terms
// from it. The other tests cover what feeds such a sum: the minute count, the speed table and the
// year data that SetYearData puts into the predictor.
double SumOfOne(int slot, float amplitude, float phase, int32_t t, float argument = 0) {
  tHarmonicPredictor predictor;
  predictor.equilibriumArgument[slot] = argument;
  std::vector<float> a(size_t(slot + 1), 0.0f), p(size_t(slot + 1), 0.0f);
  a[size_t(slot)] = amplitude;
  p[size_t(slot)] = phase;
  const tHarmonicTerms terms(predictor, {0, slot + 1, a.data(), p.data()});
  return terms.Sum(t);
}

TEST(HarmonicTermsTest, OnlyAmplitudesBeyondTheCutOffTakePart) {
  // The limit goes by magnitude, so sign makes no difference: 1e-7 is still left out and 1.5e-7 is
  // in.
  struct tCase {
    float amplitude;
    bool takesPart;
  } cases[] = {{1e-7f, false},  {-1e-7f, false},  {0.0f, false},
               {1.5e-7f, true}, {-1.5e-7f, true}, {2.0f, true}};
  for (const tCase& c : cases) {
    tHarmonicPredictor predictor;
    const float phase = 0;
    const tHarmonicTerms terms(predictor, {0, 1, &c.amplitude, &phase});
    EXPECT_EQ(terms.Count(), c.takesPart ? 1 : 0) << c.amplitude;
  }
}

TEST(HarmonicTermsTest, ANegativePhaseOffsetTurnsOnceIntoTheCircle) {
  // B = argument − phase: −0.1 becomes 2π − 0.1, 0 stays 0; at t = 0 the
  // term is A cos(B).
  EXPECT_NEAR(SumOfOne(0, 1.0f, 0.1f, 0), std::cos(kTwoPi - 0.1), 1e-7);
  EXPECT_NEAR(SumOfOne(0, 1.0f, 0.0f, 0), 1.0, 1e-12);
  // Slots without a speed add a constant A cos(B).
  EXPECT_NEAR(SumOfOne(125, 2.0f, 0.0f, 5000, 0.5f), 2 * std::cos(0.5f), 1e-6);
}

TEST(HarmonicTermsTest, MTwoAloneFollowsItsSpeed) {
  EXPECT_NEAR(SumOfOne(0, 1.0f, 0.0f, 0), 1.0, 1e-12);
  // Time is in minutes and speed in radians per hour, so 360 minutes turn the term by 6 times
  // 0.5059, about 3.035 radians or 173.9 degrees, and the sum is near -0.994.
  EXPECT_NEAR(SumOfOne(0, 1.0f, 0.0f, 360), std::cos(0.505868049031117 * 6), 1e-9);
}

TEST(HarmonicTermsTest, TheMinuteCountStartsAtTheYearAndDropsSeconds) {
  for (int year : {2000, 2023, 2024}) {
    EXPECT_EQ(MinuteOfYear(At(year, 1, 1, 0, 0, 59), At(year, 1, 1)), 0) << year;
    EXPECT_EQ(MinuteOfYear(At(year, 1, 1, 0, 1, 0), At(year, 1, 1)), 1) << year;
  }
  // Of the second time just the year counts, so 1 June still counts from 1 January. 2024 is a leap
  // year, which makes its last minute 527039.
  EXPECT_EQ(MinuteOfYear(At(2024, 12, 31, 23, 59), At(2024, 6, 1)), 366 * 1440 - 1);
  // A span into the next year keeps counting from the first year's start.
  EXPECT_EQ(MinuteOfYear(At(2025, 1, 1, 0, 10), At(2024, 12, 31)), 366 * 1440 + 10);
}

// With year data the count starts at that year, whatever the first time:
// the day of 1 January searches from a minute before it on its own record.
TEST(HarmonicTermsTest, WithYearDataTheCountStartsAtTheRecordsYear) {
  tHarmonicPredictor predictor;
  // Before any year data is set, the second time decides the year the count starts from.
  EXPECT_EQ(predictor.MinuteOf(At(2024, 12, 31, 23, 59), At(2024, 12, 31, 23, 59)), 366 * 1440 - 1);
  tHarmonicYearRecord record;
  record.year = 2025;
  // A record needs all 128 slots filled, or SetYearData refuses it.
  record.pairs.assign(128, {1.0, 0.0});
  ASSERT_TRUE(predictor.SetYearData(record));
  // Times before the record's year count negative and round down: 30 seconds before midnight is
  // -1, where plain integer division would give 0 and merge it with the year's first minute.
  struct tCase {
    int32_t time;
    int32_t minute;
  } cases[] = {{At(2025, 1, 1), 0},
               {At(2025, 1, 1, 0, 0, 59), 0},
               {At(2024, 12, 31, 23, 59), -1},
               {At(2024, 12, 31, 23, 59, 30), -1},  // whole minutes down
               {At(2024, 12, 31, 23, 0), -60},
               {At(2026, 1, 1), 365 * 1440}};
  for (const tCase& c : cases) EXPECT_EQ(predictor.MinuteOf(c.time, At(2024, 12, 31)), c.minute) << c.time;
}

TEST(HarmonicTermsTest, ThePerMinuteAdvanceStaysOnTheFreshSum) {
  tHarmonicPredictor predictor;
  const tTideHarmonicsRecord h = tide_test::MixedTide();
  tHarmonicTerms terms(predictor, h.AsSet());
  const int32_t start = 200000;
  // Sets the running state to the first minute; after that AdvanceSum belongs to minute start + m
  // only while Advance is called once per step. The whole day of 1440 steps has to stay within
  // 1e-9 of the fresh sum, so rounding must not build up.
  terms.StartAdvance(start);
  for (int32_t m = 0; m < 1440; ++m, terms.Advance())
    ASSERT_NEAR(terms.AdvanceSum(), terms.Sum(start + m), 1e-9) << m;
}

TEST(HarmonicPredictorTest, TheSpeedTableHoldsTheConstituentsInOrder) {
  const tHarmonicPredictor predictor;
  // The table holds radians per hour, hence the division below. Slots 124 and 127 are expected to
  // have no speed.
  struct tCase {
    int slot;
    double degreesPerHour;
  } cases[] = {{0, 28.9841042},   {1, 30.0},         {3, 15.0410686},  {5, 13.9430356},
               {21, 0.0410686},   {35, 115.9364169}, {36, 58.9841042}, {37, 12.9271398},
               {99, 129.8887360}, {123, 12.8450026}, {124, 0},         {127, 0}};
  for (const tCase& c : cases)
    EXPECT_NEAR(predictor.speed[c.slot] / kRadiansPerDegree, c.degreesPerHour, 1e-6) << c.slot;
  EXPECT_EQ(predictor.speed[119], predictor.speed[120]);
}

TEST(HarmonicPredictorTest, YearDataSetsFactorsArgumentsAndTheFlag) {
  tHarmonicPredictor predictor;
  EXPECT_EQ(predictor.nodeFactor[7], 1.0f) << "without year data the constants stand alone";
  EXPECT_EQ(predictor.equilibriumArgument[7], 0.0f);
  tHarmonicYearRecord record;
  record.year = 2011;
  record.flag = 1;
  // Pair i is (1 + i / 1000, i / 100), so a slot can be told from its value: slot 7 has the factor
  // 1.007 and slot 127 the argument 1.27.
  for (int i = 0; i < kConstituentSlots; ++i) record.pairs.push_back({1 + i / 1000.0, i / 100.0});
  ASSERT_TRUE(predictor.SetYearData(record));
  EXPECT_EQ(predictor.year, 2011);
  EXPECT_TRUE(predictor.yearFlag);
  EXPECT_EQ(predictor.nodeFactor[7], 1.007f);
  EXPECT_EQ(predictor.equilibriumArgument[127], 1.27f);
  // Non-zero is not enough: 1 sets yearFlag, 2 clears it again.
  record.flag = 2;
  ASSERT_TRUE(predictor.SetYearData(record));
  EXPECT_FALSE(predictor.yearFlag);
  record.pairs.pop_back();
  // The new year makes a partial update visible: after the refusal the predictor must still say
  // 2011.
  record.year = 2012;
  EXPECT_FALSE(predictor.SetYearData(record)) << "127 pairs would leave a slot unset";
  EXPECT_EQ(predictor.year, 2011);
}

}  // namespace
