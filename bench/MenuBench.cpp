// The MENU key on a page whose context menu has 30 lines: from the key's
// release on the page (its context lines composed, the menu pushed) to the
// menu window built with its 30 real lines and drawn on an 800 x 480
// canvas. The budget is a median under 10 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../tests/graphics/CanvasFixture.h"
#include "../tests/groups/MenuLineFactory.h"
#include "StoreBenchSupport.h"
#include "TreePaths.h"
#include "device/ModelTable.h"
#include "groups/MenuServer.h"
#include "groups/WndMenu.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/StartupFlags.h"

namespace {

// Chart, navigation and general lines that a unit with charts and a sonar
// shows.
constexpr int32_t kLines[] = {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010,
                              2011, 2012, 2013, 2014, 2015, 2016, 2017, 2019, 2021, 2022,
                              2024, 2025, 2027, 2028, 2029, 2032, 2034, 2035, 2036, 2037};

// A page whose context menu is the 30 lines.
class tBenchPage : public tWindow {
public:
  using tWindow::tWindow;
  void ShowContextMenu() override {
    tMenuServer::ClearEntries();
    int16_t order = 100;
    for (int32_t item : kLines) tMenuServer::AddEntry(tInt32Pair{4, item}, order += 10);
  }
};

void BM_MenuKeyToMenuDrawn(benchmark::State& state) {
  ThreadsStarted = 1;
  SetProductName("Velto-7-ZQM");
  // The demo fonts and the English phrases, so that the lines measure and
  // draw real captions.
  std::string demo = FwSourceDir() + "/data/demo/";
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%sfonts/", demo.c_str());
  std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%stranslations/", demo.c_str());
  SetLanguage(0);
  const std::string path = MakeBenchStorePath("/tmp/menubenchXXXXXX");
  FreshBenchStore(path);
  tTestCanvas canvas(800, 480);
  tCriticalSection lock{4702, "ComponentServer"};
  tRealLineFactory lines;
  lines.Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
  lines.Lock = &lock;
  tGroupWindowFactory::Install(&lines);
  const tInt32Pair pageId{0, 3002};
  tWindowCreationRecord pageRecord;
  pageRecord.ResourceId = &pageId;
  pageRecord.Width = 800;
  pageRecord.Height = 480;
  pageRecord.WindowLock = &lock;
  pageRecord.Graphics = lines.Graphics;
  tRef<tBenchPage> page = tRef<tBenchPage>::New(pageRecord);
  tWindowCreationRecord menuRecord = pageRecord;
  menuRecord.ResourceId = &kMenuWindow;
  menuRecord.Width = 1;
  menuRecord.Height = 1;
  int32_t built = 0, width = 0;
  for (auto _ : state) {
    page->HandleCommand(kCommandMenuPress + 1, 0, 0);
    tRef<tWndMenu> menu = tRef<tWndMenu>::New(menuRecord);
    menu->HandleCommand(kCommandOpen, 0, 0);
    menu->HandleCommand(kCommandPaintFocused, 0, 0);
    built = menu->LineCount;
    state.PauseTiming();
    width = menu->Width;
    menu = nullptr;
    lines.Windows.clear();
    tMenuServer::ResetForTest();
    state.ResumeTiming();
  }
  state.counters["lines"] = built;
  state.counters["width"] = width;
  tGroupWindowFactory::Install(nullptr);
  std::remove(path.c_str());
}
BENCHMARK(BM_MenuKeyToMenuDrawn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
