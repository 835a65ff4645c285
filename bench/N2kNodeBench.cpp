// The node's step at its busiest tick, when all seven jobs run (stack tick,
// bus check, transmit pass, device-list poll, calculated data, NAME changes,
// alarm checks), with 100 devices listed: the pages wait on the same host
// lock, so it should stay well below 100 µs. And a device look-up by NAME
// among 253 listed devices, as the pages and the source selection make it.
// The node is the program's, on the in-process bus. And the node's steps
// with nothing to send or receive, as a unit on a quiet bus runs them: one
// calculated-data period (51 steps, 255 ms of ticks) back to back and what
// follows the steps.

#include <benchmark/benchmark.h>

#include "device/ModelTable.h"
#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kStack.h"

namespace {

uint32_t Now = 100000;
uint32_t Clock() { return Now; }

tVekt2kName DeviceName(uint32_t n) { return {n | 140u << 21, 0xC0A09600}; }

// The node with `devices` other devices listed (claims from 1 up).
tVekt2k* NodeWithDevices(int devices, CanHandle& peer) {
  static tVekt2k* node = nullptr;
  static CanHandle handle = -1;
  if (node == nullptr) {
    SetProductName("/opt/units/Quillonex7");
    SetMillisecondSourceForTest(&Clock);
    tInProcessBus::Get().Reset();
    handle = tInProcessBus::Get().OpenNode();
    tInProcessBus::Attach(tN2kStack::Process());
    GetVekt2kHost().Start();
    node = GetNmea2000Node();
  }
  peer = handle;
  for (int i = node->DeviceList().Count() - 1; i < devices; ++i) {
    CanFrame frame;
    frame.Identifier =
        N2kMakeIdentifier(6, N2kPgnTo(kPgnAddressClaim, 255), static_cast<uint8_t>(1 + i % 251));
    frame.Length = 8;
    N2kNameBytes(DeviceName(static_cast<uint32_t>(i + 1)).Value(), frame.Data);
    tInProcessBus::Get().Send(handle, frame);
    for (int s = 0; s < 7; ++s) {
      Now += 5;
      node->Step();
    }
  }
  CanFrame frame;
  while (tInProcessBus::Get().Receive(handle, frame)) {}
  return node;
}

void BM_N2kNodeBusiestStep(benchmark::State& state) {
  CanHandle peer = -1;
  tVekt2k* node = NodeWithDevices(100, peer);
  CanFrame frame;
  for (auto _ : state) {
    node->MakeAllJobsDue();
    Now += 600;  // the poll's product-information request is due each time
    node->Step();
    node->AfterSteps();
    state.PauseTiming();
    while (tInProcessBus::Get().Receive(peer, frame)) {}
    state.ResumeTiming();
  }
  state.counters["devices"] = node->DeviceList().Count() - 1;
}
BENCHMARK(BM_N2kNodeBusiestStep)->Unit(benchmark::kMicrosecond);

void BM_N2kNodeQuietSteps(benchmark::State& state) {
  CanHandle peer = -1;
  tVekt2k* node = NodeWithDevices(3, peer);
  CanFrame frame;
  auto drain = [&] {
    while (tInProcessBus::Get().Receive(peer, frame)) {}
  };
  // Its claims and announcements made, and what they set going ended.
  for (int i = 0; i < 4000 && ActiveN2kStack().HasPendingWork(); ++i) {
    Now += 5;
    node->Step();
    node->AfterSteps();
    drain();
  }
  constexpr int kQuietBenchSteps = 51;
  for (auto _ : state) {
    for (int i = 0; i < kQuietBenchSteps; ++i) {
      Now += 5;
      GetVekt2kHost().Step();
    }
    node->AfterSteps();
    state.PauseTiming();
    drain();
    state.ResumeTiming();
  }
  state.counters["pending"] = ActiveN2kStack().HasPendingWork() ? 1 : 0;
  state.counters["per step"] = benchmark::Counter(double(state.iterations()) * kQuietBenchSteps,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_N2kNodeQuietSteps)->Unit(benchmark::kMicrosecond);

void BM_N2kNodeLookUp253(benchmark::State& state) {
  CanHandle peer = -1;
  tVekt2k* node = NodeWithDevices(253, peer);
  uint32_t n = 0;
  tVekt2kDeviceEntry entry;
  for (auto _ : state) {
    benchmark::DoNotOptimize(node->LookUpDevice(DeviceName(1 + n % 253), entry));
    ++n;
  }
  state.counters["devices"] = node->DeviceList().Count() - 1;
}
BENCHMARK(BM_N2kNodeLookUp253)->Unit(benchmark::kNanosecond);

}  // namespace
