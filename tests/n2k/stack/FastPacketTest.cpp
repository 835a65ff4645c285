// Fast packets between stacks and from scripted senders: frame counts,
// padding, lost frames, time-outs, sequence counters and two senders.

#include <iterator>

#include "StackFixture.h"

using namespace n2ktest;

namespace {

constexpr uint32_t kPgn = 129029;  // a fast-packet PGN (PDU2)

// The nodes are locals of the tests while the handler belongs to the fixture, so the handler the
// stacks point to outlives them. The sequence counter is shared by the sends of a test.
struct FastPacket : tBusFixture {
  void SetUp() override {
    tBusFixture::SetUp();
    Received().clear();
  }
  // A receiver with a fast-packet handler, claimed.
  void Listen(tNode& node) { node.Stack->RegisterReceive(0, kPgn, 0, &handler); }
  // Takes a buffer from the stack's pool, fills it and queues it. From then on the stack has
  // charge of the buffer and returns it to the pool once the message is out.
  int16_t Send(tNode& node, const std::vector<uint8_t>& data) {
    N2kMsg* message = nullptr;
    EXPECT_EQ(node.Stack->TakeBuffer(kN2kFastPacket, &message), kN2kOk);
    message->SourceIndex = 0;
    message->Priority = 3;
    message->Pgn = kPgn;
    message->Length = static_cast<uint16_t>(data.size());
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!data.empty()) std::memcpy(message->Data, data.data(), data.size());
    // The stack reads the sequence counter through the pointer and moves it on, so successive
    // sends get successive numbers.
    return node.Stack->QueueFastPacket(&message, &sequence);
  }
  // Frame n of a message from a scripted sender.
  CanFrame FrameOf(uint8_t sender, uint8_t sequence, uint8_t counter, std::initializer_list<uint8_t> bytes) {
    CanFrame frame = Frame(3, kPgn, sender, {});
    // The sequence takes the upper three bits and the frame counter the lower five: sequence 1,
    // frame 2 gives 34. In frame 0 the first of the given bytes is the message length.
    frame.Data[0] = static_cast<uint8_t>(sequence * 32 + counter);
    uint8_t i = 1;
    for (uint8_t b : bytes) frame.Data[i++] = b;
    frame.Length = 8;
    return frame;
  }
  N2kReceiveHandler handler{0, &Collect};
  uint8_t sequence = 0;
};

std::vector<uint8_t> Bytes(size_t count, uint8_t first = 0) {
  std::vector<uint8_t> data(count);
  for (size_t i = 0; i < count; ++i) data[i] = static_cast<uint8_t>(first + i);
  return data;
}

TEST_F(FastPacket, MessagesTakeTheFramesTheirLengthNeedsAndArriveWhole) {
  struct tCase {
    size_t Length;
    size_t Frames;
  };
  // The first frame carries 6 data bytes and the later ones 7. So 6 fits one frame, 7 and 13 need
  // two, 14 needs three, and 223 is 6 + 31 * 7, which fills all 32 values of the counter.
  for (const tCase& c : {tCase{0, 1}, tCase{6, 1}, tCase{7, 2}, tCase{13, 2}, tCase{14, 3}, tCase{223, 32}}) {
    // Starts the fixture again for each length, which also empties the list of received messages
    // before the new nodes join.
    SetUp();
    sequence = 0;
    tNode sender(0x100, 10);
    tNode receiver(0x200, 20);
    Listen(receiver);
    Run({&sender, &receiver}, 20);
    Seen();
    const std::vector<uint8_t> data = Bytes(c.Length, 7);
    ASSERT_EQ(Send(sender, data), kN2kOk);
    Run({&sender, &receiver}, 2);
    const std::vector<CanFrame> frames = OfPgn(Seen(), kPgn);
    ASSERT_EQ(frames.size(), c.Frames) << c.Length;
    for (size_t n = 0; n < frames.size(); ++n) {
      EXPECT_EQ(frames[n].Length, 8);
      EXPECT_EQ(frames[n].Data[0], n) << c.Length;  // sequence 0
    }
    EXPECT_EQ(frames[0].Data[1], c.Length);
    // Bytes past the message are 0xFF.
    const size_t used = c.Length <= 6 ? 2 + c.Length : 1 + (c.Length - 6) - 7 * (frames.size() - 2);
    for (size_t i = used; i < 8; ++i) EXPECT_EQ(frames.back().Data[i], 0xFF) << c.Length << " byte " << i;
    ASSERT_EQ(Received().size(), 1u) << c.Length;
    EXPECT_EQ(Received()[0].Data, data);
    EXPECT_EQ(receiver.Stack->GetFastPacketErrors(0), 0u);
    // Both pools must be full again, or buffers would leak with every message sent or assembled.
    EXPECT_EQ(receiver.Stack->FreeBuffers(kN2kFastPacket), tN2kStack::kFastPacketBuffers);
    EXPECT_EQ(sender.Stack->FreeBuffers(kN2kFastPacket), tN2kStack::kFastPacketBuffers);
  }
}

TEST_F(FastPacket, EachMessageTakesTheNextSequenceCounter) {
  tNode sender(0x100, 10);
  Run({&sender}, 20);
  Seen();
  // Starting at 6 makes the three messages cross the end of the three-bit counter: they go out as
  // 6, 7 and 0, and 1 is left for the next.
  sequence = 6;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Send(sender, Bytes(3)), kN2kOk);
  Run({&sender}, 1);
  const std::vector<CanFrame> frames = OfPgn(Seen(), kPgn);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].Data[0], 6 * 32);
  EXPECT_EQ(frames[1].Data[0], 7 * 32);
  EXPECT_EQ(frames[2].Data[0], 0);
  EXPECT_EQ(sequence, 1);
}

TEST_F(FastPacket, ALostFrameDiscardsTheMessageAndCountsAnError) {
  tNode receiver(0x200, 20);
  Listen(receiver);
  Run({&receiver}, 20);
  Inject(FrameOf(50, 1, 0, {20, 1, 2, 3, 4, 5, 6}));
  Inject(FrameOf(50, 1, 2, {13, 14, 15, 16, 17, 18, 19}));  // frame 1 lost
  Inject(FrameOf(50, 1, 3, {20}));
  // Forty steps are more than the expiry time. A reception still lying open would expire here and
  // count a second error, so the single error shows it was dropped at the gap.
  Run({&receiver}, 40);
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(receiver.Stack->GetFastPacketErrors(0), 1u);
  EXPECT_EQ(receiver.Stack->FreeBuffers(kN2kFastPacket), tN2kStack::kFastPacketBuffers);
  receiver.Stack->ResetFastPacketErrors(0);
  EXPECT_EQ(receiver.Stack->GetFastPacketErrors(0), 0u);
}

// A step is 35 ms, so an open message lasts a little over a second. It is still there after 31
// steps and is given up, with one error, on the next.
TEST_F(FastPacket, AnUnfinishedMessageExpiresAfter31Ticks) {
  tNode receiver(0x200, 20);
  Listen(receiver);
  Run({&receiver}, 20);
  Inject(FrameOf(50, 0, 0, {20, 1, 2, 3, 4, 5, 6}));
  Run({&receiver}, 31);
  EXPECT_EQ(receiver.Stack->GetFastPacketErrors(0), 0u);
  Run({&receiver}, 1);
  EXPECT_EQ(receiver.Stack->GetFastPacketErrors(0), 1u);
  // A length above 223 can never be reached: it expires the same way.
  Inject(FrameOf(50, 0, 0, {240, 1, 2, 3, 4, 5, 6}));
  // Even all 32 frames bring just 223 bytes, so a message announced as 240 stays incomplete to the
  // end.
  for (uint8_t n = 1; n < 32; ++n) Inject(FrameOf(50, 0, n, {n, n, n, n, n, n, n}));
  Run({&receiver}, 40);
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(receiver.Stack->GetFastPacketErrors(0), 2u);
  EXPECT_EQ(receiver.Stack->FreeBuffers(kN2kFastPacket), tN2kStack::kFastPacketBuffers);
}

TEST_F(FastPacket, SequencesCompareOnTwoBitsAndAFirstFrameRestarts) {
  tNode receiver(0x200, 20);
  Listen(receiver);
  Run({&receiver}, 20);
  // Sequence 1 starts, 5 continues: the same on the two bits compared.
  Inject(FrameOf(50, 1, 0, {9, 1, 2, 3, 4, 5, 6}));
  // 5 and 1 agree in their low two bits, so this frame completes the message. The nine bytes are
  // reached after three, and the rest of the frame is ignored.
  Inject(FrameOf(50, 5, 1, {7, 8, 9}));
  // A new first frame from the same sender restarts the message.
  Inject(FrameOf(51, 2, 0, {9, 0, 0, 0, 0, 0, 0}));
  // The message of sequence 2 is replaced without being counted as an error, and just the new one
  // is delivered.
  Inject(FrameOf(51, 3, 0, {8, 1, 1, 1, 1, 1, 1}));
  Inject(FrameOf(51, 3, 1, {2, 2}));
  Run({&receiver}, 1);
  ASSERT_EQ(Received().size(), 2u);
  EXPECT_EQ(Received()[0].Data, Bytes(9, 1));
  EXPECT_EQ(Received()[1].Data, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 2, 2}));
  EXPECT_EQ(receiver.Stack->GetFastPacketErrors(0), 0u);
}

// Receptions are kept apart by sender. The frames alternate and the higher address starts, so the
// expected order is that of completion and not of address.
TEST_F(FastPacket, TwoSendersAssembleTheSamePgnAtOnce) {
  tNode receiver(0x200, 20);
  Listen(receiver);
  Run({&receiver}, 20);
  Inject(FrameOf(61, 0, 0, {10, 1, 1, 1, 1, 1, 1}));
  Inject(FrameOf(60, 0, 0, {10, 2, 2, 2, 2, 2, 2}));
  Inject(FrameOf(61, 0, 1, {1, 1, 1, 1}));
  Inject(FrameOf(60, 0, 1, {2, 2, 2, 2}));
  Run({&receiver}, 1);
  ASSERT_EQ(Received().size(), 2u);
  EXPECT_EQ(Received()[0].Source, 61);
  EXPECT_EQ(Received()[0].Data, std::vector<uint8_t>(10, 1));
  EXPECT_EQ(Received()[1].Data, std::vector<uint8_t>(10, 2));
}

TEST_F(FastPacket, ReceptionsLeaveTheSendReserveAndTheStalestGivesWay) {
  // Receptions may use the pool down to the send reserve and no further, so that open messages
  // from others cannot keep the unit from sending.
  constexpr int kShare = tN2kStack::kFastPacketBuffers - tN2kStack::kFastPacketSendReserve;
  tNode receiver(0x200, 20);
  Listen(receiver);
  Run({&receiver}, 20);
  // Forty senders open a message each: the last kShare keep theirs.
  for (uint8_t sender = 0; sender < 40; ++sender) Inject(FrameOf(sender + 100, 0, 0, {8, 1, 2, 3, 4, 5, 6}));
  Run({&receiver}, 1);
  EXPECT_EQ(receiver.Stack->FreeBuffers(kN2kFastPacket), tN2kStack::kFastPacketSendReserve);
  // Each sender beyond the share pushes out the stalest open message, and each one pushed out
  // counts as an error.
  EXPECT_EQ(receiver.Stack->GetFastPacketErrors(0), 40u - kShare);
  Inject(FrameOf(100, 0, 1, {7, 8}));  // the first sender's was given away
  Inject(FrameOf(139, 0, 1, {7, 8}));
  Run({&receiver}, 1);
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].Source, 139);
  EXPECT_EQ(Received()[0].Data, Bytes(8, 1));
  Run({&receiver}, 33);
  // Of forty messages one completed. The others were pushed out or expired, and each counted once:
  // (40 - kShare) + (kShare - 1) = 39.
  EXPECT_EQ(receiver.Stack->GetFastPacketErrors(0), 40u - 1);  // the rest expired
  EXPECT_EQ(receiver.Stack->FreeBuffers(kN2kFastPacket), tN2kStack::kFastPacketBuffers);
}

TEST_F(FastPacket, OneSenderKeepsAtMostItsShareOfOpenMessages) {
  const uint32_t pgns[] = {129029, 129038, 129039, 129040, 129794, 129798};
  // The list must be exactly two longer than the share of one sender, because the test expects the
  // first two messages to be pushed out. If the share changes, so must the list.
  static_assert(std::size(pgns) == tN2kStack::kAssembliesPerSender + 2);
  // Declared before the receiver so that the handlers are still there when its stack is destroyed.
  N2kReceiveHandler handlers[std::size(pgns)];
  tNode receiver(0x200, 20);
  for (size_t i = 0; i < std::size(pgns); ++i) {
    handlers[i].Callback = &Collect;
    receiver.Stack->RegisterReceive(0, pgns[i], 0, &handlers[i]);
  }
  Run({&receiver}, 20);
  auto frame = [](uint32_t pgn, uint8_t counter, std::initializer_list<uint8_t> bytes) {
    CanFrame f = Frame(3, pgn, 50, {});
    f.Data[0] = counter;
    uint8_t i = 1;
    for (uint8_t b : bytes) f.Data[i++] = b;
    f.Length = 8;
    return f;
  };
  for (uint32_t pgn : pgns) Inject(frame(pgn, 0, {8, 1, 2, 3, 4, 5, 6}));
  Run({&receiver}, 1);
  // The second frames of the two messages pushed out find nothing open. They are dropped without
  // raising the error count above the two already counted.
  for (uint32_t pgn : pgns) Inject(frame(pgn, 1, {7, 8}));
  Run({&receiver}, 1);
  // The two opened first gave way to the last ones.
  std::vector<uint32_t> completed;
  for (const tReceived& r : Received()) completed.push_back(r.Pgn);
  EXPECT_EQ(completed, std::vector<uint32_t>(std::begin(pgns) + 2, std::end(pgns)));
  EXPECT_EQ(receiver.Stack->GetFastPacketErrors(0), 2u);
}

TEST_F(FastPacket, SendersHoldingMessagesOpenDoNotSilenceTheUnitsReplies) {
  // 200 devices each open a 223-byte position message every 100 ms and
  // never finish it, restarting it each time.
  N2kProductInfo product;
  product.Version = 2100;
  product.ProductCode = 1234;
  std::strcpy(product.ModelId, "Unit under test");
  tNode unit(0x100, 210, &product);
  Listen(unit);
  Run({&unit}, 20);
  ASSERT_EQ(unit.Address(), 210);
  Seen();
  constexpr uint8_t kRequester = 220;
  const uint32_t requestField = N2kPgnTo(kPgnIsoRequest, 210);
  for (int request = 0; request < 3; ++request) {
    for (int round = 0; round < 5; ++round) {
      for (uint8_t sender = 0; sender < 200; ++sender)
        Inject(FrameOf(sender, static_cast<uint8_t>(round), 0, {223, 1, 2, 3, 4, 5, 6}));
      if (round == 2) {
        // The number asked for travels lowest byte first: 14 F0 01 is 0x1F014, or 126996, the
        // product information.
        Inject(Frame(6, requestField, kRequester, {0x14, 0xF0, 0x01}));
        // A device that finishes its message is heard through it all.
        InjectFastPacket(3, kPgn, 201, Bytes(40, static_cast<uint8_t>(request)));
      }
      Run({&unit}, 3);  // 105 ms
    }
    const std::vector<CanFrame> frames = OfPgn(Seen(), kPgnProductInformation);
    // The answer has 134 bytes: 6 in the first frame and 128 more at 7 a frame, which takes 19, so
    // 20 in all.
    EXPECT_EQ(frames.size(), 20u) << "request " << request;
    const std::vector<tAssembled> answers = FastPackets(frames, kPgnProductInformation);
    ASSERT_EQ(answers.size(), 1u) << "request " << request;
    EXPECT_EQ(answers[0].Destination, 255);
    ASSERT_EQ(answers[0].Data.size(), 134u);
    // The model text starts after the first four bytes. Comparing 16 characters takes in one blank
    // after the 15 of the name, so the padding is checked too.
    EXPECT_EQ(std::memcmp(answers[0].Data.data() + 4, "Unit under test ", 16), 0);
    // Messages from earlier rounds are still in the list. Their data starts with the number of the
    // request, so just the one for this request is counted.
    size_t heard = 0;
    for (const tReceived& r : Received())
      if (r.Source == 201 && r.Data == Bytes(40, static_cast<uint8_t>(request))) ++heard;
    EXPECT_EQ(heard, 1u) << "request " << request;
  }
}

TEST_F(FastPacket, AMessageThatCannotGoOutResumesWithItsNextFrame) {
  tNode sender(0x100, 10);
  tNode receiver(0x200, 20);
  Listen(receiver);
  Run({&sender, &receiver}, 20);
  Seen();
  const std::vector<uint8_t> data = Bytes(30, 1);
  ASSERT_EQ(Send(sender, data), kN2kOk);
  // The bus takes two more frames from this sender and then refuses. The 30 bytes need five
  // frames, 6 + 4 * 7 being enough, so the message stops in the middle.
  tInProcessBus::Get().SetWriteBudget(sender.Handle(), 2);
  Run({&sender, &receiver}, 1);
  EXPECT_EQ(OfPgn(Seen(), kPgn).size(), 2u);
  // A budget of -1 lifts the limit again.
  tInProcessBus::Get().SetWriteBudget(sender.Handle(), -1);
  Run({&sender, &receiver}, 2);
  const std::vector<CanFrame> rest = OfPgn(Seen(), kPgn);
  ASSERT_EQ(rest.size(), 3u);
  EXPECT_EQ(rest[0].Data[0], 2);  // the same message: sequence 0, frames 2..4
  EXPECT_EQ(rest[2].Data[0], 4);
  // One complete message, with neither a repeated nor a missing frame, shows that the receiver
  // could go on with the same reception after the pause.
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].Data, data);
}

}  // namespace
