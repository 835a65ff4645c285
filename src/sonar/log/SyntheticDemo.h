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

// The scene's 23 fish: before and after their centre in steps, the centre
// step, the arc's extent and level, the depth in cells.
struct tSyntheticFish {
  int32_t Before, After, Centre, Extent, Level, DepthCell;
};
inline constexpr tSyntheticFish kSyntheticFish[] = {
    {8, 7, 560, 60, 150, 215},   {8, 8, 550, 50, 135, 225},   {10, 8, 547, 65, 155, 250},
    {14, 10, 540, 40, 145, 260}, {30, 25, 200, 20, 180, 605}, {25, 15, 300, 17, 150, 600},
    {30, 20, 320, 25, 150, 610}, {33, 20, 180, 20, 90, 730},  {28, 24, 220, 15, 70, 780},
    {40, 25, 210, 20, 120, 720}, {8, 6, 350, 10, 150, 180},   {9, 8, 380, 20, 160, 100},
    {7, 7, 390, 18, 130, 150},   {10, 9, 80, 20, 110, 190},   {8, 8, 100, 20, 80, 150},
    {8, 7, 90, 25, 70, 240},     {13, 12, 110, 25, 140, 280}, {12, 10, 70, 25, 150, 220},
    {6, 5, 382, 20, 110, 183},   {15, 14, 370, 40, 150, 500}, {20, 14, 360, 30, 120, 520},
    {25, 18, 358, 35, 130, 540}, {22, 15, 368, 28, 110, 550},
};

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
