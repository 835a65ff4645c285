#pragma once
// The least of the tests package (package 20) that the shutdown and the
// event generator's start-up need until the diagnostic pages are built
// here: the step that makes the system safe to stop, and the burn-in mode.
//
// Thread ownership: called once, by whichever task stops the unit (the
// group manager's shutdown); nothing runs normally after it.

#include <cstdint>

// Flushes every storage device and every file the flash package still
// holds open, then sets the shutting-down flag (every lock a no-op from
// then on). The argument is ignored.
void EnterShutdownMode(int32_t argument = 0);

class tPackageTests {
public:
  static void PrepareShutdown() { EnterShutdownMode(0); }
  // The burn-in mode flag (settings record 97); false, and written so, when
  // the record is missing or short.
  static void ReadBurnInMode(bool& mode);
};
