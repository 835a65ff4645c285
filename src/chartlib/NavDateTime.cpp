/*
 * Converts calendar dates and clock times to milliseconds from 2036-01-01 and back. SetDate builds
 * a whole-day value; SetTime and operator+= change it through AddChecked, which holds the range
 * test. GetDate and GetTime both rest on MillisecondsOfDay, which finds the moment's midnight, so
 * they agree on the day for values before 2036 too. SetDate clears the time of day, so it has to
 * come before SetTime.
 */
#include "chartlib/NavDateTime.h"

#include <array>
#include <cstdlib>

#include "chartlib/NavException.h"

namespace Orvane {

namespace {

constexpr int32_t kMonthLine = 131;
constexpr int32_t kYearLine = 136;
constexpr int32_t kDayLine = 145;
constexpr int32_t kTimeOfDayLine = 277;
constexpr int32_t kRangeLine = 534;

constexpr int32_t kFirstYear = 1970;
// The last year SetDate takes; the one valid instant of 2101 is reached by adding a span.
constexpr int32_t kLastYear = 2100;
constexpr int64_t kMillisecondsPerHour = 3600000;
constexpr int64_t kMillisecondsPerDay = 86400000;

constexpr std::array<int32_t, 12> kMonthLengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<int32_t, 12> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The century rule matters inside the range: 2100 divides by 4 but has no 29 February.
bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t MonthLength(int64_t year, int32_t month) {
  return kMonthLengths[static_cast<size_t>(month - 1)] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

}  // namespace

NavDateTime::NavDateTime() { SetDate(1, 1, 2036); }

void NavDateTime::SetDate(int32_t day, int32_t month, int32_t year) {
  if (month < 1 || month > 12) ThrowArithmeticError(kNavDateTimeSource, kMonthLine, kNavErrorInvalidArgument);
  if (year < kFirstYear || year > kLastYear)
    ThrowArithmeticError(kNavDateTimeSource, kYearLine, kNavErrorOutOfRange);
  if (day < 1 || day > MonthLength(year, month))
    ThrowArithmeticError(kNavDateTimeSource, kDayLine, kNavErrorInvalidArgument);
  // Leap days between 1 January 2036 and 1 January of the year: 2037 gives (2037 - 2033) / 4 = 1,
  // and 2032 gives -1 for its own 29 February.
  const int32_t leapDays = year > 2035 ? (year - 2033) / 4 : -((2036 - year) / 4);
  int32_t days =
      (year - 2036) * 365 + leapDays + kDaysBeforeMonth[static_cast<size_t>(month - 1)] + (day - 1);
  if (IsLeapYear(year) && month >= 3) ++days;
  value_ = kNavOneDay * days;
}

int64_t NavDateTime::MillisecondsOfDay() const {
  // Counted from 1970, which every valid value follows, so the day starts
  // at the right hour before 2036 too. Floored, so that even a value left
  // out of range by a failed step gives a time of day.
  const int64_t since1970 = value_.Milliseconds64() + kNavSpan1970To2036.Milliseconds64();
  int64_t hours = since1970 / kMillisecondsPerHour;
  // Division truncates toward zero, so a negative remainder needs one step down: 1 ms before 1970
  // is hour -1, its day starts at hour -24, and the result is 86399999.
  if (since1970 % kMillisecondsPerHour < 0) --hours;
  int64_t dayHours = hours - hours % 24;
  if (hours % 24 < 0) dayHours -= 24;
  const int64_t midnight = dayHours * kMillisecondsPerHour - kNavSpan1970To2036.Milliseconds64();
  return value_.Milliseconds64() - midnight;
}

void NavDateTime::AddChecked(const NavTimeSpan& span) {
  value_ += span;
  if (value_ < -kNavSpan1970To2036 || value_ > kNavSpan2036To2101)
    ThrowArithmeticError(kNavDateTimeSource, kRangeLine, kNavErrorOutOfRange);
}

void NavDateTime::SetTime(int32_t hours, int32_t minutes, int32_t seconds) {
  // The unsigned casts make a negative argument huge, so one comparison covers both ends.
  if (static_cast<uint32_t>(hours) >= 24 || static_cast<uint32_t>(minutes) >= 60 ||
      static_cast<uint32_t>(seconds) >= 60)
    ThrowArithmeticError(kNavDateTimeSource, kTimeOfDayLine, kNavErrorInvalidArgument);
  const NavTimeSpan wanted = kNavOneSecond * (seconds + 60 * minutes + 3600 * hours);
  // This includes the milliseconds, so the step also drops any fraction of a second.
  const NavTimeSpan now = kNavOneMillisecond * static_cast<int32_t>(MillisecondsOfDay());
  AddChecked(wanted - now);
}

void NavDateTime::GetTime(int32_t& hours, int32_t& minutes, int32_t& seconds) const {
  const int64_t ms = MillisecondsOfDay();
  hours = static_cast<int32_t>(ms / kMillisecondsPerHour);
  minutes = static_cast<int32_t>((ms / 1000) % 3600 / 60);
  seconds = static_cast<int32_t>((ms / 1000) % 60);
}

void NavDateTime::GetDate(int32_t& day, int32_t& month, int32_t& year) const {
  // c: days from 2036-01-01 to the date; hours: c in hours.
  int64_t c = (value_.Milliseconds64() - MillisecondsOfDay()) / kMillisecondsPerDay;
  const int64_t hours = c * 24;
  int64_t y = 0;
  if (value_.IsNegative()) {
    // 35040 hours are four years of 365 days. For -1461 days, (-1 + 1461) / 365 = 4, so y is 2032
    // and c becomes -1461 + 1460 + 1 = 0: 1 January.
    const int64_t d = (hours / 35040 - c) / 365;
    y = 2036 - d;
    c += d * 365 + d / 4;
    if (c < 0) {
      y = 2035 - d;
      c += IsLeapYear(y) ? 366 : 365;
    }
  } else {
    // Day 365 gives (365 - 1) / 365 = 0 and stays in leap year 2036; day 366 gives 1 and starts
    // 2037.
    const int64_t years = (c - (hours / 8760 + 3) / 4) / 365;
    y = 2036 + years;
    c -= years * 365 + (years + 3) / 4;
  }
  // The month walk. At the very end of the range (2101-01-01) the day count
  // runs past December: the walk goes on into the next year instead of past
  // the month table.
  int32_t m = 1;
  while (c >= MonthLength(y, m)) {
    c -= MonthLength(y, m);
    if (++m > 12) {
      m = 1;
      ++y;
    }
  }
  day = static_cast<int32_t>(c + 1);
  month = m;
  year = static_cast<int32_t>(y);
}

NavDateTime& NavDateTime::operator+=(const NavTimeSpan& span) {
  AddChecked(span);
  return *this;
}

NavPackedDateTime NavDateTime::ToPacked(const NavDateTime& moment) {
  int32_t day = 0, month = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
  moment.GetDate(day, month, year);
  moment.GetTime(hours, minutes, seconds);
  return {year * 10000 + month * 100 + day % 100, hours * 10000 + minutes * 100 + seconds};
}

int32_t SecondsToPackedHms(int32_t seconds) {
  if (seconds > 35999999 || seconds < -35999999) return 0;
  // An hour is 3600 seconds but 10000 packed, a minute 60 but 100: 3661 becomes 3661 + 6400 + 40 =
  // 10101.
  return seconds + seconds / 3600 * 6400 + seconds % 3600 / 60 * 40;
}

int32_t PackedHhmmToMinutes(int32_t packed) {
  if (packed > 99995959 || packed < -99995959) return 0;
  return packed % 10000 / 100 + packed / 10000 * 60;
}

}  // namespace Orvane
