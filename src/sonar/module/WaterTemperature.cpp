/*
 * Turns a thermistor reading into degrees Celsius in two steps: the divider gives whole ohms, then
 * a table search interpolates between two neighbouring rows.
 */
#include "sonar/module/WaterTemperature.h"

namespace {

struct tThermistorRow {
  float Celsius;
  int32_t Ohms5k;
  int32_t Ohms10k;
};

constexpr int32_t kRows = 15;
// Resistance must fall from row to row in both columns, because the search stops at the first row
// below the given ohms.
constexpr tThermistorRow kThermistorTable[kRows] = {
    {-15.0f, 36250, 61020}, {-10.0f, 27520, 47540}, {-5.0f, 21080, 37310}, {0.0f, 16280, 29490},
    {5.0f, 12670, 23460},   {10.0f, 9936, 18790},   {15.0f, 7849, 15130},  {20.0f, 6244, 12260},
    {25.0f, 5000, 10000},   {30.0f, 4030, 8194},    {35.0f, 3267, 6752},   {40.0f, 2665, 5592},
    {45.0f, 2186, 4655},    {50.0f, 1802, 3893},    {55.0f, 1494, 3270},
};

// The pull-up of the converter's divider, ohms.
constexpr int32_t kDividerOhms = 5110;

int32_t Ohms(const tThermistorRow& row, int32_t kind) {
  return kind == kThermistor5k ? row.Ohms5k : row.Ohms10k;
}

}  // namespace

int32_t ThermistorResistance(int32_t reading) {
  if (reading >= kThermistorFullScale) return -1;
  // Reading 2048 gives 2048 x 5110 / 2047 = 5112 ohms, the fraction cut off.
  return reading * kDividerOhms / (kThermistorFullScale - reading);
}

float ThermistorTemperatureOfResistance(int32_t ohms, int32_t kind) {
  if (kind != kThermistor5k && kind != kThermistor10k) return 0.0f;
  for (int32_t i = 1; i < kRows; ++i) {
    const int32_t upper = Ohms(kThermistorTable[i - 1], kind);
    const int32_t lower = Ohms(kThermistorTable[i], kind);
    if (ohms > lower) {
      const float t0 = kThermistorTable[i - 1].Celsius;
      const float t1 = kThermistorTable[i].Celsius;
      // For kind 1, 5112 ohms lie between 6244 and 5000: 20 + 5 x 1132 / 1244 = 24.55 degrees.
      return t0 + (t1 - t0) * float(upper - ohms) / float(upper - lower);
    }
  }
  return kThermistorTable[kRows - 1].Celsius;
}

float ThermistorTemperature(int32_t reading, int32_t kind) {
  if (kind != kThermistor5k && kind != kThermistor10k) return 0.0f;
  // Caught here because the resistance would be -1, which the search would answer with 55 degrees,
  // the warmest row.
  if (reading >= kThermistorFullScale) return kThermistorTable[0].Celsius;
  return ThermistorTemperatureOfResistance(ThermistorResistance(reading), kind);
}
