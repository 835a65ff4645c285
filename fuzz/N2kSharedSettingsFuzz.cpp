// The display node's shared settings and network events on any traffic,
// through the stack's parameter and event services with the node's own
// tables: sets and reports of every parameter row in the short (130845) and
// long (130846) forms with any group byte, counter and value, and events
// (130850) of every entry with any value, from a listed sender, with node
// steps (and what they leave for after the host lock) between them; every
// row is read back after each message. Nothing may crash or read past a
// buffer.
//
// Input: records of {kind, row, length, bytes...}; kind 0 the short form,
// 1 the long form, 2 an event, 3 steps.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kCalcData.h"
#include "n2k/Vekt2kEvents.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kParams.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"

namespace {

uint32_t FuzzNow = 100000;
uint32_t FuzzClock() { return FuzzNow; }
void NoAlarm(int32_t) {}
void NoAction(eNetworkAction, int32_t) {}

constexpr uint8_t kSender = 0x41;
constexpr uint8_t kMakers[2] = {0x41, 0x9F};

struct tSharedBus {
  CanHandle Peer;
  tSharedBus() {
    SetMillisecondSourceForTest(&FuzzClock);
    SetNmea2000AlarmSinkForTest(&NoAlarm);
    SetNetworkActionSinkForTest(&NoAction);
    tInProcessBus::Get().Reset();
    Peer = tInProcessBus::Get().OpenNode();
    tInProcessBus::Attach(tN2kStack::Process());
    GetVekt2kHost().Start();
    Steps(300);
    const uint8_t name[8] = {7, 0, 0x80, 0x11, 0, 150, 160, 0xC0};
    Frame(N2kPgnTo(kPgnAddressClaim, 255), name, 8);
    Steps(10);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      FuzzNow += 5;
      GetNmea2000Node()->Step();
      GetNmea2000Node()->AfterSteps();
    }
    CanFrame frame;
    while (tInProcessBus::Get().Receive(Peer, frame)) {}
  }
  void Frame(uint32_t pgnField, const uint8_t* data, size_t size) {
    CanFrame frame;
    frame.Identifier = N2kMakeIdentifier(6, pgnField, kSender);
    std::memset(frame.Data, 0xFF, 8);
    frame.Length = static_cast<uint8_t>(size < 8 ? size : 8);
    std::memcpy(frame.Data, data, frame.Length);
    tInProcessBus::Get().Send(Peer, frame);
  }
  void FastPacket(uint32_t pgn, const uint8_t* data, size_t size) {
    size_t at = 0;
    for (uint8_t counter = 0; counter == 0 || at < size; ++counter) {
      uint8_t bytes[8];
      std::memset(bytes, 0xFF, 8);
      bytes[0] = counter;
      uint8_t i = 1;
      if (counter == 0) bytes[i++] = static_cast<uint8_t>(size);
      for (; i < 8 && at < size; ++i) bytes[i] = data[at++];
      Frame(pgn, bytes, 8);
    }
  }
};

// {header, target, value byte, group, counter, code, key, operation}.
size_t ParameterHeader(uint8_t* out, int32_t row, const uint8_t* bytes, size_t length) {
  const N2kParamEntry& entry = kVekt2kParamTable[row];
  std::memcpy(out, kMakers, 2);
  out[2] = length > 0 ? bytes[0] : 255;
  out[3] = 255;
  out[4] = length > 1 ? bytes[1] : 1;
  out[5] = length > 2 ? bytes[2] : 0;
  out[6] = entry.Code;
  out[7] = static_cast<uint8_t>(entry.Key);
  out[8] = static_cast<uint8_t>(entry.Key >> 8);
  out[9] = length > 3 ? bytes[3] % 3 : 1;
  return 10;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tSharedBus bus;
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t kind = data[at] & 3;
    const int32_t row = data[at + 1] % kVekt2kParamCount;
    const size_t length = data[at + 2] < size - at - 3 ? data[at + 2] : size - at - 3;
    const uint8_t* bytes = data + at + 3;
    at += 3 + length;
    uint8_t message[223];
    std::memset(message, 0xFF, sizeof message);
    switch (kind) {
      case 0: {
        const size_t head = ParameterHeader(message, row, bytes, length);
        if (length > 4) std::memcpy(message + head, bytes + 4, length - 4 < 4 ? length - 4 : 4);
        bus.FastPacket(130845, message, 14);
        break;
      }
      case 1: {
        const size_t head = ParameterHeader(message, row, bytes, length);
        const size_t value = length > 4 ? (length - 4 < 212 ? length - 4 : 212) : 0;
        message[head] = static_cast<uint8_t>(value);
        if (value > 0) std::memcpy(message + head + 1, bytes + 4, value);
        bus.FastPacket(130846, message, head + 1 + value);
        break;
      }
      case 2: {
        const N2kEventEntry& entry = kVekt2kEventTable[data[at - length - 2] % kVekt2kEventCount];
        std::memcpy(message, kMakers, 2);
        message[2] = 255;
        message[3] = 255;
        message[4] = length > 0 ? bytes[0] : 1;
        message[5] = entry.Group;
        message[6] = static_cast<uint8_t>(entry.EventId);
        message[7] = static_cast<uint8_t>(entry.EventId >> 8);
        for (size_t i = 0; i < 4; ++i) message[8 + i] = length > i + 1 ? bytes[i + 1] : 0;
        bus.FastPacket(130850, message, 12);
        break;
      }
      default: bus.Steps(1 + data[at - length - 2] % 60); break;
    }
    bus.Steps(8);
    uint8_t value[256];
    for (int32_t p = 0; p < kVekt2kParamCount; ++p) GetNmea2000Params().GetParameter(p, value);
  }
  return 0;
}
