#pragma once
// The least of the tests package (package 20) that the shutdown and the
// window factory need until the diagnostic pages are built here: the step
// that makes the system safe to stop, and the burn-in mode (settings object
// 97, LEAST VERSION: read only).
//
// Thread ownership: called once, by whichever task stops the unit (the
// group manager's shutdown); nothing runs normally after it.

#include <cstdint>

// Flushes every storage device and every file the flash package still
// holds open, then sets the shutting-down flag (every kernel lock a no-op
// from then on; the arena keeps its own lock, so tasks still running may
// allocate). It makes no object on its way. The argument is ignored.
void EnterShutdownMode(int32_t argument = 0);

inline constexpr int32_t kBurnInModeOptionId = 97;

class tPackageTests {
public:
  static void PrepareShutdown() { EnterShutdownMode(0); }
  // The burn-in mode byte; a missing or unreadable object reads 0 and is
  // written back (not committed).
  static void ReadBurnInMode(uint8_t& mode);
};
