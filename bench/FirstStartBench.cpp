// The first start's language list (33 languages, every pack's longest) and
// the simulator options with their relayout by kind, each built by the
// factory, opened, painted and presented on the screen canvas; compare the
// list with the window framework's full-screen window.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "StoreBenchSupport.h"
#include "TreePaths.h"
#include "device/ModelTable.h"
#include "device/ScreenPresent.h"
#include "gps/PackageGPS.h"
#include "graphics/PackageGraphics.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "settings/SettingsPages.h"
#include "settings/WndLanguage.h"
#include "settings/WndSimulatorOptions.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

namespace {

std::string FirstStartSourceFolder() { return FwSourceDir(); }

// Each benchmark function keeps one static instance, so the set-up runs once per function however
// often the library calls it, and stays out of the timed loop. The constructor changes
// process-wide state such as the folder slots.
struct tFirstStartBench {
  tFirstStartBench() {
    SetProductName("Quillonex7");
    // The font and translation folders are set before the language is selected and before a window
    // is built.
    std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/",
                  FirstStartSourceFolder().c_str());
    // No pack file here: all 33 languages.
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/",
                  FirstStartSourceFolder().c_str());
    SetLanguage(0);
    FreshBenchStore(MakeBenchStorePath("/tmp/firststartbenchXXXXXX"));
    RegisterSettingsPages();
    CreateScreenBuffer();
    int32_t mode = kCanvasOwnPixels;
    tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, Screen);
    tWindowFactory::Global().RegisterWindowImages();
  }
  // Builds a window over the whole 800 by 480 canvas, bound to no data type. The three flags only
  // satisfy the factory's parameters and are dropped; callers work with the key, whose Window is
  // unset if nothing was built.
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

void BM_LanguageListOpenToPresent(benchmark::State& state) {
  static tFirstStartBench bench;
  tWindowFactory& factory = tWindowFactory::Global();
  for (auto _ : state) {
    // A new window is created on every pass, so the measured time covers building as well as
    // opening, painting and presenting.
    tWindowKey key = bench.Create(kLanguageWindow);
    factory.CallWindowMethod(key.Window, kCommandOpen, 0, 0);
    factory.CallWindowMethod(key.Window, kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(bench.Screen);
  }
  // Checked once after the loop with an extra window, which keeps the check out of the timing.
  if (!bench.Create(kLanguageWindow).Window.IsSet()) state.SkipWithError("the factory built no list");
}
BENCHMARK(BM_LanguageListOpenToPresent)->Unit(benchmark::kMillisecond);

// Argument: the stored kind; 0 opens 150 high, moving the drop-downs.
void BM_SimulatorOptionsOpenWithRelayout(benchmark::State& state) {
  static tFirstStartBench bench;
  tSimulatorSettings settings;
  // Reads the stored settings first so that only the kind changes and the other fields are written
  // back as they were. This happens before the loop, so the windows built there find the new kind
  // already stored.
  tPackageGPS().ReadSimulatorSettings(settings);
  settings.PageValue1 = int16_t(state.range(0));
  tPackageGPS().WriteSimulatorSettings(settings);
  tWindowFactory& factory = tWindowFactory::Global();
  for (auto _ : state) {
    tWindowKey key = bench.Create(kSimulatorOptionsWindow);
    factory.CallWindowMethod(key.Window, kCommandOpen, 0, 0);
    factory.CallWindowMethod(key.Window, kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(bench.Screen);
  }
}
// Gives two separately reported runs, one for kind 0 and one for kind 1.
BENCHMARK(BM_SimulatorOptionsOpenWithRelayout)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
