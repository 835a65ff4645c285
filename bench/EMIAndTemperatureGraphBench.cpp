// The interference page's memory test, run at every draw while ticked (aim
// under 5 ms), and the temperature graph's draw with three series of 300
// samples (aim under 2 ms).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "PageBenchSupport.h"
#include "diagnostics/MemoryTest.h"
#include "diagnostics/WndSonarTemperatureGraph.h"
#include "events/EventGenerator.h"
#include "kernel/Time.h"

namespace {

void BM_MemoryTestPerDraw(benchmark::State& state) {
  RunPrivateMemoryTest();  // the region and buffer are reserved on first use
  for (auto _ : state) {
    const tMemoryTestResult result = RunPrivateMemoryTest();
    if (!result.Passed) state.SkipWithError("the memory test failed");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_MemoryTestPerDraw)->Unit(benchmark::kMillisecond);

void BM_TemperatureGraphDrawThreeSeriesOf300(benchmark::State& state) {
  tBenchPageScreen screen("/tmp/temperaturegraphbenchXXXXXX");
  // A pane whose plot is 300 samples wide: 300 + 8 on the left, the axis
  // labels on the right.
  tRef<tWndSonarTemperatureGraph> graph;
  for (int16_t width = 300; width < 420 && (!graph || graph->SampleCount < 300); ++width)
    graph = tRef<tWndSonarTemperatureGraph>::New(screen.Record(kSonarTemperatureGraph, width, 240));
  graph->Open();
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    tSeriesHistory& history = generator.SonarData.TemperatureHistory;
    // The unit's tasks may have sampled already: the samples go on from
    // the clock.
    generator.SonarData.TemperatureHistory = tSeriesHistory(20, 2500);
    history.Rescale(20, graph->SampleCount);
    uint32_t now = GetMilliseconds();
    for (int32_t i = 0; i < history.SlotCount() + 5; ++i) {
      const float values[3] = {15.0f + float(std::sin(i * 0.1)), 14.0f + 0.01f * float(i),
                               13.0f + float(std::cos(i * 0.07))};
      const bool valid[3] = {true, true, true};
      history.Add(now, values, valid);
      now += uint32_t(history.GetInterval()) + 1;
    }
  }
  graph->DrawGraph(true);
  if (graph->Samples < 300) {
    state.SkipWithError(("fewer than 300 samples: " + std::to_string(graph->Samples) + " of " +
                         std::to_string(graph->SampleCount))
                            .c_str());
    return;
  }
  for (auto _ : state) graph->DrawGraph(true);
  state.counters["samples"] = graph->Samples;
}
BENCHMARK(BM_TemperatureGraphDrawThreeSeriesOf300)->Unit(benchmark::kMillisecond);

}  // namespace
