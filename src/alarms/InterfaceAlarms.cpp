#include "alarms/InterfaceAlarms.h"

#include "alarms/AlarmList.h"
#include "kernel/Trace.h"

void tInterfaceAlarms::AcknowledgeFirstAlarm() {}

void tInterfaceAlarms::Refresh() {}
void tInterfaceAlarms::ClearAlarm(int32_t number, int32_t, int32_t) {
  if (!tAlarmList::Enabled()) return;
  DebugPrint("Alarm %d cleared\n", int(number));
}
