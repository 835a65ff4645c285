#pragma once
// The simulated sonar's ping parameters: the depth table that picks a
// slot's simulated range, level and depth band, the ping table that gives
// its ping period, and the rate stepper. tSonar::GenerateSimulatedColumn
// (SimulatedColumns.cpp) uses them.
//
// Constant tables and a value type; any thread.

#include <cstdint>

struct tSimulatedDepthRow {
  int16_t Key;
  int16_t Range;
  int16_t CodeB;
  int16_t Values[5];  // by level 0..4
  int16_t Percent;
};
inline constexpr int32_t kSimulatedDepthRows = 18;
inline constexpr int16_t kSimulatedLastKey = 10000;
extern const tSimulatedDepthRow kSimulatedDepthTable[kSimulatedDepthRows];

struct tSimulatedPingRow {
  int32_t Period;  // milliseconds
  int32_t ValueB;
  int16_t CodeA;
};
inline constexpr int32_t kSimulatedSelectors = 6;
inline constexpr int32_t kSimulatedBands = 9;
inline constexpr int32_t kSimulatedChannels = 5;
inline constexpr int32_t kSimulatedPingRows = kSimulatedSelectors * kSimulatedBands * kSimulatedChannels;

// The ping table's row rangeSelector + 6 x band + 54 x channel (each held
// to its range).
tSimulatedPingRow SimulatedPingRow(int32_t selector, int32_t band, int32_t channel);
// The first band whose threshold is at least the value, or 8.
int32_t SimulatedDepthBand(int32_t value);
// A period whose pings would come slower than 100 a second of value A
// becomes 10 x value A, value B half of it.
void ApplySimulatedPeriodRule(int32_t valueA, int32_t& period, int32_t& valueB);

// Steps a rate between 100 and 660 by a step that grows while x keeps
// going the same way (down below 0.2, up above 0.3).
class tStepRate {
public:
  int32_t Step(float x);
  int32_t Value() const { return value_; }

private:
  int32_t value_ = 200;
  int32_t step_ = 1;
  int32_t direction_ = 0;  // -1 down, 1 up, 0 none yet
};
