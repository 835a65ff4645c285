// The sonar engine's shared tables: the frequency slots and the standard
// range steps. Plain functions on constant tables; any thread.

#include <cmath>
#include <cstdint>
#include <iterator>

#include "sonar/PackageSonar.h"

namespace {

struct tFrequencySlot {
  int32_t FixedKHz;
  int32_t LowKHz;
  int32_t HighKHz;
};

constexpr tFrequencySlot kFrequencySlots[13] = {
    {200, 200, 200}, {50, 50, 50}, {83, 83, 83}, {455, 455, 455}, {800, 800, 800}, {38, 38, 38}, {28, 28, 28},
    {0, 130, 210},   {0, 85, 130}, {0, 40, 60},  {0, 25, 45},     {0, 0, 0},       {0, 0, 0},
};

constexpr float kFeetSteps[] = {5,    8,    10,   15,   20,   30,   40,    60,    80,   100, 120,
                                150,  200,  250,  300,  400,  500,  600,   700,   800,  900, 1000,
                                1500, 2000, 3000, 4000, 6000, 8000, 10000, 12000, 15000};
constexpr float kFathomSteps[] = {1,  2,   3,   4,   5,   6,   8,   10,  15,  20,   30,   40,   50,   60,  70,
                                  80, 100, 120, 150, 200, 300, 400, 600, 800, 1000, 1200, 1500, 2000, 2500};
constexpr float kMetreSteps[] = {2,   3,    5,    8,    10,   15,   20,   25,   30,  40,  50,
                                 60,  70,   80,   90,   100,  150,  200,  250,  300, 400, 600,
                                 800, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 5000};

struct tSteps {
  const float* Values;
  int32_t Count;
};

tSteps StepsOf(int32_t row) {
  switch (row) {
    case 1: return {kFathomSteps, int32_t(std::size(kFathomSteps))};
    case 2: return {kMetreSteps, int32_t(std::size(kMetreSteps))};
    default: return {kFeetSteps, int32_t(std::size(kFeetSteps))};
  }
}

}  // namespace

int32_t FrequencyToSlot(int32_t hertz) {
  const int32_t kHz = hertz / 1000;
  for (int32_t slot = 0; slot < int32_t(std::size(kFrequencySlots)); ++slot) {
    if (kHz >= kFrequencySlots[slot].LowKHz && kHz <= kFrequencySlots[slot].HighKHz) return slot;
  }
  return 0;
}

bool IsStandardRangeForDepth(float range, float depth, int32_t unitRow) {
  if (0.6f * range > depth || 0.92f * range < depth) return false;
  if (std::lround(10.0f * range) % 10 != 0) return false;
  const tSteps steps = StepsOf(unitRow);
  for (int32_t i = 0; i < steps.Count; ++i) {
    if (steps.Values[i] == range) return true;
  }
  return false;
}

float ChooseRange(float range, float depth, int32_t unitRow) {
  const tSteps steps = StepsOf(unitRow);
  int32_t i = steps.Count - 1;
  for (int32_t k = 0; k < steps.Count; ++k) {
    if (steps.Values[k] >= range) {
      i = k;
      break;
    }
  }
  for (bool changed = true; changed;) {
    changed = false;
    if (i > 0 && depth < 0.828f * steps.Values[i - 1] && depth < 0.6f * steps.Values[i]) {
      --i;
      changed = true;
    } else if (depth > 0.92f * steps.Values[i] && i + 1 < steps.Count) {
      ++i;
      changed = true;
    }
  }
  return steps.Values[i];
}

float ScaleSonarSpan480To471(float upper, float lower) { return upper + (lower - upper) * 471.0f / 480.0f; }

float ScaleSonarSpan471To480(float upper, float lower) { return upper + (lower - upper) * 480.0f / 471.0f; }
