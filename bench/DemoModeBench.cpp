// The demo tick on the event generator's 5 ms tick when no demo step is
// due: it runs on every tick, in demo mode or not.

#include <benchmark/benchmark.h>

#include "events/EventGenerator.h"

namespace {

void BM_DemoTickWithoutAStep(benchmark::State& state) {
  tEventGenerator& generator = EventGenerator();
  generator.DemoModeFlag = 1;
  tGPSKV& navigation = generator.Navigation;
  for (auto _ : state) {
    navigation.DemoCountdown = 500;
    generator.Lock.Enter();
    const tGPSKV::tDemoTickResult result = navigation.OnDemoTick();
    generator.Lock.Leave();
    navigation.AfterDemoTick(result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_DemoTickWithoutAStep);

}  // namespace
