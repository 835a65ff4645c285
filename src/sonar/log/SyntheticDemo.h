#pragma once
// The synthetic demo picture the replay shows when no log is there: 960
// cells over 0..64 ft a step, 585 steps a round. A slowly changing bottom
// (the profile), surface clutter, a mid-water layer, three echo layers and
// 23 fish arcs, with noise from the firmware's generator. The demo log
// "DemoChart.sl2" is this scene recorded.
//
// Plain functions and values; the owner of the state keeps it (the replay
// object under the package lock, or the demo log writer).

#include <cstdint>

#include "kernel/Random.h"

inline constexpr int32_t kSyntheticSteps = 585;
inline constexpr int32_t kSyntheticCells = 960;
inline constexpr float kSyntheticLower = 64.0f;  // feet
// Each round starts from this seed, so the demo repeats exactly.
inline constexpr int32_t kSyntheticSeed = 585;

struct tSyntheticDemo {
  int16_t Profile[kSyntheticSteps] = {};  // the bottom's cell at each step
  int32_t Step = kSyntheticSteps - 1;     // the last step made
  tRandomState Random;

  // The profile made again, the generator seeded, the next step 0.
  void Reset();
  // The next step's column into cells; its step number is returned.
  int32_t Next(uint8_t (&cells)[kSyntheticCells], bool secondBrand);
  // Depth in feet and whole-degree water temperature of a step.
  static float DepthAt(int32_t bottomCell);
  static float TemperatureAt(int32_t step);
};
