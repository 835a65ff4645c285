// What opening a chart set costs in memory against the size of its files: a
// chart whose station table lies after 0, 16 and 65 MB of other bytes, and a
// cell list that names its one cell header for real and then 65,534 times a
// position that holds none. Counters: the bytes asked of operator new while
// the set opens ("allocated"), the most held at once ("peak") and what stays
// held while it is open ("held"), each in KiB; this program counts them with
// its own operator new and delete.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "ChartBenchFolder.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "orvane/OrvaneStations.h"
#include "orvane/OrvaneWriter.h"
#include "storage/flash/FlashStore.h"

namespace {

struct tHeapCount {
  bool Counting = false;
  int64_t Asked = 0;
  int64_t Held = 0;
  int64_t Peak = 0;
};
thread_local tHeapCount gHeap;

void* Counted(std::size_t bytes) {
  void* memory = std::malloc(bytes == 0 ? 1 : bytes);
  if (memory == nullptr) throw std::bad_alloc();
  if (gHeap.Counting) {
    const auto usable = static_cast<int64_t>(malloc_usable_size(memory));
    gHeap.Asked += static_cast<int64_t>(bytes);
    gHeap.Held += usable;
    gHeap.Peak = std::max(gHeap.Peak, gHeap.Held);
  }
  return memory;
}

void Release(void* memory) noexcept {
  if (memory != nullptr && gHeap.Counting) gHeap.Held -= static_cast<int64_t>(malloc_usable_size(memory));
  std::free(memory);
}

}  // namespace

void* operator new(std::size_t bytes) { return Counted(bytes); }
void* operator new[](std::size_t bytes) { return Counted(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return Counted(bytes);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return Counted(bytes);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* memory) noexcept { Release(memory); }
void operator delete[](void* memory) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Release(memory); }

namespace {

// The chart folder with the charts: stations after 0, 16 and 65 MB, and
// the long cell list.
class tMemoryCharts {
public:
  static tMemoryCharts& Get() {
    static tMemoryCharts charts;
    return charts;
  }
  std::string Charts;

private:
  tMemoryCharts() {
    Charts = MakeChartBenchFolder("orvanememorybench", root_);
    orvane::tComponent cells;
    cells.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
    const orvane::tStationComponent stations = orvane::DemoStations(50000, 5050000);
    for (uint32_t megabytes : {0u, 16u, 65u})
      orvane::WriteFile(Charts + "s" + std::to_string(megabytes) + ".nv2",
                        orvane::WriteChartWithStations(cells, stations, megabytes << 20));
    orvane::WriteFile(Charts + "list.nv2", LongList());
    GetFlashStore().Start();
  }
  ~tMemoryCharts() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // A component whose cell list names its one cell header, then 65,534
  // times the component header.
  static std::vector<uint8_t> LongList() {
    orvane::tComponent one;
    one.Cells = {{-100000, 5000000, 100000, 5200000, 4, 4, 0, 0, 0}};
    one.WithTextTable = false;
    orvane::tLayout layout;
    const std::vector<uint8_t> written = orvane::WriteComponent(one, &layout);
    const uint32_t listTag = layout.CellList - 3;
    orvane::tBytes b;
    b.Raw(std::vector<uint8_t>(written.begin(), written.begin() + listTag));
    constexpr uint32_t kListed = 0xFFFF;
    orvane::tBytes list;
    for (uint32_t i = 0; i < kListed; ++i) list.U32(i == 0 ? listTag + 6 + 4 * kListed : 0);
    orvane::WriteRecord(b, 4, list.Data, {.LengthWidth = 4});
    const auto cell = written.begin() + layout.CellHeaders[0];
    b.Raw(std::vector<uint8_t>(cell, cell + 55));
    orvane::WriteLink(b, orvane::kLinkEnd);
    return b.Data;
  }

  std::string root_;
};

void OpenAndCount(benchmark::State& state, const std::string& path, uint32_t flags) {
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  Orvane::NavChartDataSet set(1280, 768, 2);
  int64_t asked = 0, peak = 0, held = 0;
  int32_t stations = 0;
  for (auto _ : state) {
    gHeap = tHeapCount{true, 0, 0, 0};
    const int32_t chart = cache.AddChart(set, path, -1, -1, flags, 0);
    gHeap.Counting = false;
    asked += gHeap.Asked;
    peak = std::max(peak, gHeap.Peak);
    held = std::max(held, gHeap.Held);
    if (chart < 0) state.SkipWithError("the chart did not open");
    if (const Orvane::NavChartRecord* record = cache.FindRecord(path))
      stations = record->StationComponents[0].StationCount;
    cache.CloseChart(set, chart);
  }
  state.counters["stations"] = stations;
  state.counters["allocated_kib"] =
      benchmark::Counter(double(asked) / 1024, benchmark::Counter::kAvgIterations);
  state.counters["peak_kib"] = double(peak) / 1024;
  state.counters["held_kib"] = double(held) / 1024;
}

// Cells and the kind-3 stations (flags 0x09) of a chart whose station
// table lies after range(0) MB.
void BM_OpenStationChart(benchmark::State& state) {
  const std::string path = tMemoryCharts::Get().Charts + "s" + std::to_string(state.range(0)) + ".nv2";
  OpenAndCount(state, path, 0x09);
}
BENCHMARK(BM_OpenStationChart)->Arg(0)->Arg(16)->Arg(65)->Unit(benchmark::kMillisecond);

// A 262 KB component whose list names 65,535 cells, one real: its cells
// fail (and so does its missing station table), the chart still opens.
void BM_OpenLongCellList(benchmark::State& state) {
  OpenAndCount(state, tMemoryCharts::Get().Charts + "list.nv2", 0x09);
}
BENCHMARK(BM_OpenLongCellList)->Unit(benchmark::kMillisecond);

}  // namespace
