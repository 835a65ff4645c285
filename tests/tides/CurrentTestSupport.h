#pragma once
// Small fixtures of the current tests: harmonic records made in the test,
// their constituents given by slot with phases in degrees.

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "kernel/Maths.h"
#include "tides/CurrentEngine.h"

namespace current_test {

// Slot -> (amplitude, phase in degrees).
using tConstituents = std::map<int32_t, std::pair<double, double>>;

inline void Fill(const tConstituents& constituents, std::vector<float>& amplitudes,
                 std::vector<float>& phases) {
  amplitudes.assign(kCurrentConstituents, 0.0f);
  phases.assign(kCurrentConstituents, 0.0f);
  for (const auto& [slot, pair] : constituents) {
    amplitudes[size_t(slot)] = float(pair.first);
    phases[size_t(slot)] = float(pair.second * kRadiansPerDegree);
  }
}

inline tCurrentHarmonicsRecord OneAxis(double datum, const tConstituents& constituents, int32_t flood = 0,
                                       int32_t ebb = 180) {
  tCurrentHarmonicsRecord h;
  h.datum = float(datum);
  h.floodDirection = flood;
  h.ebbDirection = ebb;
  h.axis1Count = kCurrentConstituents;
  Fill(constituents, h.axis1Amplitudes, h.axis1Phases);
  return h;
}

inline tCurrentHarmonicsRecord TwoAxes(int32_t mode, double datum1, const tConstituents& first, double datum2,
                                       const tConstituents& second, int32_t flood = 0, int32_t ebb = 180) {
  tCurrentHarmonicsRecord h = OneAxis(datum1, first, flood, ebb);
  h.axisMode = mode;
  h.axis2Datum = float(datum2);
  h.axis2Count = kCurrentConstituents;
  Fill(second, h.axis2Amplitudes, h.axis2Phases);
  return h;
}

// A semi-diurnal current with a diurnal inequality and a little flood bias.
inline tCurrentHarmonicsRecord MixedCurrent() {
  return OneAxis(0.15, {{0, {2.0, 40}}, {1, {0.5, 75}}, {2, {0.4, 20}}, {3, {0.3, 200}}, {5, {0.2, 150}}}, 35,
                 215);
}

inline tCurrentStationRecord Subordinate() {
  tCurrentStationRecord station;
  station.floodSpeedFactor = 1;
  station.ebbSpeedFactor = 1;
  station.floodDirection = 40;
  station.ebbDirection = 220;
  return station;
}

// The walk by the searches' own tests, every minute from the first: the
// kind sought cycles 4, 7, 5, 6 from the start kind at the first minute.
inline std::vector<tCurrentEvent> WalkEvents(const std::vector<double>& v, int32_t first) {
  std::vector<tCurrentEvent> events;
  const auto start = [&](size_t m) {
    const double a = v[m], b = v[m + 1];
    if (a <= b) return b > 0 ? kCurrentMaxFlood : kCurrentFloodBegins;
    return b <= 0 ? kCurrentMaxEbb : kCurrentEbbBegins;
  };
  int32_t k = start(0);
  for (size_t m = 0; m + 1 < v.size(); ++m) {
    bool holds = false;
    if (k == kCurrentMaxFlood) holds = v[m + 1] < v[m];
    if (k == kCurrentMaxEbb) holds = v[m + 1] > v[m];
    if (k == kCurrentFloodBegins) holds = v[m + 1] > 0;
    if (k == kCurrentEbbBegins) holds = v[m + 1] < 0;
    if (!holds) continue;
    const float speed = k == kCurrentMaxFlood ? float(v[m]) : (k == kCurrentMaxEbb ? float(-v[m]) : 0.0f);
    events.push_back({k, speed, 0, first + int32_t(m) * 60});
    k = k == kCurrentMaxFlood    ? kCurrentEbbBegins
        : k == kCurrentEbbBegins ? kCurrentMaxEbb
        : k == kCurrentMaxEbb    ? kCurrentFloodBegins
                                 : kCurrentMaxFlood;
  }
  return events;
}

}  // namespace current_test
