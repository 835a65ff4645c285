// The factory test: the display test's moving pattern 5 drawn on each
// 100 ms tick (aim under 3 ms), the busiest pattern 3 (under 5 ms), and one
// switch of the sequence to its next window (under 1 ms).

#include <benchmark/benchmark.h>

#include "PageBenchSupport.h"
#include "diagnostics/WndDisplayTest.h"
#include "diagnostics/WndSoftwareInfo.h"
#include "diagnostics/WndTestPage.h"
#include "events/EventGenerator.h"

namespace {

struct tScreen : tBenchPageScreen {
  tScreen() : tBenchPageScreen("/tmp/factorytestbenchXXXXXX") {}
};

tRef<tWndDisplayTest> OpenDisplayTest(tScreen& screen, int32_t pattern) {
  tRef<tWndDisplayTest> page = tRef<tWndDisplayTest>::New(screen.Record(kDisplayTestId));
  page->Open();
  page->Pattern = pattern;
  page->Draw();
  return page;
}

void BM_DisplayTestMovingPatternTick(benchmark::State& state) {
  tScreen screen;
  tRef<tWndDisplayTest> page = OpenDisplayTest(screen, 5);
  for (auto _ : state) {
    ++page->PatternPhase;
    page->Draw();
  }
}
BENCHMARK(BM_DisplayTestMovingPatternTick)->Unit(benchmark::kMillisecond);

void BM_DisplayTestPattern3(benchmark::State& state) {
  tScreen screen;
  tRef<tWndDisplayTest> page = OpenDisplayTest(screen, 3);
  for (auto _ : state) page->Draw();
}
BENCHMARK(BM_DisplayTestPattern3)->Unit(benchmark::kMillisecond);

// Every step builds the software information page and opens it, as the
// sequence does, without handing it to the group manager.
void BM_SequenceStepSwitch(benchmark::State& state) {
  tScreen screen;
  for (int16_t step = 0; step < kFactoryTestStepCount; ++step)
    SetFactoryTestBuilder(step, [](tWndTestPage& page) {
      tRef<tWndSoftwareInfo> window = tRef<tWndSoftwareInfo>::New(page);
      window->Open();
      return tRef<tWindow>(window);
    });
  tRef<tWndTestPage> page = tRef<tWndTestPage>::New(screen.Record(kTestPageId));
  for (auto _ : state) page->RunNextTest();
}
BENCHMARK(BM_SequenceStepSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace
