// The chart menus: the MENU key's release on the chart page, with the
// cursor on, to its context menu built with real lines and drawn; and the
// chart options menu (menu 13) built and drawn with its chart source list
// read from a card of 500 files. The budget of each is a median under
// 10 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../tests/storage/flash/FlashTestFolder.h"
#include "MenuBenchSupport.h"
#include "chartpages/WndGPSMap.h"
#include "events/EventGenerator.h"
#include "events/SonarLogSettings.h"
#include "groups/MenuServer.h"
#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"
#include "plotter/MapSettings.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr double kMenusBenchDegree = kRadiansPerDegree;

void BM_ChartPageMenuReleaseToMenuPresented(benchmark::State& state) {
  tMenusBenchScreen menus("/tmp/chartmenusbenchXXXXXX", "Velto-7m");
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope hold(generator.Lock);
    tGPSFix& fix = generator.Navigation.Current.Fix;
    fix.Valid = fix.PositionValid = 1;
    fix.Latitude = 25.0 * kMenusBenchDegree;
    fix.Longitude = -80.0 * kMenusBenchDegree;
  }
  tMapSettings settings;
  settings.range = NauticalMilesToMetres(2.0);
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
  tMenusBenchScreen menus("/tmp/chartmenusbenchXXXXXX", "Velto-7m");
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
