// The log replay as the unit runs it: the demo log replayed through
// ReplayStep, the scroll step and one display view, against the log's own
// rate (a frame a second); the column decoder per 1920-cell frame; the
// resident memory after 100 000 steps, which stays flat (one frame held,
// never the file); and a 1 GB log through a whole pass and its loop, where
// no step may hold the package lock (under which the sonar pages draw) for
// long.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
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

// The demo log, opened as the unit opens a log.
void OpenDemoLog() {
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
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The calling thread's processor time: a step the machine's load preempted
// is long in wall time only.
double ThreadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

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
    OpenDemoLog();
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

// A 1 GB log of the demo's frames over and over, written in /tmp by the log
// writer: its open, then every step of a whole pass, the loop and a few
// steps more, each timed as the package lock is held for it (ReplayStep
// holds it throughout), in wall time and in the thread's processor time,
// and apart the longest of the steps that also walked some of the index.
// The steps' messages are taken from the mailbox, not handled: the scroll
// step is the same for any log.
void BM_ReplayLoopOf1GBLog(benchmark::State& state) {
  tReplayBench& bench = Setup();
  char name[] = "/tmp/sonarloopbenchXXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) std::abort();
  close(fd);
  const int64_t size = int64_t(1) << 30;
  const uint16_t length = uint16_t(Sl2FrameLength(kSyntheticCells));
  if (!WriteLargeSl2Log(name, DemoSonarFrames(), length, size)) {
    unlink(name);
    state.SkipWithError("the 1 GB log could not be written in /tmp");
    return;
  }
  // On the disk before the pass: a log is replayed long after it was
  // written, not while its gigabyte is being flushed.
  const int written = open(name, O_RDONLY);
  if (written >= 0) {
    fsync(written);
    close(written);
  }
  for (auto _ : state) {
    const auto opening = std::chrono::steady_clock::now();
    int32_t builds = 0;
    {
      tLockScope lock(Sonar().Lock());
      Sonar().Replay().OpenHandle(PosixOpen(name, O_RDONLY), tString("Loop.sl2"));
      builds = Sonar().Replay().IndexBuilds();
    }
    const double open = MillisecondsSince(opening);
    // The open handle keeps the file: a run that stops leaves no gigabyte.
    unlink(name);
    double longest = 0.0, longestCpu = 0.0, longestIndexing = 0.0, loopStep = -1.0;
    int64_t steps = 0, after = -1, over20 = 0;
    bool indexing = true;
    while (after < 100) {
      if (indexing) {
        tLockScope lock(Sonar().Lock());
        indexing = !Sonar().Replay().IndexComplete();
      }
      const auto start = std::chrono::steady_clock::now();
      const double cpu = ThreadMilliseconds();
      Sonar().ReplayStep(0, 0);
      const double heldCpu = ThreadMilliseconds() - cpu;
      const double held = MillisecondsSince(start);
      longest = std::max(longest, held);
      longestCpu = std::max(longestCpu, heldCpu);
      if (indexing) longestIndexing = std::max(longestIndexing, held);
      over20 += held > 20.0 ? 1 : 0;
      ++steps;
      tMessageRef message;
      while (bench.Own.QueueCount() > 0 && bench.Own.Receive(&message) == kMailOk) {}
      if (after >= 0) {
        ++after;
      } else {
        tLockScope lock(Sonar().Lock());
        if (Sonar().Replay().NextFrame() == 0 && steps > 1) {
          loopStep = held;
          after = 0;
        }
      }
    }
    tLockScope lock(Sonar().Lock());
    state.counters["open_ms"] = open;
    state.counters["longest_step_ms"] = longest;
    state.counters["longest_step_cpu_ms"] = longestCpu;
    state.counters["longest_indexing_step_ms"] = longestIndexing;
    state.counters["steps_over_20ms"] = double(over20);
    state.counters["loop_step_ms"] = loopStep;
    state.counters["steps"] = double(steps);
    state.counters["frames"] = double(Sonar().Replay().FrameCount());
    state.counters["index_builds_after_open"] = double(Sonar().Replay().IndexBuilds() - builds);
  }
  OpenDemoLog();
}
BENCHMARK(BM_ReplayLoopOf1GBLog)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
