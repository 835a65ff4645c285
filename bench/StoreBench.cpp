// The store file's costs: the start-up scan and load of a full 6 MB store,
// SaveAll of every settings slot, one compaction pass, and one commit with
// its sync.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "StoreBenchSupport.h"
#include "kernel/Serialize.h"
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

}  // namespace
