// The chart library's byte readers and positions: ReadByte over 8 MB of
// page-cache hits (to set beside BM_FileReadSequential of FlashReadBench,
// the flash stream's own sequential read; aim: at most twice its time per
// byte), one page miss, and the Mercator conversion (aim: under 100 ns).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavPositions.h"
#include "chartlib/port/NavFile.h"
#include "kernel/PathsConfig.h"
#include "kernel/StartupFlags.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr int32_t kFileSize = 1024 * 1024;
// Kind 0's cache 4 (channel 4): 64 pages of 4096 bytes.
constexpr uint32_t kCachedBytes = 64 * 4096;
constexpr int64_t kHitBytes = 8 * 1024 * 1024;

struct tBenchCharts {
  tBenchCharts() {
    ThreadsStarted = 1;  // locks live, as in the running program
    char pattern[] = "/tmp/chartlibbench-XXXXXX";
    Root = ::mkdtemp(pattern);
    const std::string charts = Root + "/Orvane/Charts/";
    std::filesystem::create_directories(charts);
    std::filesystem::create_directories(Root + "/empty/");
    Path = charts + "bench.nv2";
    std::string bytes(kFileSize, '\0');
    for (int32_t i = 0; i < kFileSize; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    std::ofstream(Path, std::ios::binary).write(bytes.data(), kFileSize);
    for (int slot : {4, 6, 8})
      std::snprintf(GlobalPathsConfig.Slots[slot], kPathsSlotSize, "%s/empty/", Root.c_str());
    std::snprintf(GlobalPathsConfig.Slots[5], kPathsSlotSize, "%s", charts.c_str());
    GetFlashStore().Start();
  }
  ~tBenchCharts() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  int32_t Slot(int32_t kind) {
    Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
    const int32_t slot = cache.AcquireSlot();
    Orvane::NavFileSlot& s = *cache.SlotOrNull(slot);
    s.File = std::make_unique<Orvane::NavFile>();
    if (!s.File->Open(Path, Orvane::NavFile::kModeRead)) std::abort();
    s.CreateCaches(kind);
    return slot;
  }
  std::string Root;
  std::string Path;
};

tBenchCharts& Charts() {
  static tBenchCharts charts;
  return charts;
}

// 8 MB of bytes, every one a hit: a 256 KB stretch that cache 4 holds whole,
// read 32 times after a first pass loaded it.
void BM_ChartReadByteHits(benchmark::State& state) {
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  const int32_t slot = Charts().Slot(0);
  uint32_t warm = 0;
  for (uint32_t i = 0; i < kCachedBytes; ++i) cache.ReadByte(slot, warm, 4);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int64_t pass = 0; pass < kHitBytes / kCachedBytes; ++pass) {
      uint32_t position = 0;
      for (uint32_t i = 0; i < kCachedBytes; ++i) sum += cache.ReadByte(slot, position, 4);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kHitBytes);
  cache.ReleaseSlot(slot);
}
BENCHMARK(BM_ChartReadByteHits)->Unit(benchmark::kMillisecond);

// One miss each: positions 0 and 131072 share an entry of the 16 × 8192
// station cache, so every read seeks and reads a page of the file.
void BM_ChartPageMiss(benchmark::State& state) {
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  const int32_t slot = Charts().Slot(3);
  uint32_t next = 0;
  for (auto _ : state) {
    uint32_t position = next;
    benchmark::DoNotOptimize(cache.ReadByte(slot, position, 0));
    next ^= 131072;
  }
  state.SetItemsProcessed(state.iterations());
  cache.ReleaseSlot(slot);
}
BENCHMARK(BM_ChartPageMiss);

void BM_NavMercatorFromLatLon(benchmark::State& state) {
  Orvane::NavLatLon position{36.1495, -95.843};
  Orvane::NavGeoPoint point;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Orvane::NavMercatorFromLatLon(position, point));
    benchmark::DoNotOptimize(point);
    position.Latitude += 1e-9;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NavMercatorFromLatLon);

}  // namespace
