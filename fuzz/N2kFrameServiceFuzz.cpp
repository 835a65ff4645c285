// The NMEA 2000 frame service on any sequence of bus frames and ticks: a
// stack with single-frame, fast-packet and transport handlers reads what a
// scripted device sends, with the bus going off and on. Nothing may crash,
// and once the input stops and every timer has run out, every pool is full.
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

bool AllFree(const tN2kStack& stack) {
  return stack.FreeBuffers(kN2kSingleFrame) == tN2kStack::kSingleFrameBuffers &&
         stack.FreeBuffers(kN2kFastPacket) == tN2kStack::kFastPacketBuffers &&
         stack.FreeBuffers(kN2kMultiPacket) == 1;
}

// Frames the scripted device makes from a few input bytes: mostly PGNs the
// stack cares about, so that the interesting paths are reached.
constexpr uint32_t kPgns[] = {60928, 59904, 60416, 60160, 126208, 129029, 130311, 126998, 65240, 59392};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tInProcessBus& bus = tInProcessBus::Get();
  bus.Reset();
  Now = 0;
  const CanHandle device = bus.OpenNode();
  tN2kStack stack;
  tInProcessBus::Attach(stack);
  stack.CanSetTimeHook(&Clock);
  stack.Init();
  N2kSourceDescriptor descriptor;
  descriptor.Address = 10;
  const uint8_t name[8] = {0x00, 0x00, 0x80, 0x11, 0x00, 0x96, 0xA0, 0xC0};
  std::memcpy(descriptor.Name, name, 8);
  N2kSourceDescriptor second = descriptor;
  second.SourceIndex = 1;
  second.Address = 11;
  second.Name[0] = 1;
  stack.SetProductInfo(&descriptor, nullptr, 1);
  stack.SetProductInfo(&second, nullptr, 1);
  N2kReceiveHandler single{0, &Ignore};
  N2kReceiveHandler fast{0, &Ignore};
  N2kReceiveHandler transport{1, &Ignore};
  stack.RegisterReceive(0, 130311, kN2kSingleFrame, &single);
  stack.RegisterReceive(0, 129029, 0, &fast);
  stack.RegisterReceive(0, 126998, 0, &transport);

  size_t i = 0;
  while (i < size) {
    const uint8_t op = data[i++];
    if (op < 200 && i + 10 <= size) {
      // A frame: PGN choice, destination, source, length code, then data.
      CanFrame frame;
      const uint32_t pgn = op < 180 ? kPgns[op % 10] : 0x1F000 | data[i];
      const uint8_t destination = data[i + 1];
      frame.Identifier = N2kMakeIdentifier(data[i] >> 5, N2kPgnTo(pgn, destination), data[i + 2]);
      const unsigned lengthCode = data[i + 3] & 0x0F;
      std::memcpy(frame.Data, data + i + 2, 8);
      frame.Data[0] = data[i + 3] >> 4 | (data[i + 4] & 0xF0);
      i += 10;
      bus.SendRaw(device, frame, op == 199 ? 2 : kCanExtendedFlag, lengthCode);
    } else if (op < 250) {
      Now += op - 199;
      stack.TimerTick();
      stack.BusCheck();
    } else {
      bus.SetBusOff(stack.Transport().Channel(), op & 1);
    }
  }
  // The input stops: let every timer run out (bus-off restarts take 2 s).
  bus.SetBusOff(stack.Transport().Channel(), false);
  for (int tick = 0; tick < 200; ++tick) {
    Now += 35;
    stack.TimerTick();
    stack.BusCheck();
  }
  // A request the stack itself queued (ageing, unknown senders) may wait
  // for the next tick; nothing may stay longer.
  for (int tick = 0; !AllFree(stack); ++tick) {
    if (tick == 10) std::abort();
    Now += 35;
    stack.TimerTick();
    stack.BusCheck();
  }
  return 0;
}
