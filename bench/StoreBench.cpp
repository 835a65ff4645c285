// The store file's costs: the start-up scan and load of a full 6 MB store,
// SaveAll of every settings slot, one compaction pass, one commit with its
// sync, and what a commit costs another thread that only allocates.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "StoreBenchSupport.h"
#include "kernel/Arena.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/RecordPayloads.h"
#include "storage/store/Persistant.h"
#include "storage/store/StoreLoader.h"

namespace {

const std::string& StorePath() {
  static const std::string path = MakeBenchStorePath("/tmp/storebenchXXXXXX");
  return path;
}

void FreshStore() { FreshBenchStore(StorePath()); }

void WriteSlot(int32_t id, int32_t slot, int32_t bytes, uint8_t value) {
  tPackedOptions options;
  for (int32_t i = 0; i < bytes; ++i) options.WriteUInt8(static_cast<uint8_t>(value + i));
  DataStorage.WriteObject(id, slot, options);
}

// About 3.5 MB of records: every settings slot the budget allows and
// waypoint records for the rest.
void FillStore() {
  FreshStore();
  for (int32_t id = 0; id < 200; ++id)
    for (int32_t slot = 0; slot < 10; ++slot) WriteSlot(id, slot, 400, static_cast<uint8_t>(id));
  DataStorage.SaveAll();
  tWaypointRecord waypoint;
  waypoint.Name = tString("Waypoint");
  for (int32_t slot = 0; PersistantStore.Remaining > 0x280000; slot = (slot + 1) % 3000) {
    int32_t offset = -1;
    if (WriteStoredWaypoint(slot, waypoint, offset) != 0) break;
  }
}

void BM_StartupScanOfAFullStore(benchmark::State& state) {
  FillStore();
  for (auto _ : state) {
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
  }
  state.SetBytesProcessed(state.iterations() * kStoreFileSize);
}
BENCHMARK(BM_StartupScanOfAFullStore)->Unit(benchmark::kMillisecond);

// The scan alone against a plain read of the same file (the baseline): Arg 1
// a full store, 0 an empty one. The scan reads the file into memory and
// parses it there.
void ScanOf(benchmark::State& state) {
  if (state.range(0))
    FillStore();
  else
    FreshStore();
  DataStorage.SaveAll();
  for (auto _ : state) {
    PersistantStore.ResetForTest();
    PersistantStore.CreateFile();
    benchmark::DoNotOptimize(Scan(nullptr).ValObjs);
  }
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  DataStorage.Start();
  state.SetBytesProcessed(state.iterations() * kStoreFileSize);
}

void BM_StoreScan(benchmark::State& state) { ScanOf(state); }
BENCHMARK(BM_StoreScan)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PreadOfTheStoreFile(benchmark::State& state) {
  FreshStore();
  std::vector<uint8_t> bytes(kStoreFileSize);
  for (auto _ : state) {
    const int fd = ::open(StorePath().c_str(), O_RDONLY);
    benchmark::DoNotOptimize(::pread(fd, bytes.data(), bytes.size(), 0));
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * kStoreFileSize);
}
BENCHMARK(BM_PreadOfTheStoreFile)->Unit(benchmark::kMillisecond);

void BM_SaveAllSettings(benchmark::State& state) {
  FreshStore();
  uint8_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    for (int32_t id = 0; id < 200; ++id) WriteSlot(id, 0, 64, round);
    if (PersistantStore.IsSpaceLow()) DataStorage.CompactNow(false);
    state.ResumeTiming();
    DataStorage.SaveAll();
  }
  state.counters["records"] = 200;
}
BENCHMARK(BM_SaveAllSettings)->Unit(benchmark::kMillisecond);

void BM_OneCompactionPass(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    FreshStore();
    // The oldest block full of live records, a quarter of the file deleted.
    for (int32_t id = 0; id < 200 && PersistantStore.NewDataAdd < kStoreBlockSize; ++id)
      for (int32_t slot = 0; slot < 2; ++slot) WriteSlot(id, slot, 300, 1);
    DataStorage.SaveAll();
    NuNumDeletedObjectsAreas = kStoreFileSize / 4 / kStoreUnit;
    DataStorage.Lock();
    state.ResumeTiming();
    CollectGarbage([](int32_t newOffset, int32_t type, int32_t oldOffset) {
      return DataStorage.IsRecordLive(newOffset, type, oldOffset);
    });
    state.PauseTiming();
    DataStorage.Unlock();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OneCompactionPass)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CommitWithSync(benchmark::State& state) {
  FreshStore();
  uint8_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteSlot(7, 0, static_cast<int32_t>(state.range(0)), ++round);
    if (PersistantStore.Remaining < 0x100000) {
      NuNumDeletedObjectsAreas = kStoreFileSize;
      DataStorage.CompactNow(false);
    }
    state.ResumeTiming();
    DataStorage.CommitObject(7, 0);
  }
}
BENCHMARK(BM_CommitWithSync)->Arg(16)->Arg(4000)->Unit(benchmark::kMicrosecond);

// One thread works for a second while another commits settings records
// (each with its sync) as fast as it can, as a save does while pages
// redraw; the counters give the worker's worst step, its 99.9th and 99.99th
// percentile and how many steps waited more than a millisecond. The first
// argument: 0 without the writer (the machine's own floor), 1 with it. The
// second: the step is an arena block allocated and freed (0), or the kernel
// lock entered and left, as a message send or the tick does (1).
void BM_WaitWhileCommitting(benchmark::State& state) {
  const bool writer = state.range(0) != 0;
  const bool kernelLock = state.range(1) != 0;
  FreshStore();
  ThreadsStarted = 1;  // locks live, as in the running program
  std::vector<float> waits;
  int64_t commits = 0;
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::atomic<int64_t> done{0};
    std::thread committer;
    if (writer)
      committer = std::thread([&] {
        uint8_t round = 0;
        while (!stop.load()) {
          WriteSlot(7, 0, 400, ++round);
          if (PersistantStore.Remaining < 0x100000) {
            NuNumDeletedObjectsAreas = kStoreFileSize;
            DataStorage.CompactNow(false);
          }
          DataStorage.CommitObject(7, 0);
          done.fetch_add(1);
        }
      });
    waits.clear();
    waits.reserve(1 << 24);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (auto now = std::chrono::steady_clock::now(); now < end;) {
      if (kernelLock) {
        EnterKernelLock();
        LeaveKernelLock();
      } else {
        FreeBlock(AllocateBlock(64));
      }
      const auto after = std::chrono::steady_clock::now();
      waits.push_back(std::chrono::duration<float, std::micro>(after - now).count());
      now = after;
    }
    stop = true;
    if (committer.joinable()) committer.join();
    commits += done.load();
  }
  ThreadsStarted = 0;
  std::sort(waits.begin(), waits.end());
  auto at = [&](size_t permyriad) {
    return waits.empty() ? 0.0 : double(waits[waits.size() * permyriad / 10000]);
  };
  state.counters["max_us"] = waits.empty() ? 0 : waits.back();
  state.counters["p999_us"] = at(9990);
  state.counters["p9999_us"] = at(9999);
  state.counters["over_1ms"] = double(waits.end() - std::upper_bound(waits.begin(), waits.end(), 1000.0f));
  state.counters["commits"] = static_cast<double>(commits);
}
BENCHMARK(BM_WaitWhileCommitting)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
