// The NMEA 2000 stack under load. The frame service (read, classify,
// assemble fast packets, dispatch) against a full 250 kbit/s bus of about
// 1,700 frames per second: the x_full_bus counter says how many such buses
// one core keeps up with. And a claim storm of 50 units at one address at
// the node's 35 ms tick: the bus time until every unit holds an address of
// its own, and the busiest second's load. And a flood of fast-packet first
// frames from 200 senders that never finish their messages.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"

namespace {

constexpr double kFullBusFramesPerSecond = 1700.0;
uint32_t Now = 0;
uint32_t Clock() { return Now; }

uint64_t Handled = 0;
void Count(N2kMsg* message) { Handled += message->Length; }

struct tUnit {
  std::unique_ptr<tN2kStack> Stack = std::make_unique<tN2kStack>();
  N2kSourceDescriptor Descriptor;
  tUnit(uint32_t unique, uint8_t address) {
    tInProcessBus::Attach(*Stack);
    Stack->CanSetTimeHook(&Clock);
    Stack->Init();
    Descriptor.Address = address;
    N2kNameFields fields{unique, 140, 0, 0, 150, 80, 0, 4, 1};
    N2kJoinName(fields, Descriptor.Name);
    Stack->SetProductInfo(&Descriptor, nullptr, 1);
  }
  void Step() {
    Stack->TimerTick();
    Stack->BusCheck();
  }
};

CanFrame Frame(uint32_t pgn, uint8_t source, uint8_t first) {
  CanFrame frame;
  frame.Identifier = N2kMakeIdentifier(3, pgn, source);
  frame.Length = 8;
  for (uint8_t i = 0; i < 8; ++i) frame.Data[i] = static_cast<uint8_t>(first + i);
  return frame;
}

// A bus mix: per 20 frames, 10 single frames of a handled PGN, 3 fast
// packets of 3 frames, and a frame of a PGN nobody handles.
std::vector<CanFrame> Traffic() {
  std::vector<CanFrame> frames;
  for (uint8_t sender = 20; sender < 23; ++sender) {
    for (int i = 0; i < 10; ++i) frames.push_back(Frame(130311, sender, static_cast<uint8_t>(i)));
    for (uint8_t sequence = 0; sequence < 3; ++sequence) {
      CanFrame first = Frame(129029, sender, 0);
      first.Data[0] = static_cast<uint8_t>(sequence << 5);
      first.Data[1] = 20;
      frames.push_back(first);
      for (uint8_t counter = 1; counter <= 2; ++counter) {
        CanFrame next = Frame(129029, sender, counter);
        next.Data[0] = static_cast<uint8_t>(sequence << 5 | counter);
        frames.push_back(next);
      }
    }
    frames.push_back(Frame(130900, sender, 0));
  }
  return frames;  // 60 frames: fewer than the 64 single-frame buffers
}

void BM_N2kFrameService(benchmark::State& state) {
  tInProcessBus& bus = tInProcessBus::Get();
  bus.Reset();
  Now = 0;
  const CanHandle devices = bus.OpenNode();
  tUnit unit(0x100, 10);
  N2kReceiveHandler single{0, &Count};
  N2kReceiveHandler fast{0, &Count};
  unit.Stack->RegisterReceive(0, 130311, kN2kSingleFrame, &single);
  unit.Stack->RegisterReceive(0, 129029, 0, &fast);
  // The senders claim first, so the table knows them.
  for (uint8_t sender = 20; sender < 23; ++sender) {
    CanFrame claim = Frame(N2kPgnTo(kPgnAddressClaim, 255), sender, sender);
    claim.Identifier = N2kMakeIdentifier(6, N2kPgnTo(kPgnAddressClaim, 255), sender);
    bus.Send(devices, claim);
  }
  for (int i = 0; i < 40; ++i) {
    Now += 35;
    unit.Step();
  }
  const std::vector<CanFrame> traffic = Traffic();
  uint64_t frames = 0;
  Handled = 0;
  for (auto _ : state) {
    for (const CanFrame& frame : traffic) bus.Send(devices, frame);
    unit.Stack->BusCheck();
    frames += traffic.size();
    CanFrame drained;
    while (bus.Receive(devices, drained)) {}
  }
  state.SetItemsProcessed(static_cast<int64_t>(frames));
  // Bytes the handlers received per frame read: 7 when every message of the
  // mix arrived (30 single frames of 8 bytes, 9 fast packets of 20 bytes).
  state.counters["bytes_per_frame"] =
      frames != 0 ? static_cast<double>(Handled) / static_cast<double>(frames) : 0;
  state.counters["x_full_bus"] =
      benchmark::Counter(static_cast<double>(frames) / kFullBusFramesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_N2kFrameService);

// The worst case of fast-packet reception: 200 senders that each start a
// 223-byte message and never finish it, so every frame is a first frame
// that finds the receptions' share of the pool full and makes one give way.
void BM_N2kFastPacketFlood(benchmark::State& state) {
  tInProcessBus& bus = tInProcessBus::Get();
  bus.Reset();
  Now = 0;
  const CanHandle devices = bus.OpenNode();
  tUnit unit(0x100, 250);
  N2kReceiveHandler fast{0, &Count};
  unit.Stack->RegisterReceive(0, 129029, 0, &fast);
  for (int i = 0; i < 40; ++i) {
    Now += 35;
    unit.Step();
  }
  std::vector<CanFrame> flood;
  for (int sender = 0; sender < 200; ++sender) {
    CanFrame first = Frame(129029, static_cast<uint8_t>(sender), 0);
    first.Data[0] = 0;
    first.Data[1] = 223;
    flood.push_back(first);
  }
  uint64_t frames = 0;
  for (auto _ : state) {
    for (const CanFrame& frame : flood) bus.Send(devices, frame);
    unit.Stack->BusCheck();
    frames += flood.size();
    CanFrame drained;
    while (bus.Receive(devices, drained)) {}
  }
  state.SetItemsProcessed(static_cast<int64_t>(frames));
  state.counters["free_fast_buffers"] = unit.Stack->FreeBuffers(kN2kFastPacket);
  state.counters["x_full_bus"] =
      benchmark::Counter(static_cast<double>(frames) / kFullBusFramesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_N2kFastPacketFlood);

void BM_N2kClaimStorm50(benchmark::State& state) {
  double settleMs = 0;
  double peakLoad = 0;
  for (auto _ : state) {
    tInProcessBus& bus = tInProcessBus::Get();
    bus.Reset();
    Now = 0;
    bus.RecordTimes(&Clock);
    std::vector<std::unique_ptr<tUnit>> units;
    for (uint32_t i = 0; i < 50; ++i) units.push_back(std::make_unique<tUnit>(1000 + (i * 37) % 50, 128));
    uint32_t settled = 0;
    for (int tick = 0; tick < 1000 && settled == 0; ++tick) {
      Now += 35;
      for (auto& unit : units) unit->Step();
      bool done = true;
      for (auto& unit : units) done &= unit->Stack->GetClaimedAddress(0, 0) <= kN2kLastAddress;
      if (done) settled = Now;
    }
    settleMs = settled;
    // The busiest second of bus time.
    const std::vector<uint32_t>& times = bus.WriteTimes();
    size_t most = 0;
    for (size_t first = 0, last = 0; last < times.size(); ++last) {
      while (times[last] - times[first] >= 1000) ++first;
      most = std::max(most, last - first + 1);
    }
    peakLoad = 100.0 * static_cast<double>(most) / kFullBusFramesPerSecond;
  }
  state.counters["settle_ms"] = settleMs;
  state.counters["peak_load_pct"] = peakLoad;
}
BENCHMARK(BM_N2kClaimStorm50)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
