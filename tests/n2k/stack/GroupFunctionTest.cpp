// The group function: the stack's answers to requests about the product
// information, the PGN lists and the NAME, its refusal, and the builder's
// limits.

#include "StackFixture.h"
#include "n2k/stack/GroupFunction.h"

using namespace n2ktest;

namespace {

constexpr uint8_t kUnit = 10;
constexpr uint8_t kRequester = 0x20;
constexpr uint16_t kProductCode = 24758;

// A request: PGN, interval and offset (unchanged unless given), pairs.
std::vector<uint8_t> Request(uint32_t pgn, const std::vector<uint8_t>& pairs, uint8_t count,
                             uint32_t interval = 0xFFFFFFFF) {
  return std::vector<uint8_t>{0} + Le(pgn, 3) + Le(interval, 4) + Hex("FF FF") + std::vector<uint8_t>{count} +
         pairs;
}

struct GroupFunction : tBusFixture {
  void SetUp() override {
    tBusFixture::SetUp();
    Received().clear();
    product.Version = 2100;
    product.ProductCode = kProductCode;
  }
  // The unit: source 0 at 10, source 1 with its product information at 11;
  // the requester has claimed its address.
  void Start() {
    unit = std::make_unique<tNode>(0x100, kUnit);
    descriptor.SourceIndex = 1;
    descriptor.Address = kUnit + 1;
    MakeName(0x101, descriptor.Name);
    ASSERT_EQ(unit->Stack->SetProductInfo(&descriptor, &product, 1), kN2kOk);
    Run({unit.get()}, 20, 10);
    ASSERT_EQ(unit->Address(0), kUnit);
    ASSERT_EQ(unit->Address(1), kUnit + 1);
    uint8_t name[8];
    MakeName(0x500, name);
    Inject(Frame(6, N2kPgnTo(kPgnAddressClaim, kN2kGlobal), kRequester,
                 {name[0], name[1], name[2], name[3], name[4], name[5], name[6], name[7]}));
    Run({unit.get()}, 2, 10);
    Seen();
  }
  // Sends a group function from the requester and runs the unit; what came
  // back, by PGN.
  std::vector<CanFrame> Ask(uint8_t destination, const std::vector<uint8_t>& data) {
    InjectFastPacket(3, N2kPgnTo(kPgnGroupFunction, destination), kRequester, data);
    Run({unit.get()}, 3, 10);
    return Seen();
  }
  // The same by the transport protocol: a connection to the source at 'to'
  // whose request names the PGN with the destination byte given, or a
  // broadcast. The requester sends its packets as a clear to send allows.
  std::vector<CanFrame> AskByTransport(bool broadcast, uint8_t to, uint8_t pgnByte,
                                       const std::vector<uint8_t>& data) {
    const uint8_t packets = static_cast<uint8_t>((data.size() + 6) / 7);
    const uint8_t destination = broadcast ? kN2kGlobal : to;
    Inject(
        Frame(6, N2kPgnTo(kPgnTransportConnection, destination), kRequester,
              {uint8_t(broadcast ? 32 : 16), uint8_t(data.size()), 0, packets, 0xFF, pgnByte, 0xED, 0x01}));
    Run({unit.get()}, 1, 10);
    for (uint8_t packet = 1; packet <= packets; ++packet) {
      CanFrame frame = Frame(6, N2kPgnTo(kPgnTransportData, destination), kRequester, {packet});
      frame.Length = 8;
      for (size_t i = 0; i < 7 && (packet - 1) * 7 + i < data.size(); ++i)
        frame.Data[1 + i] = data[(packet - 1) * 7 + i];
      Inject(frame);
      Run({unit.get()}, 1, 10);
    }
    Run({unit.get()}, 3, 10);
    return Seen();
  }
  N2kProductInfo product;
  N2kSourceDescriptor descriptor;
  std::unique_ptr<tNode> unit;
};

// What the unit answered: group functions (from, to, bytes), product
// informations and address claims (from).
struct tAnswers {
  std::vector<std::vector<uint8_t>> GroupFunctions;
  std::vector<uint8_t> Products;
  std::vector<uint8_t> Claims;
  bool operator==(const tAnswers&) const = default;
};
tAnswers AnswersIn(const std::vector<CanFrame>& frames) {
  tAnswers answers;
  for (const tAssembled& m : FastPackets(frames, kPgnGroupFunction))
    answers.GroupFunctions.push_back(std::vector<uint8_t>{m.Source, m.Destination} + m.Data);
  for (const tAssembled& m : FastPackets(frames, kPgnProductInformation))
    answers.Products.push_back(m.Source);
  for (const CanFrame& claim : tBusFixture::OfPgn(frames, kPgnAddressClaim))
    answers.Claims.push_back(N2kIdentifierSource(claim.Identifier));
  return answers;
}

std::vector<uint8_t> Acknowledgement(uint32_t pgn, uint8_t errors, uint8_t count, const char* codes) {
  return std::vector<uint8_t>{2} + Le(pgn, 3) + std::vector<uint8_t>{errors, count} + Hex(codes);
}

TEST_F(GroupFunction, RequestsAboutTheProductInformationAreCheckedThenCarriedOut) {
  Start();
  struct tCase {
    const char* Name;
    std::vector<uint8_t> Request;
    std::vector<uint8_t> Acknowledgement;
    size_t Answers;  // product information messages
  };
  const tCase cases[] = {
      {"matching product code", Request(126996, Hex("02") + Le(kProductCode, 2), 1),
       Acknowledgement(126996, 0x00, 1, "F0"), 1},
      {"other product code", Request(126996, Hex("02") + Le(kProductCode + 1, 2), 1),
       Acknowledgement(126996, 0x00, 1, "F3"), 0},
      {"a new interval", Request(126996, {}, 0, 1000), Acknowledgement(126996, 0x30, 0, ""), 0},
      {"version and levels match, a text is not compared",
       Request(126996, Hex("01 34 08 07 00 08 00 03") + std::vector<uint8_t>(32, 0x20), 4),
       Acknowledgement(126996, 0x00, 4, "00 10"), 0},
      {"an unknown field takes one byte", Request(126996, Hex("0C 55 02") + Le(kProductCode, 2), 2),
       Acknowledgement(126996, 0x00, 2, "01"), 0},
      // The second pair runs past the end: it fails the request.
      {"a pair past the end", Request(126996, Hex("02") + Le(kProductCode, 2) + Hex("01 34"), 2),
       Acknowledgement(126996, 0x00, 2, "10"), 0},
  };
  for (const tCase& c : cases) {
    const std::vector<CanFrame> seen = Ask(kUnit + 1, c.Request);
    const std::vector<tAssembled> replies = FastPackets(seen, kPgnGroupFunction);
    ASSERT_EQ(replies.size(), 1u) << c.Name;
    EXPECT_EQ(replies[0].Source, kUnit + 1) << c.Name;
    EXPECT_EQ(replies[0].Destination, kRequester) << c.Name;
    EXPECT_EQ(replies[0].Priority, 3) << c.Name;
    EXPECT_EQ(replies[0].Data, c.Acknowledgement) << c.Name;
    const std::vector<tAssembled> answers = FastPackets(seen, kPgnProductInformation);
    ASSERT_EQ(answers.size(), c.Answers) << c.Name;
    if (c.Answers > 0) {
      EXPECT_EQ(answers[0].Source, kUnit + 1);
      EXPECT_EQ(std::vector<uint8_t>(answers[0].Data.begin(), answers[0].Data.begin() + 4),
                Hex("34 08 B6 60"));
    }
  }
  // Ten bytes or fewer are no request the stack answers; to everybody, the
  // answer comes without an acknowledgement.
  std::vector<uint8_t> shortRequest = Request(126996, {}, 0);
  shortRequest.resize(10);
  EXPECT_TRUE(Ask(kUnit + 1, shortRequest).empty());
  const std::vector<CanFrame> seen = Ask(kN2kGlobal, Request(126996, Hex("02") + Le(kProductCode, 2), 1));
  EXPECT_TRUE(FastPackets(seen, kPgnGroupFunction).empty());
  EXPECT_EQ(FastPackets(seen, kPgnProductInformation).size(), 1u);
}

TEST_F(GroupFunction, ARequestForOneListBringsOnlyThatList) {
  Start();
  struct tCase {
    std::vector<uint8_t> Request;
    const char* Codes;
    std::vector<uint8_t> Kinds;  // the lists that come
  };
  const tCase cases[] = {
      {Request(126464, Hex("01 01"), 1), "F0", {1}}, {Request(126464, Hex("01 00"), 1), "F0", {0}},
      {Request(126464, {}, 0), "", {0, 1}},          {Request(126464, Hex("01 02"), 1), "F3", {}},
      {Request(126464, Hex("02 00"), 1), "F1", {}},
  };
  for (const tCase& c : cases) {
    const std::vector<CanFrame> seen = Ask(kUnit, c.Request);
    const std::vector<tAssembled> replies = FastPackets(seen, kPgnGroupFunction);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Data, Acknowledgement(126464, 0, c.Request[10], c.Codes));
    std::vector<uint8_t> kinds;
    for (const tAssembled& list : FastPackets(seen, kPgnPgnList)) {
      EXPECT_EQ(list.Source, kUnit);
      EXPECT_EQ(list.Destination, kRequester);
      kinds.push_back(list.Data[0]);
    }
    EXPECT_EQ(kinds, c.Kinds);
  }
}

TEST_F(GroupFunction, ARequestAboutTheNameIsAnsweredByTheClaimAloneOrByARefusal) {
  Start();
  const std::vector<uint8_t> matching = Request(60928, Hex("02") + Le(140, 2) + Hex("05 96 07 50"), 3);
  std::vector<CanFrame> seen = Ask(kN2kGlobal, matching);
  EXPECT_TRUE(FastPackets(seen, kPgnGroupFunction).empty());
  std::vector<uint8_t> claimants;
  for (const CanFrame& claim : OfPgn(seen, kPgnAddressClaim))
    claimants.push_back(N2kIdentifierSource(claim.Identifier));
  EXPECT_EQ(claimants, (std::vector<uint8_t>{kUnit, kUnit + 1}));

  // Addressed, matching: the claim, no acknowledgement.
  seen = Ask(kUnit + 1, matching);
  EXPECT_TRUE(FastPackets(seen, kPgnGroupFunction).empty());
  EXPECT_EQ(OfPgn(seen, kPgnAddressClaim).size(), 1u);

  // Another maker and a field not compared: refused, no claim.
  seen = Ask(kUnit + 1, Request(60928, Hex("02") + Le(381, 2) + Hex("01 00 00 00"), 2));
  EXPECT_TRUE(OfPgn(seen, kPgnAddressClaim).empty());
  const std::vector<tAssembled> replies = FastPackets(seen, kPgnGroupFunction);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].Source, kUnit + 1);
  EXPECT_EQ(replies[0].Data, Acknowledgement(60928, 0, 2, "13"));

  // By the transport protocol to everybody: answered once it is complete.
  const std::vector<uint8_t> data = Request(60928, Hex("09") + std::vector<uint8_t>{4}, 1);
  EXPECT_EQ(OfPgn(AskByTransport(true, kN2kGlobal, 0x00, data), kPgnAddressClaim).size(), 2u);
}

TEST_F(GroupFunction, ARequestByTransportIsAnsweredAsTheSameRequestInOneMessage) {
  Start();
  struct tPath {
    const char* What;
    bool Broadcast;
    uint8_t PgnByte;  // the destination byte the sender wrote in the PGN
    uint8_t To;       // the connection's source, or 255 for a broadcast
  };
  const tPath paths[] = {
      {"a standard sender's connection", false, 0x00, kUnit + 1},
      {"a connection naming the unit's address", false, kUnit + 1, kUnit + 1},
      {"a connection naming everybody", false, 0xFF, kUnit + 1},
      {"a connection to source 0", false, 0x00, kUnit},
      {"a broadcast", true, 0x00, kN2kGlobal},
      {"a broadcast naming everybody", true, 0xFF, kN2kGlobal},
  };
  struct tRequest {
    const char* What;
    std::vector<uint8_t> Data;
  };
  const tRequest requests[] = {
      {"product code matches", Request(126996, Hex("02") + Le(kProductCode, 2), 1)},
      {"product code differs", Request(126996, Hex("02") + Le(kProductCode + 1, 2), 1)},
      {"the NAME matches", Request(60928, Hex("02") + Le(140, 2) + Hex("05 96 07 50"), 3)},
      {"another maker's NAME", Request(60928, Hex("02") + Le(381, 2) + Hex("01 00 00 00"), 2)},
      {"a command nobody takes", Hex("01") + Le(127250, 3) + Hex("F8 01 03 05 06 07 08 09")},
  };
  size_t addressedAnswers = 0;
  for (const tPath& path : paths) {
    for (const tRequest& request : requests) {
      SCOPED_TRACE(testing::Message() << path.What << ", " << request.What);
      ASSERT_GT(request.Data.size(), 8u);  // too long for one frame
      const tAnswers direct = AnswersIn(Ask(path.To, request.Data));
      const tAnswers transported =
          AnswersIn(AskByTransport(path.Broadcast, path.To, path.PgnByte, request.Data));
      EXPECT_EQ(transported, direct);
      if (!path.Broadcast) addressedAnswers += transported.GroupFunctions.size();
      for (const std::vector<uint8_t>& reply : transported.GroupFunctions) {
        EXPECT_EQ(reply[0], path.To);
        EXPECT_EQ(reply[1], kRequester);
      }
    }
  }
  // Every addressed request but the matching NAME heard a reply.
  EXPECT_EQ(addressedAnswers, 4u * 4u);
}

TEST_F(GroupFunction, WithoutAHandlerAnythingButTheStacksOwnRequestsIsRefused) {
  Start();
  const std::vector<uint8_t> command = Hex("01") + Le(126208, 3) + Hex("F8 01 03 05");
  std::vector<tAssembled> replies = FastPackets(Ask(kUnit, command), kPgnGroupFunction);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].Data, Hex("02 00 ED 01 44 FF"));
  EXPECT_EQ(replies[0].Priority, 3);
  // A request about another PGN likewise; an acknowledgement, or anything
  // to everybody, is not refused.
  replies = FastPackets(Ask(kUnit, Request(127250, {}, 0)), kPgnGroupFunction);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].Data, Hex("02 12 F1 01 44 FF"));
  EXPECT_TRUE(Ask(kUnit, Acknowledgement(127250, 0, 0, "")).empty());
  EXPECT_TRUE(Ask(kN2kGlobal, command).empty());

  // With a handler the application takes it, and the stack keeps its own.
  N2kReceiveHandler handler{0, &Collect};
  unit->Stack->RegisterReceive(0, kPgnGroupFunction, 0, &handler);
  EXPECT_TRUE(Ask(kUnit, command).empty());
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].Data, command);
  Ask(kUnit, Request(126996, {}, 0));
  EXPECT_EQ(Received().size(), 1u);
}

TEST(GroupFunctionBuilder, ACountAboveItsLimitLeavesTheMessageEmpty) {
  struct tCase {
    uint8_t Function;
    uint8_t Parameters;
    uint16_t Length;
  };
  const tCase cases[] = {
      {kN2kGroupRequest, 212, 223},
      {kN2kGroupRequest, 213, 0},
      {kN2kGroupCommand, 217, 223},
      {kN2kGroupCommand, 218, 0},
      {kN2kGroupAcknowledge, 217, 223},
      {kN2kGroupAcknowledge, 218, 0},
      {7, 10, 3},
  };
  for (const tCase& c : cases) {
    N2kGroupFunction record;
    record.Function = c.Function;
    record.ParameterBytes = c.Parameters;
    std::memset(record.Fields, 0x11, sizeof record.Fields);
    N2kTransmitRegistration registration;
    registration.Data = &record;
    std::vector<uint8_t> buffer(kN2kFastPacketSize + 16, 0xEE);
    N2kMsg message;
    message.Kind = kN2kFastPacket;
    message.Data = buffer.data();
    N2kFillGroupFunction(&registration, &message);
    EXPECT_EQ(message.Length, c.Length) << int(c.Function) << " " << int(c.Parameters);
    // Nothing past the fast-packet buffer.
    EXPECT_EQ(buffer[kN2kFastPacketSize], 0xEE);
  }
}

}  // namespace
