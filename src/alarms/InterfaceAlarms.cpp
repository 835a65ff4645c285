#include "alarms/InterfaceAlarms.h"

void tInterfaceAlarms::AcknowledgeFirstAlarm() {}
