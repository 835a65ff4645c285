/*
 * Checks calendar arithmetic, daylight saving rules, time and date text, and the millisecond and
 * sequence counters. Dates convert to and from a signed 32-bit count of seconds that starts at
 * 2000-01-01 00:00:00, and most expected values here are worked out from that start. The rule
 * cases build on the same conversion, since the weekday search returns seconds that are split back
 * into fields. The clock case replaces the tick source and has to put the real one back.
 */
#include "kernel/DateTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kernel/Serialize.h"
#include "kernel/Time.h"

namespace {

// Stores the fields unchecked, so a case can also build impossible dates such as month 13.
tDateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  tDateTime t;
  t.Year = static_cast<int16_t>(year);
  t.Month = static_cast<int16_t>(month);
  t.Day = static_cast<int16_t>(day);
  t.Hour = static_cast<int16_t>(hour);
  t.Minute = static_cast<int16_t>(minute);
  t.Second = static_cast<int16_t>(second);
  return t;
}

std::string Utf8(const tString& s) { return s.ToUtf8().Get(); }

void ExpectDate(const tDateTime& t, int year, int month, int day, int hour, int minute, int second) {
  EXPECT_EQ(t.Year, year);
  EXPECT_EQ(t.Month, month);
  EXPECT_EQ(t.Day, day);
  EXPECT_EQ(t.Hour, hour);
  EXPECT_EQ(t.Minute, minute);
  EXPECT_EQ(t.Second, second);
}

// At namespace scope because the lambda that reads it captures nothing.
uint32_t gFakeTicks = 0;

}  // namespace

TEST(DateTime, CalendarBoundaries) {
  // Seconds are days times 86400 plus the time of day. For noon on 2004-02-29, the years 2000 to
  // 2003 give 1461 days, January and 28 days of February give 59, and 12 * 3600 is added. The last
  // row is the largest 32-bit value.
  struct {
    int year, month, day, hour, minute, second;
    int32_t seconds;
  } cases[] = {
      {2000, 1, 1, 0, 0, 0, 0},
      {2000, 2, 29, 0, 0, 0, 59 * 86400},
      {2000, 3, 1, 0, 0, 0, 60 * 86400},
      {2000, 12, 31, 23, 59, 59, 366 * 86400 - 1},
      {2001, 1, 1, 0, 0, 0, 366 * 86400},
      {2003, 12, 31, 0, 0, 0, 1460 * 86400},
      {2004, 2, 29, 12, 0, 0, (1461 + 59) * 86400 + 12 * 3600},
      {2004, 3, 1, 0, 0, 0, (1461 + 60) * 86400},
      {2068, 1, 19, 3, 14, 7, 2147483647},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Make(c.year, c.month, c.day, c.hour, c.minute, c.second).ToSeconds(), c.seconds)
        << c.year << "-" << c.month << "-" << c.day;
    tDateTime back;
    // SplitSeconds fills in the fields and also returns the month.
    EXPECT_EQ(back.SplitSeconds(c.seconds), c.month);
    ExpectDate(back, c.year, c.month, c.day, c.hour, c.minute, c.second);
  }
  // Every day of a whole leap block round-trips.
  for (int32_t day = 0; day < 1461 * 2; ++day) {
    tDateTime t;
    // 3723 seconds is 1:02:03, so hour, minute and second all take part. Two blocks of 1461 days
    // cover 2000 to 2007.
    t.FromSeconds(day * 86400 + 3723);
    ASSERT_EQ(t.ToSeconds(), day * 86400 + 3723) << day;
    ASSERT_GE(t.Day, 1);
    ASSERT_LE(t.Day, DaysInMonth(t.Month, t.Year));
  }
  tDateTime negative = Make(2010, 5, 5, 5, 5, 5);
  negative.Flag = 7;
  // A negative count gives the start date, and the fields set beforehand, Flag included, are
  // overwritten.
  negative.FromSeconds(-100);
  ExpectDate(negative, 2000, 1, 1, 0, 0, 0);
  EXPECT_EQ(negative.Flag, 0);
  EXPECT_EQ(DaysInMonth(2, 2004), 29);
  EXPECT_EQ(DaysInMonth(2, 2005), 28);
  EXPECT_EQ(DaysInMonth(12, 2005), 31);
  EXPECT_EQ(Make(2005, 13, 40).ToSeconds(),
            Make(2005, 12, 40).ToSeconds());  // a bad month stays inside the tables
}

TEST(DateTime, NthWeekday) {
  // The second Sunday of March 2007 at 2:00 (the United States 2007 start).
  tDateTime t;
  // Arguments start with kind, weekday (0 is Sunday), month, year and hour. Kind 0 is the first
  // such weekday and 1 the second: March 2007 has Sundays on the 4th and 11th.
  t.FromSeconds(NthWeekdayOfMonth(1, 0, 3, 2007, 2, 1));
  ExpectDate(t, 2007, 3, 11, 2, 0, 0);
  t.FromSeconds(NthWeekdayOfMonth(0, 0, 11, 2007, 2, 1));  // first Sunday of November
  ExpectDate(t, 2007, 11, 4, 2, 0, 0);
  // Kind 5 means the last one, not the fifth: this month has only four Sundays, the 26th being the
  // last.
  t.FromSeconds(NthWeekdayOfMonth(5, 0, 10, 2008, 1, 1));  // last Sunday of October
  ExpectDate(t, 2008, 10, 26, 1, 0, 0);
  t.FromSeconds(NthWeekdayOfMonth(0, 6, 1, 2000, 0, 1));  // 2000-01-01 was a Saturday
  ExpectDate(t, 2000, 1, 1, 0, 0, 0);
  t.FromSeconds(NthWeekdayOfMonth(6, 0, 4, 2009, 2, 1));  // kind 6: the day itself
  ExpectDate(t, 2009, 4, 1, 2, 0, 0);
  // A stored rule's weekday out of 0..6 folds onto a day (the lowest int is
  // a Friday), never overflowing.
  EXPECT_EQ(NthWeekdayOfMonth(0, INT32_MIN, 3, 2007, 2, 1), NthWeekdayOfMonth(0, 5, 3, 2007, 2, 1));
  // Weekdays fold modulo 7, so 7 is Sunday again. The lowest int leaves -2, which folds to 5.
  EXPECT_EQ(NthWeekdayOfMonth(1, 7, 3, 2007, 2, 1), NthWeekdayOfMonth(1, 0, 3, 2007, 2, 1));
}

TEST(DateTime, DaylightSavingRegions) {
  const tDstRule own{};
  const tDstRule* us = DstRuleForRegion(0, 2008, own);
  ASSERT_NE(us, nullptr);
  // The switch takes effect exactly at 2:00 on both dates: the starting second already has the
  // offset, the ending second no longer has it.
  EXPECT_EQ(Make(2008, 3, 9, 1, 59, 59).GetDstOffset(*us), 0);
  EXPECT_EQ(Make(2008, 3, 9, 2, 0, 0).GetDstOffset(*us), 3600);
  EXPECT_EQ(Make(2008, 11, 2, 1, 59, 59).GetDstOffset(*us), 3600);
  EXPECT_EQ(Make(2008, 11, 2, 2, 0, 0).GetDstOffset(*us), 0);
  // The rule for a region depends on the year: in 2006 region 0 still started in April.
  const tDstRule* us2006 = DstRuleForRegion(0, 2006, own);
  EXPECT_EQ(Make(2006, 3, 20).GetDstOffset(*us2006), 0);  // before the first Sunday of April
  EXPECT_EQ(Make(2006, 4, 2, 2).GetDstOffset(*us2006), 3600);
  const tDstRule& australia = DstRegionTable[5].Rule;
  EXPECT_STREQ(DstRegionTable[5].Name, "Australia");
  // This rule starts late in one year and ends early in the next, so January lies inside the
  // period and June outside.
  EXPECT_EQ(Make(2008, 1, 15, 12).GetDstOffset(australia), 3600);
  EXPECT_EQ(Make(2008, 6, 15, 12).GetDstOffset(australia), 0);
  EXPECT_EQ(Make(2008, 10, 26, 2).GetDstOffset(australia), 3600);
  EXPECT_EQ(DstRuleForRegion(kDstRegionNone, 2008, own), nullptr);
  // Returns the caller's own object rather than a copy, so it must outlive the use of the pointer.
  // No region and an unknown number both give null.
  EXPECT_EQ(DstRuleForRegion(kDstRegionOwn, 2008, own), &own);
  EXPECT_EQ(DstRuleForRegion(99, 2008, own), nullptr);
}

TEST(DateTime, DstRuleStreamForm) {
  const tDstRule rule{1, 6, 1, 10, 1, 6, 1, 3, 0};
  tPackedOptions s;
  WriteDstRule(s, rule);
  // Pins the stored size. Writer and reader could change a field's width together and still agree
  // with each other, while older data would no longer fit.
  EXPECT_EQ(s.WritePos, 26);
  tReadStream r(s.Data, s.WritePos);
  tDstRule back{};
  ReadDstRule(r, back);
  EXPECT_EQ(back.StartKind, 1);
  EXPECT_EQ(back.StartWeekday, 6);
  EXPECT_EQ(back.StartMonth, 10);
  EXPECT_EQ(back.EndMonth, 3);
  EXPECT_EQ(back.Hour, 0);
}

TEST(DateTime, TimeOfDayText) {
  // A fill of zero drops the hour's leading position, giving 1:00 rather than 01:00 or a space.
  const tUnit noFill = 0;
  tString half;
  EXPECT_EQ(Utf8(Make(2000, 1, 1, 0, 0).FormatTimeOfDay(1, noFill, false)), "12:00 AM");
  EXPECT_EQ(Utf8(Make(2000, 1, 1, 13, 0).FormatTimeOfDay(1, noFill, false)), "1:00 PM");
  // When a string is passed for it, the AM or PM goes there and is left out of the returned text.
  EXPECT_EQ(Utf8(Make(2000, 1, 1, 12, 5, 9).FormatTimeOfDay(1, MakeUnit('0'), true, &half)), "12:05:09");
  EXPECT_EQ(Utf8(half), "PM");
  EXPECT_EQ(Utf8(Make(2000, 1, 1, 7, 5, 9).FormatTimeOfDay(0, MakeUnit(' '), true)), " 7:05:09");
  tDateTime duration;
  // 100 hours do not fit two digits, so every field shows 99 instead of a misleading remainder.
  // 99:59:58 is still shown as it is, with whole days counted into the hours.
  duration.FromSeconds(100 * 3600);
  EXPECT_EQ(Utf8(duration.FormatTimeOfDay(2, noFill, false)), "99:99");
  EXPECT_EQ(Utf8(duration.FormatTimeOfDay(2, noFill, true)), "99:99:99");
  duration.FromSeconds(99 * 3600 + 59 * 60 + 58);
  EXPECT_EQ(Utf8(duration.FormatTimeOfDay(2, MakeUnit('0'), true)), "99:59:58");
  duration.FromSeconds(3 * 3600 + 2 * 60);
  EXPECT_EQ(Utf8(duration.FormatTimeOfDay(3, MakeUnit('0'), false)), "03:02");
}

TEST(DateTime, ParseTime) {
  tDateTime t = Make(2010, 6, 7);
  // In the 12-hour form a missing suffix reads as AM, so 12:30 becomes 0:30. Success also resets
  // the date to 2000-01-01.
  EXPECT_TRUE(t.ParseTime(tString("12:30:00"), 1));
  ExpectDate(t, 2000, 1, 1, 0, 30, 0);
  // 12 PM stays 12, while 1 PM below becomes 13.
  EXPECT_TRUE(t.ParseTime(tString("12:30:00 PM"), 1));
  EXPECT_EQ(t.Hour, 12);
  EXPECT_TRUE(t.ParseTime(tString("01:15:00 PM"), 1));
  EXPECT_EQ(t.Hour, 13);
  EXPECT_TRUE(t.ParseTime(tString("23:59:59"), 0));
  ExpectDate(t, 2000, 1, 1, 23, 59, 59);
  // Form 3 has no seconds in its text, so they are set to zero.
  EXPECT_TRUE(t.ParseTime(tString("05:06"), 3));
  EXPECT_EQ(t.Second, 0);
  t = Make(2010, 6, 7, 8, 9, 10);
  EXPECT_FALSE(t.ParseTime(tString("24:00:00"), 0));
  // The 12-hour form takes hours 1 to 12 only, so 13 fails here and 00 fails below.
  EXPECT_FALSE(t.ParseTime(tString("13:00:00"), 1));
  EXPECT_FALSE(t.ParseTime(tString("10:60:00"), 0));
  EXPECT_FALSE(t.ParseTime(tString("00:10:00"), 1));
  ExpectDate(t, 2010, 6, 7, 8, 9, 10);  // unchanged on failure
}

TEST(DateTime, DateText) {
  const tDateTime t = Make(2009, 3, 7);
  EXPECT_EQ(Utf8(t.FormatDate(0, true)), "03/07/2009");
  EXPECT_EQ(Utf8(t.FormatDate(1, true)), "07/03/2009");
  EXPECT_EQ(Utf8(t.FormatDate(2, true)), "2009/03/07");
  EXPECT_EQ(Utf8(t.FormatDate(0, false)), "03/07");
  EXPECT_EQ(Utf8(t.FormatDate(1, false)), "07/03");
  // Without the year, the year-first order leaves month before day, the same text as order 0.
  EXPECT_EQ(Utf8(t.FormatDate(2, false)), "03/07");
}

TEST(Time, MillisecondClockStartsAtZeroAndWraps) {
  // Adding 0x200 wraps the tick to 0x100, but the unsigned difference from the start is still
  // 0x200.
  gFakeTicks = 0xFFFFFF00u;
  SetMillisecondSourceForTest([] { return gFakeTicks; });
  EXPECT_EQ(GetMilliseconds(), 0u);
  gFakeTicks += 0x200;  // past the 32-bit wrap of the tick count
  EXPECT_EQ(GetMilliseconds(), 0x200u);
  // Brings back the real source and restarts the count, hence the small value expected next.
  SetMillisecondSourceForTest(nullptr);
  EXPECT_LT(GetMilliseconds(), 1000u);
}

TEST(Time, SequenceNumbersAreUniqueAcrossThreads) {
  const int32_t first = NextSequenceNumber();
  EXPECT_EQ(NextSequenceNumber(), first + 1);
  // One list per thread, so the pushes need no lock and only NextSequenceNumber is contended.
  std::vector<int32_t> taken[4];
  std::vector<std::thread> threads;
  for (auto& list : taken)
    threads.emplace_back([&list] {
      for (int i = 0; i < 2000; ++i) list.push_back(NextSequenceNumber());
    });
  for (auto& t : threads) t.join();
  std::set<int32_t> all;
  for (const auto& list : taken) all.insert(list.begin(), list.end());
  // A set drops repeats, so any number handed out twice would leave fewer than 4 * 2000.
  EXPECT_EQ(all.size(), 8000u);
}
