// The world base map of the built-in charts (written by the build from the
// GSHHG shorelines into data/demo/charts/tembra/): its load at start, and a
// redraw of an 800 x 480 view around a coastal city at the 300-mile range
// (the intermediate level), at the 5-mile range (the detailed level) and at
// the widest views of those two levels, with the view prepared anew (a new
// frame) and with its tiles already prepared (the same view drawn again), as
// the demo harbour's redraw is measured in ChartRendererBench.

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "DA5DrawRig.h"
#include "TreePaths.h"
#include "kernel/Maths.h"

namespace {

constexpr double kRadius = 6356752.3142;

std::vector<uint8_t> BaseMapBytes() {
  std::ifstream in(FwSourceDir() + "/data/demo/charts/tembra/WorldBaseMap.da5", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Read once a process: every benchmark here draws the same file.
bool OpenBaseMap() {
  static const bool held = HoldChartFile(BaseMapBytes(), "basemap");
  return held;
}

// The library as the scan loads it from the built-in folder, whose device
// marks it a background map; the bench reads it from memory.
void LoadBaseMap(tDA5Library& library) {
  LoadChartFile(library, "WorldBaseMap.da5");
  library.BackgroundMap = 1;
}

struct tCity {
  double Latitude, Longitude;
};
constexpr tCity kCities[] = {{25.78, -80.13}, {59.33, 18.07}};  // Miami, Stockholm

tViewport ViewAt(const tCity& city, double groundScale) {
  const double phi = city.Latitude * kRadiansPerDegree;
  const int32_t e = int32_t(kRadius * city.Longitude * kRadiansPerDegree);
  const int32_t n = int32_t(kRadius * std::log(std::tan(std::numbers::pi / 4 + phi / 2)));
  const double metres = groundScale / std::cos(phi);
  const auto halfX = int32_t(metres * 400), halfY = int32_t(metres * 240);
  return tViewport(n - halfY, e - halfX, n + halfY, e + halfX, 800u | 480u << 16, 0, n, e, 1.0f, false,
                   {800, 480});
}

class tBaseMapRig : public tDA5DrawRig {
public:
  tBaseMapRig() : tDA5DrawRig(OpenBaseMap(), "WorldBaseMap.da5", 300, true) {}
  // The share of the view in the land colour: land and sea are both there.
  double LandShare(const tViewport& view) { return PixelsUnlike(view, 0, 0) / (800.0 * 480.0); }
};

// Args: the city (0 Miami, 1 Stockholm) and the ground metres a pixel
// (603: the 300-mile range, 10: the 5-mile range; 400 and 2400 the widest
// views of the detailed and of the intermediate level).
void CityRanges(benchmark::internal::Benchmark* b) {
  for (int64_t city : {0, 1})
    for (int64_t metres : {603, 10, 400, 2400}) b->Args({city, metres});
}

void BM_BaseMapNewFrame(benchmark::State& state) {
  tBaseMapRig rig;
  if (!rig.Ok()) {
    state.SkipWithError("no base map: build the world-base-map target");
    return;
  }
  const tViewport view = ViewAt(kCities[state.range(0)], double(state.range(1)));
  state.counters["land"] = rig.LandShare(view);
  state.counters["tiles"] = rig.Tiles();
  for (auto _ : state) {
    rig.Job(-1, view);
    rig.Layers(view);
  }
}
BENCHMARK(BM_BaseMapNewFrame)->Apply(CityRanges)->Unit(benchmark::kMillisecond);

void BM_BaseMapRedraw(benchmark::State& state) {
  tBaseMapRig rig;
  if (!rig.Ok()) {
    state.SkipWithError("no base map: build the world-base-map target");
    return;
  }
  const tViewport view = ViewAt(kCities[state.range(0)], double(state.range(1)));
  state.counters["land"] = rig.LandShare(view);
  for (auto _ : state) {
    rig.RewindTiles();
    rig.Layers(view);
  }
}
BENCHMARK(BM_BaseMapRedraw)->Apply(CityRanges)->Unit(benchmark::kMillisecond);

// The load the library scan makes at start: the container, the tables and
// the block table of every region.
void BM_BaseMapLoad(benchmark::State& state) {
  if (!OpenBaseMap()) {
    state.SkipWithError("no base map: build the world-base-map target");
    return;
  }
  ClearLibraryIcons();
  txDA5Library library;
  for (auto _ : state) {
    AllocateDA5Library(library, 1);
    LoadBaseMap(*library);
    benchmark::DoNotOptimize(library->Blocks.Count);
  }
  state.counters["regions"] = library->Blocks.Count;
  state.counters["bytes"] = double(BaseMapBytes().size());
}
BENCHMARK(BM_BaseMapLoad)->Unit(benchmark::kMillisecond);

}  // namespace
