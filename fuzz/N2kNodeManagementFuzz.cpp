// The node's management handlers on any traffic, through the stack's
// dispatch: address claims (up to 253 claimers at once, NAMEs from the
// input), product information, group functions (requests, NAME commands,
// acknowledgements) to the unit or elsewhere, the makers' 65293 and depth
// messages, with node steps between them; and the display text of any
// product-information field. Nothing may crash or read past a message.
//
// Input: records of {kind, address, length, bytes...}; kind 0 claim, 1
// product information, 2 group function to the unit, 3 to another address,
// 4 65293, 5 128267, 6 steps, 7 a text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"

namespace {

uint32_t Now = 100000;
uint32_t Clock() { return Now; }

struct tBus {
  CanHandle Peer;
  tBus() {
    SetMillisecondSourceForTest(&Clock);
    tInProcessBus::Get().Reset();
    Peer = tInProcessBus::Get().OpenNode();
    tInProcessBus::Attach(tN2kStack::Process());
    GetVekt2kHost().Start();
    Steps(300);
  }
  // Node steps; what the unit sent is dropped.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      Now += 5;
      GetNmea2000Node()->Step();
    }
    CanFrame frame;
    while (tInProcessBus::Get().Receive(Peer, frame)) {}
  }
  void Frame(uint32_t pgnField, uint8_t source, const uint8_t* data, size_t size) {
    CanFrame frame;
    frame.Identifier = N2kMakeIdentifier(6, pgnField, source);
    std::memset(frame.Data, 0xFF, 8);
    frame.Length = static_cast<uint8_t>(size < 8 ? size : 8);
    std::memcpy(frame.Data, data, frame.Length);
    tInProcessBus::Get().Send(Peer, frame);
  }
  void FastPacket(uint32_t pgnField, uint8_t source, const uint8_t* data, size_t size) {
    size_t at = 0;
    for (uint8_t counter = 0; counter == 0 || at < size; ++counter) {
      uint8_t bytes[8];
      std::memset(bytes, 0xFF, 8);
      bytes[0] = counter;
      uint8_t i = 1;
      if (counter == 0) bytes[i++] = static_cast<uint8_t>(size);
      for (; i < 8 && at < size; ++i) bytes[i] = data[at++];
      Frame(pgnField, source, bytes, 8);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tBus bus;
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t kind = data[at] & 7;
    const uint8_t address = data[at + 1];
    const size_t length = data[at + 2] < size - at - 3 ? data[at + 2] : size - at - 3;
    const uint8_t* bytes = data + at + 3;
    at += 3 + length;
    const uint8_t source = address % 253;
    switch (kind) {
      case 0: {
        // The claimers: as many addresses as the length says, NAMEs from
        // two bytes so that the list stays bounded.
        for (size_t i = 0; i < 253 && i < length * 8; ++i) {
          uint8_t name[8] = {uint8_t(i), bytes[i % (length ? length : 1)], 0x60, 0x11, 0, 150, 160, 0xC0};
          if (length == 0) name[1] = 0;
          bus.Frame(N2kPgnTo(kPgnAddressClaim, 255), static_cast<uint8_t>(1 + i % 252), name, 8);
        }
        break;
      }
      case 1: bus.FastPacket(kPgnProductInformation, source, bytes, length > 223 ? 223 : length); break;
      case 2:
        bus.FastPacket(N2kPgnTo(kPgnGroupFunction, 0), source, bytes, length > 223 ? 223 : length);
        break;
      case 3:
        bus.FastPacket(N2kPgnTo(kPgnGroupFunction, address), 7, bytes, length > 223 ? 223 : length);
        break;
      case 4: bus.Frame(65293, source, bytes, length); break;
      case 5: bus.Frame(128267, source, bytes, length); break;
      case 6: bus.Steps(1 + address % 40); break;
      default: {
        uint8_t field[32];
        std::memset(field, 0, sizeof field);
        std::memcpy(field, bytes, length < 32 ? length : 32);
        tVekt2k::CleanDeviceText(field, address % 32, 32 - address % 32);
        break;
      }
    }
    bus.Steps(3);
  }
  bus.Steps(30);
  return 0;
}
