/*
 * Checks conversions between packed decimal dates (DDMMYY) and times (HHMMSS), calendar fields and
 * 64-bit seconds since 1970, with day arithmetic on top. Two-digit years from 70 up fall in 19xx
 * and lower ones in 20xx. The date-time class serves as the reference: its milliseconds count from
 * 2036, so k2036 is added before comparing.
 */
#include <gtest/gtest.h>

#include "chartlib/NavDateTime.h"
#include "chartlib/core/NavPackedDate.h"

namespace {

using namespace Orvane;

// Calendar seconds of 2036-01-01, the date-time class's origin.
constexpr int64_t k2036 = 2082758400;

TEST(NavPackedDateTest, ValidityAndPackedTimes) {
  EXPECT_TRUE(NavIsValidDate(290200));
  EXPECT_FALSE(NavIsValidDate(290201));
  EXPECT_FALSE(NavIsValidDate(311300));
  EXPECT_FALSE(NavIsValidDate(113));  // day 0
  EXPECT_FALSE(NavIsValidDate(310413));
  EXPECT_TRUE(NavIsValidDate(311213));
  EXPECT_TRUE(NavIsValidTime(235959));
  EXPECT_FALSE(NavIsValidTime(236000));
  EXPECT_FALSE(NavIsValidTime(240000));
  EXPECT_FALSE(NavIsValidTime(-1));
  NavDateTimePair pair;
  EXPECT_FALSE(NavCheckDateTimePair(290201, 0, pair));
  ASSERT_TRUE(NavCheckDateTimePair(10113, 123000, pair));
  EXPECT_EQ(pair.Date, 10113);
  EXPECT_EQ(pair.Time, 123000);

  EXPECT_EQ(NavPackedTimeToSeconds(13000), 5400);
  EXPECT_EQ(NavPackedTimeToSeconds(-13000), -5400);
  // An hour is 10000 in packed form but 3600 seconds, so 6400 comes off per hour, and 40 per
  // minute.
  EXPECT_EQ(NavPackedTimeToSeconds(99995959), 99995959 - 59 * 40 - 9999 * 6400);
  EXPECT_EQ(NavPackedTimeToSeconds(99996000), 0);
  // Sums are durations, not clock times: 23 h plus 2 h stays 25 h. -1:30 plus 0:30 gives -1:00,
  // and 19998 h, too large for the packed form, gives 0.
  EXPECT_EQ(NavAddPackedTimes(230000, 20000), 250000);
  EXPECT_EQ(NavAddPackedTimes(-13000, 3000), -10000);
  EXPECT_EQ(NavAddPackedTimes(99990000, 99990000), 0);
  EXPECT_TRUE(NavIsLeapYear(2000));
  EXPECT_FALSE(NavIsLeapYear(2100));
  EXPECT_TRUE(NavIsLeapYear(2024));
}

TEST(NavPackedDateTest, FieldConversions) {
  NavCalendarFields f;
  int64_t s = -1;
  EXPECT_EQ(NavSecondsFromFields(f, s), 0u);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(NavFieldsFromSeconds(-1, f), 4u);

  // 31 February gives the last second of February, with result 3.
  for (const auto& [year, day] : {std::pair{100, 29}, std::pair{101, 28}}) {
    NavCalendarFields target;
    // Year counts from 1900 and Month from 0, so 100 and 1 mean February 2000.
    target.Year = year;
    target.Month = 1;
    target.Day = 31;
    ASSERT_EQ(NavSecondsFromFields(target, s), 3u);
    NavFieldsFromSeconds(s, f);
    EXPECT_EQ(f.Month, 1);
    EXPECT_EQ(f.Day, day);
    EXPECT_EQ(f.Hours * 3600 + f.Minutes * 60 + f.Seconds, 86399);
  }

  ASSERT_EQ(NavPackedToSeconds(0, 10100, 0, s), 0u);
  EXPECT_EQ(s, 946684800);
  // Engine time has its zero at 2000-01-01 00:00 UTC, which is calendar second 946684800.
  EXPECT_EQ(NavEngineTime(s, 0), 0);
  EXPECT_EQ(NavCalendarTime(0, 3600), 946684800 + 3600);
  // A zone ahead of UTC moves the moment earlier; hours come from the time.
  ASSERT_EQ(NavPackedToSeconds(3600, 10100, 123456, s), 0u);
  EXPECT_EQ(s, 946684800 + 12 * 3600 + 34 * 60 + 56 - 3600);
  EXPECT_EQ(NavPackedToSeconds(0, 10170, 0, s), 0u);
  EXPECT_EQ(s, 0);
  // One hour ahead of UTC, the first midnight of 1970 falls at -3600, before second 0, and returns
  // 3.
  EXPECT_EQ(NavPackedToSeconds(3600, 10170, 0, s), 3u);
  EXPECT_EQ(NavPackedToSeconds(0, 310200, 0, s), kNavDateConversionFailed);
}

TEST(NavPackedDateTest, DatesPast2038Convert) {
  // The bit search runs in 64 bits: 2038-01-20 and the last packed date work.
  for (const auto& [date, year, month, day] :
       {std::tuple{200138, 2038, 1, 20}, std::tuple{311269, 2069, 12, 31}, std::tuple{150651, 2051, 6, 15}}) {
    // Signed 32-bit seconds end on 19 January 2038, so each of these dates lies beyond them.
    int64_t s = 0;
    ASSERT_EQ(NavPackedToSeconds(0, date, 0, s), 0u) << date;
    NavDateTime moment;
    moment.SetDate(day, month, year);
    EXPECT_EQ(s, moment.Value().Milliseconds64() / 1000 + k2036) << date;
    int32_t d = 0, t = -1;
    ASSERT_EQ(NavSecondsToPacked(0, s, d, t), 0u);
    EXPECT_EQ(d, date);
    EXPECT_EQ(t, 0);
  }
}

TEST(NavPackedDateTest, EveryDayAgreesWithTheDateTimeClass) {
  NavDateTime moment;
  moment.SetDate(1, 1, 2000);
  const NavTimeSpan day = NavTimeSpan::FromSecondsMillis(86400, 0);
  for (int32_t n = 0;; ++n) {
    int32_t d = 0, m = 0, y = 0;
    moment.GetDate(d, m, y);
    if (y > 2050) break;
    const int32_t packed = d * 10000 + m * 100 + y % 100;
    ASSERT_TRUE(NavIsValidDate(packed)) << packed;
    int64_t s = 0;
    ASSERT_EQ(NavPackedToSeconds(0, packed, 0, s), 0u) << packed;
    ASSERT_EQ(s, moment.Value().Milliseconds64() / 1000 + k2036) << packed;
    int32_t back = 0, time = 0;
    // Midday, 43200 seconds in, must split back into the same date and 12:00:00.
    ASSERT_EQ(NavSecondsToPacked(0, s + 43200, back, time), 0u);
    ASSERT_EQ(back, packed);
    ASSERT_EQ(time, 120000);
    moment += day;
  }
}

TEST(NavPackedDateTest, DayArithmetic) {
  int32_t date = 10100, time = 10000;
  // A positive count goes back in time, and the date is updated in place. The next call therefore
  // starts at 31 December 1999, and -60 moves it forward over January's 31 days and 29 of
  // February.
  ASSERT_EQ(NavShiftDays(1, date, time, 0), 0u);
  EXPECT_EQ(date, 311299);
  EXPECT_EQ(time, 10000);
  ASSERT_EQ(NavShiftDays(-60, date, time, 3600), 0u);
  EXPECT_EQ(date, 290200);
  int64_t days = 0;
  // The count is the first moment minus the second, so an earlier first date gives a negative
  // result.
  ASSERT_EQ(NavDaysBetween(0, 20100, 1, 10100, 0, days), 0u);
  EXPECT_EQ(days, 2);  // a day and one second: the ceiling
  ASSERT_EQ(NavDaysBetween(0, 10100, 0, 20100, 0, days), 0u);
  EXPECT_EQ(days, -1);
  EXPECT_EQ(NavDaysBetween(0, 310200, 0, 10100, 0, days), kNavDateConversionFailed);
}

}  // namespace
