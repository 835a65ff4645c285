#include "chartlib/NavSettings.h"

bool NavSettings::SetUtcOffset(int32_t minutes) {
  tLockScope lock(mutex_);
  if (minutes == utcOffset_ || minutes > kMaxUtcOffsetMinutes || minutes < -kMaxUtcOffsetMinutes)
    return false;
  utcOffset_ = minutes;
  return true;
}

int32_t NavSettings::GetUtcOffset() {
  tLockScope lock(mutex_);
  return utcOffset_;
}

NavSettings& GetOrvaneSettings() {
  static NavSettings* settings = new NavSettings;  // lives for the whole run
  return *settings;
}
