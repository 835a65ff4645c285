// A device asks the unit for its product information (an ISO request for
// PGN 126996); the unit answers on its own schedule: one node step per
// 5 ms, the port service every seventh. bus_ms_mean and bus_ms_worst: bus
// time from the request's first bit to the answer's last frame at the
// requester, over requests arriving at every step of the schedule, with the
// frames' time on a 250 kbit/s wire (target: below 100 ms). The time per
// iteration is the CPU of the node's steps from the request to the answer.
// The node is the program's, on the in-process bus.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "device/ModelTable.h"
#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"

namespace {

constexpr uint32_t kStepMs = 5;
constexpr uint8_t kRequester = 0x10;
// An extended frame of 8 bytes with typical stuffing and the gap after it.
constexpr double kFrameMs = 135.0 / 250.0;
// The product information takes 20 frames; the last has counter 19.
constexpr uint8_t kLastCounter = 19;

uint32_t Now = 0;
uint32_t Clock() { return Now; }

CanFrame Frame(uint32_t pgnField, std::initializer_list<uint8_t> bytes) {
  CanFrame frame;
  frame.Identifier = N2kMakeIdentifier(6, pgnField, kRequester);
  frame.Length = static_cast<uint8_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), frame.Data);
  return frame;
}

tVekt2k* StartNode(CanHandle& requester) {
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
    // The requester claims its address, so the unit knows it.
    tInProcessBus::Get().Send(handle,
                              Frame(N2kPgnTo(kPgnAddressClaim, kN2kGlobal), {1, 2, 3, 4, 5, 6, 7, 8}));
    for (int i = 0; i < 400; ++i) {
      Now += kStepMs;
      node->Step();
    }
  }
  requester = handle;
  return node;
}

void BM_N2kProductInformationRequest(benchmark::State& state) {
  CanHandle requester = -1;
  tVekt2k* node = StartNode(requester);
  if (node == nullptr || node->GetOwnAddress(0) > kN2kLastAddress) {
    state.SkipWithError("the node did not claim its address");
    return;
  }
  tInProcessBus& bus = tInProcessBus::Get();
  std::vector<double> latencies;
  int phase = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Arrive at another step of the schedule each time.
    for (int i = 0; i < phase; ++i) {
      Now += kStepMs;
      node->Step();
    }
    phase = (phase + 1) % 7;
    CanFrame frame;
    while (bus.Receive(requester, frame)) {}
    const uint32_t asked = Now;
    bus.Send(requester, Frame(N2kPgnTo(kPgnIsoRequest, kN2kGlobal), {0x14, 0xF0, 0x01}));
    state.ResumeTiming();
    uint32_t answered = 0;
    for (int step = 0; step < 100 && answered == 0; ++step) {
      Now += kStepMs;
      node->Step();
      while (bus.Receive(requester, frame))
        if (N2kPgnOfField(N2kPgnField(frame.Identifier)) == 126996 && (frame.Data[0] & 0x1F) == kLastCounter)
          answered = Now;
    }
    state.PauseTiming();
    if (answered == 0) {
      state.SkipWithError("no answer");
      break;
    }
    // The request's frame and the answer's 20 frames take their time on the wire.
    latencies.push_back(answered - asked + kFrameMs * (1 + kLastCounter + 1));
    state.ResumeTiming();
  }
  if (latencies.empty()) return;
  double sum = 0;
  for (double latency : latencies) sum += latency;
  state.counters["bus_ms_mean"] = sum / static_cast<double>(latencies.size());
  state.counters["bus_ms_worst"] = *std::max_element(latencies.begin(), latencies.end());
}
BENCHMARK(BM_N2kProductInformationRequest)->Unit(benchmark::kMicrosecond);

}  // namespace
