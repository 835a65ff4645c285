// The page carousel and the tab window: RIGHT in the carousel through to
// the strip drawn again (aim 2 ms, under 10 ms), and a tab switch through
// to the tab window drawn again.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "TreePaths.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "windows/PageSelectorCarousel.h"
#include "windows/TabWindow.h"
#include "windows/WindowFactory.h"

namespace {

// Both benchmarks build a tScreen, which owns the canvas, graphics and lock, and create their
// windows from its Record. Opening and filling the windows happens before the timed loop. Each
// pass then sends one key command and draws at once on the calling thread, carrying on from the
// state the pass before it left.
std::string SourceFolder() { return FwSourceDir(); }

struct tScreen {
  tScreen() : canvas(PackSize(800, 480), 0, 0, 0) {
    std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", SourceFolder().c_str());
    tWindowFactory::Global().RegisterWindowImages();
    // The graphics refer to a member of this object, so windows made from a record must go before
    // the screen does. The benchmarks declare the screen first for that reason.
    graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&canvas));
  }
  tWindowCreationRecord Record(const tInt32Pair& id, int16_t width, int16_t height) {
    tWindowCreationRecord record;
    // Only the address of id is stored, so the caller's id must live as long as the record is
    // used.
    record.ResourceId = &id;
    record.Width = width;
    record.Height = height;
    record.WindowLock = &lock;
    record.Graphics = graphics;
    return record;
  }
  tCanvas canvas;
  // Declared after canvas and so destroyed before it, since it refers to that canvas.
  tRef<tPackageGraphics> graphics;
  tCriticalSection lock{4702, "ComponentServer"};
};

void BM_CarouselRightToDrawnStrip(benchmark::State& state) {
  tScreen screen;
  tRef<tPageSelectorCarousel> carousel =
      tRef<tPageSelectorCarousel>::New(screen.Record(kPageCarouselWindow, 800, kCarouselHeight));
  carousel->Open();
  carousel->ApplyTable(eCarouselTable::kB);
  for (auto _ : state) {
    carousel->HandleCommand(kCommandRightPress, 0, 0);
    carousel->Draw();
  }
}
BENCHMARK(BM_CarouselRightToDrawnStrip)->Unit(benchmark::kMillisecond);

void BM_TabSwitchToDrawnWindow(benchmark::State& state) {
  tScreen screen;
  const tInt32Pair tabsId{1, 2055}, pageIds[3] = {{1, 2100}, {1, 2101}, {1, 2102}};
  tRef<tTabWindow> tabs = tRef<tTabWindow>::New(screen.Record(tabsId, 600, 400));
  const char* titles[3] = {"Waypoints", "Routes", "Trails"};
  for (int32_t i = 0; i < 3; ++i) {
    tRef<tWindow> page = tRef<tWindow>::New(screen.Record(pageIds[i], 600, 370));
    page->Title = tString(titles[i]);
    // Without a group manager the page is kept all the same.
    tabs->Pages.push_back({page, 1});
    // TabExtents gets one entry for each page, so that both lists have the same length and an
    // index means the same tab in each.
    tabs->TabExtents.push_back({});
  }
  tabs->Open();
  for (auto _ : state) {
    tabs->HandleCommand(kCommandRightPress, 0, 0);
    tabs->Draw();
  }
}
BENCHMARK(BM_TabSwitchToDrawnWindow)->Unit(benchmark::kMillisecond);

}  // namespace
