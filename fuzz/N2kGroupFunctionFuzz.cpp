// The stack's answers to group functions (PGN 126208) on any payload: a
// scripted device sends messages as fast packets or by the transport
// protocol, to everybody, to either of the unit's sources or to another
// address; the unit answers, refuses, claims again or ignores them, with or
// without a handler of its own. Nothing may crash, and once the input stops
// and every timer has run out, every pool is full.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"

namespace {

uint32_t Now = 0;
uint32_t Clock() { return Now; }
void Ignore(N2kMsg*) {}

constexpr uint8_t kDevice = 50;
constexpr uint8_t kDestinations[] = {255, 10, 11, 77};

bool AllFree(const tN2kStack& stack) {
  return stack.FreeBuffers(kN2kSingleFrame) == tN2kStack::kSingleFrameBuffers &&
         stack.FreeBuffers(kN2kFastPacket) == tN2kStack::kFastPacketBuffers &&
         stack.FreeBuffers(kN2kMultiPacket) == 1;
}

void Send(CanHandle device, uint32_t pgn, uint8_t destination, const uint8_t bytes[8]) {
  CanFrame frame;
  frame.Identifier = N2kMakeIdentifier(6, N2kPgnTo(pgn, destination), kDevice);
  frame.Length = 8;
  std::memcpy(frame.Data, bytes, 8);
  tInProcessBus::Get().Send(device, frame);
}

void SendFastPacket(CanHandle device, uint8_t destination, const uint8_t* data, size_t size,
                    uint8_t sequence) {
  size_t at = 0;
  for (uint8_t counter = 0; counter == 0 || at < size; ++counter) {
    uint8_t bytes[8];
    std::memset(bytes, 0xFF, 8);
    bytes[0] = static_cast<uint8_t>(sequence << 5 | counter);
    uint8_t i = 1;
    if (counter == 0) bytes[i++] = static_cast<uint8_t>(size);
    for (; i < 8 && at < size; ++i) bytes[i] = data[at++];
    Send(device, kPgnGroupFunction, destination, bytes);
  }
}

// A broadcast announce to everybody, or a request to send to one address,
// then every data packet at once.
void SendByTransport(CanHandle device, uint8_t destination, const uint8_t* data, size_t size) {
  const uint8_t packets = static_cast<uint8_t>(size == 0 ? 1 : (size - 1) / 7 + 1);
  const uint8_t control = destination == 255 ? 32 : 16;
  const uint8_t announce[8] = {control, uint8_t(size), uint8_t(size >> 8), packets, 0xFF, 0x00, 0xED, 0x01};
  Send(device, kPgnTransportConnection, destination, announce);
  for (uint8_t packet = 1; packet <= packets; ++packet) {
    uint8_t bytes[8];
    std::memset(bytes, 0xFF, 8);
    bytes[0] = packet;
    for (size_t i = 0; i < 7 && (packet - 1u) * 7 + i < size; ++i) bytes[1 + i] = data[(packet - 1u) * 7 + i];
    Send(device, kPgnTransportData, destination, bytes);
  }
}

void Tick(tN2kStack& stack, CanHandle device) {
  Now += 35;
  stack.TimerTick();
  stack.BusCheck();
  CanFrame frame;
  while (tInProcessBus::Get().Receive(device, frame)) {}
}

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
  const uint8_t name[8] = {0x00, 0x00, 0x80, 0x11, 0x00, 0x96, 0xA0, 0xC0};
  N2kSourceDescriptor first;
  first.Address = 10;
  std::memcpy(first.Name, name, 8);
  N2kSourceDescriptor second = first;
  second.SourceIndex = 1;
  second.Address = 11;
  second.Name[0] = 1;
  N2kProductInfo product;
  product.Version = 2100;
  product.ProductCode = 24758;
  stack.SetProductInfo(&first, nullptr, 1);
  stack.SetProductInfo(&second, &product, 1);
  const bool handler = size > 0 && (data[0] & 1);
  N2kReceiveHandler groupFunctions{0, &Ignore};
  if (handler) stack.RegisterReceive(0, kPgnGroupFunction, 0, &groupFunctions);
  for (int tick = 0; tick < 20; ++tick) Tick(stack, device);

  // Messages: a header byte (destination, transport, sequence), a length
  // byte, then the payload.
  size_t i = size > 0 ? 1 : 0;
  while (i + 2 <= size) {
    const uint8_t header = data[i];
    size_t length = data[i + 1];
    i += 2;
    if (header & 0x80) length += 256;  // only the transport protocol carries these
    if (length > size - i) length = size - i;
    const uint8_t destination = kDestinations[header & 3];
    if ((header & 4) || length > kN2kFastPacketSize)
      SendByTransport(device, destination, data + i, length);
    else
      SendFastPacket(device, destination, data + i, length, (header >> 3) & 7);
    i += length;
    for (int tick = 0; tick < 1 + (header >> 5 & 3); ++tick) Tick(stack, device);
  }
  for (int tick = 0; tick < 200; ++tick) Tick(stack, device);
  for (int tick = 0; !AllFree(stack); ++tick) {
    if (tick == 10) std::abort();
    Tick(stack, device);
  }
  return 0;
}
