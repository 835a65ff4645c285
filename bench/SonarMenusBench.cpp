// The sonar menus over the real sonar engine (two data views of 1547
// columns of 1920 levels with a scripted bottom):
//   - the MENU key's release on the full-screen sonar page to its context
//     menu built with real lines and drawn (budget: median under 10 ms);
//   - a frequency change from one channel to a dual pair and back on mode
//     3: the line stores the pair, moves the page's layout in the mode tree
//     and carries the window placements, then the new layout's page is
//     built, opened and drawn until its chart views are made.

#include <benchmark/benchmark.h>

#include "MenuBenchSupport.h"
#include "SonarBenchData.h"

#include "groups/MenuServer.h"
#include "groups/WndMenuItem.h"
#include "sonar/PackageSonar.h"
#include "sonarpages/WndSonarSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/DropDown.h"
#include "windows/PackageWindowFactory.h"

namespace {

struct tSonarMenusBench {
  tSonarMenusBench() : menus("/tmp/sonarmenusbenchXXXXXX", "Velto-7-ZQM"), screen(menus.screen) {
    tPackageWindowFactory::StoreDefaultMenus(false);
    UpdateTransducerCapabilities(0, true);
    FillBenchSonarCharts(data, 40.0f);
    int32_t mode = 3, layout = 0;
    tInterfaceDataStorage storage;
    storage.SetCurrentMode(mode);
    storage.SetModeCurrentEntry(mode, layout);
  }

  // The page of a window id, opened and drawn until its views are made.
  tRef<tWndSonarSonar> PresentPage(int32_t windowId) {
    pageId = {kGroupPages, windowId};
    tWindowCreationRecord record;
    record.ResourceId = &pageId;
    record.Width = 800;
    record.Height = 480;
    record.WindowLock = &screen.lock;
    record.Graphics = screen.graphics;
    tRef<tWndSonarSonar> page(tRef<tWndConventionalSonar>::New(record));
    page->CanvasWidth = 800;
    page->CanvasHeight = 480;
    page->HandleCommand(kCommandOpen, 0, 0);
    page->HandleCommand(kCommandPaintFocused, 0, 0);
    page->HandleCommand(kCommandPaintFocused, 0, 0);
    return page;
  }
  int32_t PresentTopMenu() { return menus.PresentTopMenu(); }

  tMenusBenchScreen menus;
  tBenchPageScreen& screen;
  tResourceID data[2];
  tInt32Pair pageId;
  tInt32Pair lineId{4, 10309};
};

tSonarMenusBench& MenusBench() {
  static tSonarMenusBench* bench = new tSonarMenusBench;
  return *bench;
}

void BM_SonarPageMenuReleaseToMenuPresented(benchmark::State& state) {
  tSonarMenusBench& bench = MenusBench();
  tRef<tWndSonarSonar> page = bench.PresentPage(1001);
  int32_t lines = 0;
  for (auto _ : state) {
    page->HandleCommand(kCommandMenuPress + 1, 0, 0);
    lines = bench.PresentTopMenu();
    state.PauseTiming();
    bench.menus.lines.Windows.clear();
    tMenuServer::ResetForTest();
    state.ResumeTiming();
  }
  state.counters["lines"] = lines;
  page->Deactivate();
}
BENCHMARK(BM_SonarPageMenuReleaseToMenuPresented)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FrequencyChangeToLayoutPresented(benchmark::State& state) {
  tSonarMenusBench& bench = MenusBench();
  tWindowCreationRecord record;
  record.ResourceId = &bench.lineId;
  record.Y = 34;
  record.Width = 300;
  record.Height = 32;
  record.WindowLock = &bench.screen.lock;
  record.Graphics = bench.screen.graphics;
  bool dual = true;
  for (auto _ : state) {
    tRef<tWndMenuItem> line = tRef<tWndMenuItem>::New(record);
    line->HandleCommand(kCommandOpen, 0, 0);
    line->List->Editing = 0;
    line->List->SelectItem(dual ? 3 : 0);  // (0,2) or (0,0)
    (line.Get()->*line->Action)(kKeyEnter);
    int32_t mode = 3, layout = 0;
    tInterfaceDataStorage().GetModeCurrentEntry(mode, layout);
    tRef<tWndSonarSonar> page = bench.PresentPage(layout == 2 ? 1004 : 1001);
    state.PauseTiming();
    if (!page->ChartReady) state.SkipWithError("the page made no chart views");
    if (layout != (dual ? 2 : 0)) state.SkipWithError("the layout did not move");
    page->Deactivate();
    dual = !dual;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FrequencyChangeToLayoutPresented)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
