#pragma once
// The least of the alarm list that the start-up needs until the alarms
// package is built here: the switch that lets alarms be raised at all.
//
// Enable runs on the main thread before any task exists; readers may be on
// any thread.

class tAlarmList {
public:
  // Switches alarm raising on or off (off for every command-line test mode).
  static void Enable(bool enabled);
  static bool Enabled();
};
