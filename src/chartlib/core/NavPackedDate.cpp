/*
 * Converts packed decimal dates and times to and from seconds with a single calendar walk.
 * NavFieldsFromSeconds turns seconds into fields, and NavSecondsFromFields inverts it by searching
 * for the second that gives the wanted fields, so both directions follow the same calendar. The
 * packed conversions add the two-digit year and the zone, and the day arithmetic runs on top of
 * them, passing a failure up unchanged.
 */
#include "chartlib/core/NavPackedDate.h"

#include "chartlib/NavDateTime.h"

namespace Orvane {

namespace {

constexpr int32_t kPackedTimeLimit = 99995959;
// 9999:59:59 in seconds, the value of the largest packed time: 9999 * 3600 + 59 * 60 + 59.
constexpr int32_t kSecondsLimit = 35999999;
// The search covers 0 ... 2^33 - 1 seconds (to the year 2242), past every
// packed date.
constexpr int kSearchBits = 33;

struct MonthTable {
  int32_t Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  explicit MonthTable(int32_t year) { Days[1] = NavIsLeapYear(year) ? 29 : 28; }
};

}  // namespace

int32_t NavPackedTimeToSeconds(int32_t t) {
  if (t < -kPackedTimeLimit || t > kPackedTimeLimit) return 0;
  const int32_t h = NavDayOfPacked(t), m = NavMonthOfPacked(t);
  // An hour weighs 10000 in packed form but 3600 in seconds, a minute 100 but 60, so the surplus
  // of 6400 and 40 is taken off. 13045 gives 13045 - 1200 - 6400 = 5445. Division truncates
  // towards zero, so negative times work alike.
  return t - m * 40 - h * 6400;
}

int32_t NavAddPackedTimes(int32_t a, int32_t b) {
  if (a < -kPackedTimeLimit || a > kPackedTimeLimit || b < -kPackedTimeLimit || b > kPackedTimeLimit)
    return 0;
  const int64_t sum = int64_t(NavPackedTimeToSeconds(a)) + NavPackedTimeToSeconds(b);
  if (sum < -kSecondsLimit || sum > kSecondsLimit) return 0;
  return SecondsToPackedHms(static_cast<int32_t>(sum));
}

bool NavIsValidDate(int32_t d) {
  if (d >= 311300 || d < 0) return false;
  const int32_t day = NavDayOfPacked(d), month = NavMonthOfPacked(d), year = NavYearOfPacked(d);
  if (month < 1 || month > 12 || day == 0) return false;
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Two-digit years stand for 1970 to 2069, whose one century year, 2000, is a leap year, so the
  // plain test by 4 is enough: 290200 is valid.
  const int32_t length = (month == 2 && year % 4 == 0) ? 29 : kDays[month - 1];
  return day <= length;
}

bool NavIsValidTime(int32_t t) {
  return t >= 0 && t <= 235959 && t % 100 <= 59 && (t / 100) % 100 <= 59 && t / 10000 <= 23;
}

bool NavCheckDateTimePair(int32_t date, int32_t time, NavDateTimePair& pair) {
  if (!NavIsValidDate(date) || !NavIsValidTime(time)) return false;
  pair.Date = date;
  pair.Time = time;
  return true;
}

bool NavIsLeapYear(int32_t y) { return y % 100 != 0 ? y % 4 == 0 : y % 400 == 0; }

uint32_t NavFieldsFromSeconds(int64_t s, NavCalendarFields& f) {
  if (s < 0) return 4;
  int64_t days = s / 86400;
  const int32_t rest = static_cast<int32_t>(s % 86400);
  int32_t year = 1970;
  for (;;) {
    const int32_t length = NavIsLeapYear(year) ? 366 : 365;
    if (days < length) break;
    days -= length;
    ++year;
  }
  f.Year = year - 1900;
  f.DayOfYear = static_cast<int32_t>(days);
  const MonthTable months(year);
  // The days left are fewer than the year's length, so the walk stops within the twelve months.
  // Day 59 of a common year loses 31 and 28 and becomes 1 March.
  int32_t month = 0;
  while (days >= months.Days[month]) days -= months.Days[month++];
  f.Month = month;
  f.Day = static_cast<int32_t>(days) + 1;
  f.Hours = rest / 3600;
  f.Minutes = rest % 3600 / 60;
  f.Seconds = rest % 60;
  return 0;
}

int32_t NavCompareFields(const NavCalendarFields& a, const NavCalendarFields& b) {
  if (b.Year != a.Year) return b.Year - a.Year;
  if (b.Month != a.Month) return b.Month - a.Month;
  if (b.Day != a.Day) return b.Day - a.Day;
  if (b.Hours != a.Hours) return b.Hours - a.Hours;
  if (b.Minutes != a.Minutes) return b.Minutes - a.Minutes;
  return b.Seconds - a.Seconds;
}

uint32_t NavSecondsFromFields(const NavCalendarFields& target, int64_t& seconds) {
  int64_t result = 0;
  NavCalendarFields f;
  for (int bit = kSearchBits - 1; bit >= 0; --bit) {
    // Bits are tried from the highest down and kept while the fields do not pass the target, which
    // works because later seconds never give earlier fields. 31 February ends at the last second
    // of February, and the final comparison answers 3.
    const int64_t candidate = result | (int64_t(1) << bit);
    NavFieldsFromSeconds(candidate, f);
    if (NavCompareFields(f, target) >= 0) result = candidate;
  }
  seconds = result;
  NavFieldsFromSeconds(result, f);
  return NavCompareFields(f, target) == 0 ? 0 : 3;
}

uint32_t NavPackedToSeconds(int32_t zone, int32_t date, int32_t time, int64_t& seconds) {
  NavCalendarFields f;
  f.Seconds = NavYearOfPacked(time);
  f.Minutes = NavMonthOfPacked(time);
  // The hours stay out of the search and are added below, so an hour past 23 runs into the next
  // day instead of failing.
  f.Hours = 0;
  f.Day = NavDayOfPacked(date);
  f.Month = NavMonthOfPacked(date) - 1;
  const int32_t year = NavYearOfPacked(date);
  f.Year = year >= 70 ? year : year + 100;
  int64_t s = 0;
  if (NavSecondsFromFields(f, s) != 0) return kNavDateConversionFailed;
  s += int64_t(NavDayOfPacked(time)) * 3600 - zone;
  seconds = s;
  return s < 0 ? 3 : 0;
}

uint32_t NavSecondsToPacked(int32_t zone, int64_t seconds, int32_t& date, int32_t& time) {
  NavCalendarFields f;
  const uint32_t r = NavFieldsFromSeconds(seconds + zone, f);
  if (r != 0) return r;
  const int32_t year = f.Year >= 100 ? f.Year - 100 : f.Year;
  date = f.Day * 10000 + (f.Month + 1) * 100 + year;
  time = f.Hours * 10000 + f.Minutes * 100 + f.Seconds;
  return 0;
}

uint32_t NavShiftDays(int32_t n, int32_t& date, int32_t& time, int32_t zone) {
  int64_t s = 0;
  const uint32_t r = NavPackedToSeconds(zone, date, time, s);
  if (r != 0) return r;
  return NavSecondsToPacked(zone, s - int64_t(n) * 86400, date, time);
}

uint32_t NavDaysBetween(int32_t zone, int32_t date1, int32_t time1, int32_t date2, int32_t time2,
                        int64_t& days) {
  int64_t s1 = 0, s2 = 0;
  uint32_t r = NavPackedToSeconds(zone, date1, time1, s1);
  if (r == 0) r = NavPackedToSeconds(zone, date2, time2, s2);
  if (r != 0) return r;
  const int64_t d = s1 - s2;
  // Integer division truncates, so only positive differences need rounding up: 1 second gives 1
  // day, -1 gives 0 and -86401 gives -1.
  days = d >= 0 ? (d + 86399) / 86400 : -((-d) / 86400);
  return 0;
}

}  // namespace Orvane
