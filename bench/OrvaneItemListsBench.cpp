// The item lists of a view: collecting and drawing 500 ports in view (aim
// under 5 ms), an area search that returns 400 infos (aim under 2 ms), and
// the summary of a station table of 20000 stations as a set opens (aim
// under 50 ms).

#include <benchmark/benchmark.h>

#include "ChartBenchFolder.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavItemLists.h"
#include "chartlib/NavStationComponent.h"
#include "chartlib/NavView.h"
#include "chartlib/core/NavDrawContext.h"
#include "chartlib/core/NavRasterContext.h"
#include "chartlib/core/NavRotation.h"
#include "chartlib/core/NavStationContext.h"
#include "chartlib/core/NavSymbols.h"
#include "chartlib/core/NavVisibility.h"
#include "kernel/StartupFlags.h"
#include "orvane/OrvaneStations.h"
#include "storage/flash/FlashStore.h"

namespace {

using namespace Orvane;

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 480;

// Places n ports in rows of 25, spacing apart both ways: with a spacing of 250, port 26 is at
// 1250, 1250. Port numbers start at 0 and make each name different.
orvane::tStationComponent Ports(int n, int32_t spacing) {
  orvane::tStationComponent c;
  for (int i = 0; i < n; ++i) {
    orvane::tStationRecord r;
    r.TypeWord = orvane::kClassPort | 0x1F;
    r.X = 1000 + spacing * (i % 25);
    r.Y = 1000 + spacing * (i / 25);
    r.Dx = 30, r.Dy = 20;
    r.Name = "Port " + std::to_string(i);
    c.Records.push_back(r);
  }
  return c;
}

// A chart set of 500 ports over 6 km by 5 km, opened in a data set with a
// view of 10 km across.
class tBenchPorts {
public:
  static tBenchPorts& Get() {
    static tBenchPorts ports;
    return ports;
  }
  // Set must stay declared ahead of View, which takes its address: members are built in this order
  // and destroyed in reverse. Both exist before the constructor's body adds the chart.
  NavChartDataSet Set{kWidth, kHeight, 2};
  NavView View{&Set, 1};

private:
  tBenchPorts() {
    ThreadsStarted = 1;
    const std::string charts = MakeChartBenchFolder("itemlistsbench", root_);
    orvane::tComponent cells;
    cells.Cells = {{0, 0, 10000, 10000, 4, 4, 0, 0, 0}};
    orvane::WriteFile(charts + "ports.nv2", orvane::WriteComponent(cells));
    orvane::WriteFile(charts + "ports.bp2", orvane::WriteStationFile(Ports(500, 250)));
    GetFlashStore().Start();
    if (NavChartCache::Instance().AddChart(Set, charts + "ports.nv2", -1, -1, 0x21, 0) < 0) std::abort();
    // The view has the 5 to 3 shape of the 800 x 480 raster, and the farthest port, at 7000, 5750,
    // lies inside it, so all 500 are in view.
    View.SetCorners({0, 0}, {10000, 6000}, 0);
  }
  ~tBenchPorts() {
    // Passing an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root_;
};

void BM_ItemListsCollectAndDraw500Ports(benchmark::State& state) {
  tBenchPorts& ports = tBenchPorts::Get();
  NavItemLists lists(&ports.Set, &ports.View);
  // Two pixels share one 32-bit word: 400 words a row for 800 pixels. The width has to be even for
  // this to cover the raster.
  std::vector<uint32_t> pixels(size_t(kWidth / 2) * kHeight);
  auto draw = std::make_unique<NavDrawContext>();
  NavCoreInitDrawContext(*draw, pixels.data(), kWidth, kHeight, 40);
  NavCoreRegisterSymbolSets(draw->Raster);
  NavDrawOptions options;
  NavCoreDefaultDrawOptions(*draw, options);
  // The palette comes out of the options, so the defaults must have been filled in before this
  // call.
  NavRasterSetPalette(draw->Raster, options.Palette.data(), int32_t(options.Palette.size()));
  NavRotationRecord rotation;
  NavRotationInit(rotation);
  NavRotationSetLimits(rotation, kWidth, kHeight);
  for (auto _ : state) {
    // Emptying the lists makes Draw collect the ports again; without it, later passes would time
    // the drawing of lists already filled.
    lists.Empty();
    if (!lists.Draw(*draw, rotation)) state.SkipWithError("nothing drawn");
  }
}
BENCHMARK(BM_ItemListsCollectAndDraw500Ports)->Unit(benchmark::kMillisecond);

void BM_ItemListsAreaSearch400(benchmark::State& state) {
  tBenchPorts& ports = tBenchPorts::Get();
  NavItemLists lists(&ports.Set, &ports.View);
  // Collected once ahead of the loop, so that only the search is timed.
  lists.Collect();
  for (auto _ : state) {
    NavFeatureInfoList found;
    // The ports lie at most about 5657 from the point 5000, 5000, well within 10000, so all 500
    // qualify and it is the limit of 400 that sets the number found.
    lists.AreaSearch(5000, 5000, 10000, found, 400);
    if (found.size() != 400) state.SkipWithError("not 400 infos");
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_ItemListsAreaSearch400)->Unit(benchmark::kMillisecond);

void BM_StationSummary20000(benchmark::State& state) {
  orvane::tStationComponent c = Ports(20000, 50);
  // Turns every third record into a tide station, from the first on: 6667 tides and 13333 ports,
  // so the summary meets both classes mixed.
  for (size_t i = 0; i < c.Records.size(); i += 3) c.Records[i].TypeWord = orvane::kClassTide | 0x1F;
  const std::vector<uint8_t> bytes = orvane::WriteStationComponent(c);
  auto context = std::make_unique<NavStationContext>();
  NavCoreInitStationContext(*context);
  NavCoreSetIndexFormat(*context, 2, orvane::kStationBase);
  // The table is opened over the memory of bytes, which therefore has to outlive the context's
  // use. The index format is set first, as opening reads the table by it.
  NavCoreOpenStationTable(*context, 0, bytes.data(), uint32_t(bytes.size()));
  for (auto _ : state) {
    // A new component for each pass, so no summary builds on the counts of the one before.
    NavStationComponent component;
    if (!component.Summarise(context.get())) state.SkipWithError("summary failed");
    benchmark::DoNotOptimize(component.StationCount);
  }
}
BENCHMARK(BM_StationSummary20000)->Unit(benchmark::kMillisecond);

}  // namespace
