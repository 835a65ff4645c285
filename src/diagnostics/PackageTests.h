#pragma once
// The least of the tests package (package 20) that the shutdown, the window
// factory and the group manager need until the diagnostic pages are built
// here: the step that makes the system safe to stop, the burn-in mode
// (settings object 97) and the start option (settings object 154), LEAST
// VERSION: read and stored as one byte each.
//
// Thread ownership: called once, by whichever task stops the unit (the
// group manager's shutdown); nothing runs normally after it.

#include <cstdint>

// Flushes every storage device and every file the flash package still
// holds open, then sets the shutting-down flag (every lock a no-op from
// then on). The argument is ignored.
void EnterShutdownMode(int32_t argument = 0);

inline constexpr int32_t kBurnInModeOptionId = 97;
inline constexpr int32_t kStartOptionId = 154;

class tPackageTests {
public:
  static void PrepareShutdown() { EnterShutdownMode(0); }
  // The burn-in mode byte; a missing or unreadable object reads 0 and is
  // written back (not committed).
  static void ReadBurnInMode(uint8_t& mode);
  // Stored, not committed.
  static void WriteBurnInMode(uint8_t mode);
  // The start option: set, the next start runs the factory test. Read as
  // the burn-in mode is.
  static void ReadSetting154(uint8_t& option);
  static void WriteSetting154(uint8_t option);
};
