// The sonar picture as the full-screen page draws it: a display view of
// 797 x 478 canvas pixels shown from a data view of 1547 columns of 1920
// levels. A whole redraw (after a jump of the window), the scroll step of
// one new column with and without a display view to draw it into, and the
// page's layer (the canvas copied onto the page with its marks).

#include <benchmark/benchmark.h>

#include "SonarBenchData.h"
#include "StoreBenchSupport.h"
#include "graphics/PackageGraphics.h"
#include "kernel/StartupFlags.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarMessages.h"

namespace {

constexpr int16_t kViewWidth = 754;   // a canvas of 797 columns
constexpr int16_t kViewHeight = 453;  // and 478 rows

struct tPicture {
  tResourceID Data[2];
  tResourceID Display;
  tResourceID Page;
};

tPicture& Picture() {
  static tPicture* picture = [] {
    static const std::string path = MakeBenchStorePath("/tmp/sonardrawingbenchXXXXXX");
    FreshBenchStore(path);
    ThreadsStarted = 1;
    auto* made = new tPicture;
    tPackageSonar sonar;
    sonar.WriteSetting12(0, DefaultSonarPaletteChoice(0), false);
    for (int32_t slot = 0; slot < 2; ++slot)
      Sonar().CreateChart({kBenchSonarColumns, 1920}, 2, true, slot, 0, 0, 0, 0, 0, made->Data[slot]);
    // The whole chart range on the view's rows.
    Sonar().CreateChart({kViewWidth, kViewHeight}, -1, false, 0, 0, 0, 0, 0, 0, made->Display);
    int32_t mode = 2;
    tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, made->Page);
    Sonar().OnDepthUpdate(60.0f, true, 0);
    for (int32_t x = -1; x < kBenchSonarColumns; ++x) {
      const std::vector<uint8_t> cells = BenchSonarColumn(x, true);
      Sonar().AddColumn(0, 101.9f, tRangeCellArray::CopyOf(cells.data(), 1920), x);
      Sonar().OnScrollChart();
    }
    return made;
  }();
  return *picture;
}

void BM_RedrawDisplayView(benchmark::State& state) {
  tPicture& p = Picture();
  tPackageSonar sonar;
  for (auto _ : state) sonar.DrawChart(p.Display, 0);
}
BENCHMARK(BM_RedrawDisplayView)->Unit(benchmark::kMillisecond);

// One column scrolled into the slot's data view and drawn on the right of
// its display view (slot 0), against the same step of a slot without one.
void ScrollSlot(benchmark::State& state, int32_t slot) {
  Picture();
  const std::vector<uint8_t> cells = BenchSonarColumn(7, true);
  const tRangeCellArray column = tRangeCellArray::CopyOf(cells.data(), 1920);
  int32_t sequence = 0;
  for (auto _ : state) {
    Sonar().AddColumn(slot, 101.9f, column, ++sequence);
    Sonar().OnScrollChart();
  }
}
void BM_ScrollColumnWithDisplayView(benchmark::State& state) { ScrollSlot(state, 0); }
void BM_ScrollColumnWithoutDisplayView(benchmark::State& state) { ScrollSlot(state, 1); }
BENCHMARK(BM_ScrollColumnWithDisplayView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollColumnWithoutDisplayView)->Unit(benchmark::kMicrosecond);

void BM_DrawChartLayer(benchmark::State& state) {
  tPicture& p = Picture();
  tPackageSonar sonar;
  for (auto _ : state)
    sonar.DrawChartLayer(p.Page, {0, 0}, {kViewWidth, kViewHeight}, 0, p.Display, 0, 0.0f, 101.9f);
}
BENCHMARK(BM_DrawChartLayer)->Unit(benchmark::kMicrosecond);

}  // namespace
