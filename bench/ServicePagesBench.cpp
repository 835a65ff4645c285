// The service pages: the system information page's draw with a full sample
// ring and 200 trace lines (aim under 2 ms), and one frame of the burn-in
// page's falling-characters saver (under 2 ms).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "StoreBenchSupport.h"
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

// Cuts the path at its last slash twice: "/src/bench/ServicePagesBench.cpp" becomes "/src/bench",
// then "/src". This needs two slashes in __FILE__, because a failed search leaves the string
// uncut.
std::string SourceFolder() {
  std::string here = __FILE__;
  here = here.substr(0, here.rfind('/'));
  return here.substr(0, here.rfind('/'));
}

struct tScreen {
  tScreen() : canvas(PackSize(800, 480), 0, 0, 0) {
    // Static, so one store path serves every tScreen of the process, although Google Benchmark may
    // enter each function several times.
    static const std::string store = MakeBenchStorePath("/tmp/servicepagesbenchXXXXXX");
    FreshBenchStore(store);
    std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", SourceFolder().c_str());
    tWindowFactory::Global().RegisterWindowImages();
    graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&canvas));
    graphics->SelectImageSet(0);
  }
  tCanvas canvas;
  // Declared after the canvas, so it is destroyed first, while the canvas it draws on still
  // exists.
  tRef<tPackageGraphics> graphics;
  tCriticalSection lock{4702, "ComponentServer"};
};

void BM_SystemInformationDrawWithAFullRingAnd200Lines(benchmark::State& state) {
  tScreen screen;
  for (int32_t i = 0; i < kTraceLineCount; ++i) DebugPrint("Trace line %d of the benchmark", i);
  {
    // The block releases the data's lock before the page is opened and drawn.
    tTestsData& data = TestsData();
    tLockScope lock(data.Lock());
    data.SampleKind = kRingArenaBytes;
    data.RingTail = 0;
    data.RingHead = kSampleRingSize - 1;
    // A sawtooth that repeats every 100 samples: 1000000 at i = 0, 2980000 at i = 99, 1000000
    // again at i = 100.
    for (int32_t i = 0; i < kSampleRingSize; ++i) data.Samples[i] = 1000000 + 20000 * (i % 100);
  }
  const tInt32Pair id = kSystemInformationPage;
  tWindowCreationRecord record;
  // The record keeps a pointer, so id has to outlive it.
  record.ResourceId = &id;
  record.Width = 800;
  record.Height = 480;
  record.WindowLock = &screen.lock;
  record.Graphics = screen.graphics;
  tRef<tWndInternalSystemInformation> page = tRef<tWndInternalSystemInformation>::New(record);
  page->Open();
  // One untimed draw keeps first-draw work out of the measurement.
  page->Draw();
  for (auto _ : state) page->Draw();
}
BENCHMARK(BM_SystemInformationDrawWithAFullRingAnd200Lines)->Unit(benchmark::kMillisecond);

void BM_FallingCharactersFrame(benchmark::State& state) {
  tScreen screen;
  // The fixed seed gives each run the same random sequence, so runs stay comparable.
  SeedRandom(SharedRandom(), 99);
  tFallingCharacters& saver = FallingCharacters();
  saver.Reset();
  // Thirty untimed frames move the animation on from its reset state before timing starts.
  for (int32_t i = 0; i < 30; ++i) saver.DrawFrame(*screen.graphics, {0, 0, 799, 479});
  for (auto _ : state) saver.DrawFrame(*screen.graphics, {0, 0, 799, 479});
}
BENCHMARK(BM_FallingCharactersFrame)->Unit(benchmark::kMillisecond);

}  // namespace
