// The sonar set-up dialogs from their menu line to the presented frame: the
// factory builds the dialog, it opens (reading its records), paints and the
// screen is presented; and the transducer picker, which its opener builds.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "StoreBenchSupport.h"
#include "device/ModelTable.h"
#include "device/ScreenPresent.h"
#include "graphics/PackageGraphics.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "sonarpages/SonarPages.h"
#include "sonarpages/WndLogSonar.h"
#include "sonarpages/WndPickTransducerGraphically.h"
#include "sonarpages/WndSonarInstallation.h"
#include "sonarpages/WndSonarLimits.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

namespace {

// Cuts the compile-time path of this source twice at its last slash, first the file name and then
// its folder: /work/bench/SonarSetupBench.cpp gives /work/bench, then /work. The result has no
// trailing slash, so the callers' formats begin with one.
std::string SourceFolder() {
  std::string here = __FILE__;
  here = here.substr(0, here.rfind('/'));
  return here.substr(0, here.rfind('/'));
}

// The set-up both benchmarks need before a window can be built. Its constructor does all of it, so
// holding the object in a function's static keeps this work out of the timed loops and runs it
// once per function.
struct tSonarDialogBench {
  tSonarDialogBench() {
    SetProductName("Quillonex7");
    // The temporary string lives until the end of the whole statement, so its c_str() stays valid
    // during the call. A path longer than the slot is cut, not written past its end.
    std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", SourceFolder().c_str());
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/",
                  SourceFolder().c_str());
    SetLanguage(0);
    FreshBenchStore(MakeBenchStorePath("/tmp/sonarsetupbenchXXXXXX"));
    RegisterSonarPages();
    CreateScreenBuffer();
    int32_t mode = kCanvasOwnPixels;
    tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, Screen);
    tWindowFactory::Global().RegisterWindowImages();
  }
  // Builds the window over the whole 800 x 480 canvas and hands back its key. The three flags are
  // required by the call and dropped here.
  tWindowKey Create(const tInt32Pair& id) {
    tWindowKey key;
    uint8_t focusable = 0, second = 0, covers = 0;
    tWindowFactory::Global().CreateWindow(Screen, &id, {0, 0}, {800, 480}, 0,
                                          tDeviceDataIdent(kNoDataType, 0, true), key, focusable, second,
                                          covers, nullptr);
    return key;
  }
  tResourceID Screen;
};

// The benchmark's argument indexes this table, so its order must match the list below, and another
// entry needs a wider DenseRange.
const tInt32Pair kSonarDialogs[] = {kSonarLimitsWindow, kSonarInstallationWindow, kSonarLogWindow};

// Argument: 0 range limits, 1 installation, 2 sonar log.
void BM_SonarDialogOpenToPresent(benchmark::State& state) {
  static tSonarDialogBench bench;
  tWindowFactory& factory = tWindowFactory::Global();
  const tInt32Pair id = kSonarDialogs[state.range(0)];
  for (auto _ : state) {
    // A new dialog is built on every pass, so construction is part of the measured time.
    tWindowKey key = bench.Create(id);
    factory.CallWindowMethod(key.Window, kCommandOpen, 0, 0);
    factory.CallWindowMethod(key.Window, kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(bench.Screen);
  }
  // Checked once after the loop with one more build, which keeps the test out of the timing.
  if (!bench.Create(id).Window.IsSet()) state.SkipWithError("the factory built no dialog");
}
BENCHMARK(BM_SonarDialogOpenToPresent)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_TransducerPickerOpenToPresent(benchmark::State& state) {
  static tSonarDialogBench bench;
  const tInt32Pair lineId{kGroupDialogs, 1};
  tWindowCreationRecord record;
  record.ResourceId = &lineId;
  record.Width = 800;
  record.Height = 480;
  record.Graphics = tRef<tPackageGraphics>::New();
  record.Graphics->SetTarget(bench.Screen);
  record.Graphics->SelectImageSet(0);
  // One opener serves every pass. The picker receives it as a plain pointer, so this reference has
  // to outlive the loop.
  tRef<tWindow> opener = tRef<tWindow>::New(record);
  for (auto _ : state) {
    tRef<tWndPickTransducerGraphically> picker =
        tRef<tWndPickTransducerGraphically>::New(opener.Get(), tString("OK"), tString("Cancel"));
    picker->HandleCommand(kCommandOpen, 0, 0);
    picker->HandleCommand(kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(bench.Screen);
    picker->Answered = true;
  }
}
BENCHMARK(BM_TransducerPickerOpenToPresent)->Unit(benchmark::kMillisecond);

}  // namespace
