// The service pages: the system information page's draw with a full sample
// ring and 200 trace lines (aim under 2 ms), and one frame of the burn-in
// page's falling-characters saver (under 2 ms).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "PageBenchSupport.h"
#include "diagnostics/BurnInScreenSaver.h"
#include "diagnostics/TestsData.h"
#include "diagnostics/WndInternalSystemInformation.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "kernel/Random.h"
#include "kernel/Trace.h"
#include "windows/WindowFactory.h"

namespace {

struct tScreen : tBenchPageScreen {
  // The service pages show no phrases.
  tScreen() : tBenchPageScreen("/tmp/servicepagesbenchXXXXXX", false) {}
};

void BM_SystemInformationDrawWithAFullRingAnd200Lines(benchmark::State& state) {
  tScreen screen;
  for (int32_t i = 0; i < kTraceLineCount; ++i) DebugPrint("Trace line %d of the benchmark", i);
  {
    tTestsData& data = TestsData();
    tLockScope lock(data.Lock());
    data.SampleKind = kRingArenaBytes;
    data.RingTail = 0;
    data.RingHead = kSampleRingSize - 1;
    for (int32_t i = 0; i < kSampleRingSize; ++i) data.Samples[i] = 1000000 + 20000 * (i % 100);
  }
  tRef<tWndInternalSystemInformation> page =
      tRef<tWndInternalSystemInformation>::New(screen.Record(kSystemInformationPage));
  page->Open();
  page->Draw();
  for (auto _ : state) page->Draw();
}
BENCHMARK(BM_SystemInformationDrawWithAFullRingAnd200Lines)->Unit(benchmark::kMillisecond);

void BM_FallingCharactersFrame(benchmark::State& state) {
  tScreen screen;
  SeedRandom(SharedRandom(), 99);
  tFallingCharacters& saver = FallingCharacters();
  saver.Reset();
  for (int32_t i = 0; i < 30; ++i) saver.DrawFrame(*screen.graphics, {0, 0, 799, 479});
  for (auto _ : state) saver.DrawFrame(*screen.graphics, {0, 0, 799, 479});
}
BENCHMARK(BM_FallingCharactersFrame)->Unit(benchmark::kMillisecond);

}  // namespace
