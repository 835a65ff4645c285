/*
 * Reads the host's monotonic and calendar clocks and suspends the calling thread. The deadline
 * sleep measures what is left, sleeps that long and measures again until nothing remains.
 */
#include "platform/Clock.h"

#include <sched.h>
#include <cerrno>
#include <ctime>

uint32_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void SleepMilliseconds(uint32_t ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  timespec request{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  timespec remaining{};
  while (nanosleep(&request, &remaining) == -1 && errno == EINTR) request = remaining;
}

void SleepUntilMilliseconds(uint32_t deadline) {
  for (;;) {
    // The signed reading of the difference holds across the wrap: deadline 5 at count 4294967290
    // leaves 11 ms. A deadline 2^31 ms or more ahead would count as already passed.
    int32_t left = static_cast<int32_t>(deadline - MonotonicMilliseconds());
    if (left <= 0) return;
    SleepMilliseconds(static_cast<uint32_t>(left));
  }
}

tHostCalendarTime HostLocalTime() {
  tHostCalendarTime result;
  const time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) == nullptr) return result;
  result.Year = local.tm_year + 1900;
  result.Month = local.tm_mon + 1;
  result.Day = local.tm_mday;
  result.Hour = local.tm_hour;
  result.Minute = local.tm_min;
  result.Second = local.tm_sec;
  result.UtcOffsetSeconds = static_cast<int32_t>(local.tm_gmtoff);
  return result;
}
