// The tide engine: heights, the searches for high and low water against a
// minute-by-minute scan, subordinate stations, the state at a time and the
// day of highs, lows and curve.

#include <gtest/gtest.h>

#include <cmath>

#include "search/DataSearchMessages.h"
#include "tides/TideEngine.h"
#include "tides/TideTestSupport.h"

namespace {

using tide_test::At;

// Every high and low by a minute-by-minute scan: a high at k when the
// height rose into k and does not rise after it, a low likewise.
// Minutes count from the start's year, as a search's do.
tTideEventList BruteForceExtremes(const tTidePredictor& predictor, const tTideHarmonicsRecord& h,
                                  int32_t from, int32_t minutes) {
  const tHarmonicTerms terms(predictor, h.AsSet());
  // The count starts in the year of from and is not reset at New Year. A week from 29 December
  // 2024 07:13 begins 363 days and 433 minutes into the year and runs on past its 527040 minutes.
  const int32_t t0 = MinuteOfYear(from, from);
  std::vector<double> H;
  // One extra minute on each side gives the first and the last minute a neighbour. H[0] is the
  // minute before from, so H[k] belongs to from + 60 * (k - 1).
  for (int32_t m = -1; m <= minutes + 1; ++m) H.push_back(terms.Datum() + terms.Sum(t0 + m));
  tTideEventList list;
  for (int32_t k = 1; k <= minutes; ++k) {
    // Rising is strict and the fall after it is not, so a flat top is listed once, at its first
    // minute. Lows mirror this.
    if (H[size_t(k)] > H[size_t(k - 1)] && H[size_t(k + 1)] <= H[size_t(k)])
      list.push_back({kTideHighWater, float(H[size_t(k)] * kMetresPerFoot), from + 60 * (k - 1)});
    if (H[size_t(k)] < H[size_t(k - 1)] && H[size_t(k + 1)] >= H[size_t(k)])
      list.push_back({kTideLowWater, float(H[size_t(k)] * kMetresPerFoot), from + 60 * (k - 1)});
  }
  return list;
}

TEST(TideEngineTest, HeightsLeaveTheEngineInMetres) {
  const tTidePredictor predictor;
  // Without constituents only the datum is left: 10 feet times 0.3048 is 3.048 metres, while the
  // raw height stays in feet.
  const tTideHarmonicsRecord h = tide_test::Harmonics(10.0, {});
  EXPECT_DOUBLE_EQ(predictor.HeightAt(h, At(2024, 5, 1)), 3.048);
  EXPECT_DOUBLE_EQ(predictor.RawHeightAt(h, At(2024, 5, 1)), 10.0);
}

TEST(TideEngineTest, TheExtremesOfAWeekAreThoseOfAMinuteScan) {
  const tTidePredictor predictor;
  const tTideHarmonicsRecord h = tide_test::MixedTide();
  // The second start is off the full hour and its week crosses New Year, so the search must go on
  // counting in the year it began.
  for (int32_t start : {At(2024, 3, 10), At(2024, 12, 29, 7, 13)}) {
    const int32_t minutes = 7 * 1440;
    const tTideEventList expected = BruteForceExtremes(predictor, h, start, minutes);
    // These bounds cover the same minutes as the scan: the search runs on to a minute past its
    // end, exclusive, which takes in the scan's last minute.
    const tTideEventList found = predictor.FindExtremes(h, start + 60, start + 60 * (minutes - 1));
    ASSERT_GE(expected.size(), 20u);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].kind, expected[i].kind) << i;
      // Times must match exactly, not nearly, because search and scan step over the same whole
      // minutes.
      EXPECT_EQ(found[i].time, expected[i].time) << i;
      EXPECT_FLOAT_EQ(found[i].height, expected[i].height) << i;
    }
  }
}

TEST(TideEngineTest, TheNextAndPreviousExtremesAreTheScansNeighbours) {
  const tTidePredictor predictor;
  const tTideHarmonicsRecord h = tide_test::MixedTide();
  const int32_t from = At(2024, 7, 1);
  const tTideEventList all = BruteForceExtremes(predictor, h, from, 3 * 1440);
  // Highs and lows alternate, so one of the two is a high. It must be a reference into all, since
  // the next line gets its index by subtracting addresses.
  const tTideEvent& high = all[3].kind == kTideHighWater ? all[3] : all[4];
  const size_t index = &high - all.data();
  // Just after a high the next extreme is the low after it, not that high.
  const tTideEvent next = predictor.FindNextExtreme(h, high.time + 60);
  EXPECT_EQ(next.kind, kTideLowWater);
  EXPECT_EQ(next.time, all[index + 1].time);
  // A minute after the high, the search backwards gives that same high. From two minutes before
  // it, below, it gives the low that came earlier.
  const tTideEvent previous = predictor.FindPreviousExtreme(h, high.time + 60);
  EXPECT_EQ(previous.kind, kTideHighWater);
  EXPECT_EQ(previous.time, high.time);
  const tTideEvent before = predictor.FindPreviousExtreme(h, high.time - 120);
  EXPECT_EQ(before.time, all[index - 1].time);
}

TEST(TideEngineTest, AnExtremeAtTheSearchsEndIsNotListed) {
  const tTidePredictor predictor;
  const tTideHarmonicsRecord h = tide_test::MixedTide();
  const int32_t from = At(2024, 7, 1);
  // The day's second extreme, so that the first is still found when this one is cut off.
  const tTideEvent extreme = BruteForceExtremes(predictor, h, from, 1440)[1];
  // The search runs to end + 60 s, exclusive.
  const tTideEventList upTo = predictor.FindExtremes(h, from, extreme.time - 60);
  ASSERT_FALSE(upTo.empty());
  EXPECT_LT(upTo.back().time, extreme.time);
  // With the end on the extreme itself the search runs a minute beyond and lists it. With the end
  // a minute earlier it stops just short of it.
  const tTideEventList past = predictor.FindExtremes(h, from, extreme.time);
  EXPECT_EQ(past.back().time, extreme.time);
}

TEST(TideEngineTest, ASearchThatFindsNothingGivesNoEvent) {
  // A set without constituents never turns: the searches spend their steps.
  const tTidePredictor predictor;
  // One constituent of amplitude 0 keeps the height at 5 feet throughout. Both tests for a turn
  // need a strict change first, so neither can be met.
  const tTideHarmonicsRecord flat = tide_test::Harmonics(5.0, {{0.0f, 0.0f}});
  EXPECT_EQ(predictor.FindNextExtreme(flat, At(2024, 1, 5)).kind, kTideNothing);
  EXPECT_TRUE(predictor.ExtremesAround(flat, At(2024, 1, 5), At(2024, 1, 6)).empty())
      << "no low water of 2000 made of a failed search";
  tTideEvent state, high, low;
  EXPECT_FALSE(predictor.ComputeTideHeightAtTime({}, flat, At(2024, 1, 5), state, high, low));
  // A subordinate station's curve is drawn between its events, so without events there is no curve
  // either.
  const tTideDay day = predictor.BuildStationDay(tide_test::Subordinate(), flat, At(2024, 1, 5), 0, 651);
  EXPECT_TRUE(day.events.empty());
  EXPECT_TRUE(day.curve.empty());
}

TEST(TideEngineTest, TheStateAtATimeLiesBetweenItsHighAndLow) {
  tTidePredictor predictor;
  const tTideHarmonicsRecord h = tide_test::MixedTide();
  tTideStationRecord reference;
  reference.isReference = true;
  // Steps of five hours, at 17 minutes past, sample both rising and falling water.
  for (int32_t hour = 0; hour < 24; hour += 5) {
    const int32_t time = At(2024, 9, 2, hour, 17);
    tTideEvent state, high, low;
    ASSERT_TRUE(predictor.ComputeTideHeightAtTime(reference, h, time, state, high, low));
    EXPECT_EQ(high.kind, kTideHighWater);
    EXPECT_EQ(low.kind, kTideLowWater);
    EXPECT_LE(low.height, state.height);
    EXPECT_GE(high.height, state.height);
    // The high and the low are the two events on either side of the time. If the high is the later
    // one it is still to come, so the water is rising.
    EXPECT_EQ(state.kind, high.time > low.time ? kTideRising : kTideFalling);
    // At a reference station the height comes from the harmonic sum itself, not from interpolation
    // between the two events.
    EXPECT_FLOAT_EQ(state.height, float(predictor.HeightAt(h, time)));
  }
}

TEST(TideEngineTest, ASubordinateStationWithoutCorrectionsKeepsTheReferenceExtremes) {
  const tTidePredictor predictor;
  const tTideHarmonicsRecord h = tide_test::MixedTide();
  const int32_t from = At(2024, 4, 3), to = At(2024, 4, 4);
  const tTideEventList reference = predictor.ExtremesAround(h, from, to);
  // The heights are compared for equality below, so a station without corrections must leave them
  // untouched, without even a rounding step.
  const tTideEventList corrected = predictor.SubordinateEventsAround(tide_test::Subordinate(), h, from, to);
  ASSERT_EQ(corrected.size(), reference.size());
  for (size_t i = 0; i < corrected.size(); ++i) {
    EXPECT_EQ(corrected[i].kind, reference[i].kind);
    EXPECT_EQ(corrected[i].time, reference[i].time);
    EXPECT_EQ(corrected[i].height, reference[i].height);
  }
  // Between them the curve is the half-cosine, not the harmonic curve.
  const tTideEvent& a = corrected[1];
  const tTideEvent& b = corrected[2];
  // (On a whole minute: the searches keep a time's seconds.)
  const int32_t middle = a.time + (b.time - a.time) / 120 * 60;
  tTideEvent state, high, low;
  ASSERT_TRUE(predictor.ComputeTideHeightAtTime(tide_test::Subordinate(), h, middle, state, high, low));
  const double f = double(middle - a.time) / (b.time - a.time);
  // The weight (sin(pi f - pi / 2) + 1) / 2 is 0 at the first event, 0.5 halfway and 1 at the
  // second, with no slope at either end. At a quarter of the way it is about 0.146, where a
  // straight line would give 0.25.
  EXPECT_NEAR(state.height, a.height + (std::sin(M_PI * f - M_PI / 2) + 1) / 2 * (b.height - a.height), 1e-5);
  EXPECT_NEAR(f, 0.5, 0.01);
}

TEST(TideEngineTest, SubordinateCorrectionsMoveTimesAndScaleHeights) {
  const tTidePredictor predictor;
  const tTideHarmonicsRecord h = tide_test::MixedTide();
  tTideStationRecord station = tide_test::Subordinate();
  station.highWaterHours = 1;
  // Hours and minutes are added with their own signs: 1 h - 10 min is 50 min, the 3000 s expected
  // below.
  station.highWaterMinutes = -10;  // 50 minutes later
  station.lowWaterHours = -2;
  station.highWaterFactor = 0.5f;
  station.highWaterOffset = 0.25f;
  station.lowWaterFactor = 2.0f;
  const int32_t from = At(2024, 4, 3), to = At(2024, 4, 4);
  // The reference's events are taken from a window two hours wider on each side, the largest shift
  // here, because a correction can carry an event across either end of the day.
  const tTideEventList reference = predictor.ExtremesAround(h, from - 7200, to + 7200);
  const tTideEventList corrected = predictor.SubordinateEventsAround(station, h, from, to);
  ASSERT_EQ(corrected.size(), reference.size());
  for (size_t i = 0; i < corrected.size(); ++i) {
    const bool high = reference[i].kind == kTideHighWater;
    EXPECT_EQ(corrected[i].time, reference[i].time + (high ? 3000 : -7200));
    // The factor is applied before the offset, so a high of 2.0 m becomes 1.25 m. The lows have a
    // factor and no offset: 0.4 m becomes 0.8 m.
    EXPECT_FLOAT_EQ(corrected[i].height,
                    high ? reference[i].height * 0.5f + 0.25f : reference[i].height * 2.0f);
  }
}

TEST(TideEngineTest, InterpolationAtAnEventAndAtEventsOfOneTime) {
  const tTideEventList list = {
      {kTideLowWater, 1.0f, 0}, {kTideHighWater, 3.0f, 100}, {kTideLowWater, 2.0f, 200}};
  // At a high that is not the first event the scan stops at it: the low
  // before is the previous event.
  const tTideEvent at = InterpolateTideEvent(list, 100);
  EXPECT_FLOAT_EQ(at.height, 3.0f);
  // The time belongs to the pair it closes, low at 0 and high at 100, so the water still counts as
  // rising at the high itself.
  EXPECT_EQ(at.kind, kTideRising);
  // Halfway between the events at 100 and 200 the weight is 0.5, and 3.0 + 0.5 * (2.0 - 3.0) is
  // 2.5.
  EXPECT_FLOAT_EQ(InterpolateTideEvent(list, 150).height, 2.5f);
  EXPECT_EQ(InterpolateTideEvent(list, 150).kind, kTideFalling);
  // Two events at one time: the later height, not 0 / 0.
  const tTideEventList same = {{kTideHighWater, 3.0f, 100}, {kTideLowWater, 1.0f, 100}};
  const tTideEvent shared = InterpolateTideEvent(same, 100);
  EXPECT_FLOAT_EQ(shared.height, 1.0f);
}

TEST(TideEngineTest, CurvePointsAreSpreadOverTheDay) {
  struct tCase {
    int32_t points;
    std::vector<int32_t> firstSteps;
    int32_t last;
  } cases[] = {
      {651, {3, 2, 2, 2, 2, 3}, 1430}, {800, {2, 2, 2}, 1598}, {1440, {1, 1, 1}, 1439}, {720, {2, 2}, 1438}};
  // The steps are whole minutes. With 800 points each step is 2, so the last is at 799 * 2 = 1598,
  // past midnight; with 720 it is at 1438. For 651 a step of 3 among four of 2 gives 11 minutes
  // for five steps and an end at 1430.
  for (const tCase& c : cases) {
    const std::vector<int32_t> minutes = CurvePointMinutes(c.points);
    ASSERT_EQ(int32_t(minutes.size()), c.points);
    EXPECT_EQ(minutes.front(), 0);
    EXPECT_EQ(minutes.back(), c.last) << c.points;
    for (size_t i = 0; i < c.firstSteps.size(); ++i)
      EXPECT_EQ(minutes[i + 1] - minutes[i], c.firstSteps[i]) << c.points << " step " << i;
  }
  EXPECT_TRUE(CurvePointMinutes(0).empty());
  EXPECT_TRUE(CurvePointMinutes(-5).empty());
  // A day has 1440 minutes, so a larger request is cut to one point a minute.
  EXPECT_EQ(CurvePointMinutes(5000), CurvePointMinutes(1440));
}

TEST(TideEngineTest, TheDayRunsOnPredictionTimeAndShowsDisplayedTimes) {
  const tTidePredictor predictor;
  const tTideHarmonicsRecord h = tide_test::MixedTide();
  const int32_t day = At(2024, 6, 15);
  // The time passed in is 5000 s into the day, yet the curve starts at midnight. Displayed time is
  // prediction time plus the offset, here 3600 s.
  const tTideDay shown = predictor.BuildReferenceDay(h, day + 5000, 3600, 800);
  ASSERT_EQ(shown.curve.size(), 800u);
  // The first point: displayed 00:00, the height of 23:00 the day before.
  EXPECT_EQ(shown.curve[0].time, day);
  EXPECT_FLOAT_EQ(shown.curve[0].height, float(predictor.HeightAt(h, day - 3600)));
  // Points past the day's series are evaluated on prediction time as well.
  EXPECT_EQ(shown.curve[720].time, day + 86400);
  EXPECT_FLOAT_EQ(shown.curve[720].height, float(predictor.HeightAt(h, day + 86400 - 3600)));
  // The displayed day from 00:00:00 to 23:59:59 is this window an hour earlier on prediction time.
  // The events found there must then be shown an hour later.
  const tTideEventList events = predictor.FindExtremes(h, day - 3600, day + 86399 - 3600);
  ASSERT_EQ(shown.events.size(), events.size());
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(shown.events[i].time, events[i].time + 3600);
}

TEST(TideEngineTest, ASubordinateDayUnderDaylightSavingKeepsItsCurveOnItsEvents) {
  // The curve must reach each event's height at that event's displayed
  // time; were it interpolated on displayed times it would be an hour off.
  const tTidePredictor predictor;
  const tTideHarmonicsRecord h = tide_test::MixedTide();
  const int32_t day = At(2024, 6, 15);
  for (int32_t offset : {0, 3600}) {
    // With 1440 points there is one for each minute, so an event's own point is its minute of the
    // day: 06:13 is 22380 s after midnight, index 373.
    const tTideDay shown = predictor.BuildStationDay(tide_test::Subordinate(), h, day, offset, 1440);
    ASSERT_EQ(shown.curve.size(), 1440u);
    ASSERT_GE(shown.events.size(), 3u);
    for (const tTideEvent& event : shown.events) {
      // Must stop the test, since an earlier time would give a negative number that size_t turns
      // into a huge index.
      ASSERT_GE(event.time, day);
      const tTideEvent& point = shown.curve[size_t((event.time - day) / 60)];
      EXPECT_NEAR(point.height, event.height, 1e-4) << offset;
    }
  }
}

TEST(TideEngineTest, TheInformationHoldsAtMostFiveEventsAndEightHundredPoints) {
  const tTidePredictor predictor;
  // M8 alone turns about every hour and a half.
  std::vector<std::pair<float, float>> pairs(36, {0.0f, 0.0f});
  // Slot 35 is M8, with a period of about 3.1 hours. It turns some 15 times a day, far more than
  // the five events kept.
  pairs[35] = {1.0f, 0.0f};
  const tTideHarmonicsRecord fast = tide_test::Harmonics(2.0, pairs);
  tTideStationRecord reference;
  reference.isReference = true;
  tTideInformation information;
  predictor.FillTideInformation(reference, fast, tString("NORTH PIER east"), At(2024, 2, 2), 0, 1440,
                                information);
  EXPECT_EQ(information.EventCount, 5);
  // The request asks for 1440 points, so the limit of 800 is what decides. The name is also
  // changed from mixed capitals to a capital at the start of each word.
  EXPECT_EQ(information.PointCount, 800);
  EXPECT_EQ(information.StationName, tString("North Pier East"));
  for (int32_t i = 0; i < information.PointCount; ++i) ASSERT_EQ(information.Points[i].Kind, kTideCurvePoint);
}

TEST(TideEngineTest, EitherKindOfStationAnswersItsExtremesAndState) {
  const tTidePredictor predictor;
  const tTideHarmonicsRecord h = tide_test::MixedTide();
  tTideStationRecord reference;
  reference.isReference = true;
  tTideStationRecord later = tide_test::Subordinate();
  later.highWaterHours = later.lowWaterHours = 1;  // everything an hour later
  const int32_t from = At(2024, 5, 20), to = At(2024, 5, 21), time = At(2024, 5, 20, 9, 0);
  const tTideEventList own = predictor.StationExtremes(reference, h, from, to);
  const tTideEventList moved = predictor.StationExtremes(later, h, from, to);
  ASSERT_GE(own.size(), 3u);
  // Whether an event lies in the window is decided by its corrected time, not by the reference's.
  for (const tTideEvent& event : moved) {
    EXPECT_GE(event.time, from);
    EXPECT_LT(event.time, to);
  }
  // The subordinate's events are the reference's an hour on.
  const tTideEventList shifted = predictor.StationExtremes(reference, h, from - 3600, to - 3600);
  ASSERT_EQ(moved.size(), shifted.size());
  for (size_t i = 0; i < moved.size(); ++i) EXPECT_EQ(moved[i].time, shifted[i].time + 3600);
  const tTideEvent previous = predictor.PreviousStationExtreme(later, h, time);
  const tTideEvent next = predictor.NextStationExtreme(later, h, time);
  // Asking the later station at a time is the same as asking the reference an hour before it and
  // adding that hour to the answer.
  EXPECT_EQ(previous.time, predictor.PreviousStationExtreme(reference, h, time - 3600).time + 3600);
  EXPECT_EQ(next.time, predictor.NextStationExtreme(reference, h, time - 3600).time + 3600);
  tTideEvent state;
  ASSERT_TRUE(predictor.StationTideStateAt(later, h, time, state));
  // After a high the water falls until the next low, so the previous event alone settles the
  // state.
  EXPECT_EQ(state.kind, previous.kind == kTideHighWater ? kTideFalling : kTideRising);
  // With no constituents there is no turn on either side of the time, so there is no state to give
  // and no next event.
  const tTideHarmonicsRecord flat = tide_test::Harmonics(5.0, {});
  EXPECT_FALSE(predictor.StationTideStateAt(later, flat, time, state));
  EXPECT_EQ(predictor.NextStationExtreme(later, flat, time).kind, kTideNothing);
}

}  // namespace
