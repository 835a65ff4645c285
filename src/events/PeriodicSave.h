#pragma once
// The event generator's periodic save: once start-up has enabled it, every
// 300,002nd step of its 5 ms timer (about 25 minutes) writes the event
// generator's state (settings object 86) and saves everything unsaved.
//
// Thread ownership: Step runs on the tick thread with the kernel lock held
// and only counts and wakes; the save runs on the "PeriodicSave" thread,
// never under the kernel lock (the data-storage lock comes first).

#include <cstdint>

class tPeriodicSave {
public:
  static constexpr uint32_t kSaveAfterSteps = 300000;

  // Start-up: sets the periodic-save flag and starts the saving thread.
  static void Enable();
  static bool Enabled();
  // The 5 ms step: true on the step at which a save falls due.
  static bool Step();
  // The save itself: object 86 through the writer the event generator
  // installed, then SaveAll; SaveAll's result.
  static int32_t RunSave();
  static void SetStateWriter(void (*writer)());
  static uint32_t Counter();
  // Saves the thread has finished.
  static uint32_t SavesRun();

  // Test hook: disabled, counter 0, no writer (the thread, once started,
  // stays).
  static void ResetForTest();
};

// The call for the event generator's 5 ms step.
inline void PeriodicSaveStep() { tPeriodicSave::Step(); }
