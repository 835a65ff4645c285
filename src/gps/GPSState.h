#pragma once
// The least of the GPS package's state that the tick thread needs until the
// package is built here: the GPS clock.

#include <cstdint>

class tGPSState {
public:
  // Advances the GPS clock by the elapsed milliseconds; called by the tick
  // thread on every pass with the kernel lock held. Must not block.
  static void ClockTick(uint32_t elapsedMs);
  // Milliseconds the clock has advanced since start.
  static uint64_t ClockMilliseconds();
};
