// The sonar log's cost per column: one 1920-cell column framed and
// buffered, the 8192-byte writes going to /dev/null so that no disk time
// is counted.

#include <benchmark/benchmark.h>

#include "StoreBenchSupport.h"
#include "events/EventGenerator.h"
#include "events/SonarLogger.h"
#include "kernel/StartupFlags.h"
#include "sonar/SonarMessages.h"

namespace {

void BM_LogPing1920Cells(benchmark::State& state) {
  static const std::string path = MakeBenchStorePath("/tmp/sonarlogbenchXXXXXX");
  FreshBenchStore(path);
  ThreadsStarted = 1;
  tSonarLogger& logger = EventGenerator().SonarData.Logger;
  tSonarLogSettings settings;
  settings.LoggingOn = true;
  settings.FileName = tString("/dev/null");
  logger.Start(settings);
  tRangeCellColumn column;
  column.LowerLimit = 100.0f;
  column.CellCount = 1920;
  column.Cells.Resize(1920);
  column.Slot = 0;
  for (auto _ : state) {
    logger.LogPing(column);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  logger.StopNow(false);
}
BENCHMARK(BM_LogPing1920Cells);

}  // namespace
