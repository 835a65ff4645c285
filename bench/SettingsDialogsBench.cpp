// The settings dialogs' costs on the screen canvas: a dialog built by the
// factory, opened, painted and presented (against the full-screen window of
// the window framework's benchmark), the NMEA 0183 page built by its menu
// line the same way, and a step of the sound dialog's slider from the key
// to the presented frame (which saves the sound options each time).

#include <benchmark/benchmark.h>

#include "DialogBenchSupport.h"
#include "settings/SettingsPages.h"
#include "settings/WndAudio.h"
#include "settings/WndGPSTimeSettings.h"
#include "settings/WndNMEA0183SentenceSelection.h"
#include "settings/WndPower.h"

namespace {

tDialogBenchScreen& DialogBench() {
  static tDialogBenchScreen bench("/tmp/settingsbenchXXXXXX", &RegisterSettingsPages);
  return bench;
}

const tInt32Pair kBenchDialogs[] = {kAudioWindow, kPowerWindow, kTimeSettingsWindow};

// Argument: 0 sound, 1 power and backlight, 2 time.
void BM_SettingsDialogOpenToPresent(benchmark::State& state) {
  DialogBench().OpenToPresent(state, kBenchDialogs[state.range(0)]);
}
BENCHMARK(BM_SettingsDialogOpenToPresent)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The page its menu line builds on the line's surface.
void BM_NmeaOutputPageOpenToPresent(benchmark::State& state) {
  tDialogBenchScreen& bench = DialogBench();
  for (auto _ : state) {
    tRef<tWndNMEA0183SentenceSelection> page = tRef<tWndNMEA0183SentenceSelection>::New(bench.Line.Get());
    bench.OpenPaintPresent(*page);
  }
}
BENCHMARK(BM_NmeaOutputPageOpenToPresent)->Unit(benchmark::kMillisecond);

void BM_SoundSliderStepToScreen(benchmark::State& state) {
  tDialogBenchScreen& bench = DialogBench();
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
