// The display services' tick (N2kStackTick) at the node's sizes: 75
// events, 121 parameters with 130 requests waiting, 23 data kinds and a
// selection pass collecting 20 candidates. It runs under the NMEA 2000 host
// lock every 35 ms; target below 50 us. The stack's own frame service runs
// between ticks, outside the measured time.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kServices.h"
#include "n2k/stack/N2kStack.h"
#include "n2k/stack/Services.h"

namespace {

constexpr int kEvents = 75;
constexpr int kParams = 121;
constexpr int kKinds = 23;
constexpr int kCandidates = 20;
constexpr uint8_t kPeerBase = 0x40;
// The data-kind codes that have a PGN to ask for.
constexpr uint8_t kCodes[kKinds] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                    12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 28};

// Not reset between runs: the library may call the benchmark function several times, and each new
// tBench carries on from the time reached.
uint32_t Now = 0;
uint32_t Clock() { return Now; }
uint8_t Counter(uint16_t param) { return static_cast<uint8_t>(param); }
// Fills only the first 8 of the 256 bytes, with the low byte of the parameter's index.
void Read(uint8_t buffer[256], uint16_t param) { std::memset(buffer, static_cast<int>(param), 8); }

struct tBench {
  tN2kStack Stack;
  CanHandle Peer = -1;
  N2kSourceDescriptor Own;
  // The three tables get their full size here and are not resized later, which keeps the data()
  // pointers given to the stack valid.
  std::vector<N2kEventEntry> Events = std::vector<N2kEventEntry>(kEvents);
  std::vector<N2kParamEntry> Params = std::vector<N2kParamEntry>(kParams);
  std::vector<N2kSourceSelEntry> Kinds = std::vector<N2kSourceSelEntry>(kKinds);

  tBench() {
    tInProcessBus::Get().Reset();
    Peer = tInProcessBus::Get().OpenNode();
    tInProcessBus::Attach(Stack);
    Stack.CanSetTimeHook(&Clock);
    Stack.Init();
    Own.Address = 10;
    const uint8_t name[8] = {0x00, 0x00, 0x80, 0x11, 0x00, 0x96, 0xA0, 0xC0};
    std::memcpy(Own.Name, name, 8);
    Stack.SetProductInfo(&Own, nullptr, 1);
    for (int i = 0; i < kEvents; ++i) {
      // Events 0 to 4 are group 28 with ids 250 to 254. The others spread over groups 1 to 7 with
      // their index as id: event 9 is group 3, id 9.
      Events[i].Group = static_cast<uint8_t>(i < 5 ? 28 : 1 + i % 7);
      Events[i].EventId = static_cast<uint32_t>(i < 5 ? 250 + i : i);
      Events[i].Mode = static_cast<uint8_t>(i % 4);
      Events[i].Enabled = 1;
    }
    for (int i = 0; i < kParams; ++i) {
      N2kParamEntry& p = Params[i];
      // The first 23 parameters are the source selections, and Kinds[i] refers to its parameter by
      // the same index i. The rest are ordinary ones: parameter 40 gets code 1, key 40 and the
      // owned mode, 41 gets code 2 and the shared mode.
      if (i < kKinds) {
        p.Code = kCodes[i];
        p.Key = kN2kParamSourceSelection;
        p.Mode = kN2kParamShared;
        p.Type = 8;
        Kinds[i] = {static_cast<uint16_t>(i), kN2kSelectAutomatic};
      } else {
        p.Code = static_cast<uint8_t>(1 + i % 20);
        p.Key = static_cast<uint32_t>(i);
        p.Mode = static_cast<uint8_t>(i % 2 == 0 ? kN2kParamOwnedAtAddress : kN2kParamShared);
        p.Type = 4;
      }
    }
    tN2kStackEntry entry(Stack);
    N2kParamsSetReadHook(&Counter);
    N2kParamsSetHook3(&Read);
    N2kEventsSetTable(Events.data(), kEvents);
    N2kParamsSetTable(Params.data(), kParams);
    N2kSourceSelSetTable(Kinds.data(), kKinds);
    N2kServicesInit();
  }
  void Frames() {
    Now += 35;
    Stack.TimerTick();
    Stack.BusCheck();
    CanFrame frame;
    while (tInProcessBus::Get().Receive(Peer, frame)) {}
  }
  // Keeps 130 requests waiting and a pass collecting 20 candidates.
  void TopUp() {
    tN2kStackEntry entry(Stack);
    tN2kServices& services = Stack.Services();
    // Asks for parameters 23 to 120 in turn, skipping the selections after each wrap to 0. Those
    // are 98 parameters, so 130 requests take more than one lap, and the same parameter must be
    // able to wait twice. The loop ends only through PendingCount() rising.
    for (uint16_t p = kKinds; services.PendingCount() < tN2kServices::kMostPending; p = (p + 1) % kParams)
      if (p >= kKinds) N2kParamsCommand(p, kPeerBase, 1);
    if (services.SelectionState() != 7) N2kSourceSelRun();
    N2kPositionRapid position{0x10000000, 0x10000000};
    for (uint8_t c = 0; c < kCandidates; ++c)
      N2kSourceSelPosition(&position, static_cast<uint8_t>(kPeerBase + c));
  }
};

void BM_N2kStackTick(benchmark::State& state) {
  tBench bench;
  // 80 rounds of 35 ms give the stack 2.8 s of its clock to claim address 10, which is checked
  // next.
  for (int i = 0; i < 80; ++i) {
    bench.Frames();
    bench.Stack.Services().Tick();
  }
  if (bench.Stack.GetClaimedAddress(0, 0) != 10) {
    state.SkipWithError("no address");
    return;
  }
  bench.TopUp();
  // Held through the whole loop, while TopUp() opens another entry on the same stack inside it, so
  // entries must be able to nest.
  tN2kStackEntry entry(bench.Stack);
  for (auto _ : state) {
    N2kStackTick();
    state.PauseTiming();
    bench.Frames();
    bench.TopUp();
    state.ResumeTiming();
  }
  // Read after the last TopUp(), so it shows the refilled load, not what a tick left over.
  state.counters["pending"] = bench.Stack.Services().PendingCount();
}
BENCHMARK(BM_N2kStackTick)->Unit(benchmark::kMicrosecond);

}  // namespace
