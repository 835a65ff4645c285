// The ISO transport protocol both ways against a peer that says anything:
// the stack sends a message to the peer (or to everybody) while the peer
// answers with any connection management and data frames and starts
// transfers of its own, group functions among them (the PGN named with
// destination byte 0 or 255), which the stack answers. Every send ends with
// 0 or -253; once the input stops and the timers run out, the one buffer
// and every pool are free again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"

namespace {

uint32_t Now = 0;
uint32_t Clock() { return Now; }
void Ignore(N2kMsg*) {}

constexpr uint8_t kPeer = 50;
constexpr uint8_t kUnit = 10;
constexpr uint32_t kPgn = 126998;       // PDU2
constexpr uint32_t kPdu1Pgn = 0x1EF00;  // PDU1: named with destination byte 0

bool AllFree(const tN2kStack& stack) {
  return stack.FreeBuffers(kN2kSingleFrame) == tN2kStack::kSingleFrameBuffers &&
         stack.FreeBuffers(kN2kFastPacket) == tN2kStack::kFastPacketBuffers &&
         stack.FreeBuffers(kN2kMultiPacket) == 1;
}

void Step(tN2kStack& stack) {
  Now += 35;
  stack.TimerTick();
  stack.BusCheck();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  tInProcessBus& bus = tInProcessBus::Get();
  bus.Reset();
  Now = 0;
  const CanHandle peer = bus.OpenNode();
  tN2kStack stack;
  tInProcessBus::Attach(stack);
  stack.CanSetTimeHook(&Clock);
  stack.Init();
  N2kSourceDescriptor descriptor;
  descriptor.Address = kUnit;
  stack.SetProductInfo(&descriptor, nullptr, 1);
  N2kReceiveHandler handler{0, &Ignore};
  N2kReceiveHandler pdu1Handler{0, &Ignore};
  stack.RegisterReceive(0, kPgn, 0, &handler);
  stack.RegisterReceive(0, kPdu1Pgn, 0, &pdu1Handler);
  for (int i = 0; i < 20; ++i) Step(stack);

  // The unit's own transfer: its length, whether it is a broadcast and
  // whether its PGN is PDU1.
  int16_t result = 1;
  N2kMsg* message = nullptr;
  stack.TakeBuffer(kN2kMultiPacket, &message);
  message->SourceIndex = 0;
  message->Priority = 6;
  message->Length = static_cast<uint16_t>((data[0] | data[1] << 8) % 600);
  const uint8_t destination = data[2] & 1 ? kN2kGlobal : kPeer;
  const uint32_t ownPgn = data[2] & 2 ? kPdu1Pgn : kPgn;
  message->Pgn = N2kPgnTo(ownPgn, destination);
  const int16_t queued = stack.QueueMultiPacket(0, &message, destination, &result);
  if (queued != kN2kOk && (message != nullptr || result != 1)) std::abort();

  size_t i = 3;
  while (i < size) {
    const uint8_t op = data[i++];
    if (op < 0xC0 && i + 8 <= size) {
      // A transport frame from the peer, to the unit or to everybody; the
      // first byte of connection management is one of the known controls
      // most of the time, naming the unit's PGN or a group function's.
      static constexpr uint32_t kGroupFunctionFields[] = {0x1ED00, 0x1EDFF};
      CanFrame frame;
      const bool connection = op & 1;
      const uint8_t to = op & 2 ? kN2kGlobal : kUnit;
      frame.Identifier =
          N2kMakeIdentifier(6, N2kPgnTo(connection ? kPgnTransportConnection : kPgnTransportData, to), kPeer);
      frame.Length = 8;
      std::memcpy(frame.Data, data + i, 8);
      if (connection && (op & 4)) {
        static constexpr uint8_t kControls[] = {16, 17, 19, 32, 255};
        frame.Data[0] = kControls[(op >> 3) % 5];
        const uint32_t named = op >> 6 == 0 ? ownPgn : kGroupFunctionFields[(op >> 6) - 1];
        frame.Data[5] = named & 0xFF;
        frame.Data[6] = (named >> 8) & 0xFF;
        frame.Data[7] = named >> 16;
      }
      i += 8;
      bus.Send(peer, frame);
    } else {
      for (int n = op & 0x0F; n >= 0; --n) Step(stack);
    }
  }
  for (int tick = 0; tick < 300; ++tick) Step(stack);
  if (queued == kN2kOk && result != kN2kOk && result != kN2kTransferFailed) std::abort();
  // A request the stack itself queued (ageing) may wait for the next tick.
  for (int tick = 0; !AllFree(stack); ++tick) {
    if (tick == 10) std::abort();
    Step(stack);
  }
  return 0;
}
