// The chart menus: the MENU key's release on the chart page, with the
// cursor on, to its context menu built with real lines and drawn; and the
// chart options menu (menu 13) built and drawn with its chart source list
// read from a card of 500 files. The budget of each is a median under
// 10 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../tests/groups/MenuLineFactory.h"
#include "../tests/storage/flash/FlashTestFolder.h"
#include "PageBenchSupport.h"
#include "chartpages/MapSettings.h"
#include "chartpages/WndGPSMap.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "events/SonarLogSettings.h"
#include "groups/MenuServer.h"
#include "groups/WndMenu.h"
#include "kernel/StartupFlags.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr double kMenusBenchDegree = 3.141592653589793 / 180.0;

// The screen, the real line factory and a menu window's creation record.
struct tMenusScreen {
  tMenusScreen() : screen("/tmp/chartmenusbenchXXXXXX") {
    ThreadsStarted = 1;
    SetProductName("Velto-7m");
    lines.Graphics = screen.graphics;
    lines.Lock = &screen.lock;
    tGroupWindowFactory::Install(&lines);
    StoreDefaultMenusForTest();
    menuRecord = screen.Record(kMenuWindow, 1, 1);
  }
  ~tMenusScreen() { tGroupWindowFactory::Install(nullptr); }

  // The top menu's window, built and drawn as the focused overlay; its line
  // count.
  int32_t PresentTopMenu() {
    tRef<tWndMenu> menu = tRef<tWndMenu>::New(menuRecord);
    menu->HandleCommand(kCommandOpen, 0, 0);
    menu->HandleCommand(kCommandPaintFocused, 0, 0);
    return menu->LineCount;
  }

  tBenchPageScreen screen;
  tRealLineFactory lines;
  tWindowCreationRecord menuRecord;
};

void BM_ChartPageMenuReleaseToMenuPresented(benchmark::State& state) {
  tMenusScreen menus;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope hold(generator.Lock);
    tGPSFix& fix = generator.Navigation.Current.Fix;
    fix.Valid = fix.PositionValid = 1;
    fix.Latitude = 25.0 * kMenusBenchDegree;
    fix.Longitude = -80.0 * kMenusBenchDegree;
  }
  tMapSettings settings;
  settings.range = 2.0 * 1852.0;
  settings.cursorActive = true;
  PutMapSettings(0, settings);
  tWindowCreationRecord record = menus.screen.Record(kChartPageWindow);
  tRef<tWndGPSMap> page = tRef<tWndGPSMap>::New(record);
  page->CanvasWidth = 800;
  page->CanvasHeight = 480;
  page->Open();
  int32_t lines = 0;
  for (auto _ : state) {
    page->HandleCommand(kCommandMenuPress + 1, 0, 0);
    lines = menus.PresentTopMenu();
    state.PauseTiming();
    menus.lines.Windows.clear();
    tMenuServer::ResetForTest();
    state.ResumeTiming();
  }
  state.counters["lines"] = lines;
  page->Deactivate();
}
BENCHMARK(BM_ChartPageMenuReleaseToMenuPresented)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The card's files are walked to the end: the chart sets come last.
void BM_ChartOptionsMenuOverA500FileCard(benchmark::State& state) {
  tMenusScreen menus;
  tFlashTestFolder folder;
  const std::string card = folder.Folder("card");
  tFlashTestFolder::SetDeviceSlots(folder.Folder("demo"), folder.Folder("maps"), folder.Folder("orvane"),
                                   card);
  for (int32_t i = 0; i < 498; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "log%03d.sl2", int(i));
    tFlashTestFolder::WriteFile(card + name, "x");
  }
  tFlashTestFolder::WriteFile(card + "lakes.nv2", "x");
  tFlashTestFolder::WriteFile(card + "coast.nv3", "x");
  MapCardDrive();
  GetFlashStore().Start();
  GetFlashStore().PingDevices();
  int32_t lines = 0;
  for (auto _ : state) {
    tMenuServer::OpenMenu(13);
    lines = menus.PresentTopMenu();
    state.PauseTiming();
    menus.lines.Windows.clear();
    tMenuServer::ResetForTest();
    state.ResumeTiming();
  }
  int16_t files = 0;
  GetFlashStore().GetFileCount(&files);
  state.counters["lines"] = lines;
  state.counters["files"] = files;
}
BENCHMARK(BM_ChartOptionsMenuOverA500FileCard)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
