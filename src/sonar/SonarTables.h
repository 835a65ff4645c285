#pragma once
// The small tables every part of the sonar shares: the 13 frequency slots,
// the per-slot range and gain figures, the standard range steps, and the
// conversions between sensitivity (0..100), colour level (0..255, low is
// strong) and percentage.
//
// Constant tables and pure functions; any thread. A slot outside 0..12
// answers 0.

#include <cstdint>
#include <span>

inline constexpr int32_t kFrequencySlotCount = 13;
// The usable colour levels of every slot.
inline constexpr int32_t kLowestChartLevel = 1;
inline constexpr int32_t kHighestChartLevel = 245;

// Frequency slots: 0..4 the sonar channels (200, 50, 83, 455, 800 kHz),
// 5 and 6 fixed, 7..10 and 12 swept bands.
int32_t FrequencyToSlot(int32_t hertz);     // the first slot whose band holds it; 0 when none
int32_t SlotCentreFrequency(int32_t slot);  // Hz
int32_t SlotLowFrequency(int32_t slot);     // Hz
int32_t SlotHighFrequency(int32_t slot);    // Hz
int32_t SlotFixedKHz(int32_t slot);
bool IsImagingSlot(int32_t slot);
bool IsSweptSlot(int32_t slot);
int32_t SlotMaximumRange(int32_t slot);
int32_t SlotGainReferenceRange(int32_t slot);
int32_t SlotGainReferenceLevel(int32_t slot);
// round((R - range) x L / R) for the slot's reference range R and level L,
// not below 0.
int32_t GainOffset(int32_t slot, float range);

// Standard range steps by depth unit row (0 feet, 1 fathoms, 2 metres; any
// other row reads row 0). The first step not below range (else the last),
// then down while depth < 0.828 x the lower step and < 0.6 x the step, up
// while depth > 0.92 x the step.
float ChooseRange(float range, float depth, int32_t unitRow);
// The steps themselves, smallest first (the range menu lists them).
std::span<const float> SonarRangeSteps(int32_t unitRow);
std::span<const float> SonarImagingRangeSteps(int32_t unitRow);
float ChooseImagingRange(float range, float depth, int32_t unitRow);
// Whether range suits depth (0.6..0.92 of it; 0.5..0.9 for imaging) and is
// one of the row's whole steps.
bool IsStandardRangeForDepth(float range, float depth, int32_t unitRow);
bool IsStandardImagingRangeForDepth(float range, float depth, int32_t unitRow);
// The rows of a sonar chart, and the first of them that show the range
// (the stored limits span all the rows; the range is what the first rows
// show).
inline constexpr int32_t kSonarChartRows = 480;
inline constexpr int32_t kSonarRangeRows = 471;
// A span over the chart's rows to the span over the range's rows, and back.
float ScaleSonarSpan480To471(float upper, float lower);
float ScaleSonarSpan471To480(float upper, float lower);

// trunc(v) held to the int32 range (NaN gives 0): for rows and cells worked
// out from ranges that come from records and logs.
inline int32_t TruncateSonarValue(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

// Level conversions.
int32_t LevelFromSensitivity(int32_t sensitivity);
int32_t SensitivityFromLevel(int32_t level);
int32_t SensitivityFromPercentage(int32_t percentage);
int32_t PercentageFromLevel(int32_t level);
// The chart level of a sensitivity: the level from sensitivity, spread over
// the slot's usable levels 1..245.
uint8_t ComputeChartLevel(int32_t sensitivity, int32_t frequencySlot);
// 245 - 245 x p / 100, not below the slot's lowest level.
int32_t ComputeColorLineLevel(int32_t percentage, int32_t frequencySlot);
