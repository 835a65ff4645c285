// The navigation state's cost per fix (a navigation update with a goto
// active: alarms, items, trail and last position) and the nearest leg of a
// 100-waypoint route.

#include <benchmark/benchmark.h>

#include <cmath>

#include "StoreBenchSupport.h"
#include "events/EventGenerator.h"
#include "events/RouteNavigator.h"
#include "gps/Positions.h"
#include "kernel/StartupFlags.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

// The path is static, so repeated calls, from either benchmark or from the library's own reruns of
// one while it settles on an iteration count, reuse one path and pass it to FreshBenchStore again.
void Start() {
  static const std::string path = MakeBenchStorePath("/tmp/navbenchXXXXXX");
  FreshBenchStore(path);
  ThreadsStarted = 1;
}

void BM_OnNavigationUpdate(benchmark::State& state) {
  Start();
  tGPSKV& nav = EventGenerator().Navigation;
  nav.LoadSettings();
  // The goto has to be set before the record is filled, because the leg's origin and destination
  // below are read back from the route navigator.
  nav.GotoPosition(tLatLon{0.6, -1.6});
  tNavRecord r;
  r.Fix.Valid = r.Fix.PositionValid = 1;
  r.Navigating = 1;
  r.DistanceToDestination = 3.0;
  r.VelocityMadeGood = 5.0;
  r.LegOrigin = nav.RouteNavigator.GetOrigin();
  r.LegDestination = nav.RouteNavigator.GetDestination();
  double step = 0.0;
  for (auto _ : state) {
    // Angles are in radians, so each fix lies 1e-7, roughly 0.6 m, north of the last and no two in
    // a run repeat a position.
    r.Fix.Latitude = 0.59 + step;
    r.Fix.Longitude = -1.61;
    step += 1e-7;
    nav.OnNavigationRecord(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OnNavigationUpdate);

void BM_NearestLegOf100Waypoints(benchmark::State& state) {
  Start();
  tInterfaceDataStorage storage;
  int16_t route = -1;
  storage.AddRoute(0, route);
  for (int i = 0; i < 100; ++i) {
    tWaypointRecord record;
    // The route weaves in latitude while its longitude grows steadily from 0 to 0.099. The vessel
    // at longitude 0.05 is therefore abreast of waypoint 50, whose latitude is 0.01 * sin(15),
    // about 0.0065.
    record.Position = LatLonToMercator(tLatLon{0.01 * std::sin(i * 0.3), 0.001 * i});
    record.Name = tString("W");
    int16_t slot = -1;
    storage.AddWaypoint(record, slot);
    storage.InsertRouteLeg(route, i, slot);
  }
  storage.SaveRoute(route);
  const tLatLon vessel{0.005, 0.05};
  for (auto _ : state) benchmark::DoNotOptimize(tRouteNavigator::NearestLeg(route, vessel));
}
BENCHMARK(BM_NearestLegOf100Waypoints);

}  // namespace
