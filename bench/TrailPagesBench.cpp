// The trail list's cost on the screen canvas: 100 stored trails read,
// sorted by name and filled (aim: under 10 ms); and a tab switch of the
// tabbed user-data page shown, between the route tab and the trail tab of
// those 100 trails (aim: under 5 ms).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "PageBenchSupport.h"
#include "StoreBenchSupport.h"
#include "WindowBenchScreen.h"
#include "device/ModelTable.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "userdata/pages/WndGPSTrails.h"
#include "userdata/pages/WndTabbedWaypointsRoutesTrails.h"
#include "windows/ListView.h"

namespace {

constexpr int32_t kTrails = 100;

struct tTrailBench : tBenchWindowScreen {
  tTrailBench() {
    SetProductName("Quillonex7");
    UseBenchFontsAndTexts(BenchSourceFolder());
    FreshBenchStore(MakeBenchStorePath("/tmp/trailbenchXXXXXX"));
    MakeScreen();
    tInterfaceDataStorage storage;
    for (int32_t t = 0; t < kTrails; ++t) {
      int16_t slot = -1;
      if (storage.AddTrail(slot) != 0) break;
      tString name("Trail ");
      name.AppendNumber(kTrails - t);
      storage.SetTrailName(slot, name);
      storage.SaveTrail(slot);
    }
  }
};

tTrailBench& TrailBench() {
  static tTrailBench bench;
  return bench;
}

void BM_FillAHundredTrails(benchmark::State& state) {
  auto page = tRef<tWndGPSTrails>::New(TrailBench().Line.Get(), kTrailListId);
  page->HandleCommand(kCommandOpen, 0, 0);
  for (auto _ : state) {
    page->OnOptionsChanged();
    benchmark::DoNotOptimize(page->List()->GetRowCount());
  }
  state.counters["rows"] = double(page->List()->GetRowCount());
  page->Deactivate();
}
BENCHMARK(BM_FillAHundredTrails)->Unit(benchmark::kMillisecond);

// RIGHT (routes to trails) and LEFT (back) in turn, each switch drawn.
void BM_TabSwitchShown(benchmark::State& state) {
  static tInt32Pair tabsId = kTabbedUserDataId;
  tWindowCreationRecord record = TrailBench().record;
  record.ResourceId = &tabsId;
  tWndTabbedWaypointsRoutesTrails::LastTab = tWndTabbedWaypointsRoutesTrails::kRouteTab;
  auto tabs = tRef<tWndTabbedWaypointsRoutesTrails>::New(record);
  tabs->HandleCommand(kCommandOpen, 0, 0);
  tabs->OnOptionsChanged();
  bool right = true;
  int64_t wrong = 0;
  for (auto _ : state) {
    if (right) {
      tabs->OnRightKey(true);
      tabs->OnRightKey(false);
    } else {
      tabs->OnLeftKey(true);
      tabs->OnLeftKey(false);
    }
    wrong += tabs->CurrentTab != (right ? tWndTabbedWaypointsRoutesTrails::kTrailTab
                                        : tWndTabbedWaypointsRoutesTrails::kRouteTab);
    right = !right;
    tabs->PaintFlags[0] = 1;
    tabs->Draw();
  }
  if (wrong != 0) state.SkipWithError("a key did not switch the tab");
  tabs->Deactivate();
  tWndTabbedWaypointsRoutesTrails::LastTab = 0;
}
BENCHMARK(BM_TabSwitchShown)->Unit(benchmark::kMillisecond);

}  // namespace
