// Costs of the tone engine: building one full tone buffer (done under the
// kernel lock, so it holds up every other task meanwhile) and the time from
// a key beep's PlaySequence to its first samples reaching the host's audio
// (SDL's dummy driver, which takes samples at the real rate).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "NullWaveOut.h"
#include "alarms/AudioEngine.h"
#include "alarms/PackageAudio.h"
#include "kernel/StartupFlags.h"
#include "platform/Clock.h"
#include "platform/WaveOut.h"

namespace {

tAudioSequenceRef Program(std::initializer_list<std::pair<int16_t, int16_t>> notes) {
  tAudioSequenceRef program;
  tAudioSequence::Create(program);
  for (const auto& [frequency, duration] : notes) program->AppendNew<tAudioNote>(frequency, duration);
  return program;
}

// One note longer than a buffer holds: exactly one full buffer of 20,000
// values (10,000 frames) per PlayProgram.
void BM_FullToneBuffer(benchmark::State& state) {
  ThreadsStarted = 1;
  tNullWaveOut output;
  auto engine = std::make_unique<tAudioEngine>(output);
  const tAudioSequenceRef program = Program({{1000, 1300}});
  for (auto _ : state) {
    int32_t id = -1;
    engine->PlayProgram(program, 0, id);
    benchmark::DoNotOptimize(id);
  }
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 10000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullToneBuffer);

// The group manager's key beep: 10 ms of silence, then 2048 Hz for 50 ms.
void BM_KeyBeepToFirstSamples(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ThreadsStarted = 1;
  const tAudioSequenceRef beep = Program({{0, 10}, {2048, 50}});
  tHostWaveOut& host = HostWaveOut();
  for (auto _ : state) {
    const uint64_t before = host.HeadersBegun();
    const auto start = std::chrono::steady_clock::now();
    int32_t id = -1;
    tPackageAudio().PlaySequence(beep, 0, id);
    while (host.HeadersBegun() == before) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) {
        state.SkipWithError("no audio output");
        return;
      }
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    // Let the beep go before the next one replaces it.
    SleepMilliseconds(20);
  }
}
BENCHMARK(BM_KeyBeepToFirstSamples)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
