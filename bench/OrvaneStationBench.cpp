// Station predictions through the station context, reading included: a
// day's curve of 480 samples for each tide family and a day of each stream
// family (curve and events), and an hour of 20 samples for 100 harmonic
// stations of 37 constituents each (the tide pages ask one hour a station).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "chartlib/core/NavStationReaders.h"
#include "orvane/OrvaneStations.h"

namespace {

using namespace Orvane;

constexpr int32_t kBenchDate = 150324;

struct Opened {
  std::vector<uint8_t> Bytes;
  std::unique_ptr<NavStationContext> Context = std::make_unique<NavStationContext>();
};

std::unique_ptr<Opened> OpenBench(const orvane::tStationComponent& component) {
  auto o = std::make_unique<Opened>();
  o->Bytes = orvane::WriteStationComponent(component);
  NavCoreInitStationContext(*o->Context);
  NavCoreSetIndexFormat(*o->Context, 2, orvane::kStationBase);
  NavCoreOpenStationTable(*o->Context, 0, o->Bytes.data(), uint32_t(o->Bytes.size()));
  NavCoreSelectStationList(*o->Context, kNavListAll);
  return o;
}

// Demo records: 2 harmonic, 3 secondary, 4 standard port, 7 secondary port;
// 5 rotary current, 6 stream table.
void BM_TideDayCurve(benchmark::State& state) {
  auto o = OpenBench(orvane::DemoStations());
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
BENCHMARK(BM_TideDayCurve)->Arg(2)->Arg(3)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_StreamDay(benchmark::State& state) {
  auto o = OpenBench(orvane::DemoStations());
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
BENCHMARK(BM_StreamDay)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_HourOfHundredStations(benchmark::State& state) {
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
  auto o = OpenBench(c);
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
BENCHMARK(BM_HourOfHundredStations)->Unit(benchmark::kMillisecond);

}  // namespace
