/*
 * Checks the chart library's spans and moments at the edges of their ranges, then walks the
 * calendar from 1970 to the first moment of 2101. A span is a millisecond count split into a
 * signed high word and a 16-bit low word, and a moment is a span counted from the start of 2036,
 * negative before it. Dates and times are read back into one three-number struct, so a single
 * comparison covers all the fields. Refusals are compared as line and error kind, which tells
 * apart checks that share a kind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "ChartFolderSupport.h"
#include "chartlib/NavDateTime.h"
#include "chartlib/NavTimeSpan.h"

namespace {

using namespace Orvane;

struct tDate {
  int32_t Day, Month, Year;
  bool operator==(const tDate&) const = default;
};
tDate DateOf(const NavDateTime& moment) {
  tDate date{};
  moment.GetDate(date.Day, date.Month, date.Year);
  return date;
}
tDate TimeOf(const NavDateTime& moment) {
  tDate time{};  // hours, minutes, seconds
  moment.GetTime(time.Day, time.Month, time.Year);
  return time;
}
// Used in failure messages. A time held in a tDate prints seconds first: 23:59:58 shows as
// 58-59-23.
std::ostream& operator<<(std::ostream& out, const tDate& d) {
  return out << d.Year << "-" << d.Month << "-" << d.Day;
}

// Starts from the default moment, midnight on 1 January 2036, and replaces only the date. A
// refusal in SetDate passes through to the caller's FailureOf.
NavDateTime DateTime(int32_t day, int32_t month, int32_t year) {
  NavDateTime moment;
  moment.SetDate(day, month, year);
  return moment;
}

std::pair<int32_t, int32_t> Failure(int32_t line, int32_t kind) { return {line, kind}; }

TEST(NavDateTimeTest, EdgeCasesOfSpansAndDates) {
  const struct {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"-1 s is high -1, low 64536",
       [] {
         const NavTimeSpan span = NavTimeSpan::FromFixedSeconds(-1);
         EXPECT_EQ(span.High(), -1);
         // The low word is unsigned, so the value is -1 × 65536 + 64536 = -1000 ms.
         EXPECT_EQ(span.Low(), 64536u);
         EXPECT_EQ(span.ToMilliseconds(), -1000);
         EXPECT_TRUE(span.IsNegative());
       }},
      {"29 February 2100 fails at line 145, 29 February 2000 does not; 1 January 1970 is day -24106",
       [] {
         EXPECT_EQ(FailureOf([] { DateTime(29, 2, 2100); }), Failure(145, kNavErrorInvalidArgument));
         EXPECT_EQ(DateOf(DateTime(29, 2, 2000)), (tDate{29, 2, 2000}));
         // From 1970 to 2036 there are 66 × 365 + 16 leap days = 24106 days.
         EXPECT_EQ(DateTime(1, 1, 1970).Value().Milliseconds64(), -24106LL * 86400000);
       }},
      {"month before year before day: 1/13/2000 is line 131, 0/1/1969 line 136",
       [] {
         EXPECT_EQ(FailureOf([] { DateTime(1, 13, 2000); }), Failure(131, kNavErrorInvalidArgument));
         // Day 0 and year 1969 are both wrong here; the failure reported is the year's.
         EXPECT_EQ(FailureOf([] { DateTime(0, 1, 1969); }), Failure(136, kNavErrorOutOfRange));
         EXPECT_EQ(FailureOf([] { DateTime(32, 1, 2000); }), Failure(145, kNavErrorInvalidArgument));
         EXPECT_EQ(FailureOf([] { DateTime(1, 1, 2101); }), Failure(136, kNavErrorOutOfRange));
       }},
      {"1969-12-31 23:59:59 cannot be made",
       [] {
         NavDateTime moment = DateTime(1, 1, 1970);
         moment.SetTime(23, 59, 59);
         EXPECT_EQ(DateOf(moment), (tDate{1, 1, 1970})) << "only the time of day changes";
         moment.SetTime(0, 0, 0);
         EXPECT_EQ(FailureOf([&] { moment += NavTimeSpan::FromFixedSeconds(-1); }),
                   Failure(534, kNavErrorOutOfRange));
       }},
      {"-1 ms is 31 December 2035, 23:59:59",
       [] {
         NavDateTime moment;
         moment += -kNavOneMillisecond;
         EXPECT_EQ(DateOf(moment), (tDate{31, 12, 2035}));
         EXPECT_EQ(TimeOf(moment), (tDate{23, 59, 59}));
       }},
      {"24:00:00 fails; 23:59:59 on 2100-12-31 is taken, one second on is 2101, one more fails",
       [] {
         NavDateTime moment = DateTime(31, 12, 2100);
         EXPECT_EQ(FailureOf([&] { moment.SetTime(24, 0, 0); }), Failure(277, kNavErrorInvalidArgument));
         EXPECT_EQ(FailureOf([&] { moment.SetTime(-1, 0, 0); }), Failure(277, kNavErrorInvalidArgument));
         EXPECT_EQ(FailureOf([&] { moment.SetTime(0, 60, 0); }).first, 277);
         moment.SetTime(23, 59, 59);
         moment += kNavOneSecond;
         // The first moment of 2101 is still accepted, so the upper bound is inclusive.
         EXPECT_EQ(moment.Value(), kNavSpan2036To2101);
         EXPECT_EQ(FailureOf([&] { moment += kNavOneSecond; }), Failure(534, kNavErrorOutOfRange));
       }},
      {"one day × 54750 is taken, × 54751 refused at line 391",
       [] {
         // 54750 days is 150 years of 365 days, the largest whole-day span accepted in either
         // direction.
         EXPECT_EQ((kNavOneDay * 54750).Milliseconds64(), 4730400000000LL);
         EXPECT_EQ((kNavOneDay * -54750).Milliseconds64(), -4730400000000LL);
         EXPECT_EQ(FailureOf([] { kNavOneDay * 54751; }), Failure(391, kNavErrorOutOfRange));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST(NavDateTimeTest, SpanArithmeticRefusesWhatLeavesItsRange) {
  const NavTimeSpan big = kNavOneDay * 54750;
  EXPECT_EQ(FailureOf([&] { big + kNavOneDay; }), Failure(301, kNavErrorOutOfRange));
  EXPECT_EQ(FailureOf([&] { -big - kNavOneDay; }), Failure(232, kNavErrorOutOfRange));
  NavTimeSpan kept = big;
  EXPECT_EQ(FailureOf([&] { kept += kNavOneDay; }).first, 301);
  EXPECT_EQ(kept, big) << "a failed sum leaves its operand";
  EXPECT_EQ(FailureOf([] { NavTimeSpan::FromSecondsMillis(1, 1000); }),
            Failure(107, kNavErrorInvalidArgument));
  // The milliseconds are added to the signed seconds: -2000 + 999 = -1001.
  EXPECT_EQ(NavTimeSpan::FromSecondsMillis(-2, 999).Milliseconds64(), -1001);
  // The three multiplication checks: the high word, the low word's product
  // and the new high word.
  EXPECT_EQ(FailureOf([] { NavTimeSpan::FromFixedSeconds(100000) * 2000000; }).first, 377);
  // 65535 ms has high word 0, so the high word's check cannot fire and the low word's product is
  // what gets refused.
  EXPECT_EQ(FailureOf([] { NavTimeSpan::FromSecondsMillis(65, 535) * INT32_MIN; }).first, 383);
  EXPECT_EQ((NavTimeSpan::FromFixedSeconds(-7) * -3).Milliseconds64(), 21000);
  // 30 days is 2592000000 ms, beyond the signed 32-bit limit of 2147483647; each direction has its
  // own check.
  EXPECT_EQ(FailureOf([] { (kNavOneDay * 30).ToMilliseconds(); }), Failure(652, kNavErrorOutOfRange));
  EXPECT_EQ(FailureOf([] { (kNavOneDay * -30).ToMilliseconds(); }), Failure(664, kNavErrorOutOfRange));
  EXPECT_EQ(NavTimeSpan::FromFixedSeconds(-7260).ToMinutes(), -121);
  // -7260 s is just over two hours back; the result is cut toward zero, not rounded down to -3.
  EXPECT_EQ(NavTimeSpan::FromFixedSeconds(-7260).ToHours(), -2);
  EXPECT_TRUE(kNavOneSecond < kNavOneMinute);
  EXPECT_TRUE(-kNavOneSecond < NavTimeSpan());
}

TEST(NavDateTimeTest, EveryDayFrom1970To2101ReadsBackAsTheGregorianDate) {
  using namespace std::chrono;
  NavDateTime moment = DateTime(1, 1, 1970);
  moment.SetTime(12, 30, 15);
  int32_t wrong = 0;
  for (sys_days day = sys_days{year{1970} / January / 1}; day <= sys_days{year{2100} / December / 31};
       day += days{1}) {
    const year_month_day ymd{day};
    const tDate expected{static_cast<int32_t>(unsigned(ymd.day())),
                         static_cast<int32_t>(unsigned(ymd.month())), static_cast<int32_t>(ymd.year())};
    if (DateOf(moment) != expected || TimeOf(moment) != tDate{12, 30, 15}) {
      if (++wrong < 5) ADD_FAILURE() << "read " << DateOf(moment) << " for " << expected;
    }
    // Builds the same day directly with SetDate, so that setting a date is tested apart from
    // stepping by days.
    const NavDateTime set = DateTime(expected.Day, expected.Month, expected.Year);
    if (DateOf(set) != expected && ++wrong < 5) ADD_FAILURE() << "set " << expected;
    // No step after the last day: 12:30:15 on 1 January 2101 would be out of range, and the checks
    // below need the moment on 31 December 2100.
    if (day < sys_days{year{2100} / December / 31}) moment += kNavOneDay;
  }
  EXPECT_EQ(wrong, 0);
  // The last moment of the range: the month walk ends in December and the
  // date is the next year's first day.
  moment.SetTime(23, 59, 59);
  moment += kNavOneSecond;
  EXPECT_EQ(DateOf(moment), (tDate{1, 1, 2101}));
  EXPECT_EQ(TimeOf(moment), (tDate{0, 0, 0}));
  EXPECT_EQ(NavDateTime::ToPacked(moment).Date, 21010101);
}

TEST(NavDateTimeTest, AnAdditionOutOfRangeKeepsTheValueAndReadsStayDefined) {
  NavDateTime moment = DateTime(1, 1, 1970);
  EXPECT_EQ(FailureOf([&] { moment += -kNavOneDay * 3; }).first, 534);
  // Unlike a span's +=, which leaves its operand alone, a moment's += stores the sum before it
  // fails. A caller that catches the failure holds a date before 1970, here 24109 days before
  // 2036.
  EXPECT_EQ(moment.Value().Milliseconds64(), (-24106LL - 3) * 86400000) << "the value has changed";
  EXPECT_EQ(DateOf(moment), (tDate{29, 12, 1969}));
  EXPECT_EQ(TimeOf(moment), (tDate{0, 0, 0}));
}

}  // namespace
