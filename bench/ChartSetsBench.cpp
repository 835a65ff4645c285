// The chart cache's chart sets: a card folder of 20 sets opened (and
// closed again) for the host's data set, a listing of the cell components
// of 200 charts, and the activation of a slot that is already active, as
// every drawing pass asks for.

#include <benchmark/benchmark.h>

#include "ChartBenchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "kernel/PathsConfig.h"
#include "kernel/StartupFlags.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr int kCardSets = 20;
constexpr int kListedCharts = 200;

// 20 sets of three cell components (".nv2" 60 cells, ".pp" 20, ".psg" 10)
// in a chart folder, written once for the run.
class tBenchChartSets {
public:
  // The static is built on the first call, so the files are written once and removed by the
  // destructor at program exit. A benchmark that never calls this pays nothing for them.
  static tBenchChartSets& Get() {
    static tBenchChartSets sets;
    return sets;
  }
  std::vector<std::string> Paths;

private:
  tBenchChartSets() {
    // The cache mutex is live, as in the running unit.
    ThreadsStarted = 1;
    const std::string charts = MakeChartBenchFolder("chartsetsbench", root_);
    // Lays n cells out in rows of ten, 15000 wide on a 20000 pitch. With n = 60 that makes six
    // rows, spanning x0 to x0 + 195000 and 5000000 to 5115000.
    const auto cells = [](int n, int32_t x0, int mode) {
      orvane::tComponent c;
      c.Mode = mode;
      for (int i = 0; i < n; ++i) {
        const int32_t x = x0 + (i % 10) * 20000;
        const int32_t y = 5000000 + (i / 10) * 20000;
        c.Cells.push_back({x, y, x + 15000, y + 15000, 4, 4, 0, 0, 0});
      }
      return orvane::WriteComponent(c);
    };
    for (int s = 0; s < kCardSets; ++s) {
      const std::string base = charts + "set" + std::to_string(s);
      // The step must stay above the 195000 a row spans, or neighbouring sets would overlap: set 0
      // ends at 195000 and set 1 begins at 300000.
      const int32_t x0 = s * 300000;
      orvane::WriteFile(base + ".nv2", cells(60, x0, s % 2));
      orvane::WriteFile(base + ".pp", cells(20, x0, 0));
      orvane::WriteFile(base + ".psg", cells(10, x0, 0));
      Paths.push_back(base + ".nv2");
    }
    GetFlashStore().Start();
  }
  ~tBenchChartSets() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root_;
};

void BM_ChartSetsAddCardFolder(benchmark::State& state) {
  tBenchChartSets& sets = tBenchChartSets::Get();
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  for (auto _ : state) {
    // Built and destroyed inside the timed part, so the cost of the host counts in the result.
    Orvane::NavChartDataSet host(1280, 768, 2);
    std::vector<int32_t> charts;
    for (const std::string& path : sets.Paths) charts.push_back(cache.AddChart(host, path, -1, -1, 127, 4));
    benchmark::DoNotOptimize(charts.data());
    state.PauseTiming();
    // Closed untimed and while the host still exists, so that the next pass adds the sets anew.
    for (int32_t chart : charts) cache.CloseChart(host, chart);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChartSetsAddCardFolder)->Unit(benchmark::kMillisecond);

void BM_ChartSetsListCellComponents(benchmark::State& state) {
  Orvane::NavChartDataSet host(1280, 768, 2);
  std::vector<std::unique_ptr<Orvane::NavChartRecord>> records;
  for (int i = 0; i < kListedCharts; ++i) {
    auto record = std::make_unique<Orvane::NavChartRecord>();
    record->Rank = i % 3 == 0 ? 0 : 4;
    record->ClassFlag = i % 7 == 0 ? 1 : 0;
    Orvane::NavCellComponent& c = record->CellComponents[0];
    c.Cells.resize(8);
    c.Count = 8;
    c.HighestLevel = static_cast<uint16_t>(6 + i % 8);
    // Twenty charts to a row, each 150000 wide on a 100000 pitch, so neighbours overlap. Chart 45
    // covers 500000 to 650000 by 200000 to 350000, inside the view below; chart 0 ends at 150000,
    // outside it.
    const int32_t x = (i % 20) * 100000;
    const int32_t y = (i / 20) * 100000;
    c.Extent = Orvane::NavRect{x, y, x + 150000, y + 150000};
    // The host gets a raw pointer. Moving the unique_ptr into the vector leaves the record at the
    // same address.
    host.SetComponents(i, record.get(), {i, -1, -1, -1, -1, -1, -1});
    records.push_back(std::move(record));
  }
  host.Option = 1;
  const Orvane::NavRect view{300000, 200000, 1200000, 700000};
  for (auto _ : state) {
    const Orvane::NavComponentSummary* s = nullptr;
    int32_t count = 0;
    benchmark::DoNotOptimize(host.ListCellComponents(0, &view, 8, s, count));
    benchmark::DoNotOptimize(s);
  }
  // One more, untimed call, as the loop's own count is out of scope here.
  const Orvane::NavComponentSummary* s = nullptr;
  int32_t count = 0;
  host.ListCellComponents(0, &view, 8, s, count);
  state.counters["listed"] = count;
}
BENCHMARK(BM_ChartSetsListCellComponents)->Unit(benchmark::kMicrosecond);

void BM_ChartSetsActivateActiveSlot(benchmark::State& state) {
  tBenchChartSets& sets = tBenchChartSets::Get();
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  Orvane::NavChartDataSet host(1280, 768, 2);
  const int32_t chart = cache.AddChart(host, sets.Paths[0], -1, -1, 127, 4);
  // The first activation happens before timing, so the loop measures only repeats with the same
  // arguments.
  cache.ActivateComponents(host, chart, 0x01);
  for (auto _ : state) benchmark::DoNotOptimize(cache.ActivateComponents(host, chart, 0x01));
  // The cache instance is shared with the card folder benchmark, which adds this same path.
  cache.CloseChart(host, chart);
}
BENCHMARK(BM_ChartSetsActivateActiveSlot)->Unit(benchmark::kNanosecond);

}  // namespace
