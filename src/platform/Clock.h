#pragma once
// The host's millisecond clock and sleeping.

#include <cstdint>

// Milliseconds of CLOCK_MONOTONIC as an unsigned 32-bit count; wraps after
// about 49.7 days, so callers compare with unsigned differences.
uint32_t MonotonicMilliseconds();

// Suspends the calling thread for ms milliseconds (0 yields).
void SleepMilliseconds(uint32_t ms);

// Suspends the calling thread until MonotonicMilliseconds() has reached
// deadline (compared as a wrapping difference); returns at once when it has.
void SleepUntilMilliseconds(uint32_t deadline);

// The host's calendar time in its own time zone, and that zone's offset
// from UTC in seconds (daylight saving included while it is in force).
struct tHostCalendarTime {
  int32_t Year = 2000;
  int32_t Month = 1;  // 1..12
  int32_t Day = 1;
  int32_t Hour = 0;
  int32_t Minute = 0;
  int32_t Second = 0;
  int32_t UtcOffsetSeconds = 0;
};
tHostCalendarTime HostLocalTime();
