// The sonar set-up dialogs from their menu line to the presented frame: the
// factory builds the dialog, it opens (reading its records), paints and the
// screen is presented; and the transducer picker, which its opener builds.

#include <benchmark/benchmark.h>

#include "DialogBenchSupport.h"
#include "sonarpages/SonarPages.h"
#include "sonarpages/WndLogSonar.h"
#include "sonarpages/WndPickTransducerGraphically.h"
#include "sonarpages/WndSonarInstallation.h"
#include "sonarpages/WndSonarLimits.h"

namespace {

tDialogBenchScreen& SonarDialogBench() {
  static tDialogBenchScreen bench("/tmp/sonarsetupbenchXXXXXX", &RegisterSonarPages);
  return bench;
}

const tInt32Pair kSonarDialogs[] = {kSonarLimitsWindow, kSonarInstallationWindow, kSonarLogWindow};

// Argument: 0 range limits, 1 installation, 2 sonar log.
void BM_SonarDialogOpenToPresent(benchmark::State& state) {
  SonarDialogBench().OpenToPresent(state, kSonarDialogs[state.range(0)]);
}
BENCHMARK(BM_SonarDialogOpenToPresent)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_TransducerPickerOpenToPresent(benchmark::State& state) {
  tDialogBenchScreen& bench = SonarDialogBench();
  for (auto _ : state) {
    tRef<tWndPickTransducerGraphically> picker =
        tRef<tWndPickTransducerGraphically>::New(bench.Line.Get(), tString("OK"), tString("Cancel"));
    bench.OpenPaintPresent(*picker);
    picker->Answered = true;
  }
}
BENCHMARK(BM_TransducerPickerOpenToPresent)->Unit(benchmark::kMillisecond);

}  // namespace
