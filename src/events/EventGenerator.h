#pragma once
// The least of the event generator (package 22) that the tick thread needs
// until the package is built here.

#include <cstdint>

class tEventGenerator {
public:
  // The 5 ms step, called by the tick thread with the kernel lock held; it
  // must not block.
  static void OnTimer();
  // How many steps have run (for the start-up checks).
  static uint32_t TimerSteps();
};

// Entry of the "EventGenerator" task.
void EventGeneratorTask(void* argument);
