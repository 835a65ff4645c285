// The tick thread's voltage sample: every 5 ms under the kernel lock, so it
// must stay far below a microsecond.

#include <benchmark/benchmark.h>

#include "diagnostics/TestsData.h"
#include "kernel/KernelLock.h"
#include "kernel/StartupFlags.h"

namespace {

void BM_AddSampleUnderTheKernelLock(benchmark::State& state) {
  ThreadsStarted = 1;
  tTestsData& data = TestsData();
  int32_t value = 1170;
  for (auto _ : state) {
    tKernelLockScope kernel;
    data.AddSample(value, kSampleMains);
    value ^= 1;
  }
}
BENCHMARK(BM_AddSampleUnderTheKernelLock);

}  // namespace
