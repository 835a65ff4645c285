// The factory reset on a full store: every settings id in use with four
// slots of 200 bytes, all committed, before each reset.

#include <benchmark/benchmark.h>

#include "StoreBenchSupport.h"
#include "device/ModelTable.h"
#include "groups/FactoryReset.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/SettingsIds.h"

namespace {

constexpr int32_t kSlotsPerId = 4;
constexpr int32_t kRecordBytes = 200;

void FillStore() {
  tInterfaceDataStorage storage;
  for (int32_t id = 0; id < kSettingsIdCount; ++id)
    for (int32_t slot = 0; slot < kSlotsPerId; ++slot) {
      tPackedOptions record;
      for (int32_t n = 0; n < kRecordBytes; ++n) record.WriteUInt8(uint8_t(id + n));
      int32_t key = id;
      storage.WriteObject(key, slot, record);
    }
  storage.SaveAll();
}

void BM_FactoryResetOnAFullStore(benchmark::State& state) {
  SetProductName("Velto-5");
  const std::string path = MakeBenchStorePath("/tmp/resetbenchXXXXXX");
  for (auto _ : state) {
    state.PauseTiming();
    FreshBenchStore(path);
    FillStore();
    state.ResumeTiming();
    ResetToFactoryDefaults();
  }
  unlink(path.c_str());
}
BENCHMARK(BM_FactoryResetOnAFullStore)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
