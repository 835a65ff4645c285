#pragma once
// The alarms package's proxy (package 2), built on the caller's stack.
//
// LEAST VERSION: what the window framework and the event generator call
// until the alarms package is built here. No alarm is ever listed yet, so
// there is nothing to acknowledge; a cleared alarm is traced.

#include <cstdint>

class tInterfaceAlarms {
public:
  // Removes the first alarm of the list and tells the event generator.
  static void AcknowledgeFirstAlarm();
  // Removes the alarm from the list (the two further values are 0).
  static void ClearAlarm(int32_t number, int32_t first = 0, int32_t second = 0);
};
