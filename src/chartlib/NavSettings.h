#pragma once
// The least of the Orvane chart library's settings (NavSettings) until the
// library is built here: the local time offset that its tide and current
// information uses. One instance for the process, built on first use.
//
// Any thread; every method holds the settings' own lock.

#include <cstdint>

#include "kernel/CriticalSection.h"

class NavSettings {
public:
  static constexpr int32_t kMaxUtcOffsetMinutes = 780;

  // True when stored; false, nothing changed, when it equals the current
  // offset or lies beyond ±780 minutes.
  bool SetUtcOffset(int32_t minutes);
  int32_t GetUtcOffset();

private:
  tCriticalSection mutex_{6150, "ComponentServer"};
  int32_t utcOffset_ = 0;
};

NavSettings& GetOrvaneSettings();
