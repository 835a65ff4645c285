// The chart page's cursor on the demo card set: one stop of the cursor to
// its text and feature (the database's point query over the last drawn
// view; aim: under 20 ms) at the harbour's port, a buoy and open water,
// and the port information request (10008) through the
// "Database" task, the certified request and its reply included (aim:
// under 50 ms).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "DatabaseBenchSupport.h"
#include "StoreBenchSupport.h"
#include "chartlib/NavChartCache.h"
#include "chartlib/NavDraw.h"
#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/DatabaseTasks.h"
#include "database/MapFeatures.h"
#include "database/OrvaneHelpers.h"
#include "database/OrvanePort.h"
#include "database/PackageDatabase.h"
#include "graphics/PackageGraphics.h"
#include "kernel/ComponentServer.h"
#include "kernel/PathsConfig.h"
#include "kernel/ResourceID.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "kernel/Task.h"
#include "orvane/OrvaneDemo.h"
#include "plotter/PlotterOptions.h"
#include "plotter/da5/MapDrawJob.h"
#include "storage/flash/FlashStore.h"

namespace {

// The demo harbour in the unit's Mercator metres: the port, a cardinal
// buoy west of it and open water (a depth area) south-west of it.
constexpr int32_t kHarbourX = -10633420, kHarbourY = 4306726;
constexpr tMercatorPoint kPort{kHarbourY, kHarbourX};
constexpr tMercatorPoint kBuoy{kHarbourY + 600, kHarbourX - 2200};
constexpr tMercatorPoint kOpenWater{kHarbourY - 2000, kHarbourX - 3000};
constexpr float kMetresPerPixel = 20.0f;

void SetSlot(int slot, const std::string& value) {
  std::snprintf(GlobalPathsConfig.Slots[slot], kPathsSlotSize, "%s", value.c_str());
}

// The demo card (the set the demo folder holds, as its writer makes it) set up
// once, and one frame of view slot 0 over the harbour drawn: the cursor
// searches the last drawn view.
tMapDrawJob& DemoView() {
  static tMapDrawJob job;
  static const bool ready = [] {
    char pattern[] = "/tmp/orvanecursorbench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    const std::string root = pattern, card = root + "/card/";
    std::filesystem::create_directories(card);
    std::filesystem::create_directories(root + "/empty/");
    for (const orvane::tDemoFile& file : orvane::MakeDemoSet()) {
      std::ofstream out(card + file.Name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(file.Bytes.data()), std::streamsize(file.Bytes.size()));
    }
    FreshBenchStore(root + "/bench.dat");
    for (int slot : {4, 5, 6}) SetSlot(slot, root + "/empty/");
    SetSlot(8, card);
    tPlotterOptions32 options;
    ReadPlotterOptions32(0, options);
    options.chartOption3 = 4;
    WritePlotterOptions32(0, options);
    tDatabase& database = GetDatabase();
    benchdb::ReloadCardCharts(database);
    if (!database.SetupMaps()) return false;
    const int32_t halfX = int32_t(400 * kMetresPerPixel), halfY = int32_t(240 * kMetresPerPixel);
    job.ViewSlot = 0;
    job.Viewport = tViewport(kHarbourY - halfY, kHarbourX - halfX, kHarbourY + halfY, kHarbourX + halfX,
                             uint32_t(800) | uint32_t(480) << 16, 0, kHarbourY, kHarbourX, 1.0f, false, {});
    job.Viewport.groundMetresPerPixel = kMetresPerPixel;
    int32_t mode = 0;
    if (tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, job.Canvas) != 0) return false;
    tLockScope slot(database.ViewSlotLocks[0]);
    job.PrepareView();
    for (int32_t draw : {Orvane::kNavDrawSea, Orvane::kNavDrawLinesAndAreas, Orvane::kNavDrawPoints})
      database.DrawOrvaneMaps(job, draw);
    return database.ViewFlags[0].OrvaneInUse.load() == 1;
  }();
  if (!ready) std::abort();
  return job;
}

// One stop: the query at the cursor with the chart page's radius of 8
// pixels. Arg: 0 the port, 1 the buoy, 2 open water.
void BM_CursorStopToText(benchmark::State& state) {
  tMapDrawJob& job = DemoView();
  tMercatorPoint at = kPort;
  if (state.range(0) == 1) at = kBuoy;
  if (state.range(0) == 2) at = kOpenWater;
  int32_t kind = 0;
  for (auto _ : state) {
    tString text;
    tResourceID feature;
    uint8_t found = 0;
    GetDatabase().GetOrvaneObjectInfo(job, 8, at, text, feature, found);
    const tRef<tDBMapFeature> object = MapFeatureOf(feature);
    kind = object ? object->Kind : 0;
  }
  if (kind == 0) state.SkipWithError("nothing under the cursor");
  state.counters["kind"] = kind;
}
BENCHMARK(BM_CursorStopToText)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The port window's request for the port the cursor found: the request
// message, the task's fill of the service sections and the reply.
void BM_PortInformationRoundTrip(benchmark::State& state) {
  tMapDrawJob& job = DemoView();
  tString text;
  tResourceID port;
  uint8_t found = 0;
  GetDatabase().GetOrvaneObjectInfo(job, 8, kPort, text, port, found);
  const tRef<tDBMapFeature> object = MapFeatureOf(port);
  if (!object || object->Kind != int32_t(eMapFeatureKind::kOrvanePort)) {
    state.SkipWithError("no port under the cursor");
    return;
  }
  benchdb::StartDatabaseTasks();
  int32_t sections = 0;
  for (auto _ : state) {
    tOrvanePortInformation information;
    if (tPackageDatabase().GetOrvanePortInformation(port, information) != kInformationFilled) {
      state.SkipWithError("the request failed");
      break;
    }
    sections = information.SectionCount;
  }
  state.counters["sections"] = sections;
}
BENCHMARK(BM_PortInformationRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
