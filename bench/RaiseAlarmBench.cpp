// Raising an alarm up to the start of its tone, in the process: the
// language and tone-record reads from data storage, the built-in program,
// the list's insert and the engine's first buffer (a wave output that takes
// every buffer at once). The window and removal posts go nowhere.

#include <benchmark/benchmark.h>

#include <memory>

#include "NullWaveOut.h"
#include "StoreBenchSupport.h"
#include "alarms/AlarmList.h"
#include "alarms/AlarmOutputs.h"
#include "alarms/AudioEngine.h"
#include "alarms/RaiseAlarm.h"
#include "alarms/SoundOptions.h"
#include "device/ModelTable.h"
#include "events/PackageEventGenerator.h"
#include "kernel/StartupFlags.h"

namespace {

// The first page is open; tones go to the bench's own engine.
class tEngineOutputs final : public tAlarmOutputs {
public:
  explicit tEngineOutputs(tAudioEngine& engine) : engine_(engine) {}
  bool FirstPageOpened() override { return true; }
  void PlaySequence(const tAudioSequenceRef& program, int32_t noInterrupt, int32_t& id) override {
    engine_.PlayProgram(program, noInterrupt, id);
  }
  void StopSequence(int32_t id) override { engine_.StopProgram(id); }
  void OpenAlarmWindow() override {}
  void CloseAlarmWindow() override {}
  void RequestDelayedCallback(int32_t, uint16_t, tMailAddress) override {}
  void PostAcknowledged(int32_t) override {}

private:
  tAudioEngine& engine_;
};

void BM_RaiseAlarmToToneStart(benchmark::State& state) {
  ThreadsStarted = 1;
  SetProductName("Velto-5");
  FreshBenchStore(MakeBenchStorePath("/tmp/alarmbenchXXXXXX"));
  tSoundOptions options;
  int32_t words[3];
  options.ToWords(words);
  tPackageEventGenerator().SetSoundRecord(words[0], words[1], words[2]);
  tNullWaveOut output;
  auto engine = std::make_unique<tAudioEngine>(output);
  tEngineOutputs outputs(*engine);
  AlarmList().SetOutputs(&outputs);
  for (auto _ : state) {
    // Arrival at the destination: a texted alarm with a repeated tone.
    RaiseAlarmWithText(16);
    state.PauseTiming();
    AlarmList().Clear();
    state.ResumeTiming();
  }
  AlarmList().SetOutputs(nullptr);
}
BENCHMARK(BM_RaiseAlarmToToneStart)->Unit(benchmark::kMicrosecond);

}  // namespace
