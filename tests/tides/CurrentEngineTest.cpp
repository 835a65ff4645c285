// The current engine on records made in the test: one-axis values and
// their searches, the minute series and what is read off it, two-component
// speeds, bearings and events, subordinate stations, the current at a time
// and the day.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "tides/CurrentEngine.h"
#include "tides/CurrentTestSupport.h"
#include "tides/TideTestSupport.h"

namespace {

using current_test::MixedCurrent;
using current_test::OneAxis;
using current_test::TwoAxes;
using tide_test::At;

// S2 alone (30 degrees an hour): rising through zero at 10:00:20 and
// peaking at 13:00:20 on 2 January 2024, so minute 10:00 is the last
// before the flood and 13:00 the peak.
tCurrentHarmonicsRecord PeakAtOne(double amplitude = 1.0) {
  return OneAxis(0, {{1, {amplitude, 30 + 1.0 / 6}}}, 10, 190);
}

// The value the searches compare, summed as the engine does.
double V(const tCurrentPredictor& predictor, const tCurrentHarmonicsRecord& h, int32_t minute) {
  const tHarmonicTerms terms(predictor, h.Axis1());
  return h.datum + terms.Sum(minute);
}

TEST(CurrentEngineTest, OneAxisSearchesFindFloodBeginsThenTheMaximum) {
  const tCurrentPredictor predictor;
  const tCurrentHarmonicsRecord h = PeakAtOne();
  const int32_t from = At(2024, 1, 2, 8);

  const auto begins = predictor.FindNextAxialEvent(h, from);
  ASSERT_TRUE(begins);
  EXPECT_EQ(begins->kind, kCurrentFloodBegins);
  EXPECT_EQ(begins->time, At(2024, 1, 2, 10));
  EXPECT_EQ(begins->speed, 0);
  EXPECT_EQ(begins->direction, 10);
  const auto peak = predictor.FindNextAxialEvent(h, begins->time + 60);
  ASSERT_TRUE(peak);
  EXPECT_EQ(peak->kind, kCurrentMaxFlood);
  EXPECT_EQ(peak->time, At(2024, 1, 2, 13));
  EXPECT_NEAR(peak->speed, 1.0, 1e-4);

  const tCurrentEventList window = predictor.FindAxialEvents(h, from, At(2024, 1, 2, 14));
  ASSERT_EQ(window.size(), 2u);
  EXPECT_EQ(window[0].kind, kCurrentFloodBegins);
  EXPECT_EQ(window[0].time, At(2024, 1, 2, 10));
  EXPECT_EQ(window[1].kind, kCurrentMaxFlood);
  EXPECT_EQ(window[1].time, At(2024, 1, 2, 13));

  // Backwards from 14:00 the peak comes first, then (from just before it)
  // the turn to flood: the first minute that is no longer ebbing.
  const auto back = predictor.FindPreviousAxialEvent(h, At(2024, 1, 2, 14));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, kCurrentMaxFlood);
  EXPECT_EQ(back->time, At(2024, 1, 2, 13));
  const auto turn = predictor.FindPreviousAxialEvent(h, At(2024, 1, 2, 12));
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->kind, kCurrentFloodBegins);
  EXPECT_EQ(turn->time, At(2024, 1, 2, 10, 1));
}

TEST(CurrentEngineTest, AWindowDropsAnEventDetectedPastItsEnd) {
  const tCurrentPredictor predictor;
  const tCurrentHarmonicsRecord h = PeakAtOne();
  const int32_t from = At(2024, 1, 2, 8);
  // The peak at 13:00 is detected at 13:00, one minute past a widened end
  // of 12:59.
  EXPECT_EQ(predictor.FindAxialEvents(h, from, At(2024, 1, 2, 12, 58)).size(), 1u);
  EXPECT_EQ(predictor.FindAxialEvents(h, from, At(2024, 1, 2, 12, 59)).size(), 2u);
  EXPECT_TRUE(predictor.FindAxialEvents(h, from, from - 120).empty());
}

TEST(CurrentEngineTest, TheSignedRootIsReportedButNotSearched) {
  const tCurrentPredictor predictor;
  tCurrentHarmonicsRecord h = PeakAtOne(4.0);
  h.signedRoot = true;
  const tCurrentEvent flood = predictor.AxialCurrentAt(h, At(2024, 1, 2, 13));
  EXPECT_EQ(flood.kind, kCurrentFlood);
  EXPECT_NEAR(flood.speed, 2.0, 1e-3);
  EXPECT_EQ(flood.direction, 10);
  // Ebbing at 07:00 (a quarter period before the turn): 4 · cos(−180° +
  // 1/6°) under the root, signed.
  const tCurrentEvent ebb = predictor.AxialCurrentAt(h, At(2024, 1, 2, 7, 0, 20));
  EXPECT_EQ(ebb.kind, kCurrentEbb);
  EXPECT_NEAR(ebb.speed, -2.0, 1e-3);
  EXPECT_EQ(ebb.direction, 190);
  const auto peak = predictor.FindNextAxialEvent(h, At(2024, 1, 2, 11));
  ASSERT_TRUE(peak);
  EXPECT_NEAR(peak->speed, 4.0, 1e-3);
  const tCurrentSampleArray series = predictor.CurrentSeries(h, At(2024, 1, 2, 13), At(2024, 1, 2, 13, 1));
  ASSERT_EQ(series.size(), 1u);
  EXPECT_NEAR(series[0].speed, 2.0, 1e-3);
}

TEST(CurrentEngineTest, ASeriesHasOneSampleForEveryWholeMinute) {
  const tCurrentPredictor predictor;
  const tCurrentHarmonicsRecord h = PeakAtOne();
  const int32_t day = At(2024, 1, 2);
  struct {
    int32_t Length, Samples;
  } const cases[] = {{86400, 1440}, {86399, 1439}, {59, 0}, {0, 0}, {-3600, 0}};
  for (const auto& c : cases) {
    const tCurrentSampleArray series = predictor.CurrentSeries(h, day, day + c.Length);
    ASSERT_EQ(int32_t(series.size()), c.Samples) << c.Length;
    if (series.empty()) continue;
    EXPECT_EQ(series.back().time, day + 60 * (c.Samples - 1));
    for (const tCurrentEvent& s : series) ASSERT_GE(s.speed, 0) << "one-axis samples carry magnitudes";
  }
  // Ebb samples are kind 1 with the ebb direction.
  const tCurrentSampleArray ebb = predictor.CurrentSeries(h, At(2024, 1, 2, 7), At(2024, 1, 2, 7, 1));
  EXPECT_EQ(ebb[0].kind, kCurrentEbb);
  EXPECT_EQ(ebb[0].direction, 190);
}

// Every event of a three-day window against a scan of every minute by the
// tests' own definitions, from two starts (one across the new year).
TEST(CurrentEngineTest, WindowEventsAgreeWithAMinuteScan) {
  const tCurrentPredictor predictor;
  const tCurrentHarmonicsRecord h = MixedCurrent();
  for (const int32_t start : {At(2024, 3, 5, 7, 30), At(2023, 12, 30, 2, 0)}) {
    const int32_t end = start + 3 * 86400;
    const tCurrentEventList found = predictor.FindAxialEvents(h, start, end);
    const int32_t t1 = start - 60;
    const int32_t d = MinuteOfYear(t1, t1), e = MinuteOfYear(end + 60, t1);
    tCurrentEventList expected;
    for (int32_t m = d; m <= e; ++m) {
      const double before = V(predictor, h, m - 1), now = V(predictor, h, m), after = V(predictor, h, m + 1);
      int32_t kind = kCurrentNothing;
      if (now >= before && after < now) kind = kCurrentMaxFlood;
      if (now <= before && after > now) kind = kCurrentMaxEbb;
      if (now <= 0 && after > 0) kind = kCurrentFloodBegins;
      if (now >= 0 && after < 0) kind = kCurrentEbbBegins;
      if (kind != kCurrentNothing) expected.push_back({kind, 0, 0, t1 + (m - d) * 60});
    }
    ASSERT_GE(expected.size(), 20u);
    // The scan may open with an event the search's start kind does not seek.
    if (!found.empty() && expected[0].kind != found[0].kind) expected.erase(expected.begin());
    ASSERT_EQ(found.size(), expected.size()) << start;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].kind, expected[i].kind) << i;
      EXPECT_EQ(found[i].time, expected[i].time) << i;
    }
  }
}

TEST(CurrentEngineTest, EventsReadOffASeriesMatchTheSearch) {
  const tCurrentPredictor predictor;
  const tCurrentHarmonicsRecord h = MixedCurrent();
  const int32_t day = At(2024, 3, 5);
  const tCurrentSampleArray series = predictor.CurrentSeries(h, day, day + 86400);
  const tCurrentEventList scanned = predictor.ScanCurrentEvents(h, series);
  const tCurrentEventList searched = predictor.FindAxialEvents(h, day + 60, day + 86400 - 120);
  ASSERT_GE(scanned.size(), 6u);
  ASSERT_EQ(scanned.size(), searched.size());
  for (size_t i = 0; i < scanned.size(); ++i) {
    EXPECT_EQ(scanned[i].kind, searched[i].kind) << i;
    EXPECT_EQ(scanned[i].time, searched[i].time) << i;
  }
}

TEST(CurrentEngineTest, BearingsOfTwoComponents) {
  const tCurrentPredictor predictor;
  struct {
    int32_t Mode, Flood;
    double U, W, Bearing, Speed;
  } const cases[] = {
      {1, 0, 1, 0, 360, 1}, {1, 0, 0, 1, 90, 1},   {1, 0, -1, 0, 180, 1},
      {1, 0, 0, 0, 0, 0},   {1, 0, 0, -1, 270, 1}, {1, 0, 1, 1, 45, std::sqrt(2)},
      {2, 90, 1, 0, 90, 1}, {3, 90, 1, 0, 360, 1}, {2, 90, 0, 1, 180, 1},
  };
  for (const auto& c : cases) {
    const tCurrentHarmonicsRecord h = TwoAxes(c.Mode, c.U, {}, c.W, {}, c.Flood, c.Flood + 180);
    const tCurrentEvent value = predictor.VectorCurrentAt(h, At(2024, 5, 1));
    EXPECT_EQ(value.kind, kCurrentNothing);
    EXPECT_NEAR(value.direction, c.Bearing, 1e-4) << c.Mode << " " << c.U << "," << c.W;
    EXPECT_NEAR(value.speed, c.Speed, 1e-6) << c.Mode << " " << c.U << "," << c.W;
  }
}

// A current along 360 that swings from flood to ebb, or one that only
// slackens to 0.8 knots 5 degrees from its flood bearing.
TEST(CurrentEngineTest, AMinimumThatKeepsTheFloodBearingIsNoSlack) {
  const tCurrentPredictor predictor;
  const int32_t from = At(2024, 4, 1), to = from + 2 * 86400;
  const tCurrentEventList reversing =
      predictor.FindVectorEvents(TwoAxes(1, 0, {{0, {1.2, 0}}}, 0, {}, 0, 180), from, to);
  int32_t kinds[8] = {};
  for (const tCurrentEvent& e : reversing) ++kinds[e.kind];
  EXPECT_GE(kinds[kCurrentMaxFlood], 3);
  EXPECT_GE(kinds[kCurrentMaxEbb], 3);
  EXPECT_GE(kinds[kCurrentEbbBegins], 3);
  EXPECT_GE(kinds[kCurrentFloodBegins], 3);
  for (const tCurrentEvent& e : reversing)
    if (e.kind == kCurrentEbbBegins || e.kind == kCurrentFloodBegins) {
      EXPECT_LT(e.speed, 0.02);
    }

  const tCurrentEventList steady =
      predictor.FindVectorEvents(TwoAxes(1, 1.2, {{0, {0.4, 0}}}, 0, {}, 5, 185), from, to);
  ASSERT_GE(steady.size(), 3u);
  for (const tCurrentEvent& e : steady) {
    EXPECT_EQ(e.kind, kCurrentMaxFlood) << e.time;
    EXPECT_NEAR(e.speed, 1.6, 1e-3);
  }
}

// An ellipse with its long axis along 360/180 turning clockwise; with
// flood 100 and ebb 200 the search starts at bearing 95 seeking a flood
// maximum, which is reached at bearing 180.
TEST(CurrentEngineTest, AMaximumNearerTheEbbIsAnEbb) {
  const tCurrentPredictor predictor;
  const double start = 90 + 0.05 / kRadiansPerDegree;
  const tCurrentHarmonicsRecord h = TwoAxes(1, 0, {{1, {2, -start}}}, 0, {{1, {1, 90 - start}}}, 100, 200);
  const int32_t from = At(2024, 1, 2);
  EXPECT_NEAR(predictor.VectorCurrentAt(h, from).direction, 95.7, 0.1);
  const auto event = predictor.FindNextVectorEvent(h, from);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->kind, kCurrentMaxEbb);
  EXPECT_NEAR(event->direction, 180, 0.5);
  EXPECT_NEAR(event->speed, 2, 1e-3);
  EXPECT_NEAR(event->time - from, 174 * 60, 120);
}

// A weak reversing current (0.2 knots) whose window opens three minutes
// before a slack: the start state waits for the speed to reach 0.01, after
// the turn, and the first event is the maximum flood.
TEST(CurrentEngineTest, AWindowOpeningInSlackWaterTakesItsStateAfterIt) {
  const tCurrentPredictor predictor;
  // u = 0.2 cos(30°/h · t − 90°): zero at 00:00 of 2 January, flooding after.
  const tCurrentHarmonicsRecord h = TwoAxes(1, 0, {{1, {0.2, 90}}}, 0, {}, 0, 180);
  const int32_t slack = At(2024, 1, 2);
  EXPECT_LT(predictor.VectorCurrentAt(h, slack - 180).speed, 0.01);
  const tCurrentEventList events = predictor.FindVectorEvents(h, slack - 180, slack + 6 * 3600);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].kind, kCurrentMaxFlood);
  EXPECT_NEAR(events[0].time - slack, 3 * 3600, 120);
}

TEST(CurrentEngineTest, ATwoComponentStateIsSignedByTheEventsAround) {
  const tCurrentPredictor predictor;
  const tCurrentHarmonicsRecord h = TwoAxes(1, 0, {{1, {1.5, 90}}}, 0, {}, 0, 180);
  const tCurrentEvent flood = predictor.VectorCurrentStateAt(h, At(2024, 1, 2, 2));
  EXPECT_EQ(flood.kind, kCurrentFlood);
  EXPECT_NEAR(flood.speed, 1.5 * std::sin(kPi / 3), 1e-3);
  const tCurrentEvent ebb = predictor.VectorCurrentStateAt(h, At(2024, 1, 2, 8));
  EXPECT_EQ(ebb.kind, kCurrentEbb);
  EXPECT_NEAR(ebb.speed, -1.5 * std::sin(kPi / 3), 1e-3);
  EXPECT_NEAR(ebb.direction, 180, 1e-3);
  // The series' samples signed the same way.
  const int32_t day = At(2024, 1, 2);
  tCurrentSampleArray samples = predictor.CurrentSeries(h, day, day + 86400);
  predictor.SignCurrentSamples(h, predictor.CurrentEventsAround(h, day, day + 86400), samples);
  EXPECT_EQ(samples[120].kind, kCurrentFlood);
  EXPECT_GT(samples[120].speed, 1);
  EXPECT_EQ(samples[480].kind, kCurrentEbb);
  EXPECT_LT(samples[480].speed, -1);
}

// A current that never turns: every search spends its steps. Nothing is
// invented from the empty answers.
TEST(CurrentEngineTest, SearchesThatFindNothingGiveNoEvent) {
  const tCurrentPredictor predictor;
  const int32_t t = At(2024, 6, 1, 12);
  const tCurrentHarmonicsRecord still = TwoAxes(1, 0.5, {}, 0, {}, 0, 180);
  EXPECT_FALSE(predictor.FindNextVectorEvent(still, t));
  EXPECT_TRUE(predictor.CurrentEventsAround(still, t, t).empty());
  EXPECT_EQ(predictor.VectorCurrentStateAt(still, t).kind, kCurrentNothing);
  tCurrentSampleArray samples = predictor.CurrentSeries(still, t, t + 600);
  predictor.SignCurrentSamples(still, {}, samples);
  for (const tCurrentEvent& s : samples) EXPECT_EQ(s.kind, kCurrentNothing);

  const tCurrentHarmonicsRecord steady = OneAxis(0.7, {});
  EXPECT_FALSE(predictor.FindNextAxialEvent(steady, t));
  EXPECT_FALSE(predictor.FindPreviousAxialEvent(steady, t));
  tCurrentStationRecord station = current_test::Subordinate();
  EXPECT_EQ(predictor.StationCurrentAt(station, steady, t).kind, kCurrentNothing);
  const tCurrentDay day = predictor.BuildCurrentDay(station, steady, t, 0, 651);
  EXPECT_TRUE(day.events.empty());
  EXPECT_TRUE(day.curve.empty());
}

TEST(CurrentEngineTest, ASubordinateWithoutDifferencesKeepsItsReferencesEvents) {
  const tCurrentPredictor predictor;
  const tCurrentHarmonicsRecord h = MixedCurrent();
  const int32_t from = At(2024, 3, 5), to = At(2024, 3, 6);
  tCurrentStationRecord station = current_test::Subordinate();
  const tCurrentEventList reference = predictor.CurrentEventsAround(h, from, to);
  const tCurrentEventList corrected = predictor.SubordinateCurrentEventsAround(station, h, from, to);
  ASSERT_EQ(corrected.size(), reference.size());
  for (size_t i = 0; i < reference.size(); ++i) {
    EXPECT_EQ(corrected[i].kind, reference[i].kind);
    EXPECT_EQ(corrected[i].time, reference[i].time);
    const bool maximum = reference[i].kind == kCurrentMaxFlood || reference[i].kind == kCurrentMaxEbb;
    EXPECT_EQ(corrected[i].speed, maximum ? reference[i].speed : 0);
    EXPECT_EQ(corrected[i].direction,
              reference[i].kind == kCurrentMaxFlood ? 40 : (reference[i].kind == kCurrentMaxEbb ? 220 : 0));
  }
  // The day's curve is the half-sine through those events, not the harmonic
  // curve: at a maximum's minute it holds the maximum, and a quarter of the
  // way to the next slack sin(45°) of the way down.
  const tCurrentDay day = predictor.BuildCurrentDay(station, h, from, 0, 1440);
  ASSERT_EQ(day.curve.size(), 1440u);
  for (size_t i = 0; i + 1 < day.events.size(); ++i) {
    const tCurrentEvent& e = day.events[i];
    if (e.kind != kCurrentMaxFlood || e.time >= to) continue;
    const tCurrentEvent& point = day.curve[size_t((e.time - from) / 60)];
    EXPECT_EQ(point.kind, kCurrentFlood);
    EXPECT_NEAR(point.speed, e.speed, 1e-4);
    const tCurrentEvent& slack = day.events[i + 1];
    const int32_t quarter = e.time + (slack.time - e.time) / 4 / 60 * 60;
    const double f = double(quarter - e.time) / (slack.time - e.time);
    const double expected = e.speed * (1 - (std::sin(kPi * f - kHalfPi) + 1) / 2);
    if (quarter < to) {
      EXPECT_NEAR(day.curve[size_t((quarter - from) / 60)].speed, expected, 1e-4);
    }
  }
}

TEST(CurrentEngineTest, SubordinateDifferencesMoveTheirKindOfEvent) {
  const tCurrentPredictor predictor;
  const tCurrentHarmonicsRecord h = MixedCurrent();
  const int32_t from = At(2024, 3, 5), to = At(2024, 3, 6);
  const tCurrentEventList reference =
      predictor.SubordinateCurrentEventsAround(current_test::Subordinate(), h, from, to);
  struct {
    int32_t Kind, Hours, Minutes, Shift;
    float Factor;
  } const cases[] = {
      {kCurrentMaxEbb, -1, -30, -5400, 0.5f}, {kCurrentMaxEbb, -1, 30, -1800, 1.0f},
      {kCurrentMaxFlood, 2, 0, 7200, 1.5f},   {kCurrentFloodBegins, 0, -45, -2700, 1.0f},
      {kCurrentEbbBegins, 0, 20, 1200, 1.0f},
  };
  for (const auto& c : cases) {
    tCurrentStationRecord station = current_test::Subordinate();
    int32_t* hours = &station.maxEbbHours;
    int32_t* minutes = &station.maxEbbMinutes;
    if (c.Kind == kCurrentMaxFlood) hours = &station.maxFloodHours, minutes = &station.maxFloodMinutes;
    if (c.Kind == kCurrentFloodBegins)
      hours = &station.floodBeginsHours, minutes = &station.floodBeginsMinutes;
    if (c.Kind == kCurrentEbbBegins) hours = &station.ebbBeginsHours, minutes = &station.ebbBeginsMinutes;
    *hours = c.Hours;
    *minutes = c.Minutes;
    station.ebbSpeedFactor = station.floodSpeedFactor = c.Factor;
    // The search is widened by the largest difference, so the lists are
    // compared by the reference's events found in both.
    const tCurrentEventList moved = predictor.SubordinateCurrentEventsAround(station, h, from, to);
    int32_t matched = 0;
    for (const tCurrentEvent& r : reference) {
      if (r.kind != c.Kind) continue;
      for (const tCurrentEvent& m : moved) {
        if (m.kind != c.Kind || m.time != r.time + c.Shift) continue;
        ++matched;
        EXPECT_FLOAT_EQ(m.speed, r.speed * c.Factor);
      }
    }
    EXPECT_GE(matched, 1) << c.Kind << " " << c.Hours << ":" << c.Minutes;
  }
}

TEST(CurrentEngineTest, InterpolationAtAnEventAndAtEventsOfOneTime) {
  const tCurrentEventList list = {{kCurrentFloodBegins, 0, 0, 1000},
                                  {kCurrentMaxFlood, 2.5f, 30, 4000},
                                  {kCurrentEbbBegins, 0, 0, 7000},
                                  {kCurrentMaxEbb, -1.5f, 210, 7000}};
  const tCurrentEvent peak = InterpolateCurrentEvent(list, 4000);
  EXPECT_EQ(peak.kind, kCurrentFlood);
  EXPECT_FLOAT_EQ(peak.speed, 2.5f);
  EXPECT_EQ(peak.direction, 30);
  const tCurrentEvent half = InterpolateCurrentEvent(list, 2500);
  EXPECT_EQ(half.kind, kCurrentFlood);
  EXPECT_NEAR(half.speed, 1.25, 1e-5);
  EXPECT_EQ(half.direction, 30) << "after a slack the next event's direction";
  // At 7000 the scan stops at the first event of that time.
  EXPECT_FLOAT_EQ(InterpolateCurrentEvent(list, 7000).speed, 0);
  // Past it the last two events share one time: the later one's speed, not
  // a division of 0 by 0.
  const tCurrentEvent shared = InterpolateCurrentEvent(list, 9000);
  EXPECT_EQ(shared.kind, kCurrentEbb);
  EXPECT_FLOAT_EQ(shared.speed, -1.5f);
}

TEST(CurrentEngineTest, AReferenceDayRunsOnPredictionTime) {
  const tCurrentPredictor predictor;
  const tCurrentHarmonicsRecord h = MixedCurrent();
  const int32_t day = At(2024, 3, 5);
  const tCurrentDay shifted = predictor.BuildReferenceCurrentDay(h, day + 5000, 3600, 651);
  ASSERT_EQ(shifted.curve.size(), 651u);
  const tCurrentEvent before = predictor.AxialCurrentAt(h, day - 3600);
  EXPECT_FLOAT_EQ(shifted.curve[0].speed, before.speed);
  EXPECT_EQ(shifted.curve[0].kind, kCurrentFlood);
  // Events carry displayed times: an hour after the same events unshifted.
  const tCurrentDay plain = predictor.BuildReferenceCurrentDay(h, day, 0, 651);
  const tCurrentEventList search = predictor.FindAxialEvents(h, day - 3600, day + 86400 - 3600);
  ASSERT_GE(shifted.events.size(), 6u);
  for (const tCurrentEvent& e : shifted.events) {
    EXPECT_GE(e.time, day);
    EXPECT_LT(e.time, day + 86400);
    bool found = false;
    for (const tCurrentEvent& s : search) found |= s.kind == e.kind && s.time + 3600 == e.time;
    EXPECT_TRUE(found) << e.time;
  }
  EXPECT_FALSE(plain.events.empty());
  // Ebb points are negative, flood points positive.
  for (size_t i = 0; i < plain.curve.size(); ++i) {
    const tCurrentEvent now = predictor.AxialCurrentAt(h, plain.curve[i].time);
    EXPECT_FLOAT_EQ(plain.curve[i].speed, now.speed) << i;
  }
}

TEST(CurrentEngineTest, CurvePointsAndTheirCaps) {
  const tCurrentPredictor predictor;
  const tCurrentHarmonicsRecord h = MixedCurrent();
  const int32_t day = At(2024, 3, 5);
  struct {
    int32_t Points, Expected, SecondMinute, LastMinute;
  } const cases[] = {
      {651, 651, 3, 1430}, {800, 800, 2, 1598}, {1440, 1440, 1, 1439}, {720, 720, 2, 1438}, {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const tCurrentDay d = predictor.BuildReferenceCurrentDay(h, day, 0, c.Points);
    ASSERT_EQ(int32_t(d.curve.size()), c.Expected) << c.Points;
    if (d.curve.empty()) continue;
    EXPECT_EQ(d.curve[1].time - day, 60 * c.SecondMinute) << c.Points;
    EXPECT_EQ(d.curve.back().time - day, 60 * c.LastMinute) << c.Points;
    // Points past the series are evaluated on their own.
    EXPECT_FLOAT_EQ(d.curve.back().speed, predictor.AxialCurrentAt(h, day + 60 * c.LastMinute).speed);
  }
}

TEST(CurrentEngineTest, TheInformationHoldsElevenEventsAndEightHundredPoints) {
  const tCurrentPredictor predictor;
  const tCurrentHarmonicsRecord h = MixedCurrent();
  tCurrentInformation information;
  predictor.FillCurrentInformation(current_test::Subordinate(), h, tString("TEMBRA CHANNEL east"),
                                   At(2024, 3, 5, 9), 0, 1440, information);
  EXPECT_EQ(information.EventCount, 11) << "two days of events, cut at 11";
  EXPECT_EQ(information.PointCount, 800);
  EXPECT_EQ(information.StationName, tString("Tembra Channel East"));
  for (int32_t i = 0; i + 1 < information.EventCount; ++i)
    EXPECT_LE(information.Events[i].Time, information.Events[i + 1].Time);
  for (int32_t i = 0; i < information.PointCount; ++i) {
    EXPECT_EQ(information.Points[i].Kind, kCurrentFlood);
    EXPECT_EQ(information.Points[i].Direction, 0);
  }
  EXPECT_EQ(information.Points[800 - 1].Time, At(2024, 3, 5) + 799 * 60);
}

}  // namespace
