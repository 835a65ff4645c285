// The world base map of the built-in charts (written by the build from the
// GSHHG shorelines into data/demo/charts/tembra/): its load at start, and a
// redraw of an 800 x 480 view around a coastal city at the 300-mile range
// (the intermediate level) and at the 5-mile range (the detailed level),
// with the view prepared anew (a new frame) and with its tiles already
// prepared (the same view drawn again), as the demo harbour's redraw is
// measured in ChartRendererBench.

#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "TreePaths.h"
#include "database/Database.h"
#include "database/da5/LibraryIcons.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "plotter/da5/MapDrawJob.h"
#include "plotter/da5/RegionLayout.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr double kRadius = 6356752.3142;
int FileHandle = -1;

bool OpenBenchFile(const tDA5Library&, tFileRead& stream) {
  const int handle = dup(FileHandle);
  if (handle < 0) return false;
  stream.OpenHandle(handle);
  return true;
}

std::vector<uint8_t> BaseMapBytes() {
  std::ifstream in(FwSourceDir() + "/data/demo/charts/tembra/WorldBaseMap.da5", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool OpenBaseMap() {
  if (FileHandle >= 0) return true;
  const std::vector<uint8_t> bytes = BaseMapBytes();
  FileHandle = memfd_create("basemap", 0);
  if (bytes.empty() || FileHandle < 0 ||
      write(FileHandle, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
    return false;
  SetLibraryStreamOpener(OpenBenchFile);
  return true;
}

// The library as the scan loads it from the built-in folder.
void LoadBaseMap(tDA5Library& library) {
  library.FileName = tString("WorldBaseMap.da5");
  tFileRead stream;
  OpenBenchFile(library, stream);
  library.LoadFromStream(stream, false, false);
  // The built-in folder's device marks it; the bench reads it from memory.
  library.BackgroundMap = 1;
}

struct tCity {
  double Latitude, Longitude;
};
constexpr tCity kCities[] = {{25.78, -80.13}, {59.33, 18.07}};  // Miami, Stockholm

tViewport ViewAt(const tCity& city, double groundScale) {
  const double phi = city.Latitude * std::numbers::pi / 180;
  const int32_t e = int32_t(kRadius * city.Longitude * std::numbers::pi / 180);
  const int32_t n = int32_t(kRadius * std::log(std::tan(std::numbers::pi / 4 + phi / 2)));
  const double metres = groundScale / std::cos(phi);
  const auto halfX = int32_t(metres * 400), halfY = int32_t(metres * 240);
  return tViewport(n - halfY, e - halfX, n + halfY, e + halfX, 800u | 480u << 16, 0, n, e, 1.0f, false,
                   {800, 480});
}

class tBaseMapRig {
public:
  tBaseMapRig() {
    ok_ = OpenBaseMap();
    ClearLibraryIcons();
    tDatabase& database = GetDatabase();
    tEventLockExclusive libraries(LibraryLock());
    AllocateDA5LibraryList(database.Libraries, 1);
    AllocateDA5Library(database.Libraries.Libraries[0], 1);
    LoadBaseMap(*database.Libraries.Libraries[0]);
    database.LibraryCount = 1;
    database.RegisterLayerKinds();
    for (int32_t i = 0; i < database.LayerKinds.Count; ++i)
      if (database.LayerKinds.Entries[i].LayerKind >= 300 && database.LayerKinds.Entries[i].LayerKind < 900)
        kinds_.push_back(int16_t(database.LayerKinds.Entries[i].LayerKind));
    canvas_ = tRef<tCanvas>::New(PackSize(800, 480), 0, 0, 0);
  }
  ~tBaseMapRig() {
    tEventLockExclusive libraries(LibraryLock());
    tDatabase& database = GetDatabase();
    database.VisibleRegions[0].Clear();
    database.VisibleRegionCount[0] = 0;
    database.Libraries = {};
    database.LibraryCount = 0;
  }
  bool Ok() const { return ok_ && GetDatabase().Libraries.Libraries[0]->IsUsable(); }
  void Job(int16_t kind, const tViewport& view) {
    tLockScope lock(GetDatabase().ViewSlotLocks[0]);
    tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
    job->LayerKind = kind;
    job->Viewport = view;
    job->Graphics = tRef<tPackageGraphics>::New(canvas_);
    if (kind == -1)
      job->PrepareView();
    else
      job->DrawPasses();
  }
  void Layers(const tViewport& view) {
    for (int16_t kind : kinds_) Job(kind, view);
  }
  void RewindTiles() {
    tDatabase& database = GetDatabase();
    for (int32_t r = 0; r < database.VisibleRegionCount[0]; ++r) {
      tVisibleRegion& region = database.VisibleRegions[0][r];
      for (int32_t t = 0; t < region.TileCount; ++t) ResetTileCursors(region.Tiles[t]);
    }
  }
  // The share of the view in the land colour: land and sea are both there.
  double LandShare(const tViewport& view) {
    canvas_->FillRect(0, 0, 799, 479, 0);
    Job(-1, view);
    const uint16_t water = canvas_->ReadPixel(0, 0);
    Layers(view);
    int32_t n = 0;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 800; ++x) n += canvas_->ReadPixel(x, y) != water;
    return n / (800.0 * 480.0);
  }
  int32_t Tiles() const {
    int32_t n = 0;
    const tDatabase& database = GetDatabase();
    for (int32_t r = 0; r < database.VisibleRegionCount[0]; ++r) n += database.VisibleRegions[0][r].TileCount;
    return n;
  }

private:
  bool ok_ = false;
  std::vector<int16_t> kinds_;
  tRef<tCanvas> canvas_;
};

// Args: the city (0 Miami, 1 Stockholm) and the ground metres a pixel
// (603: the 300-mile range, 10: the 5-mile range).
void CityRanges(benchmark::internal::Benchmark* b) {
  for (int64_t city : {0, 1})
    for (int64_t metres : {603, 10}) b->Args({city, metres});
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
