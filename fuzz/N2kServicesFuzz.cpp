// The display services' receive handlers on any payload: events and replies
// (130850, 130851), parameters (130845, 130846, 61184, 65480; shared ones of
// every value size), selection
// announcements, pass messages and queries (130840, 65323), with small event,
// parameter and selection tables installed and the services ticking between
// messages. Nothing may crash or read past a message, and once the input
// stops every pool is full again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kServices.h"
#include "n2k/stack/N2kStack.h"
#include "n2k/stack/Services.h"

namespace {

// Simulated time, moved on only by Tick and set back to zero for each input, so the same input
// replays with the same timing.
uint32_t Now = 0;
uint32_t Clock() { return Now; }

constexpr uint8_t kDevice = 50;
constexpr uint8_t kUnit = 10;
// What a message's selector byte picks: the PGN, and whether it is a fast
// packet.
struct tTarget {
  uint32_t Pgn;
  bool Fast;
};
// The selector's low three bits index this table unchecked, so it must keep eight entries.
constexpr tTarget kTargets[] = {
    {130850, true}, {130851, true}, {130845, true},  {130846, true},
    {130840, true}, {65323, false}, {0xEF00, false}, {65480, false},
};

// The hooks answer from the input's first bytes, so both sides of every
// decision are reached.
uint8_t Knobs[4] = {};
// Bit 0 of the first knob decides whether the stack's own address or the sending device's is the
// answer.
uint8_t Owner(uint8_t) { return Knobs[0] & 1 ? kUnit : kDevice; }
uint8_t Third(uint16_t) { return Knobs[1]; }
uint8_t Counter(uint16_t param) { return static_cast<uint8_t>(Knobs[2] + param); }
uint8_t Group(uint16_t) { return Knobs[3]; }
// A counter stored here changes what Counter answers afterwards: after storing 10, parameter 6
// gets 16. The sum wraps at 256.
void SetCounter(uint16_t, uint8_t counter) { Knobs[2] = counter; }
void Read(uint8_t buffer[256], uint16_t param) {
  std::memset(buffer, static_cast<int>(param), 256);
  buffer[255] = Knobs[1];  // may claim more than a message holds
}
void Ignore(const N2kParamNotice* notice) {
  // Volatile keeps the compiler from dropping the loop, so every byte the notice claims is really
  // read.
  volatile uint32_t sum = 0;
  for (uint8_t i = 0; i < notice->Length; ++i) sum = sum + notice->Data[i];
}

bool AllFree(const tN2kStack& stack) {
  return stack.FreeBuffers(kN2kSingleFrame) == tN2kStack::kSingleFrameBuffers &&
         stack.FreeBuffers(kN2kFastPacket) == tN2kStack::kFastPacketBuffers &&
         stack.FreeBuffers(kN2kMultiPacket) == 1;
}

// Eight bytes are copied whatever the length says, so callers must pass a full eight-byte array.
void Send(CanHandle device, uint32_t pgnField, const uint8_t bytes[8], uint8_t length) {
  CanFrame frame;
  frame.Identifier = N2kMakeIdentifier(3, pgnField, kDevice);
  frame.Length = length;
  std::memcpy(frame.Data, bytes, 8);
  tInProcessBus::Get().Send(device, frame);
}

void SendMessage(CanHandle device, const tTarget& target, const uint8_t* data, size_t size,
                 uint8_t sequence) {
  const uint32_t field = N2kPgnTo(target.Pgn, kUnit);
  if (!target.Fast) {
    // A single frame carries at most eight bytes, and the rest of a longer payload is dropped. A
    // shorter one keeps its true length, with 0xFF behind it.
    uint8_t bytes[8];
    std::memset(bytes, 0xFF, 8);
    std::memcpy(bytes, data, size < 8 ? size : 8);
    Send(device, field, bytes, static_cast<uint8_t>(size < 8 ? size : 8));
    return;
  }
  size_t at = 0;
  // The test on counter zero sends a first frame even for an empty payload. The first frame
  // carries six bytes and later ones seven, so 20 bytes take three frames (6 + 7 + 7).
  for (uint8_t counter = 0; counter == 0 || at < size; ++counter) {
    uint8_t bytes[8];
    std::memset(bytes, 0xFF, 8);
    // The frame counter has the low five bits. Payloads must stay within 6 + 31 * 7 = 223 bytes,
    // or it would spill into the sequence bits.
    bytes[0] = static_cast<uint8_t>(sequence << 5 | counter);
    uint8_t i = 1;
    if (counter == 0) bytes[i++] = static_cast<uint8_t>(size);
    for (; i < 8 && at < size; ++i) bytes[i] = data[at++];
    Send(device, field, bytes, 8);
  }
}

// One step of 35 clock units. The device's queue is emptied at the end, so the stack's own traffic
// does not pile up there.
void Tick(tN2kStack& stack, CanHandle device) {
  Now += 35;
  stack.TimerTick();
  stack.BusCheck();
  stack.Services().Tick();
  CanFrame frame;
  while (tInProcessBus::Get().Receive(device, frame)) {}
}

N2kEventEntry Event(uint8_t group, uint16_t id, uint8_t mode) {
  N2kEventEntry entry;
  entry.Group = group;
  entry.EventId = id;
  entry.Mode = mode;
  entry.Enabled = 1;
  return entry;
}

N2kParamEntry Param(uint8_t code, uint32_t key, uint8_t mode, uint8_t type) {
  N2kParamEntry entry;
  entry.Code = code;
  entry.Key = key;
  entry.Mode = mode;
  entry.Type = type;
  return entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  std::memcpy(Knobs, data, 4);
  data += 4;
  size -= 4;
  tInProcessBus& bus = tInProcessBus::Get();
  // The bus is shared by all inputs in the process; without the reset, nodes and frames of the
  // previous input would carry over.
  bus.Reset();
  Now = 0;
  const CanHandle device = bus.OpenNode();
  tN2kStack stack;
  tInProcessBus::Attach(stack);
  // Installed before Init, so start-up already runs on the simulated clock.
  stack.CanSetTimeHook(&Clock);
  stack.Init();
  N2kSourceDescriptor own;
  own.Address = kUnit;
  const uint8_t name[8] = {0x00, 0x00, 0x80, 0x11, 0x00, 0x96, 0xA0, 0xC0};
  std::memcpy(own.Name, name, 8);
  stack.SetProductInfo(&own, nullptr, 1);

  // Group 5, event 100 is listed twice with different modes, so one received event can match two
  // rows. The tables live in the function's scope and stay in place for all the ticks below.
  N2kEventEntry events[] = {Event(5, 100, 0),  Event(5, 100, 1),  Event(5, 101, 2),
                            Event(5, 102, 3),  Event(28, 250, 2), Event(28, 252, 2),
                            Event(28, 253, 2), Event(28, 254, 2), Event(255, 40, 2)};
  N2kParamEntry params[] = {Param(2, kN2kParamSourceSelection, kN2kParamShared, 8),
                            Param(0, kN2kParamSourceSelection, kN2kParamShared, 8),
                            Param(1, 5, kN2kParamShared, 4),
                            Param(1, 6, kN2kParamOwnedAtAddress, 2),
                            Param(1, 7, kN2kParamOwnedByKind, 1),
                            Param(1, 0x8001, kN2kParamSetByAnyone, 9),
                            Param(3, 0, kN2kParamSetByAnyone, 4),
                            Param(1, 8, kN2kParamSentOnly, 4),
                            Param(1, 9, kN2kParamShared, 1),
                            Param(1, 10, kN2kParamShared, 2),
                            Param(1, 11, kN2kParamShared, 6),
                            Param(1, 0x8002, kN2kParamShared, 6)};
  N2kSourceSelEntry kinds[] = {{0, kN2kSelectAutomatic}, {1, kN2kSelectOwn}};
  {
    // The service calls below take no stack argument; this entry object ties them to the stack
    // until the block ends.
    tN2kStackEntry entry(stack);
    N2kParamsSetGetValueHook(&Owner);
    N2kEventsSetFilterHook(&Third);
    N2kParamsSetReadHook(&Counter);
    N2kParamsSetUpdateHook(&SetCounter);
    N2kParamsSetHook3(&Read);
    N2kParamsSetHook8(&Group);
    N2kParamsSetHook1(&Ignore);
    N2kParamsSetHook2(&Ignore);
    N2kEventsSetTable(events, sizeof events / sizeof events[0]);
    N2kParamsSetTable(params, sizeof params / sizeof params[0]);
    N2kSourceSelSetTable(kinds, 2);
    N2kServicesInit();
  }
  // 40 ticks let 1400 clock units pass before the first message.
  for (int tick = 0; tick < 40; ++tick) Tick(stack, device);
  // Bit 1 of the first knob, independent of the bit Owner uses.
  if (Knobs[0] & 2) {
    tN2kStackEntry entry(stack);
    N2kSourceSelRun();
  }

  // Messages: a selector byte (target, sequence, ticks after), a length
  // byte, then the payload.
  size_t i = 0;
  // A record needs both header bytes; a single byte left at the end is ignored.
  while (i + 2 <= size) {
    const uint8_t selector = data[i];
    size_t length = data[i + 1];
    i += 2;
    // Capped first by the message size, then by what is left of the input. Bytes cut off by the
    // first cap are not skipped but read as the next record.
    if (length > kN2kFastPacketSize) length = kN2kFastPacketSize;
    if (length > size - i) length = size - i;
    // Selector 0x4A, for example, picks entry 2 (130845, fast packet) with sequence 1, and three
    // ticks follow.
    SendMessage(device, kTargets[selector & 7], data + i, length, (selector >> 3) & 3);
    i += length;
    for (int tick = 0; tick < 1 + (selector >> 5); ++tick) Tick(stack, device);
  }
  // 3500 clock units without input, for pending replies and half-received messages to run out.
  for (int tick = 0; tick < 100; ++tick) Tick(stack, device);
  for (int tick = 0; !AllFree(stack); ++tick) {
    // Up to ten more ticks are allowed; a buffer still held after them counts as leaked.
    if (tick == 10) std::abort();
    Tick(stack, device);
  }
  return 0;
}
