#pragma once
// Stacks on the in-process bus for the tests: a shared test clock, nodes
// with their own source descriptors, scripted devices and a monitor that
// sees every frame on the bus.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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

  tNode(uint32_t unique, uint8_t preferred) {
    tInProcessBus::Attach(*Stack);
    Stack->CanSetTimeHook(&TestClock);
    Stack->Init();
    Descriptor.Address = preferred;
    MakeName(unique, Descriptor.Name);
    EXPECT_EQ(Stack->SetProductInfo(&Descriptor, nullptr, 1), kN2kOk);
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
};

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
