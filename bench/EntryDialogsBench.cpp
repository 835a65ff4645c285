// The entry dialogs' costs on the screen canvas: a digit of the alarm
// distance stepped with UP, the other unit's edit rewritten from it and the
// dialog drawn again (against a masked edit's own UP and redraw in
// MaskEditBench) with its parts, and the check of a typed position that Accept makes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "StoreBenchSupport.h"
#include "device/ModelTable.h"
#include "graphics/PackageGraphics.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "settings/SmallAndLargeDistanceInput.h"
#include "settings/WndLLInput.h"

namespace {

std::string SourceFolder() {
  std::string here = __FILE__;
  here = here.substr(0, here.rfind('/'));
  return here.substr(0, here.rfind('/'));
}

struct tEntryBench {
  tEntryBench() {
    SetProductName("Quillonex7");
    std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", SourceFolder().c_str());
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/",
                  SourceFolder().c_str());
    SetLanguage(0);
    FreshBenchStore(MakeBenchStorePath("/tmp/entrybenchXXXXXX"));
    int32_t mode = kCanvasOwnPixels;
    tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, Screen);
    record.ResourceId = &lineId;
    record.Width = 800;
    record.Height = 480;
    record.Graphics = tRef<tPackageGraphics>::New();
    record.Graphics->SetTarget(Screen);
    record.Graphics->SelectImageSet(0);
    Line = tRef<tWindow>::New(record);
  }
  tResourceID Screen;
  tInt32Pair lineId{kGroupDialogs, 1};
  tWindowCreationRecord record;
  tRef<tWindow> Line;
};

// UP on the last foot digit: the miles follow and the dialog is drawn.
void BM_DistanceDigitStepSyncAndRedraw(benchmark::State& state) {
  static tEntryBench bench;
  tRef<tWndAnchorRadiusInput> dialog = tRef<tWndAnchorRadiusInput>::New(bench.Line.Get());
  dialog->HandleCommand(kCommandOpen, 0, 0);
  for (int32_t i = 0; i < 3; ++i) {
    dialog->HandleCommand(kCommandRightPress, 0, 0);
    dialog->HandleCommand(kCommandRightPress + 1, 0, 0);
  }
  for (auto _ : state) {
    dialog->HandleCommand(kCommandUpPress, 0, 0);
    dialog->HandleCommand(kCommandUpPress + 1, 0, 0);
    dialog->Draw();
  }
}
BENCHMARK(BM_DistanceDigitStepSyncAndRedraw)->Unit(benchmark::kMicrosecond);

// Its parts: the key with the linked edit rewritten, the dialog's drawing
// and, of that, the help text.
void BM_DistanceDigitStepAndSync(benchmark::State& state) {
  static tEntryBench bench;
  tRef<tWndAnchorRadiusInput> dialog = tRef<tWndAnchorRadiusInput>::New(bench.Line.Get());
  dialog->HandleCommand(kCommandOpen, 0, 0);
  for (auto _ : state) {
    dialog->HandleCommand(kCommandUpPress, 0, 0);
    dialog->HandleCommand(kCommandUpPress + 1, 0, 0);
  }
}
BENCHMARK(BM_DistanceDigitStepAndSync)->Unit(benchmark::kMicrosecond);

void BM_DistanceDialogDraw(benchmark::State& state) {
  static tEntryBench bench;
  tRef<tWndAnchorRadiusInput> dialog = tRef<tWndAnchorRadiusInput>::New(bench.Line.Get());
  dialog->HandleCommand(kCommandOpen, 0, 0);
  for (auto _ : state) dialog->Draw();
}
BENCHMARK(BM_DistanceDialogDraw)->Unit(benchmark::kMicrosecond);

void BM_EntryHelpTextDraw(benchmark::State& state) {
  static tEntryBench bench;
  tRef<tWndAnchorRadiusInput> dialog = tRef<tWndAnchorRadiusInput>::New(bench.Line.Get());
  dialog->HandleCommand(kCommandOpen, 0, 0);
  for (auto _ : state) dialog->Controls[tSmallAndLargeDistanceInput::kHelp]->Draw(false);
}
BENCHMARK(BM_EntryHelpTextDraw)->Unit(benchmark::kMicrosecond);

// What Accept checks: the two texts parsed in the stored position format.
void BM_PositionAcceptParse(benchmark::State& state) {
  static tEntryBench bench;
  tString latitude("N  45"), longitude("E  10");
  latitude.AppendUnit(MakeUnit(kDegreeMark));
  latitude.Append(tString("30.000'"));
  longitude.AppendUnit(MakeUnit(kDegreeMark));
  longitude.Append(tString("15.000'"));
  tRef<tWndLLInput> dialog =
      tRef<tWndLLInput>::New(bench.Line.Get(), latitude, longitude, tRef<tLLEntryLink>());
  dialog->HandleCommand(kCommandOpen, 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(dialog->Validate());
  if (!dialog->Validate()) state.SkipWithError("the position did not parse");
}
BENCHMARK(BM_PositionAcceptParse)->Unit(benchmark::kMicrosecond);

}  // namespace
