// The stack core: identifiers, the receive table and its handlers, single
// frames in and out, the pools, bus-off recovery and the thread check.

#include <thread>

#include "StackFixture.h"

using namespace n2ktest;

namespace {

using StackCore = tBusFixture;

// Each case is split and then rebuilt, so an error in either direction shows. Traced for
// 0x18EA2310: the top byte 0x18 shifted right by two gives priority 6, 0xEA00 is PGN 59904, 0x23
// the destination and 0x10 the source. In 0x0DF01001 the low bit of 0x0D is the data page, which
// makes the PGN 0x1F010, or 126992.
TEST(N2kIdentifier, SplitsAndBuildsTheTwentyNineBits) {
  struct tCase {
    uint32_t Identifier;
    uint8_t Priority;
    uint32_t Pgn;
    uint8_t Destination;
    uint8_t Source;
  };
  const tCase cases[] = {
      {0x18EEFF10, 6, 60928, 255, 0x10},   // PDU1 to everybody
      {0x18EA2310, 6, 59904, 0x23, 0x10},  // PDU1 to one address
      {0x09F80103, 2, 129025, 255, 3},     // PDU2: the low byte is part of the PGN
      {0x0DF01001, 3, 126992, 255, 1},     // PDU2 of data page 1
      {0x0DED0A01, 3, 126208, 0x0A, 1},    // PDU1 of data page 1
  };
  for (const tCase& c : cases) {
    // The field still holds the destination byte of a PDU1 identifier. N2kPgnOfField clears it,
    // while N2kDestination reads it, or gives 255 for PDU2.
    const uint32_t field = N2kPgnField(c.Identifier);
    EXPECT_EQ(N2kIdentifierPriority(c.Identifier), c.Priority);
    EXPECT_EQ(N2kPgnOfField(field), c.Pgn);
    EXPECT_EQ(N2kDestination(field), c.Destination);
    EXPECT_EQ(N2kIdentifierSource(c.Identifier), c.Source);
    // N2kPgnTo must put the destination into a PDU1 PGN and leave a PDU2 PGN as it is: 129025 with
    // destination 255 has to come back as 0x09F80103.
    EXPECT_EQ(N2kMakeIdentifier(c.Priority, N2kPgnTo(c.Pgn, c.Destination), c.Source), c.Identifier);
  }
}

// The values differ from field to field, so two swapped fields can't pass. The last check looks at
// the upper four bytes, here 0xC9A0968D: its mask drops the instance byte 0x8D (5 and 17 packed
// together) and the system instance 9, leaving 0xC0A09600.
TEST(N2kName, FieldsRoundTripThroughTheBytes) {
  N2kNameFields fields{0x12345, 1857, 5, 17, 150, 80, 9, 4, 1};
  uint8_t name[8];
  N2kJoinName(fields, name);
  const N2kNameFields back = N2kSplitName(name);
  EXPECT_EQ(back.UniqueNumber, 0x12345u);
  EXPECT_EQ(back.ManufacturerCode, 1857);
  EXPECT_EQ(back.InstanceLower, 5);
  EXPECT_EQ(back.InstanceUpper, 17);
  EXPECT_EQ(back.Function, 150);
  EXPECT_EQ(back.DeviceClass, 80);
  EXPECT_EQ(back.SystemInstance, 9);
  EXPECT_EQ(back.IndustryGroup, 4);
  EXPECT_EQ(back.SelfConfigurable, 1);
  // Device class 80, function 150, group 4, self-configurable: the node's base.
  EXPECT_EQ(static_cast<uint32_t>(N2kNameValue(name) >> 32) & 0xF0FFFF00u, 0xC0A09600u);
}

TEST_F(StackCore, OperationsBeforeInitAndOnOtherPortsAreRefused) {
  // A bare stack instead of a tNode, whose constructor would already have called Init and opened
  // source 0.
  tN2kStack stack;
  N2kSourceDescriptor descriptor;
  EXPECT_EQ(stack.SetProductInfo(&descriptor, nullptr, 1), kN2kNotInitialised);
  tInProcessBus::Attach(stack);
  stack.Init();
  EXPECT_EQ(stack.SetProductInfo(nullptr, nullptr, 1), kN2kBadArgument);
  // Each wrong value is put right before the next one is tried, so a result can only come from the
  // argument under test.
  descriptor.Port = 1;
  EXPECT_EQ(stack.SetProductInfo(&descriptor, nullptr, 1), kN2kBadOpenPort);
  descriptor.Port = 0;
  descriptor.Address = 252;
  EXPECT_EQ(stack.SetProductInfo(&descriptor, nullptr, 1), kN2kBadArgument);
  descriptor.Address = 10;
  descriptor.SourceIndex = 2;
  EXPECT_EQ(stack.SetProductInfo(&descriptor, nullptr, 1), kN2kBadSource);
  descriptor.SourceIndex = 0;
  EXPECT_EQ(stack.SetProductInfo(&descriptor, nullptr, 1), kN2kOk);
  EXPECT_EQ(stack.SetProductInfo(&descriptor, nullptr, 1), kN2kBadSource);  // already open
  EXPECT_EQ(stack.GetMainSource(0), 0);
  EXPECT_EQ(stack.SetMainSource(0, 1), 0);  // source 1 is not open
  // Queries have no separate error result: a source that isn't open reads as unable to claim, and
  // a port that doesn't exist reads as bus-off.
  EXPECT_EQ(stack.GetClaimedAddress(1, 0), kN2kCannotClaim);
  EXPECT_EQ(stack.PortBusOff(1), 1);
}

TEST_F(StackCore, HandlersAreCalledInOrderForTheirActiveSourcesOnly) {
  tNode node(0x100, 10);
  node.OpenSecond(0x200, 11);
  // Static, because the captureless lambdas below can't reach a local variable of the test.
  static std::vector<int> calls;
  calls.clear();
  N2kReceiveHandler first{0, [](N2kMsg*) { calls.push_back(1); }};
  N2kReceiveHandler second{1, [](N2kMsg*) { calls.push_back(2); }};
  N2kReceiveHandler third{0, [](N2kMsg*) { calls.push_back(3); }};
  node.Stack->RegisterReceive(0, 130306, kN2kSingleFrame, &first);
  node.Stack->RegisterReceive(0, 130306, kN2kSingleFrame, &second);
  node.Stack->RegisterReceive(0, 130306, kN2kSingleFrame, &third);
  node.Stack->RegisterReceive(0, 130306, kN2kSingleFrame, &third);  // once is enough
  // 20 ticks of 35 ms give both sources 700 ms to claim their addresses before the frame is
  // injected.
  Run({&node}, 20);
  Inject(Frame(2, 130306, 33, {1, 2, 3}));
  Run({&node}, 1);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  calls.clear();
  // Deactivating source 1 silences only the handler registered for it; the other two keep their
  // order.
  node.Stack->ActivateSource(0, 1, false);
  Inject(Frame(2, 130306, 33, {1, 2, 3}));
  Run({&node}, 1);
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST_F(StackCore, TheReceiveTableStaysSortedAndFindsEveryPgn) {
  tNode node(0x100, 10);
  Run({&node}, 20);
  static std::vector<uint32_t> seen;
  seen.clear();
  // The table is given the address of each record, so the records are allocated one by one: a
  // plain vector of handlers would move them as it grows.
  std::vector<std::unique_ptr<N2kReceiveHandler>> handlers;
  // More PGNs than the table holds, registered out of order.
  for (uint32_t i = 0; i < 70; ++i) {
    handlers.push_back(std::make_unique<N2kReceiveHandler>());
    handlers.back()->Callback = [](N2kMsg* m) { seen.push_back(N2kPgnOfField(m->Pgn)); };
    // 29 and 70 have no common factor, so the 70 steps give 70 different PGNs in scattered order:
    // 130000, 130029, 130058, 130017 and so on. The last six, which find the table full, are
    // 130036, 130065, 130024, 130053, 130012 and 130041.
    node.Stack->RegisterReceive(0, 130000 + (i * 29) % 70, kN2kSingleFrame, handlers.back().get());
  }
  for (uint32_t i = 0; i < 70; ++i) Inject(Frame(3, 130000 + i, 33, {1}));
  Run({&node}, 2);
  // The first 64 registrations found their place; the rest were ignored.
  ASSERT_EQ(seen.size(), 64u);
  for (uint32_t pgn : seen) {
    bool registered = false;
    for (uint32_t i = 0; i < 64; ++i) registered |= 130000 + (i * 29) % 70 == pgn;
    EXPECT_TRUE(registered) << pgn;
  }
}

TEST_F(StackCore, FramesForOtherAddressesAreDroppedBeforeABufferIsTaken) {
  tNode node(0x100, 10);
  Received().clear();
  N2kReceiveHandler handler{0, &Collect};
  node.Stack->RegisterReceive(0, 126720, kN2kSingleFrame, &handler);  // PDU1
  Run({&node}, 20);
  // 100 frames are more than the 64 single-frame buffers. If frames for address 11 took buffers,
  // none would be left for the two that follow, to address 10 and to everybody.
  for (int i = 0; i < 100; ++i) Inject(Frame(3, N2kPgnTo(126720, 11), 33, {1}));
  Inject(Frame(3, N2kPgnTo(126720, 10), 33, {2}));
  Inject(Frame(3, N2kPgnTo(126720, 255), 33, {3}));
  // One pass by hand with the clock standing still, so all 102 frames are met before any later
  // pass could free buffers.
  node.Stack->TimerTick();
  node.Stack->BusCheck();
  ASSERT_EQ(Received().size(), 2u);
  EXPECT_EQ(Received()[0].Data, std::vector<uint8_t>{2});
  EXPECT_EQ(Received()[1].Data, std::vector<uint8_t>{3});
}

TEST_F(StackCore, SixtyFourSingleFramesFitAndTheRestAreDroppedUntilTheDispatch) {
  tNode node(0x100, 10);
  Received().clear();
  N2kReceiveHandler handler{0, &Collect};
  node.Stack->RegisterReceive(0, 130311, kN2kSingleFrame, &handler);
  Run({&node}, 20);
  Received().clear();
  // The whole burst waits on the bus until the single pass below. Frames 0 to 63 get the buffers
  // and 64 to 69 are lost, so the last message delivered must carry 63.
  for (int i = 0; i < 70; ++i) Inject(Frame(5, 130311, 33, {static_cast<uint8_t>(i)}));
  Run({&node}, 1);
  ASSERT_EQ(Received().size(), 64u);
  EXPECT_EQ(Received().back().Data, std::vector<uint8_t>{63});
  Inject(Frame(5, 130311, 33, {99}));
  Run({&node}, 1);
  EXPECT_EQ(Received().back().Data, std::vector<uint8_t>{99});
  // A full count after the dispatch shows that neither the delivered nor the dropped frames kept a
  // buffer.
  EXPECT_EQ(node.Stack->FreeBuffers(kN2kSingleFrame), tN2kStack::kSingleFrameBuffers);
}

TEST_F(StackCore, AShortSingleFrameGoesOutWithItsLengthAndFfPadding) {
  tNode node(0x100, 10);
  Run({&node}, 20);
  // Takes the claim traffic off the monitor, so that only what follows is examined.
  Seen();
  N2kMsg* message = nullptr;
  ASSERT_EQ(node.Stack->TakeBuffer(kN2kSingleFrame, &message), kN2kOk);
  message->SourceIndex = 0;
  message->Priority = 3;
  message->Pgn = 130311;
  message->Length = 3;
  message->Data[0] = 1;
  message->Data[1] = 2;
  message->Data[2] = 3;
  message->Data[3] = 0x55;  // beyond the length: not sent
  // Queueing takes the buffer over and clears the caller's pointer, so the caller can't touch a
  // message the stack now owns.
  ASSERT_EQ(node.Stack->QueueSingleFrame(&message), kN2kOk);
  EXPECT_EQ(message, nullptr);
  Run({&node}, 1);
  const std::vector<CanFrame> frames = OfPgn(Seen(), 130311);
  ASSERT_EQ(frames.size(), 1u);
  // The caller gave only a source index; the address 10 in the identifier is the one that source
  // claimed.
  EXPECT_EQ(frames[0].Identifier, N2kMakeIdentifier(3, 130311, 10));
  EXPECT_EQ(frames[0].Length, 3);
  const uint8_t expected[8] = {1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(frames[0].Data, expected, 8), 0);

  // The wrong kind, and a source that is not active, are refused and freed.
  ASSERT_EQ(node.Stack->TakeBuffer(kN2kFastPacket, &message), kN2kOk);
  message->SourceIndex = 0;
  EXPECT_EQ(node.Stack->QueueSingleFrame(&message), kN2kBadArgument);
  ASSERT_EQ(node.Stack->TakeBuffer(kN2kSingleFrame, &message), kN2kOk);
  message->SourceIndex = 1;
  EXPECT_EQ(node.Stack->QueueSingleFrame(&message), kN2kBadArgument);
  // The refused messages were never released by the test, so full pools prove that the stack freed
  // them itself, even on an error.
  EXPECT_EQ(node.Stack->FreeBuffers(kN2kSingleFrame), tN2kStack::kSingleFrameBuffers);
  EXPECT_EQ(node.Stack->FreeBuffers(kN2kFastPacket), tN2kStack::kFastPacketBuffers);
}

TEST_F(StackCore, ABusOffStopsEverythingUntilTheRestartReclaimsAndFlushes) {
  tNode node(0x100, 10);
  Run({&node}, 20);
  ASSERT_EQ(node.Address(), 10);
  ASSERT_EQ(node.Stack->PortBusOff(0), 0);
  tInProcessBus::Get().SetBusOff(node.Handle(), true);
  Received().clear();
  N2kReceiveHandler handler{0, &Collect};
  node.Stack->RegisterReceive(0, 130311, kN2kSingleFrame, &handler);
  // One request is queued before the stack notices the bus-off and another after it. Both are
  // accepted with kN2kOk, yet neither may appear later: acceptance doesn't mean the frame will be
  // sent.
  ASSERT_EQ(node.Stack->SendIsoRequest(0, 0, 126996, 255), kN2kOk);
  Run({&node}, 1);  // the read meets the bus-off
  EXPECT_EQ(node.Stack->PortBusOff(0), 1);
  ASSERT_EQ(node.Stack->SendIsoRequest(0, 0, 126993, 255), kN2kOk);  // queued while off
  Seen();
  // The bus recovers by itself, but nothing is read or sent before the restart.
  tInProcessBus::Get().SetBusOff(node.Handle(), false);
  // This frame waits unread at the node. It must be delivered exactly once after the restart,
  // which the count of one at the end confirms.
  Inject(Frame(5, 130311, 33, {7}));
  Run({&node}, 50, 35);  // 1750 ms
  EXPECT_TRUE(Seen().empty());
  EXPECT_TRUE(Received().empty());
  // Another 1050 ms. The restart must therefore fall between 1750 and 2800 ms after the recovery
  // of the bus.
  Run({&node}, 30, 35);
  // Restarted: the queue was flushed, the claim starts again, then frames flow.
  const std::vector<CanFrame> after = Seen();
  // The second data byte tells the requests apart: PGN 60928, the claim, is 00 EE 00, while the
  // flushed requests for 126996 and 126993 would have 0xF0 there.
  for (const CanFrame& request : OfPgn(after, kPgnIsoRequest))
    EXPECT_EQ(request.Data[1], 0xEE);  // claims only
  EXPECT_FALSE(OfPgn(after, kPgnAddressClaim).empty());
  EXPECT_EQ(node.Stack->PortBusOff(0), 0);
  EXPECT_EQ(node.Address(), 10);
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(node.Stack->FreeBuffers(kN2kSingleFrame), tN2kStack::kSingleFrameBuffers);
}

TEST_F(StackCore, AnUnknownSenderIsAskedForItsClaimAtMostEvery100Ms) {
  tNode node(0x100, 10);
  N2kReceiveHandler handler{0, &Collect};
  node.Stack->RegisterReceive(0, 130311, kN2kSingleFrame, &handler);
  Run({&node}, 20);
  Seen();
  Received().clear();
  // Three unknown senders within two ticks, 70 ms in all, leave room for one request only, and it
  // goes to the sender heard first.
  for (uint8_t sender : {40, 41, 42}) Inject(Frame(5, 130311, sender, {1}));
  Run({&node}, 2, 35);
  std::vector<CanFrame> requests = OfPgn(Seen(), kPgnIsoRequest);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(N2kDestination(N2kPgnField(requests[0].Identifier)), 40);
  EXPECT_EQ(requests[0].Length, 3);
  EXPECT_EQ(requests[0].Data[1], 0xEE);
  EXPECT_EQ(Received()[0].Device, nullptr);
  // Once it claimed, its messages carry its NAME.
  uint8_t name[8];
  MakeName(77, name);
  // 0xEEFF is the claim PGN addressed to everybody. The empty list leaves the length at 0, so the
  // NAME and the length of 8 are filled in afterwards.
  CanFrame claim = Frame(6, 0xEEFF, 40, {});
  std::memcpy(claim.Data, name, 8);
  claim.Length = 8;
  // The claim is injected ahead of the message, so that the sender is known when the message
  // reaches Collect.
  Inject(claim);
  Inject(Frame(5, 130311, 40, {2}));
  Run({&node}, 4, 35);
  ASSERT_NE(Received().back().Device, nullptr);
  EXPECT_EQ(std::memcmp(Received().back().Device, name, 8), 0);
}

TEST_F(StackCore, ASenderWithoutAnAddressIsNeverAskedForItsClaim) {
  tNode node(0x100, 10);
  N2kReceiveHandler handler{0, &Collect};
  node.Stack->RegisterReceive(0, 130311, kN2kSingleFrame, &handler);
  Run({&node}, 20);
  Seen();
  Received().clear();
  // In one pass: the null address and a reserved one first, then a device.
  for (uint8_t sender : {254, 253, 40}) Inject(Frame(5, 130311, sender, {1}));
  Run({&node}, 2, 35);
  std::vector<uint8_t> asked;
  for (const CanFrame& request : OfPgn(Seen(), kPgnIsoRequest))
    asked.push_back(N2kDestination(N2kPgnField(request.Identifier)));
  EXPECT_EQ(asked, std::vector<uint8_t>{40});
  EXPECT_EQ(Received().size(), 3u);  // their messages still reach the handlers
  // Nobody can be asked at 252..254.
  for (uint8_t to : {252, 253, 254})
    EXPECT_EQ(node.Stack->SendIsoRequest(0, 0, kPgnAddressClaim, to), kN2kBadArgument) << int(to);
  // The upper edge of the valid range is still accepted.
  EXPECT_EQ(node.Stack->SendIsoRequest(0, 0, kPgnAddressClaim, kN2kLastAddress), kN2kOk);
}

TEST_F(StackCore, FreeFunctionsActOnTheStackTheCallerIsInside) {
  tNode node(0x100, 10);
  // The handler stores what it sees here, because the active stack is set only while a call is
  // inside it; after Run returns, Active gives null again.
  static tN2kStack* inside = nullptr;
  static uint8_t mainSource = 0;
  N2kReceiveHandler handler{0, [](N2kMsg*) {
                              inside = tN2kStack::Active();
                              mainSource = tN2kStack::Active()->GetMainSource(0);
                            }};
  node.Stack->RegisterReceive(0, 130311, kN2kSingleFrame, &handler);
  Run({&node}, 20);
  Inject(Frame(5, 130311, 40, {1}));
  Run({&node}, 1);
  EXPECT_EQ(inside, node.Stack.get());
  EXPECT_EQ(mainSource, 0);
  EXPECT_EQ(tN2kStack::Active(), nullptr);
}

#ifndef NDEBUG
// Inside a handler of the process's stack, another thread enters it.
void EnterFromASecondThread() {
  static N2kReceiveHandler handler{0, [](N2kMsg*) {
                                     std::thread other([] { tN2kStack::Process().TimerTick(); });
                                     // The join keeps the first thread inside its handler, and so
                                     // inside the stack, for as long as the other thread tries to
                                     // enter.
                                     other.join();
                                   }};
  tInProcessBus::Get().Reset();
  tInProcessBus::Attach(tN2kStack::Process());
  tN2kStack::Process().Init();
  // Static, like the handler, because the process's stack outlives this function and still holds
  // their addresses.
  static N2kSourceDescriptor descriptor;
  tN2kStack::Process().SetProductInfo(&descriptor, nullptr, 1);
  tN2kStack::Process().RegisterReceive(0, 130311, kN2kSingleFrame, &handler);
  const CanHandle device = tInProcessBus::Get().OpenNode();
  tInProcessBus::Get().Send(device, Frame(5, 130311, 40, {1}));
  tN2kStack::Process().BusCheck();
}

TEST(N2kStackThreads, ASecondThreadInsideTheStackStopsTheProgram) {
  // EXPECT_DEATH runs the call in a child process, so the process stack and the bus reset there
  // don't disturb this program. The text must occur in what the child writes to stderr.
  EXPECT_DEATH(EnterFromASecondThread(), "second thread");
}
#endif

}  // namespace
