// The full-screen sonar chart page {0, 1000} over the real sonar engine: a
// data view of 1547 columns of 1920 levels filled with a scripted bottom,
// the page's display view, and the page drawing into an 800 x 480 canvas
// as the group manager asks it to.
//   - An arrow in cursor mode: the key moves the cursor (LEFT and RIGHT in
//     turn) and the page draws it, the chart layer with it.
//   - A zoom key: the page makes its view again at the other level, the
//     engine draws its whole window, and the page draws.
//   - The two-channel page {0, 1003} drawn over its ready views, with
//     every decoration of both panes (scale, zoom bar, depth band,
//     amplitude strip, temperature graph, scroll bar, captions).
// The automatic range is on, as a unit starts: every draw moves the zoom
// windows after the depth and has the engine redraw its window.

#include <benchmark/benchmark.h>

#include "SonarBenchData.h"
#include "StoreBenchSupport.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/StartupFlags.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarMessages.h"
#include "sonarpages/SonarPageOptions.h"
#include "sonarpages/WndSonarSonar.h"

namespace {

struct tBenchPage {
  tResourceID Data[2];
  tResourceID Canvas;
  tRef<tPackageGraphics> Graphics;
  tCriticalSection Lock{4702, "ComponentServer"};
  tInt32Pair Id{kGroupPages, 1000};
  tInt32Pair DualId{kGroupPages, 1003};
  tRef<tWndSonarSonar> Page;
  tRef<tWndSonarSonar> Dual;
};

tRef<tWndSonarSonar> OpenPage(tBenchPage& bench, const tInt32Pair& id) {
  tWindowCreationRecord record;
  record.ResourceId = &id;
  record.Width = 800;
  record.Height = 480;
  record.WindowLock = &bench.Lock;
  record.Graphics = bench.Graphics;
  tRef<tWndSonarSonar> page(tRef<tWndConventionalSonar>::New(record));
  page->CanvasWidth = 800;
  page->CanvasHeight = 480;
  page->HandleCommand(kCommandOpen, 0, 0);
  // The views are made at the second draw, once the page has drawn.
  page->HandleCommand(kCommandPaintFocused, 0, 0);
  page->HandleCommand(kCommandPaintFocused, 0, 0);
  return page;
}

tBenchPage& Bench() {
  static tBenchPage* bench = [] {
    static const std::string path = MakeBenchStorePath("/tmp/sonarpagebenchXXXXXX");
    FreshBenchStore(path);
    ThreadsStarted = 1;
    auto* made = new tBenchPage;
    tPackageSonar sonar;
    sonar.WriteSetting12(0, DefaultSonarPaletteChoice(0), false);
    FillBenchSonarCharts(made->Data, 40.0f);
    int32_t mode = 2;
    tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, made->Canvas);
    made->Graphics = tRef<tPackageGraphics>::New();
    made->Graphics->SetTarget(made->Canvas);
    // Every decoration on: zoom bar, depth band, strip and temperature graph.
    tSonarPageOptions options;
    ReadSonarPageOptions(0, options);
    for (int32_t n : {tSonarPageOptions::kZoomBar, tSonarPageOptions::kDepthBand,
                      tSonarPageOptions::kAmplitudeStrip, tSonarPageOptions::kTemperatureGraph})
      options.Set(n, true);
    WriteSonarPageOptions(0, options);
    made->Page = OpenPage(*made, made->Id);
    made->Dual = OpenPage(*made, made->DualId);
    return made;
  }();
  return *bench;
}

void Tap(tWndSonarSonar& page, int32_t command) {
  page.HandleCommand(command, 0, 0);
  page.HandleCommand(command + 1, 0, 0);
}

void BM_ArrowToCursorDrawn(benchmark::State& state) {
  tWndSonarSonar& page = *Bench().Page;
  if (!page.View.CursorMode) Tap(page, kCommandLeftPress);
  bool left = true;
  for (auto _ : state) {
    Tap(page, left ? kCommandLeftPress : kCommandRightPress);
    page.HandleCommand(kCommandPaintFocused, 0, 0);
    left = !left;
  }
  if (!page.ChartReady) state.SkipWithError("the page made no chart views");
}
BENCHMARK(BM_ArrowToCursorDrawn)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ZoomToViewsDrawn(benchmark::State& state) {
  tWndSonarSonar& page = *Bench().Page;
  if (page.View.CursorMode) Tap(page, kCommandExitPress);
  bool in = true;
  for (auto _ : state) {
    Tap(page, in ? kCommandZoomInPress : kCommandZoomOutPress);
    page.HandleCommand(kCommandPaintFocused, 0, 0);
    in = !in;
  }
  if (!page.ChartReady) state.SkipWithError("the page made no chart views");
}
BENCHMARK(BM_ZoomToViewsDrawn)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_TwoPaneDraw(benchmark::State& state) {
  tWndSonarSonar& page = *Bench().Dual;
  for (auto _ : state) page.Draw();
  if (!page.ChartReady) state.SkipWithError("the page made no chart views");
}
BENCHMARK(BM_TwoPaneDraw)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
