// The flasher page: one pane of the full-screen dial (R = 210, about 160 000
// ring pixels and the scale) drawn from a cached column, and the dial's
// set-up when the page opens (tables and the R x R ring map).

#include <benchmark/benchmark.h>

#include "PageBenchSupport.h"
#include "events/EventGenerator.h"
#include "groups/GroupManager.h"
#include "sonar/PackageSonar.h"
#include "sonarpages/FlasherDial.h"
#include "sonarpages/WndSonarFlasher.h"

namespace {

void FillColumn() {
  uint8_t cells[kFlasherColumnCells];
  for (int32_t n = 0; n < kFlasherColumnCells; ++n) cells[n] = uint8_t(n < 50 ? 230 : n >= 576 ? 200 : 40);
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  tRangeCellColumn& column = generator.SonarData.Columns[0];
  column.Cells = tRangeCellArray::CopyOf(cells, kFlasherColumnCells);
  column.UpperLimit = 0.0f;
  column.LowerLimit = 100.0f;
  column.SurfaceRow = 50;
  column.BottomRow = 576;
}

void BM_DrawFlasherPane(benchmark::State& state) {
  tBenchPageScreen screen("/tmp/flasherbenchXXXXXX");
  tPackageSonar sonar;
  tSonarChartSettings chart;
  sonar.ReadSetting7(0, chart);
  chart.UpperLimit = 0.0f;
  chart.LowerLimit = 100.0f;
  chart.ScrollChart = true;
  sonar.WriteSetting7(0, chart, false);
  FillColumn();
  tRef<tWndSonarFlasher> page = tRef<tWndSonarFlasher>::New(screen.Record({0, kFlasherSingleWindow}));
  page->HandleCommand(kCommandOpen, 0, 0);
  page->Depth = 30.0f;
  page->DepthValid = true;
  benchmark::DoNotOptimize(page->Dials[0].OuterRadius);
  for (auto _ : state) {
    page->DrawFlasherPane(3, 2, 794, 475, true, 0, 0, false);
    benchmark::ClobberMemory();
  }
  const int32_t R = page->Dials[0].OuterRadius;
  state.counters["R"] = double(R);
  // 1 when the ring was painted: its 12 o'clock differs from the dial's middle.
  state.counters["ring"] =
      screen.canvas.ReadPixel(400, 240 - R + 3) != screen.canvas.ReadPixel(400, 240) ? 1 : 0;
}
BENCHMARK(BM_DrawFlasherPane)->Unit(benchmark::kMillisecond);

void BM_FlasherRingMapAtOpen(benchmark::State& state) {
  const int32_t widths[4] = {8, 16, 24, 32}, heights[4] = {14, 14, 14, 14};
  for (auto _ : state) {
    tFlasherDial dial = MakeFlasherDial(800, 480, widths, heights);
    benchmark::DoNotOptimize(dial.RingMap.data());
  }
}
BENCHMARK(BM_FlasherRingMapAtOpen)->Unit(benchmark::kMillisecond);

}  // namespace
