// Read paths of the flash package's storage: sequential reading of a card
// file through the block cache against plain reads of the same file, reads
// that hit the cache, random seeks with a read at each, and the scan of a
// crowded card folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "kernel/PathsConfig.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/PosixDevice.h"

namespace {

constexpr int32_t kFileSize = 4 * 1024 * 1024;  // fits the cache (4 MB at full size)

struct tBenchCard {
  tBenchCard() {
    ThreadsStarted = 1;  // locks live, as in the running program
    char pattern[] = "/tmp/flashbench-XXXXXX";
    Root = ::mkdtemp(pattern);
    const std::string card = Root + "/card/";
    std::filesystem::create_directories(card);
    Path = card + "chart.da5";
    std::string bytes(kFileSize, '\0');
    for (int32_t i = 0; i < kFileSize; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    std::ofstream(Path, std::ios::binary).write(bytes.data(), kFileSize);
    for (int slot : {4, 5, 6})
      std::snprintf(GlobalPathsConfig.Slots[slot], kPathsSlotSize, "%s/empty/", Root.c_str());
    std::snprintf(GlobalPathsConfig.Slots[8], kPathsSlotSize, "%s", card.c_str());
    GetFlashStore().Start();
    tFileRead::FindFileIdByName(3, tString("chart.da5"), &FileId);
  }
  ~tBenchCard() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  std::string Root;
  std::string Path;
  int32_t FileId = -1;
};

tBenchCard& Card() {
  static tBenchCard card;
  return card;
}

// The whole file as 32-bit reads through a tFileRead on the cache.
uint32_t SumThroughStream(int32_t fileId) {
  tFileRead stream;
  stream.Open(fileId, true);
  uint32_t sum = 0;
  for (int32_t i = 0; i < kFileSize / 4; ++i) {
    uint32_t value = 0;
    stream.ReadUInt32(value);
    sum += value;
  }
  return sum;
}

// Baseline: the same file read with plain read calls of 4 bytes' worth at a
// time out of a 64 KB buffer, as a careful reader without the cache would.
void BM_PlainReadSequential(benchmark::State& state) {
  tBenchCard& card = Card();
  static uint8_t buffer[65536];
  for (auto _ : state) {
    const int fd = ::open(card.Path.c_str(), O_RDONLY);
    uint32_t sum = 0;
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
      for (ssize_t i = 0; i + 4 <= got; i += 4) {
        uint32_t value;
        std::memcpy(&value, buffer + i, 4);
        sum += value;
      }
    }
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_PlainReadSequential)->Unit(benchmark::kMillisecond);

// Sequential 32-bit reads through tFileRead; after the first pass every
// block comes from the cache.
void BM_FileReadSequential(benchmark::State& state) {
  tBenchCard& card = Card();
  for (auto _ : state) {
    benchmark::DoNotOptimize(SumThroughStream(card.FileId));
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_FileReadSequential)->Unit(benchmark::kMillisecond);

// Sequential reads when every block misses the cache: each pass starts from
// an empty table, so every 512 bytes open, seek, read and close the host
// file.
void BM_FileReadSequentialCold(benchmark::State& state) {
  tBenchCard& card = Card();
  for (auto _ : state) {
    state.PauseTiming();
    FlashCache().DropAll();
    state.ResumeTiming();
    benchmark::DoNotOptimize(SumThroughStream(card.FileId));
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_FileReadSequentialCold)->Unit(benchmark::kMillisecond);

// One cached block: a seek outside the stream's buffer served by the cache.
void BM_CacheHitRead(benchmark::State& state) {
  tBenchCard& card = Card();
  tFileRead stream;
  stream.Open(card.FileId, true);
  stream.Seek(4096);
  uint32_t value = 0;
  stream.ReadUInt32(value);
  for (auto _ : state) {
    stream.Seek(8192);
    stream.ReadUInt32(value);
    stream.Seek(4096);
    stream.ReadUInt32(value);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_CacheHitRead);

// Random seeks over the whole file with an 8-byte read at each.
void BM_RandomSeekRead(benchmark::State& state) {
  tBenchCard& card = Card();
  tFileRead stream;
  stream.Open(card.FileId, true);
  std::mt19937 random(42);
  std::uniform_int_distribution<int32_t> offsets(0, kFileSize - 8);
  for (auto _ : state) {
    stream.Seek(offsets(random));
    double value = 0;
    stream.ReadDouble(value);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomSeekRead);

}  // namespace

namespace {

// The card scan of a folder of 5,000 files (aim below 20 ms): each entry
// judged by its status alone, the first 1024 by name kept.
void BM_CardScan5000Files(benchmark::State& state) {
  char pattern[] = "/tmp/flashbench-scan-XXXXXX";
  const std::string folder = std::string(::mkdtemp(pattern)) + "/";
  for (int i = 0; i < 5000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Log%04d.sl2", (i * 7919) % 5000);
    std::ofstream(folder + name, std::ios::binary) << std::string(size_t(i % 97), 'x');
  }
  char saved[kPathsSlotSize];
  std::memcpy(saved, GlobalPathsConfig.Slots[4], kPathsSlotSize);
  std::snprintf(GlobalPathsConfig.Slots[4], kPathsSlotSize, "%s", folder.c_str());
  tRef<tDevice> device = CreateDevice(1, 7);
  for (auto _ : state) {
    device->Scan();
    benchmark::DoNotOptimize(device->IsValidFileIndex(1023));
  }
  if (!device->IsValidFileIndex(1023)) state.SkipWithError("the scan did not list 1024 files");
  std::memcpy(GlobalPathsConfig.Slots[4], saved, kPathsSlotSize);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  state.counters["files/s"] =
      benchmark::Counter(double(state.iterations()) * 5000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CardScan5000Files)->Unit(benchmark::kMillisecond);

}  // namespace
