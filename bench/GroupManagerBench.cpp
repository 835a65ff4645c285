// The group manager's own work for a page of 30 windows (the fake factory
// makes each window at almost no cost): its layout read, slots, focus and
// the commands to every window. The budget is well under 1 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../tests/groups/FakeWindowFactory.h"
#include "StoreBenchSupport.h"
#include "groups/GroupManager.h"
#include "kernel/StartupFlags.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

void BM_OpenThirtyWindowPage(benchmark::State& state) {
  ThreadsStarted = 1;
  const std::string path = MakeBenchStorePath("/tmp/groupbenchXXXXXX");
  FreshBenchStore(path);
  tInterfaceDataStorage storage;
  int32_t mode = 2, entry = 0;
  for (int16_t i = 0; i < 30; ++i) {
    int16_t index = 0;
    storage.AddModeEntryWindow(mode, entry, tInt32Pair{0, 1000 + i},
                               tShortPair{int16_t(i % 6 * 133), int16_t(i / 6 * 96)}, tShortPair{133, 96},
                               tDeviceDataIdent(), index);
  }
  tFakeWindowFactory factory;
  tFakeFactoryScope scope(factory);
  tGroupManager& manager = tGroupManager::Global();
  manager.ResetForTest();
  manager.OpenGroupFromLayout(2, 0, 0);  // the screen and its canvas, once
  for (auto _ : state) {
    manager.OpenGroupFromLayout(2, 0, 0);
    state.PauseTiming();
    factory.ClearRecords();
    state.ResumeTiming();
  }
  state.counters["windows"] = manager.GroupWindowCount();
  manager.ResetForTest();
  std::remove(path.c_str());
}
BENCHMARK(BM_OpenThirtyWindowPage)->Unit(benchmark::kMicrosecond);

}  // namespace
