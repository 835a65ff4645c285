// The data search's per-item services against a full store: 3000 user
// waypoints over the chart view and a 10,000-point trail across it.
//
// Aims: the waypoint and trail selections under 2 ms each (the cursor
// stop's delay before the cursor box names what is under it), the sorted
// waypoint list under 10 ms, a route from the trail under 20 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "StoreBenchSupport.h"
#include "kernel/StartupFlags.h"
#include "search/CursorSelection.h"
#include "search/RouteFromTrail.h"
#include "search/SearchRecords.h"
#include "search/WaypointSorting.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

constexpr int32_t kWaypoints = 3000;
constexpr int32_t kTrailPoints = 10000;
constexpr double kMetres = 10.0;  // per pixel

// 800 x 480 pixels of 10 m from the Mercator origin.
tViewport View() {
  return tViewport(0, 0, int32_t(479 * kMetres), int32_t(799 * kMetres), 800u | 480u << 16, 0,
                   int32_t(240 * kMetres), int32_t(400 * kMetres), 1.0f, false, {800, 480});
}

struct tStore {
  int16_t Trail = -1;
};

const tStore& FullStore() {
  static const tStore store = [] {
    ThreadsStarted = 1;
    FreshBenchStore(MakeBenchStorePath("/tmp/selectionbenchXXXXXX"));
    tInterfaceDataStorage storage;
    std::mt19937 random(13);
    std::uniform_int_distribution<int32_t> x(0, int32_t(799 * kMetres)), y(0, int32_t(479 * kMetres));
    for (int32_t i = 0; i < kWaypoints; ++i) {
      tWaypointRecord record;
      record.Position = {y(random), x(random)};
      char name[16];
      std::snprintf(name, sizeof name, "WP%04d", int(kWaypoints - i));
      record.Name = tString(name);
      int16_t slot = -1;
      if (storage.AddWaypoint(record, slot) != 0) std::abort();
    }
    tStore made;
    if (storage.AddTrail(made.Trail) != 0 || storage.SetTrailPointLimit(made.Trail, kTrailPoints) != 0 ||
        storage.SetTrailFlag(made.Trail, 1) != 0)
      std::abort();
    // A wandering track over the whole view.
    tTrailPoints points;
    points.SetCount(kTrailPoints);
    std::normal_distribution<double> step(0.0, 20.0);
    double py = 240 * kMetres, px = 400 * kMetres;
    for (int32_t i = 0; i < kTrailPoints; ++i) {
      py = std::clamp(py + step(random), 0.0, 479 * kMetres);
      px = std::clamp(px + step(random), 0.0, 799 * kMetres);
      points.PointAt(i) = {int32_t(py), int32_t(px)};
      points.SetConnected(i, i % 500 != 0);
    }
    if (storage.AddTrailPoints(made.Trail, points) != 0) std::abort();
    return made;
  }();
  return store;
}

tCursorQuery Query(int32_t radius) {
  return tCursorQuery{0, tMercatorPoint{int32_t(240 * kMetres), int32_t(400 * kMetres)}, View(), radius};
}

void BM_FindSelectedWaypoint(benchmark::State& state) {
  FullStore();
  const tCursorQuery query = Query(10);
  for (auto _ : state) benchmark::DoNotOptimize(FindSelectedWaypoint(query));
}
BENCHMARK(BM_FindSelectedWaypoint)->Unit(benchmark::kMillisecond);

void BM_FindSelectedTrail(benchmark::State& state) {
  FullStore();
  const tCursorQuery query = Query(5);
  for (auto _ : state) benchmark::DoNotOptimize(FindSelectedTrail(query));
}
BENCHMARK(BM_FindSelectedTrail)->Unit(benchmark::kMillisecond);

void BM_SortWaypointList(benchmark::State& state) {
  FullStore();
  const bool byName = state.range(0) != 0;
  tRef<tWaypointListItem> entries;
  if (!entries.Allocate(kWaypoints)) std::abort();
  for (auto _ : state)
    benchmark::DoNotOptimize(SortWaypointList(entries.Get(), kWaypoints, kWaypoints, byName).Filled);
}
BENCHMARK(BM_SortWaypointList)->Arg(0)->Arg(1)->ArgName("byName")->Unit(benchmark::kMillisecond);

void BM_CreateRouteFromTrail(benchmark::State& state) {
  const int16_t trail = FullStore().Trail;
  for (auto _ : state) benchmark::DoNotOptimize(CreateRouteFromTrail(trail).size());
}
BENCHMARK(BM_CreateRouteFromTrail)->Unit(benchmark::kMillisecond);

}  // namespace
