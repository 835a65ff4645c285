// The route pages' costs on the screen canvas: the leg texts of a 100-leg
// route with magnetic bearings, a key press presented while those texts are
// computed on another thread, and the route list of 100 routes filled.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "PageBenchSupport.h"
#include "StoreBenchSupport.h"
#include "WindowBenchScreen.h"
#include "device/ModelTable.h"
#include "format/Units.h"
#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/UnitOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/pages/WndGPSEditRoute.h"
#include "userdata/pages/WndGPSRoutes.h"
#include "windows/ListView.h"

namespace {

constexpr int32_t kPoints = 100;
constexpr int32_t kRoutes = 100;

struct tRouteBench : tBenchWindowScreen {
  tRouteBench() {
    SetProductName("Quillonex7");
    UseBenchFontsAndTexts(BenchSourceFolder());
    FreshBenchStore(MakeBenchStorePath("/tmp/routebenchXXXXXX"));
    MakeScreen();
    tUnitOptions units;
    LoadUnitOptions(units);
    units.S[kHeadingReferenceSelector] = 1;  // magnetic bearings, automatic variation
    units.VariationAutomatic = true;
    SaveUnitOptions(units);
    tInterfaceDataStorage storage;
    // One long route across the North Atlantic, and 99 short ones.
    for (int32_t r = 0; r < kRoutes; ++r) {
      int16_t route = -1;
      storage.AddRoute(0, route);
      tString name("Passage ");
      name.AppendNumber(kRoutes - r);
      storage.SetRouteName(route, name);
      const int32_t points = r == 0 ? kPoints : 2;
      for (int32_t i = 0; i < points; ++i) {
        tWaypointRecord point;
        point.Kind = 1;
        point.Position = LatLonToMercator(
            tLatLon{(50 + i * 0.1) * kRadiansPerDegree, (-60 + i * 0.5 + r) * kRadiansPerDegree});
        int16_t slot = -1;
        storage.AddWaypoint(point, slot);
        storage.InsertRouteLeg(route, i, slot);
      }
      storage.SaveRoute(route);
      if (r == 0) LongRoute = route;
    }
  }
  int16_t LongRoute = -1;
};

tRouteBench& RouteBench() {
  static tRouteBench bench;
  return bench;
}

tRef<tWndGPSEditRoute> OpenLongRoute() {
  tRouteBench& bench = RouteBench();
  auto page = tRef<tWndGPSEditRoute>::New(bench.Line.Get(), int32_t(bench.LongRoute));
  page->HandleCommand(kCommandOpen, 0, 0);
  return page;
}

// All rows of the 100-leg route's texts, one call per row as the task makes
// them (aim: under 50 ms).
void BM_LegTextsOfAHundredLegs(benchmark::State& state) {
  tRef<tWndGPSEditRoute> page = OpenLongRoute();
  for (auto _ : state) {
    {
      tLockScope lock(RouteBench().Lock);
      page->FillPointList();
    }
    while (page->NextRow < page->PointCount) page->UpdateRouteLegTexts();
    benchmark::DoNotOptimize(page->List()->Columns[3].TextCells.size());
  }
  state.counters["rows"] = double(page->List()->Columns[3].TextCells.size());
  page->Deactivate();
}
BENCHMARK(BM_LegTextsOfAHundredLegs)->Unit(benchmark::kMillisecond);

// A key press on the editor handled and drawn while another thread keeps
// computing the leg texts, refilling whenever it is done (aim: under 10 ms).
void BM_KeyPressWhileTextsAreComputed(benchmark::State& state) {
  tRef<tWndGPSEditRoute> page = OpenLongRoute();
  page->FocusControl(tWndGPSEditRoute::kPoints);
  std::atomic<bool> stop{false};
  std::thread task([&] {
    while (!stop.load()) {
      page->UpdateRouteLegTexts();
      tLockScope lock(RouteBench().Lock);
      if (page->NextRow >= page->PointCount) page->FillPointList();
    }
  });
  int32_t key = kCommandDownPress;
  for (auto _ : state) {
    page->HandleCommand(key, 0, 0);
    page->HandleCommand(key + 1, 0, 0);
    {
      tLockScope lock(RouteBench().Lock);
      page->Draw();
    }
    key = key == kCommandDownPress ? kCommandUpPress : kCommandDownPress;
  }
  stop = true;
  task.join();
  page->Deactivate();
}
BENCHMARK(BM_KeyPressWhileTextsAreComputed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The route list of 100 routes read, sorted and filled (aim: under 10 ms).
void BM_FillAHundredRoutes(benchmark::State& state) {
  auto page = tRef<tWndGPSRoutes>::New(RouteBench().Line.Get(), kRouteListId);
  page->HandleCommand(kCommandOpen, 0, 0);
  for (auto _ : state) {
    page->OnOptionsChanged();
    benchmark::DoNotOptimize(page->List()->GetRowCount());
  }
  state.counters["rows"] = double(page->List()->GetRowCount());
  page->Deactivate();
}
BENCHMARK(BM_FillAHundredRoutes)->Unit(benchmark::kMillisecond);

}  // namespace
