// The sonar records the pages read on every draw: record 7 (chart range),
// record 12 (palettes) and record 94 (palette scale), each read from a store
// that holds it, through the proxy as a page reads it.

#include <benchmark/benchmark.h>

#include "StoreBenchSupport.h"
#include "kernel/StartupFlags.h"
#include "sonar/PackageSonar.h"

namespace {

void StoreWithSonarRecords() {
  static const std::string path = MakeBenchStorePath("/tmp/sonarrecordsbenchXXXXXX");
  FreshBenchStore(path);
  ThreadsStarted = 1;
  tPackageSonar sonar;
  tSonarChartSettings chart;
  chart.LowerLimit = 60.0f;
  sonar.WriteSetting7(0, chart, false);
  sonar.WriteSetting12(0, tSonarPaletteChoice{1, 2, 3, 4}, false);
  sonar.WriteSetting94(1, 0, tSonarPaletteScale{40, 45});
}

void BM_ReadSetting7(benchmark::State& state) {
  StoreWithSonarRecords();
  tPackageSonar sonar;
  for (auto _ : state) {
    tSonarChartSettings chart;
    sonar.ReadSetting7(0, chart);
    benchmark::DoNotOptimize(chart);
  }
}
BENCHMARK(BM_ReadSetting7);

void BM_ReadSetting12(benchmark::State& state) {
  StoreWithSonarRecords();
  tPackageSonar sonar;
  for (auto _ : state) {
    tSonarPaletteChoice palettes;
    sonar.ReadSetting12(0, palettes);
    benchmark::DoNotOptimize(palettes);
  }
}
BENCHMARK(BM_ReadSetting12);

void BM_ReadSetting94(benchmark::State& state) {
  StoreWithSonarRecords();
  tPackageSonar sonar;
  for (auto _ : state) {
    tSonarPaletteScale scale;
    sonar.ReadSetting94(1, 0, scale);
    benchmark::DoNotOptimize(scale);
  }
}
BENCHMARK(BM_ReadSetting94);

}  // namespace
