// The trail list's cost on the screen canvas: 100 stored trails read,
// sorted by name and filled (aim: under 10 ms); and a tab switch of the
// tabbed user-data page shown, between the route tab and the trail tab of
// those 100 trails (aim: under 5 ms).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "StoreBenchSupport.h"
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

std::string TrailBenchSource() {
  std::string here = __FILE__;
  here = here.substr(0, here.rfind('/'));
  return here.substr(0, here.rfind('/'));
}

struct tTrailBench {
  tTrailBench() {
    SetProductName("Quillonex7");
    std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/",
                  TrailBenchSource().c_str());
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/",
                  TrailBenchSource().c_str());
    SetLanguage(0);
    FreshBenchStore(MakeBenchStorePath("/tmp/trailbenchXXXXXX"));
    int32_t mode = kCanvasOwnPixels;
    tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, Screen);
    record.ResourceId = &lineId;
    record.Width = 800;
    record.Height = 480;
    record.WindowLock = &Lock;
    record.Graphics = tRef<tPackageGraphics>::New();
    record.Graphics->SetTarget(Screen);
    record.Graphics->SelectImageSet(0);
    Line = tRef<tWindow>::New(record);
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
  tResourceID Screen;
  tInt32Pair lineId{kGroupDialogs, 1};
  tCriticalSection Lock{4702, "ComponentServer"};
  tWindowCreationRecord record;
  tRef<tWindow> Line;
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
