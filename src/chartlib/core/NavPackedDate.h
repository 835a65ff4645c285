#pragma once
// Packed decimal dates (DDMMYY) and times (HHMMSS) of the chart core's tide
// and current interface, their validity tests, day arithmetic, and the two
// time bases of the prediction engine: calendar seconds since 1970-01-01
// 00:00 (of some zone's clock) and engine seconds since 2000-01-01 00:00.
//
// Calendar seconds are 64-bit, so every date the packed form can hold
// (1970 to 2069) converts. Every conversion keeps its month table on its
// own stack: the database, drawing and search tasks convert at once.

#include <cstdint>

namespace Orvane {

inline constexpr uint32_t kNavDateConversionFailed = 0x10021;
inline constexpr int64_t kNavEngineEpoch = 946684800;  // 2000-01-01 in calendar seconds

inline constexpr int32_t NavDayOfPacked(int32_t a) { return a / 10000; }
inline constexpr int32_t NavMonthOfPacked(int32_t a) { return (a % 10000) / 100; }
inline constexpr int32_t NavYearOfPacked(int32_t a) { return a % 100; }

struct NavCalendarFields {
  int32_t Seconds = 0;
  int32_t Minutes = 0;
  int32_t Hours = 0;
  int32_t Day = 1;    // 1 ...
  int32_t Month = 0;  // 0 ... 11
  int32_t Year = 70;  // years since 1900
  int32_t DayOfYear = 0;
};

struct NavDateTimePair {
  int32_t Date = 0;
  int32_t Time = 0;
};

// Seconds of a packed time; 0 outside -99995959 ... 99995959.
int32_t NavPackedTimeToSeconds(int32_t packed);
// The packed sum of two packed times, or 0 when either or the sum is out of range.
int32_t NavAddPackedTimes(int32_t a, int32_t b);
bool NavIsValidDate(int32_t date);
bool NavIsValidTime(int32_t time);
// Both valid: stores them in pair and answers true.
bool NavCheckDateTimePair(int32_t date, int32_t time, NavDateTimePair& pair);
bool NavIsLeapYear(int32_t year);
// 0, or 4 for negative seconds.
uint32_t NavFieldsFromSeconds(int64_t seconds, NavCalendarFields& fields);
// The largest second whose fields do not exceed the target: 0 on an exact
// match, 3 when no second reaches the target (an impossible date).
uint32_t NavSecondsFromFields(const NavCalendarFields& fields, int64_t& seconds);
// b - a by year, month, day, hour, minute, second: the first difference.
int32_t NavCompareFields(const NavCalendarFields& a, const NavCalendarFields& b);
// Calendar seconds of a packed date and time on a clock zone seconds ahead
// of the result's: 0, 0x10021 for an unconvertible date, 3 for a negative result.
uint32_t NavPackedToSeconds(int32_t zone, int32_t date, int32_t time, int64_t& seconds);
// Packed date and time of calendar seconds on a clock zone seconds ahead; 0 or 4.
uint32_t NavSecondsToPacked(int32_t zone, int64_t seconds, int32_t& date, int32_t& time);
// The date and time n days earlier (later for negative n); 0 or the failure.
uint32_t NavShiftDays(int32_t n, int32_t& date, int32_t& time, int32_t zone);
// Ceiling of (seconds1 - seconds2) / 86400; 0 or the failure.
uint32_t NavDaysBetween(int32_t zone, int32_t date1, int32_t time1, int32_t date2, int32_t time2,
                        int64_t& days);
inline constexpr int64_t NavEngineTime(int64_t calendar, int32_t zoneDifference) {
  return calendar - zoneDifference - kNavEngineEpoch;
}
inline constexpr int64_t NavCalendarTime(int64_t engine, int32_t zoneDifference) {
  return engine + zoneDifference + kNavEngineEpoch;
}

}  // namespace Orvane
