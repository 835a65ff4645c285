// The settings dialogs' costs on the screen canvas: a dialog built by the
// factory, opened, painted and presented (against the full-screen window of
// the window framework's benchmark), the NMEA 0183 page built by its menu
// line the same way, and a step of the sound dialog's slider from the key
// to the presented frame (which saves the sound options each time).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "StoreBenchSupport.h"
#include "device/ModelTable.h"
#include "device/ScreenPresent.h"
#include "graphics/PackageGraphics.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "settings/SettingsPages.h"
#include "settings/WndAudio.h"
#include "settings/WndGPSTimeSettings.h"
#include "settings/WndNMEA0183SentenceSelection.h"
#include "settings/WndPower.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

namespace {

std::string SourceFolder() {
  std::string here = __FILE__;
  here = here.substr(0, here.rfind('/'));
  return here.substr(0, here.rfind('/'));
}

struct tDialogBench {
  tDialogBench() {
    SetProductName("Quillonex7");
    std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", SourceFolder().c_str());
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/",
                  SourceFolder().c_str());
    SetLanguage(0);
    FreshBenchStore(MakeBenchStorePath("/tmp/settingsbenchXXXXXX"));
    RegisterSettingsPages();
    CreateScreenBuffer();
    int32_t mode = kCanvasOwnPixels;
    tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, Screen);
    tWindowFactory::Global().RegisterWindowImages();
  }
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

const tInt32Pair kBenchDialogs[] = {kAudioWindow, kPowerWindow, kTimeSettingsWindow};

// Argument: 0 sound, 1 power and backlight, 2 time.
void BM_SettingsDialogOpenToPresent(benchmark::State& state) {
  static tDialogBench bench;
  tWindowFactory& factory = tWindowFactory::Global();
  const tInt32Pair id = kBenchDialogs[state.range(0)];
  for (auto _ : state) {
    tWindowKey key = bench.Create(id);
    factory.CallWindowMethod(key.Window, kCommandOpen, 0, 0);
    factory.CallWindowMethod(key.Window, kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(bench.Screen);
  }
  if (!bench.Create(id).Window.IsSet()) state.SkipWithError("the factory built no dialog");
}
BENCHMARK(BM_SettingsDialogOpenToPresent)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The page its menu line builds on the line's surface.
void BM_NmeaOutputPageOpenToPresent(benchmark::State& state) {
  static tDialogBench bench;
  const tInt32Pair lineId{kGroupDialogs, 1};
  tWindowCreationRecord record;
  record.ResourceId = &lineId;
  record.Width = 800;
  record.Height = 480;
  record.Graphics = tRef<tPackageGraphics>::New();
  record.Graphics->SetTarget(bench.Screen);
  record.Graphics->SelectImageSet(0);
  tRef<tWindow> line = tRef<tWindow>::New(record);
  for (auto _ : state) {
    tRef<tWndNMEA0183SentenceSelection> page = tRef<tWndNMEA0183SentenceSelection>::New(line.Get());
    page->HandleCommand(kCommandOpen, 0, 0);
    page->HandleCommand(kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(bench.Screen);
  }
}
BENCHMARK(BM_NmeaOutputPageOpenToPresent)->Unit(benchmark::kMillisecond);

void BM_SoundSliderStepToScreen(benchmark::State& state) {
  static tDialogBench bench;
  tWindowFactory& factory = tWindowFactory::Global();
  tWindowKey key = bench.Create(kAudioWindow);
  factory.CallWindowMethod(key.Window, kCommandOpen, 0, 0);
  bool down = true;
  int32_t steps = 0;
  for (auto _ : state) {
    // Down to level 1, up to level 10, and again.
    const int32_t press = down ? kCommandLeftPress : kCommandRightPress;
    factory.CallWindowMethod(key.Window, press, 0, 0);
    factory.CallWindowMethod(key.Window, press + 1, 0, 0);
    factory.CallWindowMethod(key.Window, kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(bench.Screen);
    if (++steps == 9) {
      steps = 0;
      down = !down;
    }
  }
}
BENCHMARK(BM_SoundSliderStepToScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
