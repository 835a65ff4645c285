// The log replay as the unit runs it: the demo log replayed through
// ReplayStep, the scroll step and one display view, against the log's own
// rate (a frame a second); the column decoder per 1920-cell frame; and the
// resident memory after 100 000 steps, which stays flat (one frame held,
// never the file).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "SonarLogWriter.h"
#include "StoreBenchSupport.h"
#include "kernel/HostFile.h"
#include "kernel/Mailbox.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarMessages.h"
#include "sonar/log/SonarLogReplay.h"
#include "sonar/log/WaveletCodec.h"

namespace {

int64_t ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    int64_t value = 0;
    if (key == "VmRSS:" && status >> value) return value;
  }
  return -1;
}

struct tReplayBench {
  tMailbox Own;
  tResourceID Display;
};

tReplayBench& Setup() {
  static tReplayBench* bench = [] {
    static const std::string path = MakeBenchStorePath("/tmp/sonarreplaybenchXXXXXX");
    FreshBenchStore(path);
    ThreadsStarted = 1;
    auto* made = new tReplayBench;
    tResourceID data;
    Sonar().CreateChart({1547, 1920}, 2, true, 0, 0, 0, 0, 0, 0, data);
    Sonar().CreateChart({757, 455}, 2, false, 0, 0, 0, 0, 0, 0, made->Display);
    Sonar().SetOwnAddress(made->Own.Address());
    // The demo log, opened as the unit opens a log.
    char name[] = "/tmp/sonarreplaylogXXXXXX";
    const int fd = mkstemp(name);
    const std::vector<uint8_t> log = WriteDemoSonarLog();
    if (fd < 0 || write(fd, log.data(), log.size()) != ssize_t(log.size())) std::abort();
    close(fd);
    {
      tLockScope lock(Sonar().Lock());
      Sonar().Replay().OpenHandle(PosixOpen(name, O_RDONLY), tString("DemoChart.sl2"));
    }
    unlink(name);
    Sonar().SetReplayActive(true);
    return made;
  }();
  return *bench;
}

// One replayed frame: the step, then the Sonar task's handling of what it
// posted (the values and the scroll into the views).
void OneFrame(tReplayBench& bench) {
  Sonar().ReplayStep(0, 0);
  tMessageRef message;
  while (bench.Own.QueueCount() > 0 && bench.Own.Receive(&message) == kMailOk) Sonar().HandleMessage(message);
}

void BM_ReplayFrame(benchmark::State& state) {
  tReplayBench& bench = Setup();
  for (auto _ : state) OneFrame(bench);
  // The log runs a frame a second: this many times real time.
  state.counters["x_real_time"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayFrame)->Unit(benchmark::kMicrosecond);

void BM_DecodeSonarColumn(benchmark::State& state) {
  std::vector<int32_t> values(2048, 0);
  for (int32_t i = 0; i < 2048; ++i)
    values[size_t(i)] = (i < 80 ? 200 : i > 1300 ? 230 - (i - 1300) / 8 : 10) << 8;
  std::vector<uint8_t> coded(1200 + 64);
  tReadStream writer(coded.data(), int32_t(coded.size()));
  EncodeSonarColumn(values.data(), 2048, 1200, writer);
  std::vector<uint8_t> cells;
  for (auto _ : state) {
    tReadStream reader(coded.data(), 1200);
    DecodeSonarColumn(reader, 1200, 1920, cells);
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_DecodeSonarColumn)->Unit(benchmark::kMicrosecond);

void BM_ReplayMemoryOver100000Steps(benchmark::State& state) {
  tReplayBench& bench = Setup();
  for (auto _ : state) {
    for (int32_t i = 0; i < 1000; ++i) OneFrame(bench);
    const int64_t before = ResidentKilobytes();
    for (int32_t i = 0; i < 100000; ++i) OneFrame(bench);
    const int64_t after = ResidentKilobytes();
    state.counters["rss_before_kb"] = double(before);
    state.counters["rss_growth_kb"] = double(after - before);
  }
}
BENCHMARK(BM_ReplayMemoryOver100000Steps)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
