/*
 * Checks the moon phase table and the port tide model against fixed numbers and an independent
 * sum. Port() makes a station with one value for each of its fourteen groups; the tests change
 * single groups, then NavBuildPortModel turns the station and a packed date into a model. The
 * height and event calls read only that model, so it has to be built again after a station value
 * changes. The height test also expands the model into plain constituents, which gives it a second
 * way to reach the same tide.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "PredictorTestSupport.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavMoonPhases.h"
#include "chartlib/core/NavPackedDate.h"
#include "chartlib/core/NavPortModel.h"

namespace {

using namespace Orvane;

// 24 years of 365 days and six leap days (2000 to 2020) are 8766 days, and 8766 * 86400 =
// 757382400.
constexpr uint32_t kPortStart2024 = 757382400;  // 2024-01-01 00:00 since 2000

TEST(NavMoonPhasesTest, QuartersAndSearches) {
  // The first four quarters of 2000, to the second.
  const int64_t first[4] = {497648, 1172045, 1744856, 2361406};
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(NavMoonQuarterTime(k), first[k]) << k;
  struct Case {
    int64_t Since2000;
    bool Forward;
    bool Found;
    int32_t Quarter;
  };
  // 2523 is the last quarter the searches can return: forward from it finds nothing, while 400
  // days later a backward search still ends on it.
  const Case cases[] = {
      {0, true, true, 0},           // before the first estimate: quarter 0
      {first[0], true, true, 1},    // strictly after
      {first[1], false, true, 0},   // strictly before
      {first[0], false, false, 0},  // nothing before the first
      {first[2] - 1, true, true, 2},
      {NavMoonQuarterTime(2523), true, false, 0},  // nothing past the table's end
      {NavMoonQuarterTime(2523) + 86400 * 400, false, true, 2523},
      {NavMoonQuarterTime(1500), true, true, 1501},
      {NavMoonQuarterTime(1500), false, true, 1499},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Since2000);
    // Case times count from 2000 but the searches work in engine time, so the epoch is added here
    // and taken off again below.
    const NavMoonPhase p = c.Forward ? NavNextMoonPhase(c.Since2000 + kNavEngineEpoch)
                                     : NavPrevMoonPhase(c.Since2000 + kNavEngineEpoch);
    ASSERT_EQ(p.Found, c.Found);
    if (!c.Found) continue;
    EXPECT_EQ(p.Time - kNavEngineEpoch, NavMoonQuarterTime(c.Quarter));
    // Quarter 0 is a new moon and the phases repeat in fours, so quarter 1501 has phase 1 and 1499
    // has phase 3.
    EXPECT_EQ(p.Phase, c.Quarter % 4);
  }
  // Quarters follow each other a week apart.
  for (int32_t k = 1; k < kNavMoonQuarterCount; ++k) {
    const int64_t d = NavMoonQuarterTime(k) - NavMoonQuarterTime(k - 1);
    ASSERT_GT(d, 5 * 86400) << k;
    ASSERT_LT(d, 9 * 86400) << k;
  }
}

TEST(NavMoonPhasesTest, PhaseNearAndAgeOfTide) {
  int32_t date = 0, time = 0, phase = 0;
  // Packed dates read day, month, year: 310100 is 31 January 2000, still refused, while 10200 (1
  // February, its leading zero lost) is accepted.
  EXPECT_EQ(NavMoonPhaseNear(0, 310100, 120000, 1, date, time, phase), kNavDateBeforeTables);
  ASSERT_EQ(NavMoonPhaseNear(0, 10200, 0, -1, date, time, phase), kNavPredictionOk);
  // This is quarter 3 from the test above: 2361406 s is 27 days and 28606 s, which is 28 January
  // at 07:56:46.
  EXPECT_EQ(date, 280100);
  EXPECT_EQ(time, 75646);
  EXPECT_EQ(phase, kNavLastQuarter);
  ASSERT_EQ(NavMoonPhaseNear(3600, 10200, 0, 1, date, time, phase), kNavPredictionOk);
  EXPECT_EQ(phase, kNavNewMoon);
  // Day 32 fails in the date conversion, which has its own code apart from the one for dates
  // before the tables.
  EXPECT_EQ(NavMoonPhaseNear(0, 320100, 0, 1, date, time, phase), kNavDateConversionFailed);

  // Three days after the full moon of 2000-01-21 04:40:56, age 2 days: i = 1.
  const float values[10] = {2.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f};
  float v = 0;
  ASSERT_EQ(NavAgeOfTideValue(0, 240100, 40000, values, 10, v), kNavPredictionOk);
  // values[0] is the age and 11.0 sits at index 3, so with i = 1 the value is read at 2 + i.
  EXPECT_EQ(v, 11.0f);
  // Missing values are reported, never read past the block.
  EXPECT_EQ(NavAgeOfTideValue(0, 240100, 40000, values, 3, v), kNavValueMissing);
  const float negativeAge[4] = {-30.0f, 1, 2, 3};
  EXPECT_EQ(NavAgeOfTideValue(0, 240100, 40000, negativeAge, 4, v), kNavValueMissing);
}

// Groups 1 to 8 alternate phase in degrees and amplitude in metres for M2, S2, K1 and O1; group 0
// is the mean level in metres. A count of 1 means one value serves the whole year, so only month 0
// is filled.
NavPortStation Port(float m2, float s2, float k1, float o1) {
  NavPortStation s;
  const float v[14] = {1.8f, 40, m2, 75, s2, 200, k1, 310, o1, 0, 0, 0, 0, 0};
  for (int g = 0; g < 14; ++g) {
    s.Values[g][0] = v[g];
    s.Count[g] = 1;
  }
  return s;
}

TEST(NavPortModelTest, BuildsTheMonthsModel) {
  NavPortStation s = Port(1.2f, 0.4f, 0.25f, 0.18f);
  // M2's amplitude varies by month and is negative in March.
  s.VariationMask = 1u << 2;
  s.Count[2] = 12;
  for (int m = 0; m < 12; ++m) s.Values[2][m] = 1.0f + 0.01f * m;
  s.Values[2][2] = -0.5f;
  NavPortModel model;
  ASSERT_EQ(NavBuildPortModel(s, 150224, 0, 3600, model), kNavPredictionOk);
  // Metres are truncated to millimetres: 1.8f is 1.79999995.
  EXPECT_EQ(model.MeanLevel, 1799);
  // 150224 is in February, so month index 1 is used: 1.0f + 0.01f lies just under 1.01 and
  // truncates to 1009.
  EXPECT_EQ(model.Amplitude[kNavPortM2], 1009);
  // Phases are held in 65536ths of a turn: 40 / 360 * 65536 = 7281.8, here rounded and not
  // truncated as the metres are.
  EXPECT_EQ(model.Phase[kNavPortM2], 7282);  // 40 degrees
  EXPECT_EQ(model.ZoneDifference, 3600);
  // The station keeps a pointer to the caller's model and no copy, so the model must live as long
  // as it is reached through the station.
  EXPECT_EQ(s.Model, &model);
  ASSERT_EQ(NavBuildPortModel(s, 150324, 0, 0, model), kNavPredictionOk);
  // March holds -0.5, and a negative amplitude drops the constituent: amplitude and phase both
  // become 0, while S2 keeps its 400.
  EXPECT_EQ(model.Amplitude[kNavPortM2], 0);
  EXPECT_EQ(model.Phase[kNavPortM2], 0);
  EXPECT_EQ(model.Amplitude[kNavPortS2], 400);
  // A missing principal value is reported; missing shallow-water values read 0.
  s.Count[6] = 0;
  EXPECT_EQ(NavBuildPortModel(s, 150224, 0, 0, model), kNavValueMissing);
  s.Count[6] = 1;
  s.Count[10] = 0;
  EXPECT_EQ(NavBuildPortModel(s, 150224, 0, 0, model), kNavPredictionOk);
}

TEST(NavPortModelTest, HeightsAreTheInferredHarmonicSum) {
  NavPortStation s = Port(1.2f, 0.4f, 0.25f, 0.18f);
  s.Values[13][0] = 0.05f;
  NavPortModel model;
  ASSERT_EQ(NavBuildPortModel(s, 150224, 0, 0, model), kNavPredictionOk);
  auto sets = std::make_unique<NavPortSets>();
  NavExpandPortModel(model, *sets);
  // Starting from a copy of set 2 keeps that set's own Z0; sets 0 and 1 then add nothing but their
  // entries.
  auto all = std::make_unique<NavConstituentSet>(sets->Sets[2]);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < sets->Sets[k].Count; ++i) all->Entries[all->Count++] = sets->Sets[k].Entries[i];
  ASSERT_EQ(all->Count, kNavPortInferenceRows);
  std::vector<int32_t> ours(480), theirs(480);
  // 480 samples 180 s apart cover exactly one day. Both ways work in whole millimetres, hence the
  // tolerance of 2.
  ASSERT_EQ(NavPortHeights(model, kPortStart2024, 180, 480, ours.data()), kNavPredictionOk);
  ASSERT_EQ(NavTideSamples(*all, kPortStart2024, 180, 480, theirs.data()), kNavPredictionOk);
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], theirs[i], 2) << i;

  // Events against a minute scan of the same constituents summed in double.
  NavPortEvent events[8];
  ASSERT_EQ(NavPortEvents(model, kPortStart2024, 8, events), 8);
  for (const NavPortEvent& e : events) {
    uint32_t best = e.Time - 3600;
    double bestHeight = predictor_test::ExactHeight(*all, best);
    for (uint32_t t = e.Time - 3600; t <= e.Time + 3600; t += 60) {
      const double h = predictor_test::ExactHeight(*all, t);
      // Kind 0 is a high water and looks for the greatest height; otherwise the least is sought.
      // The strict comparison keeps the earliest of equal heights.
      if (e.Kind == 0 ? h > bestHeight : h < bestHeight) {
        best = t;
        bestHeight = h;
      }
    }
    // Times are unsigned, so without the cast an event before the scan's best minute would wrap to
    // a huge difference.
    EXPECT_LE(std::llabs(int64_t(e.Time) - best), 60) << e.Time;
    EXPECT_NEAR(e.Height, bestHeight, 2);
  }
  // High and low waters alternate.
  for (int i = 1; i < 8; ++i) EXPECT_NE(events[i].Kind, events[i - 1].Kind);
}

TEST(NavPortModelTest, ShallowWaterTermsAndLimits) {
  NavPortStation s = Port(1.2f, 0.4f, 0.25f, 0.18f);
  s.Values[10][0] = 0.1f;  // f4
  NavPortModel with, without;
  ASSERT_EQ(NavBuildPortModel(s, 150224, 0, 0, with), kNavPredictionOk);
  s.Values[10][0] = 0;
  ASSERT_EQ(NavBuildPortModel(s, 150224, 0, 0, without), kNavPredictionOk);
  int32_t most = 0;
  for (uint32_t t = kPortStart2024; t < kPortStart2024 + 86400; t += 600)
    most = std::max(most, std::abs(NavPortHeight(with, t) - NavPortHeight(without, t)));
  // R is up to about 1.6 m: the quarter-diurnal term reaches f4 R^2.
  EXPECT_GT(most, 100);
  // Here R is at most 1.2 + 0.4 = 1.6, and 0.1 * 1.6 * 1.6 = 0.256 m, so the two models should
  // differ by no more than about 256 mm.
  EXPECT_LT(most, 300);
  // Nothing is predicted past the nodal tables.
  int32_t h = 0;
  EXPECT_EQ(NavPortHeights(without, uint32_t(kNavNodalSpan + 100), 60, 1, &h), kNavBeyondNodalTables);
  // An event search returns no status, so running past the tables shows as Kind 6.
  EXPECT_EQ(NavFindPortEvent(without, uint32_t(kNavNodalSpan + 100)).Kind, 6);
}

}  // namespace
