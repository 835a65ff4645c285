/*
 * Hands each call on to the list that AlarmList() returns and keeps no state of its own, so the
 * effect of a call is decided there.
 */
#include "alarms/InterfaceAlarms.h"

#include "kernel/Trace.h"

#include "alarms/AlarmList.h"

void tInterfaceAlarms::AddAlarm(int32_t id, int16_t priority, const tRef<tAudioSequence>& program,
                                int32_t noInterrupt, const tString& text, const tString& imageName,
                                int32_t displayTime) {
  AlarmList().AddAlarm(id, priority, program, noInterrupt, text, imageName, displayTime);
}

void tInterfaceAlarms::ClearAlarm(int32_t id, int32_t, bool quiet) {
  // The trace keeps a record of every clear asked for, as of every raise.
  if (tAlarmList::Enabled()) DebugPrint("Alarm %d cleared\n", int(id));
  // The trace does not look at the list, so with tracing enabled an id that is not listed is
  // traced too.
  AlarmList().ClearAlarm(id, quiet);
}

void tInterfaceAlarms::Refresh() { AlarmList().Refresh(); }

void tInterfaceAlarms::AcknowledgeFirstAlarm() { AlarmList().AcknowledgeFirstAlarm(); }

void tInterfaceAlarms::Clear() { AlarmList().Clear(); }
