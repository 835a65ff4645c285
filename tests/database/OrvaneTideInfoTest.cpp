// The tide and current replies of card chart stations: resampling to the
// asked number of points, whole-minute times, curves that are empty or
// unreadable, the events sorted and the direction marks of current points.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "database/OrvaneTideInfo.h"
#include "kernel/DateTime.h"
#include "search/DataSearchMessages.h"

namespace {

using Orvane::NavCurrentEntry;
using Orvane::NavTideEntry;

// 2024-06-01 at 03:00 local, and that day's midnight.
int32_t Seconds(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
  tDateTime t;
  t.Year = int16_t(year), t.Month = int16_t(month), t.Day = int16_t(day);
  t.Hour = int16_t(hour), t.Minute = int16_t(minute), t.Second = 0;
  return t.ToSeconds();
}
const int32_t kMidnight = Seconds(2024, 6, 1, 0, 0);
const int32_t kRequest = Seconds(2024, 6, 1, 3, 0);

std::vector<NavTideEntry> TideCurve(int32_t n) {
  std::vector<NavTideEntry> curve;
  for (int32_t i = 0; i < n; ++i) curve.push_back({double(i), i * 3});
  return curve;
}

TEST(OrvaneReplyTimes, WholeMinutesOfTheRequestedDay) {
  // Minute 61 came out as 1:00 through a float split of hours and minutes.
  for (int32_t minutes : {0, 61, 719, 1439}) {
    EXPECT_EQ(OrvaneMinuteToReplyTime(kRequest, minutes), kMidnight + minutes * 60) << minutes;
    tDateTime t;
    t.FromSeconds(OrvaneMinuteToReplyTime(kRequest, minutes));
    EXPECT_EQ(t.Hour * 60 + t.Minute, minutes);
    EXPECT_EQ(t.Day, 1);
  }
  EXPECT_EQ(OrvaneMinuteToReplyTime(-1, 0), -86400);  // the day before 2000
}

TEST(OrvaneResampling, CountsAsAsked) {
  struct tCase {
    int32_t n, wanted, expected;
  };
  const tCase cases[] = {
      {480, 1000, 799},  // held at the limit
      {480, 799, 799},   // each point twice, 161 dropped
      {480, 100, 100},   // thinned only
      {480, 480, 480},  {1, 799, 799},
      {7, 3, 3},        {0, 799, 0},  // no point to repeat: no endless search for a factor
      {480, 0, 0},      {480, -5, 0},
  };
  for (const tCase& c : cases) {
    std::vector<NavTideEntry> curve = TideCurve(c.n);
    ResampleOrvaneCurve(curve, c.wanted);
    EXPECT_EQ(int32_t(curve.size()), c.expected) << c.n << " points for " << c.wanted;
  }
}

TEST(OrvaneResampling, KeepsTheCurveInOrderFromFirstToLast) {
  std::vector<NavTideEntry> curve = TideCurve(480);
  ResampleOrvaneCurve(curve, 799);
  ASSERT_EQ(curve.size(), 799u);
  EXPECT_EQ(curve.front().Minutes, 0);
  for (size_t i = 1; i < curve.size(); ++i) EXPECT_LE(curve[i - 1].Minutes, curve[i].Minutes) << i;
  curve = TideCurve(480);
  ResampleOrvaneCurve(curve, 100);
  for (size_t i = 1; i < curve.size(); ++i) EXPECT_LT(curve[i - 1].Minutes, curve[i].Minutes) << i;
}

TEST(OrvaneTideReply, TrendsTimesAndSortedEvents) {
  tOrvaneTideDay day;
  day.CurveRead = true;
  day.Curve = {{1.0, 0}, {1.5, 61}, {1.2, 719}, {1.2, 1439}};
  // Three lows and three highs: the first five in list order are kept.
  day.Lows = {{0.2, 600}, {0.1, 100}, {0.3, 1300}};
  day.Highs = {{2.0, 900}, {2.1, 50}, {2.2, 400}};
  auto information = std::make_unique<tTideInformation>();
  EXPECT_TRUE(FillOrvaneTideReply(day, kRequest, 4, *information));
  ASSERT_EQ(information->PointCount, 4);
  const int32_t trends[] = {0, 5, 6, 6};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(information->Points[i].Kind, trends[i]) << i;
    EXPECT_EQ(information->Points[i].Time, kMidnight + day.Curve[size_t(i)].Minutes * 60) << i;
  }
  EXPECT_EQ(information->EventCount, 5);
  const int32_t minutes[] = {50, 100, 600, 900, 1300};
  const int32_t kinds[] = {1, 2, 2, 1, 2};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(information->Events[i].Time, kMidnight + minutes[i] * 60) << i;
    EXPECT_EQ(information->Events[i].Kind, kinds[i]) << i;
  }
}

TEST(OrvaneTideReply, AnUnreadOrEmptyCurveGivesNoPointsButTheEvents) {
  for (bool read : {false, true}) {
    tOrvaneTideDay day;
    day.CurveRead = read;
    day.Lows = {{0.5, 120}};
    auto information = std::make_unique<tTideInformation>();
    information->Points[3].Kind = 5;
    EXPECT_EQ(FillOrvaneTideReply(day, kRequest, 799, *information), read);
    EXPECT_EQ(information->PointCount, 0);
    EXPECT_EQ(information->Points[3].Kind, 0);
    EXPECT_EQ(information->EventCount, 5);
    EXPECT_EQ(information->Events[0].Kind, 2);
    EXPECT_EQ(information->Events[1].Kind, 0);  // an empty slot stays none
  }
}

// A current day of 24 hourly points: flood (positive) in the morning, ebb
// (negative) in the afternoon.
tOrvaneCurrentDay CurrentDay() {
  tOrvaneCurrentDay day;
  day.CurveRead = true;
  for (int32_t h = 0; h < 24; ++h) day.Curve.push_back({h < 12 ? 1.0 : -1.0, 0.0, h * 60});
  return day;
}

TEST(OrvaneCurrentReply, AnUnreadableCurveGivesNoPointsAndNoMarks) {
  tOrvaneCurrentDay day = CurrentDay();
  day.CurveRead = false;
  day.Slacks = {{0, 0, 720}};
  auto information = std::make_unique<tCurrentInformation>();
  FillOrvaneCurrentReply(day, kRequest, 799, *information);
  EXPECT_EQ(information->PointCount, 0);  // not 800 zeroed points
  EXPECT_EQ(information->Points[0].Kind, 0);
  EXPECT_EQ(information->EventCount, 1);
  EXPECT_EQ(information->Events[0].Kind, 3);
}

TEST(OrvaneCurrentReply, EventsSortedAndSlacksNamedByTheDirectionBefore) {
  tOrvaneCurrentDay day = CurrentDay();
  day.Floods = {{1.0, 10, 6 * 60}};
  day.Ebbs = {{1.0, 190, 18 * 60}};
  day.Slacks = {{0, 0, 21 * 60 + 30}, {0, 0, 11 * 60 + 30}};
  auto information = std::make_unique<tCurrentInformation>();
  FillOrvaneCurrentReply(day, kRequest, 24, *information);
  ASSERT_EQ(information->PointCount, 24);
  ASSERT_EQ(information->EventCount, 4);
  const int32_t minutes[] = {360, 690, 1080, 1290};
  // A slack after a flood marks the points since the flood 1, and so is
  // named 7; one after an ebb marks them 2 and is named 6.
  const int32_t kinds[] = {4, 7, 5, 6};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(information->Events[i].Time, kMidnight + minutes[i] * 60) << i;
    EXPECT_EQ(information->Events[i].Kind, kinds[i]) << i;
  }
  EXPECT_EQ(information->Points[0].Kind, 2);   // up to the flood
  EXPECT_EQ(information->Points[10].Kind, 1);  // from the flood to the slack
  EXPECT_EQ(information->Points[23].Kind, 2);
}

TEST(OrvaneCurrentReply, AFirstSlackMarksThePointsBeforeItByTheFall) {
  struct tCase {
    double first, later;
    int32_t flag;
  };
  // Falling from the first point to the last before the slack: 2, else 1.
  const tCase cases[] = {{2.0, 0.5, 2}, {0.5, 2.0, 1}};
  for (const tCase& c : cases) {
    tOrvaneCurrentDay day;
    day.CurveRead = true;
    for (int32_t h = 0; h < 8; ++h) day.Curve.push_back({h == 0 ? c.first : c.later, 0, h * 60});
    day.Slacks = {{0, 0, 4 * 60 + 30}};
    auto information = std::make_unique<tCurrentInformation>();
    FillOrvaneCurrentReply(day, kRequest, 8, *information);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(information->Points[i].Kind, c.flag) << i;
    for (int32_t i = 4; i < 8; ++i) EXPECT_EQ(information->Points[i].Kind, c.flag) << i;
    // The slack's point before it is marked the same: 7 after 1, 6 after 2.
    EXPECT_EQ(information->Events[0].Kind, c.flag == 1 ? 7 : 6);
  }
}

TEST(OrvaneCurrentReply, AtMostElevenEventsAndAWantedCountBelowOne) {
  tOrvaneCurrentDay day = CurrentDay();
  for (int32_t i = 0; i < 6; ++i) day.Floods.push_back({1, 0, 100 + i});
  for (int32_t i = 0; i < 6; ++i) day.Ebbs.push_back({1, 0, 50 + i});
  auto information = std::make_unique<tCurrentInformation>();
  FillOrvaneCurrentReply(day, kRequest, 0, *information);
  EXPECT_EQ(information->PointCount, 0);
  EXPECT_EQ(information->EventCount, 11);
  EXPECT_EQ(information->Events[0].Time, kMidnight + 50 * 60);  // an ebb sorted first
}

}  // namespace
