// The factory's sonar page: the amplitude plot of a basic item (796
// columns, the grid and the figures), drawn on every column notice (aim
// under 1 ms), and the notice itself with a full column of 1920 cells (aim
// under 20 us).

#include <benchmark/benchmark.h>

#include <vector>

#include "PageBenchSupport.h"
#include "diagnostics/WndSonarTest.h"
#include "events/EventGenerator.h"

namespace {

struct tScreen : tBenchPageScreen {
  tScreen() : tBenchPageScreen("/tmp/sonartestbenchXXXXXX") {}
};

tRef<tWndSonarTest> OpenSonarTest(tScreen& screen) {
  tRef<tWndSonarTest> page = tRef<tWndSonarTest>::New(screen.Record(kSonarTestId));
  page->Open();
  page->OnOptionsChanged();
  for (int32_t i = 0; i < tWndSonarTest::kColumnCells; ++i) page->Column[i] = uint8_t((i * 7) % 160);
  return page;
}

void BM_DrawNoiseTest(benchmark::State& state) {
  tScreen screen;
  tRef<tWndSonarTest> page = OpenSonarTest(screen);
  for (auto _ : state) page->DrawNoiseTest();
}
BENCHMARK(BM_DrawNoiseTest)->Unit(benchmark::kMillisecond);

void BM_SonarTestColumnEvent(benchmark::State& state) {
  tScreen screen;
  tRef<tWndSonarTest> page = OpenSonarTest(screen);
  std::vector<uint8_t> cells(tWndSonarTest::kColumnCells, 60);
  {
    tLockScope hold(EventGenerator().Lock);
    tRangeCellColumn& column = EventGenerator().SonarData.Columns[0];
    column.Cells = tRangeCellArray::CopyOf(cells.data(), int32_t(cells.size()));
    column.CellCount = uint16_t(cells.size());
  }
  for (auto _ : state) page->OnEvent(3);
  benchmark::DoNotOptimize(page->Column[1919]);
}
BENCHMARK(BM_SonarTestColumnEvent)->Unit(benchmark::kMicrosecond);

}  // namespace
