/*
 * Looks up fixed tables of sonar frequency slots and chart range steps, and converts between
 * sensitivity, percentage and chart level with integer formulas. A frequency is first turned into
 * a slot number, which the other slot functions take as a row of the table. A range and depth are
 * matched against an ascending list of steps picked by unit row, with separate lists for imaging.
 * Nothing here keeps state, so the functions can be called in any order and without the package
 * lock.
 */
#include "sonar/SonarTables.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>

namespace {

// LowKHz and HighKHz are both inclusive. FixedKHz is 0 in rows that cover a band.
struct tFrequencySlot {
  int32_t FixedKHz;
  int32_t LowKHz;
  int32_t HighKHz;
  int32_t MaximumRange;
  int32_t GainReferenceRange;
  int32_t GainReferenceLevel;
};

// The row position is the slot number, and IsImagingSlot and IsSweptSlot hard-code positions, so
// reordering rows means changing them too.
constexpr tFrequencySlot kFrequencySlots[kFrequencySlotCount] = {
    {200, 200, 200, 3000, 1000, 30}, {50, 50, 50, 8000, 1000, 80},  {83, 83, 83, 3000, 100, 0},
    {455, 455, 455, 400, 1000, 0},   {800, 800, 800, 400, 1000, 0}, {38, 38, 38, 15000, 4000, 120},
    {28, 28, 28, 15000, 4000, 120},  {0, 130, 210, 3000, 1000, 70}, {0, 85, 130, 4000, 1000, 120},
    {0, 40, 60, 8000, 1000, 120},    {0, 25, 45, 15000, 4000, 120}, {0, 0, 0, 15000, 0, 0},
    {0, 0, 0, 15000, 0, 0},
};

// Each list must stay ascending: Choose takes the first step that reaches the range and then
// compares neighbours.
constexpr float kFeetSteps[] = {5,    8,    10,   15,   20,   30,   40,    60,    80,   100, 120,
                                150,  200,  250,  300,  400,  500,  600,   700,   800,  900, 1000,
                                1500, 2000, 3000, 4000, 6000, 8000, 10000, 12000, 15000};
constexpr float kFathomSteps[] = {1,  2,   3,   4,   5,   6,   8,   10,  15,  20,   30,   40,   50,   60,  70,
                                  80, 100, 120, 150, 200, 300, 400, 600, 800, 1000, 1200, 1500, 2000, 2500};
constexpr float kMetreSteps[] = {2,   3,    5,    8,    10,   15,   20,   25,   30,  40,  50,
                                 60,  70,   80,   90,   100,  150,  200,  250,  300, 400, 600,
                                 800, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 5000};
constexpr float kImagingFeetSteps[] = {5,  8,   10,  15,  20,  25,  30,  35,  40,  50,  60,
                                       80, 100, 120, 140, 160, 180, 200, 250, 300, 350, 400};
constexpr float kImagingFathomSteps[] = {1,  2,  3,  4,  5,  6,  8,  10, 12, 14, 16,
                                         18, 20, 22, 25, 30, 35, 40, 45, 50, 55, 60};
constexpr float kImagingMetreSteps[] = {2,  3,  4,  5,  6,  8,  10, 12, 14,  16,  18,
                                        20, 25, 30, 40, 45, 50, 60, 80, 100, 125, 150};

using tSteps = std::span<const float>;

constexpr tSteps kConventionalRows[3] = {kFeetSteps, kFathomSteps, kMetreSteps};
constexpr tSteps kImagingRows[3] = {kImagingFeetSteps, kImagingFathomSteps, kImagingMetreSteps};

// An unknown unit row falls back to the feet list. Callers pass range and depth in the row's own
// unit, as nothing is converted.
tSteps Row(const tSteps (&rows)[3], int32_t unitRow) {
  return rows[unitRow >= 0 && unitRow < 3 ? unitRow : 0];
}

const tFrequencySlot* SlotAt(int32_t slot) {
  return slot >= 0 && slot < kFrequencySlotCount ? &kFrequencySlots[slot] : nullptr;
}

float Choose(tSteps steps, float range, float depth) {
  int32_t i = int32_t(steps.size()) - 1;
  for (int32_t k = 0; k < int32_t(steps.size()); ++k) {
    if (steps[k] >= range) {
      i = k;
      break;
    }
  }
  // The bounds leave a gap so the loop cannot swing between two steps: going down needs depth
  // under 0.828 of the lower step, going up needs over 0.92 of it. In feet, range 100 at depth 50
  // drops to 80 (50 is below 66.24 and 60), then stays, since 50 is not below 49.68.
  for (bool changed = true; changed;) {
    changed = false;
    if (i > 0 && depth < 0.828f * steps[i - 1] && depth < 0.6f * steps[i]) {
      --i;
      changed = true;
    } else if (depth > 0.92f * steps[i] && i + 1 < int32_t(steps.size())) {
      ++i;
      changed = true;
    }
  }
  return steps[i];
}

bool IsStandard(tSteps steps, float range, float depth, float low, float high) {
  if (low * range > depth || high * range < depth) return false;
  // The magnitude test also turns away NaN and infinity before lround, which has no defined result
  // for them.
  if (!(std::fabs(range) < 1e9f) || std::lround(10.0f * range) % 10 != 0) return false;
  return std::find(steps.begin(), steps.end(), range) != steps.end();
}

}  // namespace

// The first matching row wins where bands overlap: 200 kHz gives slot 0 rather than 7, and 130 kHz
// gives 7 rather than 8. An unmatched frequency such as 300 kHz also gives 0.
int32_t FrequencyToSlot(int32_t hertz) {
  const int32_t kHz = hertz / 1000;
  for (int32_t slot = 0; slot < kFrequencySlotCount; ++slot) {
    if (kHz >= kFrequencySlots[slot].LowKHz && kHz <= kFrequencySlots[slot].HighKHz) return slot;
  }
  return 0;
}

int32_t SlotCentreFrequency(int32_t slot) {
  const tFrequencySlot* s = SlotAt(slot);
  // Halving last keeps the half kilohertz: 85 and 130 give 107500 Hz.
  return s ? (s->LowKHz + s->HighKHz) * 1000 / 2 : 0;
}

int32_t SlotLowFrequency(int32_t slot) { return SlotAt(slot) ? SlotAt(slot)->LowKHz * 1000 : 0; }
int32_t SlotHighFrequency(int32_t slot) { return SlotAt(slot) ? SlotAt(slot)->HighKHz * 1000 : 0; }
int32_t SlotFixedKHz(int32_t slot) { return SlotAt(slot) ? SlotAt(slot)->FixedKHz : 0; }
bool IsImagingSlot(int32_t slot) { return slot == 3 || slot == 4; }
// Slots 11 and 12 have identical rows, so this difference cannot be read from the table.
bool IsSweptSlot(int32_t slot) { return (slot >= 7 && slot <= 10) || slot == 12; }
int32_t SlotMaximumRange(int32_t slot) { return SlotAt(slot) ? SlotAt(slot)->MaximumRange : 0; }
int32_t SlotGainReferenceRange(int32_t slot) { return SlotAt(slot) ? SlotAt(slot)->GainReferenceRange : 0; }
int32_t SlotGainReferenceLevel(int32_t slot) { return SlotAt(slot) ? SlotAt(slot)->GainReferenceLevel : 0; }

int32_t GainOffset(int32_t slot, float range) {
  const float r = float(SlotGainReferenceRange(slot));
  // Slots without a reference range have no gain curve to offset.
  if (r <= 0.0f || !std::isfinite(range)) return 0;
  // Falls linearly from the reference level at range 0 to nothing at the reference range: slot 0
  // at range 400 gives 600 * 30 / 1000 = 18. Longer ranges go negative and return 0.
  const float offset = std::round((r - range) * float(SlotGainReferenceLevel(slot)) / r);
  return offset > 0.0f ? int32_t(std::min(offset, 1e9f)) : 0;
}

float ChooseRange(float range, float depth, int32_t unitRow) {
  return Choose(Row(kConventionalRows, unitRow), range, depth);
}

float ChooseImagingRange(float range, float depth, int32_t unitRow) {
  return Choose(Row(kImagingRows, unitRow), range, depth);
}

std::span<const float> SonarRangeSteps(int32_t unitRow) { return Row(kConventionalRows, unitRow); }
std::span<const float> SonarImagingRangeSteps(int32_t unitRow) { return Row(kImagingRows, unitRow); }

bool IsStandardRangeForDepth(float range, float depth, int32_t unitRow) {
  return IsStandard(Row(kConventionalRows, unitRow), range, depth, 0.6f, 0.92f);
}

// Accepts 0.5 to 0.9 of the range, while ChooseImagingRange steps by the same bounds as the
// conventional chooser.
bool IsStandardImagingRangeForDepth(float range, float depth, int32_t unitRow) {
  return IsStandard(Row(kImagingRows, unitRow), range, depth, 0.5f, 0.9f);
}

// The upper limit stays put and only the span below it is scaled; ScaleSonarSpan471To480 reverses
// this, up to rounding.
float ScaleSonarSpan480To471(float upper, float lower) {
  return upper + (lower - upper) * float(kSonarRangeRows) / float(kSonarChartRows);
}

float ScaleSonarSpan471To480(float upper, float lower) {
  return upper + (lower - upper) * float(kSonarChartRows) / float(kSonarRangeRows);
}

// Level runs against sensitivity, in two slopes meeting at 70: 100 gives 1, 71 gives 30, 70 gives
// 31 and 0 gives 245.
int32_t LevelFromSensitivity(int32_t s) { return s > 70 ? 101 - s : 31 + (70 - s) * 214 / 70; }

int32_t SensitivityFromLevel(int32_t v) {
  if (v < 1) v = 1;
  if (v < 31) return 101 - v;
  // About three levels share one sensitivity here, so a round trip can shift the level: 32 gives
  // 70, which converts back to 31.
  return 70 + (31 - v) * 70 / 214;  // C++ division truncates toward zero
}

int32_t SensitivityFromPercentage(int32_t p) {
  return SensitivityFromLevel(std::clamp((100 - p) * kHighestChartLevel / 100, 1, kHighestChartLevel));
}

// Adding 244 rounds the division up, so level 1 already reads 99 and level 245 reads 0.
int32_t PercentageFromLevel(int32_t v) { return std::clamp(100 - (100 * v + 244) / 245, 0, 100); }

uint8_t ComputeChartLevel(int32_t s, int32_t) {
  constexpr int32_t lo = kLowestChartLevel, hi = kHighestChartLevel;
  // At 70 this gives lo + 30 and at 0 it gives hi; the other branch continues from lo + 29 at 71
  // down to lo at 100.
  if (s < 71) return uint8_t(lo + (hi - lo - 30) * (70 - s) / 70 + 30);
  return uint8_t(lo - s + 100);
}

int32_t ComputeColorLineLevel(int32_t p, int32_t) {
  // At 100 percent the subtraction reaches 0, so the lowest chart level takes over.
  return std::max(kHighestChartLevel - kHighestChartLevel * p / 100, kLowestChartLevel);
}
