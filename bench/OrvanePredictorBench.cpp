// The chart core's fixed-point predictor: a day's curve of 480 samples at
// 37 and at 150 constituents, the 20 samples of an hour, a day's high and
// low waters, and the same day's curve summed in double precision for the
// ratio.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "chartlib/core/NavTideSearch.h"

namespace {

using namespace Orvane;

constexpr uint32_t k2024 = 757382400;

std::unique_ptr<NavConstituentSet> Station(int32_t count) {
  auto set = std::make_unique<NavConstituentSet>();
  set->Z0 = 2000;
  for (int32_t i = 0; i < count; ++i) {
    // Every real row in turn (the placeholders skipped), amplitudes falling off.
    int32_t row = i % kNavConstituentCount;
    if (row == 65 || (row >= 68 && row <= 70)) row = 0;
    NavConstituentEntry& e = set->Entries[set->Count++];
    e.Index = uint16_t(row);
    e.Amplitude = int16_t(1500 / (1 + i));
    e.Phase = int32_t((i * 7919) & 0xFFFF);
  }
  return set;
}

void BM_DayCurve(benchmark::State& state) {
  const auto set = Station(int32_t(state.range(0)));
  int32_t samples[480];
  uint32_t t = k2024;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NavTideSamples(*set, t, 180, 480, samples));
    t += 86400;
  }
}
BENCHMARK(BM_DayCurve)->Arg(37)->Arg(150)->Unit(benchmark::kMicrosecond);

void BM_HourValues(benchmark::State& state) {
  const auto set = Station(37);
  int32_t samples[20];
  uint32_t t = k2024;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NavTideSamples(*set, t, 180, 20, samples));
    t += 3600;
  }
}
BENCHMARK(BM_HourValues)->Unit(benchmark::kMicrosecond);

void BM_DayEvents(benchmark::State& state) {
  const auto set = Station(37);
  auto context = std::make_unique<NavSearchContext>();
  uint32_t day = k2024;
  for (auto _ : state) {
    uint32_t t = day;
    int found = 0;
    while (t < day + 86400) {
      const NavEventResult e = NavFindTideEvent(*set, t, *context);
      if (e.Kind == kNavTideNone) break;
      ++found;
      t = e.Time + 600;
    }
    benchmark::DoNotOptimize(found);
    day += 86400;
  }
}
BENCHMARK(BM_DayEvents)->Unit(benchmark::kMicrosecond);

// The same day's curve in double precision (node factors and phases taken
// once), for the ratio to the fixed-point series.
void BM_DayCurveDouble(benchmark::State& state) {
  const auto set = Station(int32_t(state.range(0)));
  double samples[480];
  uint32_t t0 = k2024;
  for (auto _ : state) {
    NavNodalArray nodal;
    NavComputeNodalArray(t0, nodal);
    for (int i = 0; i < 480; ++i) {
      const uint32_t t = t0 + uint32_t(i) * 180;
      double sum = set->Z0;
      for (int32_t k = 0; k < set->Count; ++k) {
        const NavConstituentEntry& e = set->Entries[k];
        const NavConstituentRow& row = kNavConstituentTable[e.Index];
        const double period = std::ldexp(double(row.Period), -int32_t(row.Scale));
        const double turns = std::fmod(double(t), period) / period +
                             (nodal.Slot[43 + row.PhaseSlot] + double(row.V0) - e.Phase) / 65536.0;
        sum += nodal.Slot[row.FactorSlot] / 65536.0 * e.Amplitude * std::cos(6.283185307179586 * turns);
      }
      samples[i] = sum;
    }
    benchmark::DoNotOptimize(samples);
    t0 += 86400;
  }
}
BENCHMARK(BM_DayCurveDouble)->Arg(37)->Arg(150)->Unit(benchmark::kMicrosecond);

}  // namespace
