#pragma once
// Small fixtures of the tide tests: times, harmonic sets and stations made
// in the test.

#include <utility>
#include <vector>

#include "kernel/DateTime.h"
#include "tides/TideEngine.h"

namespace tide_test {

inline int32_t At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  tDateTime date;
  date.Year = int16_t(year);
  date.Month = int16_t(month);
  date.Day = int16_t(day);
  date.Hour = int16_t(hour);
  date.Minute = int16_t(minute);
  date.Second = int16_t(second);
  return date.ToSeconds();
}

// Slot k gets the k-th (amplitude feet, phase radians) pair.
inline tTideHarmonicsRecord Harmonics(double datum, const std::vector<std::pair<float, float>>& pairs) {
  tTideHarmonicsRecord h;
  h.datum = float(datum);
  h.count = int32_t(pairs.size());
  for (const auto& [amplitude, phase] : pairs) {
    h.amplitudes.push_back(amplitude);
    h.phases.push_back(phase);
  }
  return h;
}

// A mixed semi-diurnal tide: M2, S2, N2, K1, M4 (none), O1.
inline tTideHarmonicsRecord MixedTide() {
  return Harmonics(4.0, {{2.0f, 1.1f}, {0.6f, 2.0f}, {0.4f, 0.3f}, {1.0f, 4.0f}, {0.1f, 0.5f}, {0.7f, 1.7f}});
}

inline tTideStationRecord Subordinate() {
  tTideStationRecord station;
  station.isReference = false;
  return station;
}

}  // namespace tide_test
