#pragma once
// The alarms package's proxy (package 2), built on the caller's stack.
//
// LEAST VERSION: what the window framework calls until the alarms package is
// built here. No alarm is ever listed yet, so there is nothing to
// acknowledge.

class tInterfaceAlarms {
public:
  // Removes the first alarm of the list and tells the event generator.
  static void AcknowledgeFirstAlarm();
};
