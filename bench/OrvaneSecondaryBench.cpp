// Secondary stations and standard ports: a day of a rotary secondary
// stream's events, a secondary tide's 480-sample curve and a standard
// port's day of high and low waters.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chartlib/core/NavPortModel.h"
#include "chartlib/core/NavSecondary.h"

namespace {

using namespace Orvane;

// This is 8766 × 86400, so a series that starts here starts on a whole multiple of a day's
// seconds.
constexpr uint32_t k2024 = 757382400;

// Appends at Count and advances it, so the set must arrive with a valid Count and a free entry;
// nothing here checks the capacity.
void Add(NavConstituentSet& set, uint16_t index, int16_t amplitude, double degrees) {
  NavConstituentEntry& e = set.Entries[set.Count++];
  e.Index = index;
  e.Amplitude = amplitude;
  // A full turn is 65536 units, so 90 degrees becomes 16384. Angles past 360 are not reduced:
  // Tide's last, 612 degrees, is stored as 111411.
  e.Phase = int32_t(std::lround(degrees / 360.0 * 65536));
}

// Integer division gives amplitudes 1200, 600, 400 and so on down to 32 for the 37th row.
NavConstituentSet Tide() {
  NavConstituentSet s;
  s.Z0 = 1500;
  // 37 constituents: the first rows of the table with falling amplitudes.
  for (uint16_t i = 0; i < 37; ++i) Add(s, i, int16_t(1200 / (i + 1)), 17.0 * i);
  return s;
}

void BM_SecondaryTideCurve(benchmark::State& state) {
  const NavConstituentSet reference = Tide();
  NavTideCorrections c;
  // The corrections hold only a pointer, so the reference set has to outlive the loop.
  c.Reference = &reference;
  c.HighTimeDifference = 1800;
  c.LowTimeDifference = 2700;
  c.HighHeightDifference = 100;
  c.LowHeightDifference = -50;
  c.HighRatio = 70000;
  c.LowRatio = 60000;
  std::vector<int32_t> out(480);
  // 480 steps of 180 seconds cover 86400 seconds, one day, and out holds exactly that many values.
  // Every pass repeats the same day.
  for (auto _ : state) benchmark::DoNotOptimize(NavSecondaryTideSamples(c, k2024, 180, 480, out.data()));
}
BENCHMARK(BM_SecondaryTideCurve)->Unit(benchmark::kMillisecond);

void BM_SecondaryRotaryDay(benchmark::State& state) {
  auto rotary = std::make_unique<NavRotaryStation>();
  Add(rotary->Sets[0], 0, 1500, 10);
  Add(rotary->Sets[0], 1, 400, 60);
  Add(rotary->Sets[0], 2, 100, 200);
  Add(rotary->Sets[1], 0, 600, 100);
  Add(rotary->Sets[1], 1, 150, 150);
  rotary->FloodDirection = 2700;
  rotary->EbbDirection = 13500;
  NavStreamCorrections c;
  // The unique_ptr keeps ownership; c merely borrows the station.
  c.Rotary = rotary.get();
  c.FloodTimeDifference = 1200;
  c.EbbTimeDifference = 1500;
  c.SlackBeforeFloodDifference = 900;
  c.SlackBeforeEbbDifference = 600;
  c.FloodDirection = 3000;
  c.EbbDirection = 14000;
  NavSecondaryEvent events[8];
  for (auto _ : state) benchmark::DoNotOptimize(NavSecondaryRotaryEvents(c, k2024, 8, events));
}
BENCHMARK(BM_SecondaryRotaryDay)->Unit(benchmark::kMillisecond);

void BM_StandardPortDay(benchmark::State& state) {
  NavPortStation s;
  const float v[14] = {1.8f, 40, 1.2f, 75, 0.4f, 200, 0.25f, 310, 0.18f, 30, 0.1f, 60, 0.03f, 0};
  // Each of the 14 groups gets a single value, so its Count is 1.
  for (int g = 0; g < 14; ++g) {
    s.Values[g][0] = v[g];
    s.Count[g] = 1;
  }
  NavPortModel model;
  // Built once before the loop, so the timing covers the event search alone.
  NavBuildPortModel(s, 150224, 0, 0, model);
  NavPortEvent events[5];
  for (auto _ : state) benchmark::DoNotOptimize(NavPortEvents(model, k2024, 5, events));
}
BENCHMARK(BM_StandardPortDay)->Unit(benchmark::kMillisecond);

}  // namespace
