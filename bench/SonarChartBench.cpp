// The sonar chart's scroll step per column, as the unit runs it: the four
// data views the event generator makes (1547 x 1920 levels each) and one
// display view of a sonar page, a live column taken in and scrolled through
// every view of its slot. Also the canvas memory the views hold beside the
// canvas budget.

#include <benchmark/benchmark.h>

#include <vector>

#include "StoreBenchSupport.h"
#include "graphics/GraphicsState.h"
#include "kernel/StartupFlags.h"
#include "sonar/Sonar.h"
#include "sonar/SonarMessages.h"

namespace {

struct tChartViews {
  tResourceID Data[4];
  tResourceID Display;
  int32_t CanvasBytes = 0;
};

tChartViews& Views() {
  static tChartViews* views = [] {
    static const std::string path = MakeBenchStorePath("/tmp/sonarchartbenchXXXXXX");
    FreshBenchStore(path);
    ThreadsStarted = 1;
    auto* made = new tChartViews;
    const int32_t before = GraphicsState.CanvasTotal;
    for (int32_t slot = 0; slot < 4; ++slot)
      Sonar().CreateChart({1547, 1920}, 2, true, slot, slot >= 2 ? 3 : 0, slot >= 2, slot >= 2, 0, 0,
                          made->Data[slot]);
    made->CanvasBytes = GraphicsState.CanvasTotal - before;
    Sonar().CreateChart({757, 455}, 2, false, 0, 0, 0, 0, 0, 0, made->Display);
    return made;
  }();
  return *views;
}

void BM_ScrollChartColumn(benchmark::State& state) {
  tChartViews& views = Views();
  std::vector<uint8_t> cells(1920);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint8_t(i * 7);
  const tRangeCellArray column = tRangeCellArray::CopyOf(cells.data(), 1920);
  int32_t sequence = 0;
  for (auto _ : state) {
    Sonar().AddColumn(0, 101.9f, column, ++sequence);
    Sonar().OnScrollChart();
  }
  state.counters["data_view_canvas_MB"] = double(views.CanvasBytes) / 1e6;
  state.counters["canvas_total_MB"] = double(GraphicsState.CanvasTotal) / 1e6;
  state.counters["canvas_limit_MB"] = double(kCanvasMemoryLimit) / 1e6;
}
BENCHMARK(BM_ScrollChartColumn);

}  // namespace
