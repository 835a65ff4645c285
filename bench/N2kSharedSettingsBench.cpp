// The shared settings and the simulator on the program's node: the
// announcement after one unit option changed (the group manager waits for
// it, and its comparison runs under the host lock: well below 200 µs), one
// simulator step (a whole instrument set published into the node's table),
// and the services' tick with the node's parameter and event tables
// installed (well below 50 µs).

#include <benchmark/benchmark.h>

#include <cstdio>

#include "device/ModelTable.h"
#include "format/Units.h"
#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kMFD.h"
#include "n2k/Vekt2kParams.h"
#include "n2k/Vekt2kSimulator.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kServices.h"
#include "n2k/stack/N2kStack.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"

namespace {

uint32_t Now = 100000;
uint32_t Clock() { return Now; }

CanHandle Peer = -1;

tVekt2kMFD* Node() {
  static tVekt2kMFD* node = nullptr;
  if (node == nullptr) {
    tPersistant::SetFileName("/dev/shm/n2ksharedbench.dat");
    std::remove("/dev/shm/n2ksharedbench.dat");
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
    SetProductName("/opt/units/Quillonex7");
    SetMillisecondSourceForTest(&Clock);
    tInProcessBus::Get().Reset();
    Peer = tInProcessBus::Get().OpenNode();
    tInProcessBus::Attach(tN2kStack::Process());
    GetVekt2kHost().Start();
    node = GetNmea2000MfdNode();
  }
  return node;
}

// Lets the stack send what is queued, so the pending list never fills.
void Drain(tVekt2k* node) {
  for (int i = 0; i < 80; ++i) {
    Now += 5;
    node->Step();
    node->AfterSteps();
  }
  CanFrame frame;
  while (tInProcessBus::Get().Receive(Peer, frame)) {}
}

void BM_N2kPublishChangesAfterOneOption(benchmark::State& state) {
  tVekt2kMFD* node = Node();
  tVekt2kParams& params = GetNmea2000Params();
  tUnitOptions units;
  LoadUnitOptions(units);
  const int32_t before = params.PublishedCount();
  for (auto _ : state) {
    state.PauseTiming();
    units.S[kSpeedSelector] = units.S[kSpeedSelector] == 0 ? 2 : 0;
    SaveUnitOptions(units);
    state.ResumeTiming();
    params.PublishChanges();
    state.PauseTiming();
    Drain(node);
    state.ResumeTiming();
  }
  state.counters["announced"] =
      benchmark::Counter(params.PublishedCount() - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_N2kPublishChangesAfterOneOption)->Unit(benchmark::kMicrosecond);

void BM_N2kSimulatorStep(benchmark::State& state) {
  tVekt2kMFD* node = Node();
  node->EnableSimulatorSource();
  tVekt2kSimulator* simulator = node->Simulator();
  for (auto _ : state) {
    Now += 1000;
    tNmea2000HostScope lock;
    simulator->Step();
  }
}
BENCHMARK(BM_N2kSimulatorStep)->Unit(benchmark::kMicrosecond);

void BM_N2kStackTickWithTheNodesTables(benchmark::State& state) {
  tVekt2kMFD* node = Node();
  Drain(node);
  for (auto _ : state) {
    Now += 5;
    tNmea2000HostScope lock;
    N2kStackTick();
  }
}
BENCHMARK(BM_N2kStackTickWithTheNodesTables)->Unit(benchmark::kMicrosecond);

}  // namespace
