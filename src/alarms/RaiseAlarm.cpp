#include "alarms/RaiseAlarm.h"

#include "alarms/AlarmList.h"
#include "kernel/String.h"
#include "kernel/Trace.h"

void RaiseAlarmEx(int32_t number, const tString& text) {
  if (!tAlarmList::Enabled()) return;
  DebugPrint("Alarm %d: %s\n", int(number), text.ToUtf8().Get());
}

void RaiseAlarmWithText(int32_t number) { RaiseAlarmEx(number, tString()); }
