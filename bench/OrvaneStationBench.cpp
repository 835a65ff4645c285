// Station predictions through the station context, reading included: a
// day's curve of 480 samples for each tide family and a day of each stream
// family (curve and events), and an hour of 20 samples for 100 harmonic
// stations of 37 constituents each (the tide pages ask one hour a station).
// Each over the component in memory and, "Paged", read as a chart set reads
// it, through a file slot's paged stream; and the search of the stations in
// a rectangle among 20,000 (the item lists' walk at every draw) both ways.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ChartBenchFolder.h"
#include "chartlib/core/NavStationReaders.h"
#include "orvane/OrvaneStations.h"
#include "storage/flash/FlashStore.h"

namespace {

using namespace Orvane;

constexpr int32_t kBenchDate = 150324;

struct Opened {
  std::vector<uint8_t> Bytes;
  std::unique_ptr<NavStationContext> Context = std::make_unique<NavStationContext>();
};

// A slot over the bytes written into the benchmarks' chart folder, with the
// station kinds' page caches.
int32_t PagedSlot(const std::vector<uint8_t>& bytes) {
  static std::string root;
  static const std::string charts = MakeChartBenchFolder("orvanestationbench", root);
  static int written = 0;
  const std::string path = charts + "p" + std::to_string(written++) + ".nv2";
  orvane::WriteFile(path, bytes);
  GetFlashStore().Start();
  NavChartCache& cache = NavChartCache::Instance();
  const int32_t slot = cache.AcquireSlot();
  NavFileSlot& s = *cache.SlotOrNull(slot);
  s.File = std::make_unique<NavFile>();
  if (!s.File->Open(path, NavFile::kModeRead)) std::abort();
  s.CreateCaches(3);
  return slot;
}

std::unique_ptr<Opened> OpenBench(const orvane::tStationComponent& component, bool paged = false) {
  auto o = std::make_unique<Opened>();
  o->Bytes = orvane::WriteStationComponent(component);
  NavCoreInitStationContext(*o->Context);
  NavCoreSetIndexFormat(*o->Context, 2, orvane::kStationBase);
  if (paged)
    NavCoreOpenStationTable(*o->Context, PagedSlot(o->Bytes));
  else
    NavCoreOpenStationTable(*o->Context, 0, o->Bytes.data(), uint32_t(o->Bytes.size()));
  NavCoreSelectStationList(*o->Context, kNavListAll);
  return o;
}

// Demo records: 2 harmonic, 3 secondary, 4 standard port, 7 secondary port;
// 5 rotary current, 6 stream table.
void TideDayCurve(benchmark::State& state, bool paged) {
  auto o = OpenBench(orvane::DemoStations(), paged);
  auto station = std::make_unique<NavTideStation>();
  std::vector<NavTideSample> curve(480);
  const uint32_t record = uint32_t(state.range(0));
  for (auto _ : state) {
    int32_t count = 0;
    NavReadTideStation(*o->Context, record, *station);
    benchmark::DoNotOptimize(
        NavTideCurve(*o->Context, *station, kBenchDate, 0, 24, 1, curve.data(), 480, count));
  }
}
void BM_TideDayCurve(benchmark::State& state) { TideDayCurve(state, false); }
void BM_TideDayCurvePaged(benchmark::State& state) { TideDayCurve(state, true); }
BENCHMARK(BM_TideDayCurve)->Arg(2)->Arg(3)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TideDayCurvePaged)->Arg(2)->Arg(3)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond);

void StreamDay(benchmark::State& state, bool paged) {
  auto o = OpenBench(orvane::DemoStations(), paged);
  auto station = std::make_unique<NavStreamStation>();
  std::vector<NavStreamSample> curve(480);
  NavStreamEvent events[kNavStreamDayEvents];
  const uint32_t record = uint32_t(state.range(0));
  for (auto _ : state) {
    int32_t count = 0;
    NavReadStreamStation(*o->Context, record, *station);
    NavStreamCurve(*o->Context, *station, kBenchDate, 0, 24, 1, curve.data(), 480, count);
    benchmark::DoNotOptimize(NavStreamDay(*o->Context, *station, kBenchDate, events));
  }
}
void BM_StreamDay(benchmark::State& state) { StreamDay(state, false); }
void BM_StreamDayPaged(benchmark::State& state) { StreamDay(state, true); }
BENCHMARK(BM_StreamDay)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamDayPaged)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

void HourOfHundredStations(benchmark::State& state, bool paged) {
  orvane::tStationComponent c;
  std::vector<orvane::tPair> pairs;
  for (int i = 0; i < 37; ++i) pairs.push_back({1.2f / float(i + 1), 17.0f * float(i)});
  for (uint32_t n = 1; n <= 100; ++n) {
    c.Tides.push_back({0, 0, 0, orvane::HarmonicTideRecord(60, 2.0f, pairs)});
    orvane::tStationRecord r;
    r.Name = "Station";
    r.X = int32_t(n) * 1000;
    r.References = {{orvane::kTideTableId, orvane::EntryOffset(n)}};
    c.Records.push_back(r);
  }
  auto o = OpenBench(c, paged);
  auto station = std::make_unique<NavTideStation>();
  NavTideSample hour[20];
  for (auto _ : state) {
    for (uint32_t n = 1; n <= 100; ++n) {
      int32_t count = 0;
      NavReadTideStation(*o->Context, n, *station);
      benchmark::DoNotOptimize(
          NavTideCurve(*o->Context, *station, kBenchDate, 120000, 1, 1, hour, 20, count));
    }
  }
}
void BM_HourOfHundredStations(benchmark::State& state) { HourOfHundredStations(state, false); }
void BM_HourOfHundredStationsPaged(benchmark::State& state) { HourOfHundredStations(state, true); }
BENCHMARK(BM_HourOfHundredStations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HourOfHundredStationsPaged)->Unit(benchmark::kMillisecond);

// The stations of a 10 km square among range(0) spread 200 a row 1 km
// apart, found as the item lists find them at every draw; range(1) 1:
// through a slot (a table larger than the slot's 128 KB cache reads pages
// again as its sections take turns in the cache's entries).
void BM_FindStationsInRect(benchmark::State& state) {
  orvane::tStationComponent c;
  for (int32_t n = 0; n < state.range(0); ++n) {
    orvane::tStationRecord r;
    r.Name = "Station";
    r.X = (n % 200) * 1000;
    r.Y = (n / 200) * 2000;
    c.Records.push_back(r);
  }
  auto o = OpenBench(c, state.range(1) != 0);
  const NavRect rect = NavRectInit(50000, 5000, 60000, 15000);
  uint32_t ids[512];
  uint32_t found = 0;
  for (auto _ : state) {
    uint32_t cursor = 0, count = 0;
    NavCoreFindStationsInRect(*o->Context, rect, true, cursor, ids, 512, count);
    found = count;
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_FindStationsInRect)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
