#pragma once
// The alarms package's proxy (package 2), built on the caller's stack.
//
// LEAST VERSION: what the window framework and the group manager call until
// the alarms package is built here. No alarm is ever listed yet, so there is
// nothing to acknowledge and nothing to show.

class tInterfaceAlarms {
public:
  // Removes the first alarm of the list and tells the event generator.
  static void AcknowledgeFirstAlarm();
  // Re-evaluates the alarm window and tone (the group manager, once alarms
  // may show).
  static void Refresh();
};
