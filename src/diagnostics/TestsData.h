#pragma once
// The least of the tests package's statistics that the tick thread and the
// event generator need until the diagnostic pages are built here: a moving
// average per kind, and the status value the event generator publishes.
//
// AddSample runs on the tick thread with the kernel lock held; readers take
// the kernel lock.

#include <cstdint>

class tTestsData {
public:
  static constexpr int kKindCount = 4;
  static constexpr int kRingSize = 32;

  // Adds a sample of a kind (0..3; others are ignored) to its ring.
  static void AddSample(int32_t value, int32_t kind);
  // The average of the samples of a kind in its ring (0 when none).
  static int32_t Average(int32_t kind);
  // The status value (the average of kind 0; 1470 before its first sample)
  // and its flag (1).
  static void GetStatusPair(int32_t& value, uint8_t& flag);
};

// Entry of the "Tests" callback package.
void TestsTask(void* registrationRecord);
