// A dial's Configure (face, scale and labels drawn off screen) and its Draw
// with three needles on an 800 x 480 screen: what a gauge page pays once
// and on every update.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "TreePaths.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "windows/Dial.h"

namespace {

// Does its work again on each benchmark run, with no flag to stop it; the calls sit ahead of the
// timed loops and stay out of the figures.
void UseDemoData() {
  std::string here = FwSourceDir();
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", here.c_str());
  std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/", here.c_str());
  SetLanguage(0);
}

// Major steps of 1000 up to 10000 divide the scale in ten, and the minor step of 200 divides each
// of those in five. The one threshold shown, index 3, spans 8000 to 10000, the top fifth.
tDialInfo ThreeNeedles() {
  tDialInfo info;
  info.Preset = kDialPresetThreeNeedles;
  info.AngleStart = 225;
  info.AngleEnd = 135;
  info.Maximum = 10000;
  info.MinorStep = 200;
  info.MajorStep = 1000;
  info.ShowBezel = 1;
  info.DialText = tString("Engine");
  info.UnitsText = tString("rpm");
  info.ThresholdShown[3] = 1;
  info.ThresholdMinimum[3] = 8000;
  info.ThresholdMaximum[3] = 10000;
  return info;
}

void BM_DialConfigure(benchmark::State& state) {
  UseDemoData();
  tCanvas canvas(PackSize(800, 480), 0, 0, 0);
  const tRef<tPackageGraphics> g = tRef<tPackageGraphics>::New(tRef<tCanvas>(&canvas));
  tDial dial(PackPoint(160, 160), g);
  dial.SetFont(4);
  const tDialInfo info = ThreeNeedles();
  for (auto _ : state) dial.Configure(info);
}
BENCHMARK(BM_DialConfigure)->Unit(benchmark::kMicrosecond);

void BM_DialDrawThreeNeedles(benchmark::State& state) {
  UseDemoData();
  tCanvas canvas(PackSize(800, 480), 0, 0, 0);
  const tRef<tPackageGraphics> g = tRef<tPackageGraphics>::New(tRef<tCanvas>(&canvas));
  tDial dial(PackPoint(160, 160), g);
  dial.MoveHorizontally(300);
  dial.MoveVertically(150);
  dial.SetFont(4);
  // Configured once, ahead of the loop: only the value changes and the drawing are timed.
  dial.Configure(ThreeNeedles());
  float value = 0;
  for (auto _ : state) {
    // Climbs 37, 74 and so on to 10027, the first value to reach the limit, then restarts at 0.
    // Needle 1 runs the opposite way, down to -27, and needle 2 at half, so all three get a new
    // value on every pass.
    value = value >= 10000 ? 0 : value + 37;
    dial.SetValue(value, 0);
    dial.SetValue(10000 - value, 1);
    dial.SetValue(value / 2, 2);
    dial.Draw(false);
  }
}
BENCHMARK(BM_DialDrawThreeNeedles)->Unit(benchmark::kMicrosecond);

}  // namespace
