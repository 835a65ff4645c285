#include "alarms/AlarmList.h"

#include <atomic>

namespace {
std::atomic<bool> AlarmsEnabled{true};
}  // namespace

void tAlarmList::Enable(bool enabled) { AlarmsEnabled.store(enabled, std::memory_order_relaxed); }

bool tAlarmList::Enabled() { return AlarmsEnabled.load(std::memory_order_relaxed); }
