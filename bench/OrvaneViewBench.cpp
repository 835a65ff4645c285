// The chart view's set-up: the cell choice for 100 summaries of 20 cells
// each (the chart draw does it once per view, four views a frame), the
// rectangle copy of an 800 × 480 picture out of the library's raster
// against a memcpy of the same rows, and the placing and pixel transform of
// one cell.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "chartlib/NavCellChoice.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavRasterCopy.h"

namespace {

using namespace Orvane;

constexpr int32_t kWidth = 1280, kHeight = 768;

NavViewExtent BenchView() {
  NavViewExtent e;
  NavViewExtentSet(e, NavGeoPoint{0, 0}, NavGeoPoint{20000, 12000}, kWidth, kHeight);
  return e;
}

// Cells from a tenth to one and a half views wide, scattered over three
// views each way, with mixed zoom limits: about a third meet the view.
struct BenchCharts {
  std::vector<NavCellDescriptor> cells;
  std::vector<NavComponentSummary> summaries;
  BenchCharts(int32_t summaryCount, int32_t perSummary) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> at(-20000, 40000), size(2000, 30000), limit(2, 6);
    for (int32_t i = 0; i < summaryCount * perSummary; ++i) {
      NavCellDescriptor c;
      c.Slot = 0;
      c.CellNumber = static_cast<uint16_t>(i % perSummary);
      c.Level = 10;
      const int32_t w = size(random), h = size(random) * 3 / 5;
      c.X0 = at(random), c.Y0 = at(random) * 3 / 5;
      c.X1 = c.X0 + w, c.Y1 = c.Y0 + h;
      c.FineWidth = (w / 16) * 16384, c.FineHeight = (h / 16) * 16384;
      c.LowerZoomLimit = static_cast<uint16_t>(limit(random));
      c.UpperZoomLimit = static_cast<uint16_t>(c.LowerZoomLimit + 6);
      c.Scale1 = c.Scale2 = 3704.54f;
      cells.push_back(c);
    }
    for (int32_t s = 0; s < summaryCount; ++s) {
      NavComponentSummary summary;
      summary.Cells = cells.data() + s * perSummary;
      summary.Count = perSummary;
      summary.Slot = s;
      summaries.push_back(summary);
    }
  }
};

void BM_OrvaneCellChoice(benchmark::State& state) {
  BenchCharts charts(100, 20);
  const NavViewExtent view = BenchView();
  NavChartContext context;
  NavCoreInitChartContext(context, kWidth, kHeight);
  std::vector<NavVisibleCell> list(kNavVisibleCellCapacity);
  int32_t kept = 0;
  for (auto _ : state) {
    int32_t count = kNavVisibleCellCapacity;
    NavCoreSelectVisibleCells(context, charts.summaries.data(), 100, view, list.data(), count, 3);
    kept = count;
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["cells kept"] = kept;
}
BENCHMARK(BM_OrvaneCellChoice)->Unit(benchmark::kMicrosecond);

// args: source x (its parity against the destination's 0), draw mode
void BM_OrvaneRasterCopy800x480(benchmark::State& state) {
  std::vector<uint32_t> from(size_t(kWidth / 2) * kHeight, 0x12345678u), to(size_t(400) * 480);
  NavRasterContext source, destination;
  NavRasterInit(source, kWidth, kHeight, from.data());
  NavRasterInit(destination, 800, 480, to.data());
  NavRasterSetDrawMode(destination, static_cast<uint8_t>(state.range(1)));
  const int32_t x = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    NavRasterCopyRect(source, x, 100, 800, 480, destination, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 800 * 480 * 2);
}
BENCHMARK(BM_OrvaneRasterCopy800x480)
    ->ArgNames({"x", "mode"})
    ->Args({240, kNavModeReplace})
    ->Args({241, kNavModeReplace})
    ->Args({240, kNavModeXor})
    ->Unit(benchmark::kMicrosecond);

void BM_MemcpyRows800x480(benchmark::State& state) {
  std::vector<uint32_t> from(size_t(kWidth / 2) * kHeight, 0x12345678u), to(size_t(400) * 480);
  for (auto _ : state) {
    for (int32_t row = 0; row < 480; ++row)
      std::memcpy(to.data() + row * 400, from.data() + (188 + row) * (kWidth / 2) + 120, 800 * 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 800 * 480 * 2);
}
BENCHMARK(BM_MemcpyRows800x480)->Unit(benchmark::kMicrosecond);

void BM_OrvanePlaceCellAndTransform(benchmark::State& state) {
  BenchCharts charts(1, 20);
  const NavViewExtent view = BenchView();
  NavChartContext context;
  NavCoreInitChartContext(context, kWidth, kHeight);
  int32_t cell = 0;
  for (auto _ : state) {
    NavCorePositionCell(context, charts.summaries[0], view, cell);
    NavPixelTransform t;
    NavCorePixelTransform(t, context, view);
    benchmark::DoNotOptimize(t);
    cell = (cell + 1) % 20;
  }
}
BENCHMARK(BM_OrvanePlaceCellAndTransform);

}  // namespace
