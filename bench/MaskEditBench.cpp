// A masked edit's UP key and the redraw that shows it, on an 800 x 480
// screen: the time a user waits between turning a digit and seeing it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "TreePaths.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "windows/MaskEdit.h"

namespace {

void UseDemoData() {
  std::string here = FwSourceDir();
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", here.c_str());
  std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/", here.c_str());
  SetLanguage(0);
}

void BM_MaskEditUpAndRedraw(benchmark::State& state) {
  UseDemoData();
  tCanvas canvas(PackSize(800, 480), 0, 0, 0);
  const tRef<tPackageGraphics> g = tRef<tPackageGraphics>::New(tRef<tCanvas>(&canvas));
  tPositionEdit edit(PackPoint(100, 100), PackPoint(240, 40), g, true, 1);
  tString text("N  05");
  text.AppendUnit(MakeUnit(kDegreeMark));
  text.Append(tString("07.123'"));
  edit.SetText(text, true);
  edit.SetFocus(true);
  edit.BeginEdit(true);
  edit.OnRightKey(true);
  for (auto _ : state) {
    edit.OnUpKey(true);
    edit.OnUpKey(false);
    edit.Draw(true);
  }
}
BENCHMARK(BM_MaskEditUpAndRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
