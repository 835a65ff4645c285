// The waypoint pages' costs on the screen canvas with 3000 waypoints: the
// list's rows filled from a sorted answer, the distances of the rows on
// screen refreshed, and ENTER on a row up to the editor opened.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "StoreBenchSupport.h"
#include "TreePaths.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/pages/WndGPSEditWaypoint.h"
#include "userdata/pages/WndGPSWaypoints.h"

namespace {

constexpr int32_t kRows = 3000;

std::string SourceFolder() { return FwSourceDir(); }

struct tWaypointBench {
  tWaypointBench() {
    SetProductName("Quillonex7");
    std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", SourceFolder().c_str());
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/",
                  SourceFolder().c_str());
    SetLanguage(0);
    FreshBenchStore(MakeBenchStorePath("/tmp/waypointbenchXXXXXX"));
    int32_t mode = kCanvasOwnPixels;
    tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, Screen);
    record.ResourceId = &lineId;
    record.Width = 800;
    record.Height = 480;
    record.Graphics = tRef<tPackageGraphics>::New();
    record.Graphics->SetTarget(Screen);
    record.Graphics->SelectImageSet(0);
    Line = tRef<tWindow>::New(record);
    // The sorted answer the data search would give: 3000 stored waypoints
    // in distance order.
    Sorted.Create(kRows);
    for (int32_t i = 0; i < kRows; ++i) {
      tWaypointRecord waypoint;
      waypoint.Name = tString("WPT");
      waypoint.Name.AppendNumber(i);
      waypoint.Position = LatLonToMercator(tLatLon{0.0, i * 0.0001 * kRadiansPerDegree});
      int16_t slot = -1;
      tInterfaceDataStorage().AddWaypoint(waypoint, slot);
      Sorted[i].Name = waypoint.Name;
      Sorted[i].Slot = slot;
      Sorted[i].Icon = 10000;
      Sorted[i].Distance = i * 0.006;
      Sorted[i].Position = waypoint.Position;
    }
  }
  tRef<tWndGPSWaypoints> OpenList() {
    tRef<tWndGPSWaypoints> page = tRef<tWndGPSWaypoints>::New(Line.Get(), kWaypointListId,
                                                              tString("Waypoints"), true, kWaypointListUse);
    page->HandleCommand(kCommandOpen, 0, 0);
    page->RebuildList(-1);
    Answer();
    return page;
  }
  void Answer() {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.ReplyCache.SortedList.Entries = Sorted;
    generator.ReplyCache.SortedList.Filled = kRows;
  }
  tResourceID Screen;
  tInt32Pair lineId{kGroupDialogs, 1};
  tWindowCreationRecord record;
  tRef<tWindow> Line;
  tRef<tWaypointListItem> Sorted;
};

tWaypointBench& Bench() {
  static tWaypointBench bench;
  return bench;
}

// The sorted answer of 3000 waypoints into rows (aim: under 20 ms).
void BM_FillThreeThousandRows(benchmark::State& state) {
  tRef<tWndGPSWaypoints> page = Bench().OpenList();
  for (auto _ : state) {
    page->FillRows();
    benchmark::DoNotOptimize(page->RowCount());
  }
  page->Deactivate();
}
BENCHMARK(BM_FillThreeThousandRows)->Unit(benchmark::kMillisecond);

// The once-a-second refresh of the distances on screen (aim: under 1 ms).
void BM_VisibleDistances(benchmark::State& state) {
  tRef<tWndGPSWaypoints> page = Bench().OpenList();
  page->FillRows();
  for (auto _ : state) page->UpdateVisibleDistances();
  page->Deactivate();
}
BENCHMARK(BM_VisibleDistances)->Unit(benchmark::kMicrosecond);

// ENTER on a row: the editor built, opened and drawn (aim: under 10 ms).
void BM_EnterToEditor(benchmark::State& state) {
  tRef<tWndGPSWaypoints> page = Bench().OpenList();
  page->FillRows();
  for (auto _ : state) {
    auto editor = tRef<tWndGPSEditWaypoint>::New(page.Get(), page->SelectedSlot(), false);
    editor->HandleCommand(kCommandOpen, 0, 0);
    editor->Draw();
    state.PauseTiming();
    editor->Deactivate();
    state.ResumeTiming();
  }
  page->Deactivate();
}
BENCHMARK(BM_EnterToEditor)->Unit(benchmark::kMillisecond);

}  // namespace
