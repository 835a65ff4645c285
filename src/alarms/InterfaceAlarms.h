#pragma once
// The alarms package's proxy (package 2), built on the caller's stack.
//
// LEAST VERSION: what the window framework, the group manager and the
// event generator call until the alarms package is built here. No alarm is
// ever listed yet, so there is nothing to acknowledge or show; a cleared
// alarm is traced.

#include <cstdint>

class tInterfaceAlarms {
public:
  // Removes the first alarm of the list and tells the event generator.
  static void AcknowledgeFirstAlarm();
  // Re-evaluates the alarm window and tone (the group manager, once alarms
  // may show).
  static void Refresh();
  // Removes the alarm from the list (the two further values are 0).
  static void ClearAlarm(int32_t number, int32_t first = 0, int32_t second = 0);
};
