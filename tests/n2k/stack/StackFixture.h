#pragma once
// Stacks on the in-process bus for the tests: a shared test clock, nodes
// with their own source descriptors, scripted devices and a monitor that
// sees every frame on the bus.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"

namespace n2ktest {

inline uint32_t Now = 0;
inline uint32_t TestClock() { return Now; }

// A NAME with the fields that matter to the tests (the unique number makes
// it lower or higher; the rest is a plausible device).
inline void MakeName(uint32_t unique, uint8_t name[8], uint16_t manufacturer = 140) {
  N2kNameFields fields{};
  fields.UniqueNumber = unique;
  fields.ManufacturerCode = manufacturer;
  fields.Function = 150;
  fields.DeviceClass = 80;
  fields.IndustryGroup = 4;
  fields.SelfConfigurable = 1;
  N2kJoinName(fields, name);
}

inline CanFrame Frame(uint8_t priority, uint32_t pgnField, uint8_t source,
                      std::initializer_list<uint8_t> bytes) {
  CanFrame frame;
  frame.Identifier = N2kMakeIdentifier(priority, pgnField, source);
  std::memset(frame.Data, 0xFF, 8);
  uint8_t i = 0;
  for (uint8_t b : bytes) frame.Data[i++] = b;
  frame.Length = i;
  return frame;
}

// A stack on the bus with source 0 open and active.
struct tNode {
  std::unique_ptr<tN2kStack> Stack = std::make_unique<tN2kStack>();
  N2kSourceDescriptor Descriptor;
  N2kSourceDescriptor SecondDescriptor;

  // With a product information record (kept by the caller) the source
  // answers requests for it.
  tNode(uint32_t unique, uint8_t preferred, const N2kProductInfo* product = nullptr) {
    tInProcessBus::Attach(*Stack);
    Stack->CanSetTimeHook(&TestClock);
    Stack->Init();
    Descriptor.Address = preferred;
    MakeName(unique, Descriptor.Name);
    EXPECT_EQ(Stack->SetProductInfo(&Descriptor, product, 1), kN2kOk);
  }
  // Opens source 1 as well.
  void OpenSecond(uint32_t unique, uint8_t preferred) {
    SecondDescriptor.SourceIndex = 1;
    SecondDescriptor.Address = preferred;
    MakeName(unique, SecondDescriptor.Name);
    EXPECT_EQ(Stack->SetProductInfo(&SecondDescriptor, nullptr, 1), kN2kOk);
  }
  void Step() {
    Stack->TimerTick();
    Stack->BusCheck();
  }
  uint8_t Address(uint8_t source = 0) { return Stack->GetClaimedAddress(0, source); }
  CanHandle Handle() { return Stack->Transport().Channel(); }
};

// The bus, reset, with the clock at 0 and a monitor node.
struct tBusFixture : ::testing::Test {
  CanHandle Monitor = -1;

  void SetUp() override {
    tInProcessBus::Get().Reset();
    Now = 0;
    Monitor = tInProcessBus::Get().OpenNode();
  }
  // Steps every node once per tick, the clock moving msPerTick each time.
  static void Run(std::vector<tNode*> nodes, int ticks, uint32_t msPerTick = 35) {
    for (int i = 0; i < ticks; ++i) {
      Now += msPerTick;
      for (tNode* node : nodes) node->Step();
    }
  }
  // Every frame the monitor has not taken yet.
  std::vector<CanFrame> Seen() {
    std::vector<CanFrame> frames;
    CanFrame frame;
    while (tInProcessBus::Get().Receive(Monitor, frame)) frames.push_back(frame);
    return frames;
  }
  static std::vector<CanFrame> OfPgn(const std::vector<CanFrame>& frames, uint32_t pgn) {
    std::vector<CanFrame> found;
    for (const CanFrame& frame : frames)
      if (N2kPgnOfField(N2kPgnField(frame.Identifier)) == pgn) found.push_back(frame);
    return found;
  }
  void Inject(const CanFrame& frame) { tInProcessBus::Get().Send(Monitor, frame); }
  // A fast-packet message from a scripted sender, in frames of 8 bytes.
  void InjectFastPacket(uint8_t priority, uint32_t pgnField, uint8_t source, const std::vector<uint8_t>& data,
                        uint8_t sequence = 0) {
    size_t at = 0;
    for (uint8_t counter = 0; counter == 0 || at < data.size(); ++counter) {
      CanFrame frame = Frame(priority, pgnField, source, {});
      frame.Length = 8;
      frame.Data[0] = static_cast<uint8_t>(sequence << 5 | counter);
      uint8_t i = 1;
      if (counter == 0) frame.Data[i++] = static_cast<uint8_t>(data.size());
      for (; i < 8 && at < data.size(); ++i) frame.Data[i] = data[at++];
      Inject(frame);
    }
  }
};

// A fast-packet message put together from the frames seen.
struct tAssembled {
  uint8_t Source;
  uint8_t Destination;
  uint8_t Priority;
  std::vector<uint8_t> Data;
};
// The whole fast-packet messages of a PGN among the frames, in the order
// their last frames came.
inline std::vector<tAssembled> FastPackets(const std::vector<CanFrame>& frames, uint32_t pgn) {
  struct tOpen {
    uint32_t Key;
    size_t Expected;
    tAssembled Message;
  };
  std::vector<tOpen> open;
  std::vector<tAssembled> done;
  for (const CanFrame& frame : frames) {
    const uint32_t field = N2kPgnField(frame.Identifier);
    if (N2kPgnOfField(field) != pgn) continue;
    const uint32_t key = field << 8 | N2kIdentifierSource(frame.Identifier);
    auto it = std::find_if(open.begin(), open.end(), [&](const tOpen& o) { return o.Key == key; });
    if ((frame.Data[0] & 0x1F) == 0) {
      if (it != open.end()) open.erase(it);
      open.push_back({key,
                      frame.Data[1],
                      {N2kIdentifierSource(frame.Identifier),
                       N2kDestination(field),
                       N2kIdentifierPriority(frame.Identifier),
                       {}}});
      it = open.end() - 1;
      it->Message.Data.assign(frame.Data + 2, frame.Data + 8);
    } else if (it != open.end()) {
      it->Message.Data.insert(it->Message.Data.end(), frame.Data + 1, frame.Data + 8);
    } else {
      continue;
    }
    if (it->Message.Data.size() >= it->Expected) {
      it->Message.Data.resize(it->Expected);
      done.push_back(it->Message);
      open.erase(it);
    }
  }
  return done;
}

// Bytes from hex digits; blanks between bytes are ignored.
inline std::vector<uint8_t> Hex(const char* text) {
  std::vector<uint8_t> bytes;
  std::string digits;
  for (const char* c = text; *c != '\0'; ++c)
    if (std::isxdigit(static_cast<unsigned char>(*c))) digits += *c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Little-endian bytes of a value.
inline std::vector<uint8_t> Le(uint64_t value, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}
template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Collects what a handler receives (the handler record is the key).
struct tReceived {
  uint8_t Source;
  uint32_t Pgn;
  std::vector<uint8_t> Data;
  const uint8_t* Device;
};
inline std::vector<tReceived>& Received() {
  static std::vector<tReceived> received;
  return received;
}
inline void Collect(N2kMsg* message) {
  Received().push_back({message->Source, message->Pgn,
                        std::vector<uint8_t>(message->Data, message->Data + message->Length),
                        message->Device});
}

}  // namespace n2ktest
