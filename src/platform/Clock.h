#pragma once
// The host's millisecond clock and sleeping.

#include <cstdint>

// Milliseconds of CLOCK_MONOTONIC as an unsigned 32-bit count; wraps after
// about 49.7 days, so callers compare with unsigned differences.
uint32_t MonotonicMilliseconds();

// The host's wall clock in local time, as seconds since 1970-01-01 00:00
// (the local date and time read as if they were UTC).
int64_t HostLocalSeconds();

// Suspends the calling thread for ms milliseconds (0 yields).
void SleepMilliseconds(uint32_t ms);

// Suspends the calling thread until MonotonicMilliseconds() has reached
// deadline (compared as a wrapping difference); returns at once when it has.
void SleepUntilMilliseconds(uint32_t deadline);
