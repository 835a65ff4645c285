// The tide and current questions of a chart station, as the tide page and
// the cursor ask them: a day's curve of 480 samples (aim under 2 ms), the
// day's events (under 2 ms) and the height now (under 200 µs; the cursor
// text asks on every stop over a station), each through the station object
// loaded from a written chart with the demo stations.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ChartBenchFolder.h"
#include "chartlib/NavDateTime.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavURL.h"
#include "orvane/OrvaneStations.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"

namespace {

using namespace Orvane;

// The chart written once per process; its path.
const std::string& TideBenchChart() {
  static const std::string path = [] {
    std::string root;
    const std::string charts = MakeChartBenchFolder("orvanetideinfobench", root);
    orvane::tComponent cells;
    cells.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
    const std::vector<uint8_t> file = orvane::WriteChartWithStations(cells, orvane::DemoStations());
    const std::string p = charts + "tides.nv2";
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    GetFlashStore().Start();
    return p;
  }();
  return path;
}

template <class tInfo>
std::unique_ptr<tInfo> LoadedStation(int32_t category, int32_t code) {
  auto info = std::make_unique<tInfo>();
  const std::string url =
      NavFeatureURL::NavFeatureURLFromValues(TideBenchChart(), category, code, -1, -1).GetText();
  if (!info->Load(url)) std::abort();
  return info;
}

NavDateTime BenchMoment() {
  NavDateTime t;
  t.SetDate(15, 3, 2024);
  t.SetTime(10, 30, 0);
  return t;
}

// Arg: the station code (2 harmonic, 3 secondary, 4 standard port, 7
// secondary port).
void BM_TideCurve(benchmark::State& state) {
  auto tide = LoadedStation<NavTideInfo>(kNavTideCategory, int32_t(state.range(0)));
  std::vector<NavTideEntry> curve;
  int32_t minimum = 0, maximum = 0;
  for (auto _ : state) {
    if (!tide->GetCurve(BenchMoment(), curve, minimum, maximum)) std::abort();
    benchmark::DoNotOptimize(curve.data());
  }
}
BENCHMARK(BM_TideCurve)->Arg(2)->Arg(3)->Arg(4)->Arg(7)->Unit(benchmark::kMicrosecond);

void BM_TideEvents(benchmark::State& state) {
  auto tide = LoadedStation<NavTideInfo>(kNavTideCategory, int32_t(state.range(0)));
  std::vector<NavTideEntry> lows, highs;
  for (auto _ : state) {
    if (!tide->GetEvents(BenchMoment(), lows, highs)) std::abort();
    benchmark::DoNotOptimize(lows.data());
  }
}
BENCHMARK(BM_TideEvents)->Arg(2)->Arg(3)->Arg(4)->Arg(7)->Unit(benchmark::kMicrosecond);

void BM_TideHeightAt(benchmark::State& state) {
  auto tide = LoadedStation<NavTideInfo>(kNavTideCategory, int32_t(state.range(0)));
  double height = 0;
  uint8_t rising = 0;
  for (auto _ : state) {
    if (!tide->HeightAt(BenchMoment(), height, rising)) std::abort();
    benchmark::DoNotOptimize(height);
  }
}
BENCHMARK(BM_TideHeightAt)->Arg(2)->Arg(3)->Arg(4)->Arg(7)->Unit(benchmark::kMicrosecond);

// Arg: 5 rotary, 6 tidal-stream table.
void BM_CurrentCurve(benchmark::State& state) {
  auto current = LoadedStation<NavCurrentInfo>(kNavCurrentCategory, int32_t(state.range(0)));
  std::vector<NavCurrentEntry> curve;
  int32_t minimum = 0, maximum = 0;
  for (auto _ : state) {
    if (!current->GetCurve(BenchMoment(), curve, minimum, maximum)) std::abort();
    benchmark::DoNotOptimize(curve.data());
  }
}
BENCHMARK(BM_CurrentCurve)->Arg(5)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_CurrentEvents(benchmark::State& state) {
  auto current = LoadedStation<NavCurrentInfo>(kNavCurrentCategory, int32_t(state.range(0)));
  std::vector<NavCurrentEntry> floods, ebbs, slacks;
  for (auto _ : state) {
    if (!current->GetEvents(BenchMoment(), floods, ebbs, slacks)) std::abort();
    benchmark::DoNotOptimize(floods.data());
  }
}
BENCHMARK(BM_CurrentEvents)->Arg(5)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_CurrentValueAt(benchmark::State& state) {
  auto current = LoadedStation<NavCurrentInfo>(kNavCurrentCategory, int32_t(state.range(0)));
  double value[2] = {};
  for (auto _ : state) {
    if (!current->ValueAt(BenchMoment(), value)) std::abort();
    benchmark::DoNotOptimize(value[0]);
  }
}
BENCHMARK(BM_CurrentValueAt)->Arg(5)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace
