#include "alarms/InterfaceAlarms.h"

void tInterfaceAlarms::AcknowledgeFirstAlarm() {}

void tInterfaceAlarms::Refresh() {}
