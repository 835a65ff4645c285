// The replies the tide, current and port pages get for card chart stations
// and ports: a tide day of 799 points from the station object (aim under
// 5 ms), the same reply built from a day already read, and a port's service
// sections (the body of the port information request, aim under 50 ms).
// Stations and port come from a chart written with the demo stations.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ChartBenchFolder.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavURL.h"
#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/MapFeatures.h"
#include "database/OrvaneTideInfo.h"
#include "kernel/DateTime.h"
#include "kernel/MailAddress.h"
#include "kernel/ResourceID.h"
#include "orvane/OrvaneStations.h"
#include "orvane/OrvaneWriter.h"
#include "search/DataSearchMessages.h"
#include "storage/flash/FlashStore.h"

namespace {

const std::string& StationChart() {
  static const std::string path = [] {
    std::string root;
    const std::string charts = MakeChartBenchFolder("orvanestationrepliesbench", root);
    orvane::tComponent cells;
    cells.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
    const std::string p = charts + "stations.nv2";
    orvane::WriteFile(p, orvane::WriteChartWithStations(cells, orvane::DemoStations()));
    GetFlashStore().Start();
    return p;
  }();
  return path;
}

std::string Url(int32_t category, int32_t code) {
  return Orvane::NavFeatureURL::NavFeatureURLFromValues(StationChart(), category, code, -1, -1).GetText();
}

int32_t RequestTime() {
  tDateTime t;
  t.Year = 2024, t.Month = 3, t.Day = 15, t.Hour = 10, t.Minute = 30;
  return t.ToSeconds();
}

// Arg: the tide station code (2 harmonic, 3 secondary).
void BM_TideReplyFromStation(benchmark::State& state) {
  tRef<tDBTideFeature> feature = tRef<tDBTideFeature>::New();
  auto* tide = new Orvane::NavTideInfo;
  if (!tide->Load(Url(Orvane::kNavTideCategory, int32_t(state.range(0))))) std::abort();
  feature->TideInfo = tide;
  tResourceID id;
  if (AttachMapFeature(id, tRef<tDBMapFeature>(feature.Get())) != 0) std::abort();
  bool read = false;
  for (auto _ : state)
    read = GetDatabase().GetOrvaneTideInformation(id, RequestTime(), 799, 1, tMailAddress{});
  if (!read) state.SkipWithError("the curve was not read");
}
BENCHMARK(BM_TideReplyFromStation)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_TideReplyFromDay(benchmark::State& state) {
  tOrvaneTideDay day;
  day.CurveRead = true;
  for (int32_t i = 0; i < 480; ++i) day.Curve.push_back({double(i % 97) / 10.0, i * 3});
  day.Lows = {{0.1, 200}, {0.2, 950}};
  day.Highs = {{2.1, 560}, {2.0, 1300}};
  auto information = std::make_unique<tTideInformation>();
  for (auto _ : state) {
    FillOrvaneTideReply(day, RequestTime(), 799, *information);
    benchmark::DoNotOptimize(information->Points[798].Time);
  }
}
BENCHMARK(BM_TideReplyFromDay)->Unit(benchmark::kMicrosecond);

void BM_PortReply(benchmark::State& state) {
  tRef<tDBOrvanePortFeature> feature = tRef<tDBOrvanePortFeature>::New();
  auto* port = new Orvane::NavPortInfo;
  if (!port->Load(Url(Orvane::kNavPortCategory, 1))) std::abort();
  feature->PortInfo = port;
  tResourceID id;
  if (AttachMapFeature(id, tRef<tDBMapFeature>(feature.Get())) != 0) std::abort();
  int32_t sections = 0;
  for (auto _ : state) {
    tOrvanePortInformation information;
    if (GetDatabase().GetOrvanePortInformation(id, information) != kInformationFilled) std::abort();
    sections = information.SectionCount;
  }
  state.counters["sections"] = sections;
}
BENCHMARK(BM_PortReply)->Unit(benchmark::kMicrosecond);

}  // namespace
