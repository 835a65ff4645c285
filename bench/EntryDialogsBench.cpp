// The entry dialogs' costs on the screen canvas: a digit of the alarm
// distance stepped with UP, the other unit's edit rewritten from it and the
// dialog drawn again (against a masked edit's own UP and redraw in
// MaskEditBench) with its parts, and the check of a typed position that Accept makes.

#include <benchmark/benchmark.h>

#include "DialogBenchSupport.h"
#include "settings/SmallAndLargeDistanceInput.h"
#include "settings/WndLLInput.h"

namespace {

// The entry dialogs are built by their openers: no rows to register.
struct tEntryBench : tDialogBenchScreen {
  tEntryBench() : tDialogBenchScreen("/tmp/entrybenchXXXXXX", nullptr) {}
};

// UP on the last foot digit: the miles follow and the dialog is painted as
// the group manager paints it redrawn alone over an unchanged screen: the
// two edits are drawn again, the help text only when its text changes.
void BM_DistanceDigitStepSyncAndRedraw(benchmark::State& state) {
  static tEntryBench bench;
  tRef<tWndAnchorRadiusInput> dialog = tRef<tWndAnchorRadiusInput>::New(bench.Line.Get());
  dialog->HandleCommand(kCommandOpen, 0, 0);
  dialog->HandleCommand(kCommandPaintFocused, 0, 0);
  for (int32_t i = 0; i < 3; ++i) {
    dialog->HandleCommand(kCommandRightPress, 0, 0);
    dialog->HandleCommand(kCommandRightPress + 1, 0, 0);
  }
  for (auto _ : state) {
    dialog->HandleCommand(kCommandUpPress, 0, 0);
    dialog->HandleCommand(kCommandUpPress + 1, 0, 0);
    dialog->HandleCommand(kCommandPaintFocusedPainting, 0, 0);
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
