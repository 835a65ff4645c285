#pragma once
// The least of the tests package's statistics that the tick thread needs
// until the diagnostic pages are built here: a moving average per kind.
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
};

// Entry of the "Tests" callback package.
void TestsTask(void* registrationRecord);
