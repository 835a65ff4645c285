// The user data's costs in the store: adding 3000 waypoints (each written
// at once, with its sync) and saving them; and the start-up load of a store
// that holds 3000 waypoints, 100 full routes and a full trail.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "StoreBenchSupport.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"

namespace {

const std::string& StorePath() {
  static const std::string path = MakeBenchStorePath("/tmp/userdatabenchXXXXXX");
  return path;
}

void FreshStore() { FreshBenchStore(StorePath()); }

tWaypointRecord Waypoint(int32_t n) {
  tWaypointRecord record;
  char name[16];
  snprintf(name, sizeof name, "%03d", n + 1);
  record.Name = tString(name);
  record.Comment = tString("Anchorage~sand");
  record.Position = {n * 1000, -n * 700};
  record.Symbol = 10000;
  return record;
}

void AddWaypoints() {
  for (int32_t n = 0; n < kMaxWaypointSlots; ++n) {
    int16_t slot = 0;
    if (DataStorage.AddWaypoint(Waypoint(n), slot) != 0) abort();
  }
}

void BM_Add3000WaypointsAndSave(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    FreshStore();
    state.ResumeTiming();
    AddWaypoints();
    if (DataStorage.SaveAll() != 0) abort();
  }
  state.counters["waypoints/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kMaxWaypointSlots, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Add3000WaypointsAndSave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 3000 waypoints, 100 routes of 100 legs, one trail at its limit of 10000
// points, all saved.
void FillUserStore() {
  FreshStore();
  AddWaypoints();
  for (int32_t r = 0; r < kMaxRouteSlots; ++r) {
    int16_t slot = 0;
    if (DataStorage.AddRoute(0, slot) != 0) abort();
    char name[16];
    snprintf(name, sizeof name, "Route %d", r + 1);
    DataStorage.SetRouteName(slot, tString(name));
    for (int32_t leg = 0; leg < kMaxRouteLegs; ++leg)
      DataStorage.InsertRouteLeg(slot, leg, static_cast<int16_t>((r * 31 + leg) % kMaxWaypointSlots));
  }
  int16_t trail = 0;
  if (DataStorage.AddTrail(trail) != 0) abort();
  tTrailPoints points;
  points.SetCount(kMaxTrailPoints);
  for (int32_t i = 0; i < kMaxTrailPoints; ++i) {
    points.PointAt(i) = {i * 13, i * 7 - 50000};
    points.SetConnected(i, i % 1000 != 0);
  }
  if (DataStorage.AddTrailPoints(trail, points) != 0) abort();
  if (DataStorage.SaveAll() != 0) abort();
}

void BM_LoadStoreOfFullUserData(benchmark::State& state) {
  FillUserStore();
  for (auto _ : state) {
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
    int16_t waypoints = 0, routes = 0, points = 0;
    DataStorage.GetWaypointCount(waypoints);
    DataStorage.GetRouteCount(routes);
    DataStorage.GetTrailPointCount(0, points);
    if (waypoints != kMaxWaypointSlots || routes != kMaxRouteSlots || points != kMaxTrailPoints) abort();
  }
}
BENCHMARK(BM_LoadStoreOfFullUserData)->Unit(benchmark::kMillisecond);

// The default name of a new waypoint with all 3000 held: asked each time the
// user marks a waypoint.
void BM_NextWaypointNameOf3000(benchmark::State& state) {
  DataStorage.ResetForTest();
  for (int32_t n = 0; n < kMaxWaypointSlots - 1; ++n) DataStorage.StoreWaypoint(n, Waypoint(n), false);
  tString name;
  for (auto _ : state) {
    DataStorage.GetNextWaypointName(0, name);
    benchmark::DoNotOptimize(name);
  }
}
BENCHMARK(BM_NextWaypointNameOf3000)->Unit(benchmark::kMicrosecond);

}  // namespace
