// A full bus of navigation data through the display node: 100 devices each
// sending position (129025), course and speed (129026), heading (127250)
// and environment (130310), from the frames through the stack's dispatch
// and the receive handlers to stored data values; items are frames per
// second on one core (the target is at least 100 x 1,700). And the page's
// path: the value of a selected bus item through the data values' lookup.
// The node is the program's, on the in-process bus.

#include <benchmark/benchmark.h>

#include <cstring>

#include "device/ModelTable.h"
#include "format/DataLookup.h"
#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kStack.h"

namespace {

uint32_t BusNow = 100000;
uint32_t BusClock() { return BusNow; }
constexpr int kDevices = 100;
// Frames handed over between two stack steps: well inside the stack's 64
// single-frame buffers.
constexpr int kBatch = 40;

tVekt2kName BusDevice(uint32_t n) { return {n | 140u << 21, 0xC0A09600}; }

tVekt2k* BusNode(CanHandle& peer) {
  static tVekt2k* node = nullptr;
  static CanHandle handle = -1;
  if (node == nullptr) {
    SetProductName("/opt/units/Quillonex7");
    SetMillisecondSourceForTest(&BusClock);
    tInProcessBus::Get().Reset();
    handle = tInProcessBus::Get().OpenNode();
    tInProcessBus::Attach(tN2kStack::Process());
    GetVekt2kHost().Start();
    node = GetNmea2000Node();
    for (int i = 0; i < kDevices; ++i) {
      CanFrame frame;
      frame.Identifier = N2kMakeIdentifier(6, N2kPgnTo(kPgnAddressClaim, 255), static_cast<uint8_t>(1 + i));
      frame.Length = 8;
      N2kNameBytes(BusDevice(static_cast<uint32_t>(i + 1)).Value(), frame.Data);
      tInProcessBus::Get().Send(handle, frame);
      for (int s = 0; s < 7; ++s) {
        BusNow += 5;
        node->Step();
      }
    }
    node->SetSelectedSource(kPositionSelection, BusDevice(7), 0);
  }
  peer = handle;
  CanFrame frame;
  while (tInProcessBus::Get().Receive(handle, frame)) {}
  return node;
}

CanFrame DataFrame(uint32_t pgn, uint8_t source, const uint8_t (&bytes)[8]) {
  CanFrame frame;
  frame.Identifier = N2kMakeIdentifier(2, pgn, source);
  frame.Length = 8;
  std::memcpy(frame.Data, bytes, 8);
  return frame;
}

// The node's bus check: the frame service reads what came, the dispatch
// calls the handlers.
void StackStep() {
  LockNmea2000Host();
  N2kBusCheck();
  UnlockNmea2000Host();
}

void BM_N2kBusDataToStoredValues(benchmark::State& state) {
  CanHandle peer = -1;
  BusNode(peer);
  constexpr uint8_t kPosition[8] = {0x80, 0x96, 0x98, 0x00, 0x80, 0x96, 0x98, 0x00};
  constexpr uint8_t kCogSog[8] = {0x00, 0xFC, 0x10, 0x27, 0xF4, 0x01, 0xFF, 0xFF};
  constexpr uint8_t kHeading[8] = {0x00, 0x10, 0x27, 0xFF, 0x7F, 0x64, 0x00, 0xFC};
  constexpr uint8_t kEnvironment[8] = {0x00, 0xC3, 0x73, 0xFF, 0xFF, 0xF5, 0x03, 0xFF};
  const CanFrame kinds[] = {DataFrame(129025, 0, kPosition), DataFrame(129026, 0, kCogSog),
                            DataFrame(127250, 0, kHeading), DataFrame(130310, 0, kEnvironment)};
  int64_t frames = 0;
  for (auto _ : state) {
    int inBatch = 0;
    for (int d = 0; d < kDevices; ++d) {
      for (CanFrame frame : kinds) {
        frame.Identifier = (frame.Identifier & ~0xFFu) | static_cast<uint32_t>(1 + d);
        tInProcessBus::Get().Send(peer, frame);
        if (++inBatch == kBatch) {
          StackStep();
          inBatch = 0;
        }
      }
    }
    StackStep();
    frames += kDevices * 4;
  }
  state.SetItemsProcessed(frames);
  // How many devices hold a heading: all of them when nothing was dropped.
  LockNmea2000Host();
  tDataSourceTable& table = GetNmea2000Node()->DataSources();
  tDataIdent heading;
  heading.DataType = 54;
  int holding = 0;
  for (int32_t i = 0; i < table.Count(); ++i) holding += table.At(i).Readings.Get(heading).IsValid() ? 1 : 0;
  UnlockNmea2000Host();
  state.counters["devices_with_heading"] = holding;
  CanFrame frame;
  while (tInProcessBus::Get().Receive(peer, frame)) {}
}
BENCHMARK(BM_N2kBusDataToStoredValues)->Unit(benchmark::kMillisecond);

void BM_N2kSelectedBusItemValue(benchmark::State& state) {
  CanHandle peer = -1;
  BusNode(peer);
  // Device 7 is the position source; its latitude is what the chart's data
  // box shows.
  const tDeviceDataIdent wanted(2, 0, true);
  double sum = 0;
  for (auto _ : state) sum += GetDataValue(wanted, true).Value;
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_N2kSelectedBusItemValue)->Unit(benchmark::kNanosecond);

}  // namespace
