// The display node's data handlers on any traffic, through the stack's
// dispatch: every PGN it takes (navigation, environment, the makers'
// temperature, backlight and production test, satellites in view and
// waypoint lists) with lengths 0..223, from a listed sender that is also
// the selected position source, with node steps between them; and the
// production-test request decoder alone. Nothing may crash or read past a
// message.
//
// Input: records of {kind, selector, length, bytes...}; the selector picks
// the PGN of the kind (0 a single frame, 1 a fast packet), 2 decodes a
// request, 3 runs steps.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kAte.h"
#include "n2k/Vekt2kCalcData.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"

namespace {

uint32_t FuzzNow = 100000;
uint32_t FuzzClock() { return FuzzNow; }
void NoAlarm(int32_t) {}

constexpr uint32_t kSinglePgns[] = {127250, 127251, 128259, 129025, 129026, 129539,
                                    130310, 130311, 130312, 65285,  65291};
constexpr uint32_t kFastPgns[] = {129029, 129540, 130074, 130818};
constexpr uint8_t kSender = 0x40;

struct tDataBus {
  CanHandle Peer;
  tDataBus() {
    SetMillisecondSourceForTest(&FuzzClock);
    SetNmea2000AlarmSinkForTest(&NoAlarm);
    tInProcessBus::Get().Reset();
    Peer = tInProcessBus::Get().OpenNode();
    tInProcessBus::Attach(tN2kStack::Process());
    GetVekt2kHost().Start();
    Steps(300);
    const uint8_t name[8] = {9, 0, 0x80, 0x11, 0, 150, 160, 0xC0};
    Frame(N2kPgnTo(kPgnAddressClaim, 255), kSender, name, 8);
    Steps(10);
    GetNmea2000Node()->SetSelectedSource(kPositionSelection, tVekt2kName::Of(N2kNameValue(name)), 0);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      FuzzNow += 5;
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
  static tDataBus bus;
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t kind = data[at] & 3;
    const uint8_t selector = data[at + 1];
    const size_t length = data[at + 2] < size - at - 3 ? data[at + 2] : size - at - 3;
    const uint8_t* bytes = data + at + 3;
    at += 3 + length;
    switch (kind) {
      case 0: bus.Frame(kSinglePgns[selector % std::size(kSinglePgns)], kSender, bytes, length); break;
      case 1:
        bus.FastPacket(kFastPgns[selector % std::size(kFastPgns)], kSender, bytes,
                       length > 223 ? 223 : length);
        break;
      case 2: {
        N2kMsg message;
        uint8_t copy[223];
        message.Length = static_cast<uint16_t>(length > 223 ? 223 : length);
        std::memcpy(copy, bytes, message.Length);
        message.Data = copy;
        tAteRequest request;
        DecodeAteRequest(message, request);
        break;
      }
      default: bus.Steps(1 + selector % 60); break;
    }
    bus.Steps(8);
  }
  return 0;
}
