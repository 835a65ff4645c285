// The ISO transport protocol between stacks and against scripted peers:
// broadcasts, connections with flow control, refusals, lost packets and
// time-outs.

#include "StackFixture.h"

using namespace n2ktest;

namespace {

constexpr uint32_t kIsoTransportPgn = 126998;  // PDU2
constexpr uint32_t kPdu1Pgn = 0x1EF00;         // 126720, PDU1
constexpr uint8_t kPeer = 50;

// Byte i is i * 7 + 1, cut to eight bits. The pattern repeats only after 256 bytes, so the 72
// packets of 500 bytes all differ and a swapped or doubled one shows in the received data.
std::vector<uint8_t> IsoTransportBytes(size_t count) {
  std::vector<uint8_t> data(count);
  for (size_t i = 0; i < count; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
  return data;
}

struct IsoTransport : tBusFixture {
  // Tests that loop over cases call this again, so that messages collected in one case do not
  // count in the next.
  void SetUp() override {
    tBusFixture::SetUp();
    Received().clear();
    result = 1;
  }
  // Takes a multi-packet buffer, fills it and hands it to the stack; if none is free, the error
  // comes back and result keeps its value. The stack writes the transfer's state through the
  // pointer to result after this returns, so result is a member and no local. The data is copied
  // without a length check: callers stay within 500 bytes.
  int16_t Queue(tNode& node, const std::vector<uint8_t>& data, uint8_t destination,
                uint32_t pgn = kIsoTransportPgn) {
    N2kMsg* message = nullptr;
    const int16_t taken = node.Stack->TakeBuffer(kN2kMultiPacket, &message);
    if (taken != kN2kOk) return taken;
    message->SourceIndex = 0;
    message->Priority = 6;
    message->Pgn = N2kPgnTo(pgn, destination);
    message->Length = static_cast<uint16_t>(data.size());
    std::memcpy(message->Data, data.data(), data.size());
    return node.Stack->QueueMultiPacket(0, &message, destination, &result);
  }
  // Connection management from the scripted peer to the node at 'to'.
  void FromPeer(uint8_t to, std::initializer_list<uint8_t> bytes, uint32_t pgn = kIsoTransportPgn) {
    CanFrame frame = Frame(6, N2kPgnTo(kPgnTransportConnection, to), kPeer, bytes);
    // The PGN goes in the last three bytes, low byte first: 126998 is 0x1F016 and becomes 16 F0
    // 01. Callers give only the first five bytes, so the length is set to the full eight here.
    frame.Data[5] = pgn & 0xFF;
    frame.Data[6] = (pgn >> 8) & 0xFF;
    frame.Data[7] = (pgn >> 16) & 0xFF;
    frame.Length = 8;
    Inject(frame);
  }
  // The packet number fills the seven data bytes too, so a received message tells which packet its
  // bytes came from.
  void DataFromPeer(uint8_t to, uint8_t number) {
    CanFrame frame = Frame(6, N2kPgnTo(kPgnTransportData, to), kPeer,
                           {number, number, number, number, number, number, number, number});
    Inject(frame);
  }
  // Seen() hands over the frames since its last call, so data packets sent meanwhile are dropped
  // here. A test that needs both kinds takes Seen() once and filters it twice.
  std::vector<CanFrame> Connection() { return OfPgn(Seen(), kPgnTransportConnection); }

  N2kReceiveHandler handler{0, &Collect};
  int16_t result = 1;
};

TEST_F(IsoTransport, ABroadcastOfNineBytesGoesInTwoPacketsWithFfPadding) {
  tNode sender(0x100, 10);
  tNode receiver(0x200, 20);
  receiver.Stack->RegisterReceive(0, kIsoTransportPgn, 0, &handler);
  Run({&sender, &receiver}, 20);
  Seen();
  const std::vector<uint8_t> data = IsoTransportBytes(9);
  ASSERT_EQ(Queue(sender, data, 255), kN2kOk);
  EXPECT_EQ(result, kN2kTransferUnderWay);
  Run({&sender, &receiver}, 10);
  const std::vector<CanFrame> frames = Seen();
  const std::vector<CanFrame> announce = OfPgn(frames, kPgnTransportConnection);
  const std::vector<CanFrame> packets = OfPgn(frames, kPgnTransportData);
  ASSERT_EQ(announce.size(), 1u);
  const uint8_t bam[8] = {
      32, 9, 0, 2, 0xFF, kIsoTransportPgn & 0xFF, (kIsoTransportPgn >> 8) & 0xFF, kIsoTransportPgn >> 16};
  EXPECT_EQ(std::memcmp(announce[0].Data, bam, 8), 0);
  EXPECT_EQ(N2kDestination(N2kPgnField(announce[0].Identifier)), 255);
  ASSERT_EQ(packets.size(), 2u);
  // A packet is its number and seven data bytes: the first takes data[0] to data[6], the second
  // the two left over, and 0xFF fills the other five.
  const uint8_t second[8] = {2, data[7], data[8], 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(packets[1].Data, second, 8), 0);
  EXPECT_EQ(result, kN2kOk);
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].Data, data);
  EXPECT_EQ(Received()[0].Source, 10);
  EXPECT_EQ(sender.Stack->FreeBuffers(kN2kMultiPacket), 1);
  EXPECT_EQ(receiver.Stack->FreeBuffers(kN2kMultiPacket), 1);
}

TEST_F(IsoTransport, FiveHundredBytesGoToOnePeerUnderItsFlowControl) {
  tNode sender(0x100, 10);
  tNode receiver(0x200, 20);
  receiver.Stack->RegisterReceive(0, kPdu1Pgn, 0, &handler);
  Run({&sender, &receiver}, 20);
  Seen();
  const std::vector<uint8_t> data = IsoTransportBytes(500);
  ASSERT_EQ(Queue(sender, data, 20, kPdu1Pgn), kN2kOk);
  // Only one transfer at a time: the one buffer is taken.
  N2kMsg* second = nullptr;
  EXPECT_EQ(sender.Stack->TakeBuffer(kN2kMultiPacket, &second), kN2kNoBuffer);
  Run({&sender, &receiver}, 200);
  EXPECT_EQ(result, kN2kOk);
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].Data, data);
  const std::vector<CanFrame> frames = Seen();
  EXPECT_EQ(OfPgn(frames, kPgnTransportData).size(), 72u);  // no packet twice, none past the end
  const std::vector<CanFrame> connection = OfPgn(frames, kPgnTransportConnection);
  ASSERT_GE(connection.size(), 3u);
  // Connection management names the PGN with its destination byte 0, the
  // sender's request as the receiver's replies.
  const uint8_t rts[8] = {16, 0xF4, 1, 72, 0xFF, 0, 0xEF, 1};
  EXPECT_EQ(std::memcmp(connection.front().Data, rts, 8), 0);
  // The first clear to send grants two packets, starting at packet 1, so the sender has to wait
  // for another before packet 3.
  const uint8_t cts[8] = {17, 2, 1, 0xFF, 0xFF, 0, 0xEF, 1};
  EXPECT_EQ(std::memcmp(connection[1].Data, cts, 8), 0);
  // Length 500 is F4 01, as 1 * 256 + 244; the receiver's closing message repeats it with the
  // packet count from the request. 71 packets carry 497 bytes and the 72nd the last three.
  const uint8_t eom[8] = {19, 0xF4, 1, 72, 0xFF, 0, 0xEF, 1};
  EXPECT_EQ(std::memcmp(connection.back().Data, eom, 8), 0);
  EXPECT_EQ(sender.Stack->FreeBuffers(kN2kMultiPacket), 1);
  EXPECT_EQ(receiver.Stack->FreeBuffers(kN2kMultiPacket), 1);
}

TEST_F(IsoTransport, APdu1PgnIsAnnouncedWithDestinationByte0AndArrivesAddressedToItsReceiver) {
  for (uint8_t destination : {kN2kGlobal, uint8_t(20)}) {
    SetUp();
    tNode sender(0x100, 10);
    tNode receiver(0x200, 20);
    receiver.Stack->RegisterReceive(0, kPdu1Pgn, 0, &handler);
    Run({&sender, &receiver}, 20);
    Seen();
    ASSERT_EQ(Queue(sender, Bytes(30), destination, kPdu1Pgn), kN2kOk);
    Run({&sender, &receiver}, 40);
    EXPECT_EQ(result, kN2kOk) << int(destination);
    const std::vector<CanFrame> connection = OfPgn(Seen(), kPgnTransportConnection);
    ASSERT_FALSE(connection.empty());
    // The broadcast announce or the request to send.
    EXPECT_EQ(connection[0].Data[0], destination == kN2kGlobal ? 32 : 16);
    EXPECT_EQ(N2kDestination(N2kPgnField(connection[0].Identifier)), destination);
    EXPECT_EQ(std::vector<uint8_t>(connection[0].Data + 5, connection[0].Data + 8), Hex("00 EF 01"))
        << int(destination);
    ASSERT_EQ(Received().size(), 1u);
    // The address left out of connection management is back in the PGN the handler gets: 0x1EF14
    // for node 20, 0x1EFFF for the broadcast.
    EXPECT_EQ(Received()[0].Pgn, N2kPgnTo(kPdu1Pgn, destination));
  }
}

TEST_F(IsoTransport, RequestsThatCannotBeTakenAreAnsweredWithAnAbort) {
  struct tCase {
    const char* What;
    uint32_t Pgn;
    uint16_t Length;
    bool BufferTaken;
  };
  const tCase cases[] = {
      {"no handler for the source", 126996, 100, false},
      {"501 bytes", kIsoTransportPgn, 501, false},
      {"the buffer is in use", kIsoTransportPgn, 100, true},
      {"taken", kIsoTransportPgn, 500, false},
  };
  for (const tCase& c : cases) {
    SetUp();
    tNode node(0x100, 10);
    node.OpenSecond(0x200, 11);
    N2kReceiveHandler forSecond{1, &Collect};
    node.Stack->RegisterReceive(0, kIsoTransportPgn, 0, &handler);
    node.Stack->RegisterReceive(0, 126996, 0, &forSecond);  // a handler, but for source 1
    Run({&node}, 20);
    N2kMsg* held = nullptr;
    if (c.BufferTaken) {
      ASSERT_EQ(node.Stack->TakeBuffer(kN2kMultiPacket, &held), kN2kOk);
    }
    Seen();
    // The packet count stays 72, which fits 500 and 501 bytes alike since 72 * 7 is 504. Only the
    // length tells the largest accepted message from the first refused one.
    FromPeer(10, {16, static_cast<uint8_t>(c.Length & 0xFF), static_cast<uint8_t>(c.Length >> 8), 72, 0xFF},
             c.Pgn);
    Run({&node}, 1);
    const std::vector<CanFrame> replies = Connection();
    ASSERT_EQ(replies.size(), 1u) << c.What;
    EXPECT_EQ(N2kDestination(N2kPgnField(replies[0].Identifier)), kPeer);
    EXPECT_EQ(N2kIdentifierSource(replies[0].Identifier), 10);
    // The expectation hangs on the case's text: renaming "taken" would turn the accepted case into
    // one that expects an abort.
    const bool abort = std::string(c.What) != "taken";
    EXPECT_EQ(replies[0].Data[0], abort ? 255 : 17) << c.What;
    if (abort) {
      const uint8_t expected[8] = {0xFF,
                                   0xFF,
                                   0xFF,
                                   0xFF,
                                   0xFF,
                                   static_cast<uint8_t>(c.Pgn & 0xFF),
                                   static_cast<uint8_t>((c.Pgn >> 8) & 0xFF),
                                   static_cast<uint8_t>(c.Pgn >> 16)};
      EXPECT_EQ(std::memcmp(replies[0].Data, expected, 8), 0) << c.What;
    }
    node.Stack->ReleaseBuffer(held);
  }
}

TEST_F(IsoTransport, ClearToSendOutsideTheMessageIsIgnoredAndTheSenderStopsAtItsLastPacket) {
  tNode node(0x100, 10);
  Run({&node}, 20);
  Seen();
  ASSERT_EQ(Queue(node, IsoTransportBytes(20), kPeer), kN2kOk);  // 3 packets
  Run({&node}, 2);
  ASSERT_EQ(Connection().size(), 1u);  // the request to send
  // Nothing has been sent yet, so packet 1 is due. Following a grant for 3 would leave out 1 and
  // 2, and a message of 20 bytes ends at packet 3 (7 + 7 + 6).
  for (uint8_t next : {3, 0, 4}) {     // two ahead, packet 0, past the end
    FromPeer(10, {17, 2, next, 0xFF, 0xFF});
    Run({&node}, 3);
    EXPECT_TRUE(OfPgn(Seen(), kPgnTransportData).empty()) << int(next);
  }
  FromPeer(10, {17, 2, 1, 0xFF, 0xFF});
  Run({&node}, 4);
  std::vector<CanFrame> packets = OfPgn(Seen(), kPgnTransportData);
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[1].Data[0], 2);
  // Two granted, one left: only packet 3 goes.
  FromPeer(10, {17, 2, 3, 0xFF, 0xFF});
  Run({&node}, 4);
  packets = OfPgn(Seen(), kPgnTransportData);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].Data[0], 3);
  // All packets have gone, yet the transfer stays open until the receiver confirms it with control
  // byte 19.
  EXPECT_EQ(result, kN2kTransferUnderWay);
  FromPeer(10, {19, 20, 0, 3, 0xFF});
  Run({&node}, 1);
  EXPECT_EQ(result, kN2kOk);
  EXPECT_EQ(node.Stack->FreeBuffers(kN2kMultiPacket), 1);
}

TEST_F(IsoTransport, APeerThatHoldsTooLongOrAbortsEndsTheSend) {
  for (bool abort : {false, true}) {
    SetUp();
    tNode node(0x100, 10);
    Run({&node}, 20);
    ASSERT_EQ(Queue(node, IsoTransportBytes(20), kPeer), kN2kOk);
    Run({&node}, 2);
    FromPeer(10, {17, 0, 1, 0xFF, 0xFF});  // hold
    Run({&node}, 1);
    if (abort) {
      FromPeer(10, {255, 0xFF, 0xFF, 0xFF, 0xFF});
      Run({&node}, 1);
    } else {
      // The time-out is held between two bounds: still waiting 22 passes after the one that took
      // the hold, failed by the 24th. An abort ends the send in the pass that takes it.
      Run({&node}, 22);
      EXPECT_EQ(result, kN2kTransferUnderWay);
      Run({&node}, 2);
    }
    EXPECT_EQ(result, kN2kTransferFailed) << abort;
    EXPECT_EQ(node.Stack->FreeBuffers(kN2kMultiPacket), 1);
  }
}

TEST_F(IsoTransport, ANewAnnounceRestartsTheSendersBroadcast) {
  tNode node(0x100, 10);
  node.Stack->RegisterReceive(0, kIsoTransportPgn, 0, &handler);
  Run({&node}, 20);
  FromPeer(255, {32, 20, 0, 3, 0xFF});
  DataFromPeer(255, 1);
  // The second announce comes when the first broadcast is at packet 1 of 3. The next packet 1 has
  // to count as the start of the new nine bytes: seven ones and two twos arrive, nothing of the
  // earlier 20.
  FromPeer(255, {32, 9, 0, 2, 0xFF});
  DataFromPeer(255, 1);
  DataFromPeer(255, 2);
  Run({&node}, 1);
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].Data, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1, 1, 2, 2}));
  // A lost packet ends a broadcast without a word.
  FromPeer(255, {32, 20, 0, 3, 0xFF});
  DataFromPeer(255, 1);
  // Packet 3 where 2 is due ends the reception; the late packet 2 does not mend it.
  DataFromPeer(255, 3);
  DataFromPeer(255, 2);
  Run({&node}, 20);
  EXPECT_EQ(Received().size(), 1u);
  EXPECT_TRUE(Connection().empty());
  EXPECT_EQ(node.Stack->FreeBuffers(kN2kMultiPacket), 1);
}

TEST_F(IsoTransport, AConnectionReceptionEndsWithAnAbortOnSilenceOrALostPacket) {
  for (bool lost : {false, true}) {
    SetUp();
    tNode node(0x100, 10);
    node.Stack->RegisterReceive(0, kIsoTransportPgn, 0, &handler);
    Run({&node}, 20);
    Seen();
    FromPeer(10, {16, 30, 0, 5, 0xFF});
    Run({&node}, 1);
    ASSERT_EQ(Connection().size(), 1u);  // clear to send
    if (lost) {
      // Packet 1 is due, so a 2 means a loss and the abort follows in the next pass.
      DataFromPeer(10, 2);
      Run({&node}, 1);
    } else {
      // Silence is timed to the pass: 50 more after the clear to send bring nothing, the 51st
      // brings the abort.
      Run({&node}, 50);
      EXPECT_TRUE(Connection().empty());
      Run({&node}, 1);
    }
    const std::vector<CanFrame> replies = Connection();
    ASSERT_EQ(replies.size(), 1u) << lost;
    EXPECT_EQ(replies[0].Data[0], 255);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(node.Stack->FreeBuffers(kN2kMultiPacket), 1);
  }
}

TEST_F(IsoTransport, AReceptionWhoseClearToSendCannotGoOutEndsAndFreesTheBuffer) {
  tNode node(0x100, 10);
  node.Stack->RegisterReceive(0, kIsoTransportPgn, 0, &handler);
  Run({&node}, 20);
  // The bus now takes no frame from this node, so its clear to send cannot leave. The budget is
  // cut after the first Run, since the address claim still has to get out.
  tInProcessBus::Get().SetWriteBudget(node.Handle(), 0);
  FromPeer(10, {16, 30, 0, 5, 0xFF});
  // The buffer is still held after 50 passes and free by the 52nd, so a reception that cannot be
  // answered does not block later ones.
  Run({&node}, 50);
  EXPECT_EQ(node.Stack->FreeBuffers(kN2kMultiPacket), 0);
  Run({&node}, 2);
  EXPECT_EQ(node.Stack->FreeBuffers(kN2kMultiPacket), 1);
}

TEST_F(IsoTransport, SendsAreRefusedWhileClaimingOrToReservedAddresses) {
  tNode node(0x100, 10);
  EXPECT_EQ(Queue(node, IsoTransportBytes(20), 255), kN2kClaiming);
  Run({&node}, 20);
  // A refused send gives its buffer back by itself. Otherwise the one buffer would be gone after
  // the first call and this one would end in kN2kNoBuffer.
  EXPECT_EQ(Queue(node, IsoTransportBytes(20), 253), kN2kBadArgument);
  EXPECT_EQ(Queue(node, IsoTransportBytes(20), 254), kN2kBadArgument);
  EXPECT_EQ(node.Stack->FreeBuffers(kN2kMultiPacket), 1);
}

}  // namespace
