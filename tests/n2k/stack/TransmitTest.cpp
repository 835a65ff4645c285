// Transmit registrations and their scheduler, ISO requests and their
// acknowledgements, the PGN lists and the product information.

#include "StackFixture.h"
#include "n2k/stack/N2kApi.h"

using namespace n2ktest;

namespace {

// The unit prefers address 10, and a second source takes the next one, 11. The requester 0x20 is
// no node: its frames are injected through the monitor with that source address.
constexpr uint8_t kTransmitUnit = 10;
constexpr uint8_t kTransmitRequester = 0x20;

// A registration whose message says which registration sent it (byte 0).
void FillMark(N2kTransmitRegistration* registration, N2kMsg* message) {
  message->Priority = 6;
  message->Pgn = registration->Pgn;
  message->Length = 2;
  // The mark travels as the value of the Data pointer itself, which is never dereferenced here:
  // mark 2 is the pointer value 2 and comes out as byte 0.
  message->Data[0] = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(registration->Data));
  message->Data[1] = 0x5A;
}

// The record is returned by value, but RegisterTransmit links the caller's own copy. That copy
// must stay in place for as long as the stack is used.
N2kTransmitRegistration Registration(uint32_t pgn, uint32_t interval, uint8_t mark = 0, uint8_t source = 0) {
  N2kTransmitRegistration registration;
  registration.SourceIndex = source;
  registration.Pgn = pgn;
  registration.Interval = interval;
  registration.Fill = &FillMark;
  registration.Data = reinterpret_cast<void*>(static_cast<uintptr_t>(mark));
  return registration;
}

struct Transmit : tBusFixture {
  // Steps the node every 10 ms with its transmit pass; the times at which
  // frames of the PGN went out.
  std::vector<uint32_t> SendTimes(tNode& node, uint32_t pgn, uint32_t untilMs) {
    // The clock moves before the passes, and the monitor is emptied in each step. A time is thus
    // recorded once per step, even if a message went out in several frames.
    std::vector<uint32_t> times;
    while (Now < untilMs) {
      Now += 10;
      node.Stack->TransmitTick(0);
      node.Step();
      if (!OfPgn(Seen(), pgn).empty()) times.push_back(Now);
    }
    return times;
  }
  // ISO request from the scripted requester.
  void Request(uint32_t pgn, uint8_t destination) {
    // The requested PGN travels low byte first: 130900 is 0x1FF54 and goes out as 54 FF 01.
    Inject(Frame(6, N2kPgnTo(kPgnIsoRequest, destination), kTransmitRequester,
                 {uint8_t(pgn), uint8_t(pgn >> 8), uint8_t(pgn >> 16)}));
  }
};

TEST_F(Transmit, AnIntervalWithAnOffsetFirstSendsAtTheirSumThenEveryInterval) {
  tNode unit(0x100, kTransmitUnit);
  Run({&unit}, 20, 10);
  ASSERT_EQ(unit.Address(), kTransmitUnit);
  // The registration is made at 2000 ms, so the first send is due at 2000 + 500 + 1000 = 3500. The
  // offset counts once only: 4500 and 5500 follow, and 6500 lies beyond the end of the run at
  // 5600.
  Now = 2000;
  N2kTransmitRegistration periodic = Registration(130900, 1000);
  periodic.Offset = 500;
  ASSERT_EQ(unit.Stack->RegisterTransmit(&periodic), 0);
  Seen();
  EXPECT_EQ(SendTimes(unit, 130900, 5600), (std::vector<uint32_t>{3500, 4500, 5500}));
}

TEST_F(Transmit, TheAnnouncementGoesOnceAfterTheClaimAndPeriodicSendsOnlyThen) {
  tNode unit(0x100, kTransmitUnit);
  N2kTransmitRegistration periodic = Registration(130900, 100, 1);
  N2kTransmitRegistration announce = Registration(130910, kN2kIntervalAnnounce, 2);
  N2kTransmitRegistration second = Registration(130920, kN2kIntervalAnnounce, 3);
  // The periodic registration comes first on purpose: its place in the list must not let it send
  // ahead of the announcement.
  for (N2kTransmitRegistration* r : {&periodic, &announce, &second}) unit.Stack->RegisterTransmit(r);
  std::vector<uint32_t> order;
  bool claimedBefore = false;
  for (int i = 0; i < 100; ++i) {
    Now += 10;
    unit.Stack->TransmitTick(0);
    unit.Step();
    for (const CanFrame& frame : Seen()) {
      const uint32_t pgn = N2kPgnOfField(N2kPgnField(frame.Identifier));
      // Leaves out claims and other traffic of the stack itself, which have lower PGNs than the
      // three registrations.
      if (pgn < 130900) continue;
      // Sampled only at the first frame that belongs to a registration; later frames would say
      // nothing about whether the claim came first.
      if (order.empty()) claimedBefore = unit.Address() == kTransmitUnit;
      order.push_back(pgn);
    }
  }
  ASSERT_GE(order.size(), 3u);
  EXPECT_TRUE(claimedBefore);
  EXPECT_EQ(order[0], 130910u);  // the first announced registration, once
  EXPECT_EQ(std::count(order.begin(), order.end(), 130910u), 1);
  EXPECT_EQ(std::count(order.begin(), order.end(), 130920u), 0);
  // With one announcement and no frame of the second, the periodic PGN must account for everything
  // else that was sent.
  EXPECT_EQ(std::count(order.begin(), order.end(), 130900u), static_cast<long>(order.size()) - 1);
}

uint32_t HookedPgn = 0;
// 99 and an address of 0 are not what the test expects, so the checks pass only if the hook has
// really run and stored source 0 and the global address.
uint8_t HookedSource = 99;
uint8_t HookedAddress = 0;
void Hook(uint32_t pgn) {
  HookedPgn = pgn;
  HookedSource = N2kCurrentSource();
  HookedAddress = ActiveN2kStack().CurrentAddress();
}

TEST_F(Transmit, ASourceThatCannotClaimWhileTheBusIsOffGivesUpAnnouncingAfterThreeSeconds) {
  tNode unit(0x100, kTransmitUnit);
  // Off from the start, so the claim can't complete and the announcement waits for an address that
  // never comes.
  tInProcessBus::Get().SetBusOff(unit.Handle(), true);
  N2kTransmitRegistration announce = Registration(130910, kN2kIntervalAnnounce);
  N2kTransmitRegistration periodic = Registration(130900, 100);
  periodic.PreSend = &Hook;
  unit.Stack->RegisterTransmit(&announce);
  unit.Stack->RegisterTransmit(&periodic);
  while (Now < 2990) {
    Now += 10;
    unit.Stack->TransmitTick(0);
    unit.Step();
  }
  EXPECT_EQ(HookedPgn, 0u);  // still waiting for the claim
  Now = 3010;
  unit.Stack->TransmitTick(0);  // gives up
  // 110 ms after giving up, more than one interval of 100 ms, so the periodic registration is due
  // on this pass.
  Now = 3120;
  unit.Stack->TransmitTick(0);  // periodic, even without an address
  EXPECT_EQ(HookedPgn, 130900u);
  EXPECT_EQ(HookedSource, 0);
  // The address is part of the context that is set up around the hook. Outside it, CurrentAddress
  // reports kN2kCannotClaim, as the next check shows.
  EXPECT_EQ(HookedAddress, kN2kGlobal);  // the context while the hook ran: claiming
  EXPECT_EQ(unit.Stack->CurrentAddress(), kN2kCannotClaim);
}

TEST_F(Transmit, TransmitRegisteredSendsTheNthRegistrationOfAPgnAndSource) {
  tNode unit(0x100, kTransmitUnit);
  N2kTransmitRegistration closed = Registration(130900, 0, 9, 1);
  // RegisterTransmit returns the number of the registration among those with the same PGN and
  // source, but a refusal also gives 0. Only TransmitCount shows that nothing was linked.
  EXPECT_EQ(unit.Stack->RegisterTransmit(&closed), 0);  // source 1 is not open
  EXPECT_EQ(unit.Stack->RegisterTransmit(nullptr), 0);
  EXPECT_EQ(unit.Stack->TransmitCount(), 0);
  // An empty list gives kN2kNoRegistration. Once the port has registrations, a PGN or number that
  // isn't among them gives kN2kNoSuchRegistration instead.
  EXPECT_EQ(unit.Stack->TransmitRegistered(0, 0, 130900, 0), kN2kNoRegistration);
  N2kTransmitRegistration first = Registration(130900, kN2kIntervalRefused, 1);
  N2kTransmitRegistration other = Registration(130800, kN2kIntervalRefused, 7);
  N2kTransmitRegistration second = Registration(130900, kN2kIntervalRefused, 2);
  EXPECT_EQ(unit.Stack->RegisterTransmit(&first), 0);
  EXPECT_EQ(unit.Stack->RegisterTransmit(&other), 0);
  // The registration of 130800 in between isn't counted: this is the second one for 130900 from
  // source 0, hence number 1.
  EXPECT_EQ(unit.Stack->RegisterTransmit(&second), 1);
  EXPECT_EQ(unit.Stack->RegisterTransmit(&second), 1);  // already linked: not again
  EXPECT_EQ(unit.Stack->TransmitCount(), 3);
  Run({&unit}, 20, 10);
  Seen();

  struct tCase {
    uint8_t Source;
    uint32_t Pgn;
    uint8_t N;
    int16_t Result;
    int Mark;  // the registration that went out; -1 none
  };
  const tCase cases[] = {
      {0, 130900, 0, kN2kOk, 1},
      {0, 130900, 1, kN2kOk, 2},
      {0, 130900, 2, kN2kNoSuchRegistration, -1},
      {0, 130910, 0, kN2kNoSuchRegistration, -1},
      {1, 130900, 0, kN2kBadArgument, -1},  // source 1 is not open
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(unit.Stack->TransmitRegistered(0, c.Source, c.Pgn, c.N), c.Result)
        << c.Pgn << " n " << int(c.N);
    // TransmitRegistered only queues the message; this step puts it on the bus before the monitor
    // is read.
    unit.Step();
    const std::vector<CanFrame> sent = OfPgn(Seen(), c.Pgn);
    ASSERT_EQ(sent.size(), c.Mark < 0 ? 0u : 1u) << c.Pgn << " n " << int(c.N);
    if (c.Mark >= 0) {
      EXPECT_EQ(sent[0].Data[0], c.Mark);
    }
  }
  EXPECT_EQ(unit.Stack->TransmitRegistered(1, 0, 130900, 0), kN2kNoRegistration);
}

TEST_F(Transmit, AMultiPacketRegistrationGoesByTheTransportProtocolAndReportsItsOutcome) {
  tNode unit(0x100, kTransmitUnit);
  Run({&unit}, 20, 10);
  N2kTransmitRegistration registration = Registration(130900, kN2kIntervalRefused);
  registration.Kind = kN2kMultiPacket;
  int16_t result = 1;
  // The stack writes the outcome through this pointer after the call has returned, so the variable
  // must outlive the transfer.
  registration.Result = &result;
  registration.Fill = [](N2kTransmitRegistration*, N2kMsg* message) {
    message->Priority = 6;
    message->Pgn = 130900;
    message->Length = 30;
    std::memset(message->Data, 0x33, 30);
  };
  unit.Stack->RegisterTransmit(&registration);
  Seen();
  {
    // The free function acts on the active stack, which this guard sets. The block ends before
    // Run, so that the later steps enter the stack on their own.
    tN2kStackEntry inside(*unit.Stack);  // as a receive handler would call it
    ASSERT_EQ(N2kTransmitRegisteredFirst(0, 0, 130900), kN2kOk);
  }
  EXPECT_EQ(result, kN2kTransferUnderWay);
  Run({&unit}, 30, 10);
  EXPECT_EQ(result, kN2kOk);
  // Four packets carry 28 bytes and the fifth the remaining two.
  EXPECT_EQ(OfPgn(Seen(), kPgnTransportData).size(), 5u);  // 30 bytes in packets of 7
}

TEST_F(Transmit, RequestsForWhatIsNotSentAreRefusedOnlyWhenAskedOfTheUnitAlone) {
  tNode unit(0x100, kTransmitUnit);
  unit.OpenSecond(0x101, kTransmitUnit + 1);
  N2kTransmitRegistration refused = Registration(65290, kN2kIntervalRefused);
  unit.Stack->RegisterTransmit(&refused);
  N2kTransmitRegistration onRequest = Registration(130900, kN2kIntervalOnRequest, 4);
  unit.Stack->RegisterTransmit(&onRequest);
  Run({&unit}, 20, 10);
  ASSERT_EQ(unit.Address(), kTransmitUnit);

  struct tCase {
    uint32_t Pgn;
    uint8_t Destination;
    int Control;     // of the acknowledgement; -1 none
    size_t Answers;  // messages of the PGN itself
  };
  // A registration marked as refused is answered with control 2, an unknown PGN with control 1,
  // and a registered one with the message itself. The same requests sent to everybody bring no
  // refusals, since each node on the bus would otherwise answer for PGNs it doesn't have.
  const tCase cases[] = {
      {65290, kTransmitUnit, 2, 0},      {130999, kTransmitUnit, 1, 0}, {130900, kTransmitUnit, -1, 1},
      {65290, kN2kGlobal, -1, 0},        {130999, kN2kGlobal, -1, 0},   {130900, kN2kGlobal, -1, 1},
      {130999, kTransmitUnit + 1, 1, 0},  // the second source answers for itself
  };
  for (const tCase& c : cases) {
    Request(c.Pgn, c.Destination);
    Run({&unit}, 2, 10);
    const std::vector<CanFrame> seen = Seen();
    const std::vector<CanFrame> acks = OfPgn(seen, kPgnIsoAcknowledgement);
    ASSERT_EQ(acks.size(), c.Control < 0 ? 0u : 1u) << c.Pgn << " to " << int(c.Destination);
    EXPECT_EQ(OfPgn(seen, c.Pgn).size(), c.Answers) << c.Pgn << " to " << int(c.Destination);
    if (c.Control < 0) continue;
    const CanFrame& ack = acks[0];
    // The refusal comes from the address that was asked, so source 1 answers as 11, and it goes to
    // the requester alone.
    EXPECT_EQ(ack.Identifier,
              N2kMakeIdentifier(6, N2kPgnTo(kPgnIsoAcknowledgement, kTransmitRequester), c.Destination));
    const std::vector<uint8_t> expected =
        std::vector<uint8_t>{uint8_t(c.Control), 0xFF, 0xFF, 0xFF, 0xFF} + Le(c.Pgn, 3);
    EXPECT_EQ(std::vector<uint8_t>(ack.Data, ack.Data + ack.Length), expected);
  }
}

// The handlers exist only to be listed; what they would do with a message doesn't matter here.
void Ignore(N2kMsg*) {}

TEST_F(Transmit, APgnListRequestToEverybodyBringsBothListsOfBothSourcesCutToAFastPacket) {
  tNode unit(0x100, kTransmitUnit);
  unit.OpenSecond(0x101, kTransmitUnit + 1);
  // Source 0 sends 80 PGNs (one twice): more than a list can hold.
  std::vector<N2kTransmitRegistration> registrations;
  registrations.reserve(82);
  for (uint32_t i = 0; i < 80; ++i) registrations.push_back(Registration(130800 + i, 0));
  registrations.push_back(Registration(130800, 0));
  registrations.push_back(Registration(65290, 0, 0, 1));
  // Registered only after the vector is complete, because a push_back that reallocated it would
  // leave the stack with dangling pointers.
  for (N2kTransmitRegistration& r : registrations) unit.Stack->RegisterTransmit(&r);
  // The first member is the source, and it decides whose receive list a PGN appears in: 129025 and
  // 130311 belong to source 0, 129029 to source 1. 126208 is already among the fixed PGNs.
  N2kReceiveHandler handlers[] = {{0, &Ignore}, {1, &Ignore}, {1, &Ignore}, {0, &Ignore}};
  unit.Stack->RegisterReceive(0, 129025, 1, &handlers[0]);
  unit.Stack->RegisterReceive(0, 129029, 0, &handlers[1]);
  unit.Stack->RegisterReceive(0, 126208, 0, &handlers[2]);  // listed once
  unit.Stack->RegisterReceive(0, 130311, 1, &handlers[3]);
  Run({&unit}, 20, 10);
  Seen();
  Request(kPgnPgnList, kN2kGlobal);
  Run({&unit}, 3, 10);

  const std::vector<uint32_t> fixedTransmit = {59392, 59904, 60160, 60416, 60928, 126464, 126208};
  const std::vector<uint32_t> fixedReceive = {59392, 59904, 60160, 60416, 65240, 60928, 126208};
  std::vector<uint32_t> transmit0 = fixedTransmit;
  // A fast packet holds 223 bytes: one for the kind of list and 74 times 3 for the PGNs. After the
  // seven fixed ones there is room for 67, so 130800 to 130866 are listed and the rest is cut off.
  for (uint32_t i = 0; transmit0.size() < 74; ++i) transmit0.push_back(130800 + i);
  struct tList {
    uint8_t Source;
    uint8_t Kind;
    std::vector<uint32_t> Pgns;
  };
  const std::vector<tList> expected = {
      {kTransmitUnit, 0, transmit0},
      {kTransmitUnit, 1, fixedReceive + std::vector<uint32_t>{129025, 130311}},
      {kTransmitUnit + 1, 0, fixedTransmit + std::vector<uint32_t>{65290}},
      {kTransmitUnit + 1, 1, fixedReceive + std::vector<uint32_t>{129029}},
  };
  // FastPackets tells messages apart by PGN, destination and source, so the two lists of one
  // source share a key. Four whole lists are found only if each source finishes one list before it
  // starts the other.
  const std::vector<tAssembled> lists = FastPackets(Seen(), kPgnPgnList);
  ASSERT_EQ(lists.size(), expected.size());
  for (const tList& e : expected) {
    auto found = std::find_if(lists.begin(), lists.end(), [&](const tAssembled& m) {
      return m.Source == e.Source && !m.Data.empty() && m.Data[0] == e.Kind;
    });
    ASSERT_NE(found, lists.end()) << int(e.Source) << " list " << int(e.Kind);
    // The request went to everybody, but the lists are addressed to the requester alone.
    EXPECT_EQ(found->Destination, kTransmitRequester);
    std::vector<uint8_t> bytes = {e.Kind};
    for (uint32_t pgn : e.Pgns) bytes = bytes + Le(pgn, 3);
    // Source 0's transmit list fills the 223 bytes with 74 PGNs.
    EXPECT_EQ(found->Data, bytes) << int(e.Source) << " list " << int(e.Kind);
  }
}

TEST_F(Transmit, TheProductInformationGoesOutPaddedWithBlanksAndComesBackCut) {
  N2kProductInfo product;
  product.Version = 2100;
  product.ProductCode = 24758;
  // Fills all 32 bytes, ending in the digit 1. Only 31 characters may be sent, so that last digit
  // must come out as a blank.
  std::memcpy(product.ModelId, "0123456789012345678901234567890123456789", 32);  // no NUL in the field
  N2kCopyText(product.SoftwareVersion, "1.2", 32);
  product.CertificationLevel = 1;
  product.LoadEquivalency = 3;
  // Source 0 without product information, source 1 with it.
  tNode informed(0x300, 40);
  N2kSourceDescriptor descriptor;
  descriptor.SourceIndex = 1;
  descriptor.Address = 41;
  MakeName(0x301, descriptor.Name);
  ASSERT_EQ(informed.Stack->SetProductInfo(&descriptor, &product, 1), kN2kOk);
  // The product information is itself a transmit registration, made on opening source 1; source 0
  // was opened without any and adds none.
  EXPECT_EQ(informed.Stack->TransmitCount(), 1);
  Run({&informed}, 20, 10);
  Seen();
  Request(kPgnProductInformation, 41);
  Request(kPgnProductInformation, 40);  // source 0 has none: no
  Run({&informed}, 3, 10);
  const std::vector<CanFrame> seen = Seen();
  const std::vector<CanFrame> acks = OfPgn(seen, kPgnIsoAcknowledgement);
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(N2kIdentifierSource(acks[0].Identifier), 40);
  EXPECT_EQ(acks[0].Data[0], 1);
  const std::vector<tAssembled> answers = FastPackets(seen, kPgnProductInformation);
  ASSERT_EQ(answers.size(), 1u);
  const std::vector<uint8_t>& data = answers[0].Data;
  // Two numbers of 2 bytes, four texts of 32 and two single bytes: 4 + 128 + 2 = 134.
  ASSERT_EQ(data.size(), 134u);
  EXPECT_EQ(answers[0].Source, 41);
  // Both numbers go low byte first: 2100 is 0x0834 and 24758 is 0x60B6.
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 4), Hex("34 08 B6 60"));
  EXPECT_EQ(std::string(data.begin() + 4, data.begin() + 36), "0123456789012345678901234567890 ");
  EXPECT_EQ(std::string(data.begin() + 36, data.begin() + 68), "1.2" + std::string(29, ' '));
  EXPECT_EQ(std::string(data.begin() + 68, data.begin() + 132), std::string(64, ' '));
  EXPECT_EQ(data[132], 1);
  EXPECT_EQ(data[133], 3);

  // Read back: each text at most 31 characters and its NUL.
  N2kMsg message;
  // A copy, because the message needs a pointer to writable bytes; it has to live until the
  // parsing is done.
  std::vector<uint8_t> buffer = data;
  message.Data = buffer.data();
  message.Length = static_cast<uint16_t>(buffer.size());
  N2kProductInfo back;
  N2kParseProductInfo(&message, &back);
  EXPECT_EQ(back.Version, 2100);
  EXPECT_EQ(back.ProductCode, 24758);
  EXPECT_STREQ(back.ModelId, "0123456789012345678901234567890");
  // The blanks of the padding are not trimmed: three characters and 28 blanks make up the 31.
  EXPECT_STREQ(back.SoftwareVersion, ("1.2" + std::string(28, ' ')).c_str());
  EXPECT_EQ(back.LoadEquivalency, 3);
}

}  // namespace
