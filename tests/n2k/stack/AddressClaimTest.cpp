// Address claim on the in-process bus: contention, moving on, cannot-claim,
// requests, commanded addresses and NAME changes.

#include <algorithm>
#include <set>

#include "StackFixture.h"
#include "platform/DebugOutput.h"

using namespace n2ktest;

namespace {

using AddressClaim = tBusFixture;

// Seen() hands over the frames recorded since its last call, so a test calls it once to drop old
// traffic and again to get the claims that followed.
std::vector<CanFrame> Claims(const std::vector<CanFrame>& frames) {
  return tBusFixture::OfPgn(frames, kPgnAddressClaim);
}

TEST_F(AddressClaim, TheLowerNameKeepsTheAddressAndTheOtherMovesOn) {
  tNode high(0x200, 20);
  tNode low(0x100, 20);
  Run({&high, &low}, 40);
  EXPECT_EQ(low.Address(), 20);
  EXPECT_EQ(high.Address(), 21);
  // Only the one that moved reports a changed address.
  EXPECT_EQ(low.Descriptor.ChangeFlags, 0);
  // The descriptor is what the application sees, and it must agree with the address the stack
  // reports. For the source that moved, the address flag has to be the only one set.
  EXPECT_EQ(low.Descriptor.Address, 20);
  EXPECT_EQ(high.Descriptor.ChangeFlags, kN2kChangedAddress);
  EXPECT_EQ(high.Descriptor.Address, 21);
  // Every claim on the bus carries its sender's NAME.
  for (const CanFrame& claim : Claims(Seen())) {
    // Address 20 belongs to the low node in the end, so its NAME is expected there. The one
    // permitted exception is the claim the high node sent from 20 before it lost.
    const uint8_t* name =
        N2kIdentifierSource(claim.Identifier) == 20 ? low.Descriptor.Name : high.Descriptor.Name;
    if (std::memcmp(claim.Data, name, 8) != 0) {
      EXPECT_EQ(N2kIdentifierSource(claim.Identifier), 20);  // high's first claim at 20
      EXPECT_EQ(std::memcmp(claim.Data, high.Descriptor.Name, 8), 0);
    }
    EXPECT_EQ(N2kIdentifierPriority(claim.Identifier), 6);
    EXPECT_EQ(N2kDestination(N2kPgnField(claim.Identifier)), 255);
  }
}

TEST_F(AddressClaim, NamesCompareFromTheirLastByte) {
  // Byte 7 decides before any lower byte: a higher unique number with a
  // lower industry group still wins.
  tNode a(0x1FFFFF, 5);
  // On the unique number alone a would lose, 0x1FFFFF against 1; only the industry group in byte 7
  // can let it keep address 5.
  tNode b(0x000001, 5);
  N2kNameFields fields = N2kSplitName(a.Descriptor.Name);
  fields.IndustryGroup = 2;
  N2kJoinName(fields, a.Descriptor.Name);
  // The stacks copied the NAMEs when the sources opened: tell a's stack.
  a.Stack->SetDeviceName(0, 0, a.Descriptor.Name);
  a.Descriptor.ChangeFlags = 0;
  Run({&a, &b}, 40);
  EXPECT_EQ(a.Address(), 5);
  EXPECT_EQ(b.Address(), 6);
}

TEST_F(AddressClaim, AClaimLostAt251ContinuesAt0) {
  tNode high(0x200, 251);
  tNode low(0x100, 251);
  // 251 is the last address that can be claimed, so the search wraps to 0 instead of going on to
  // 252.
  Run({&high, &low}, 40);
  EXPECT_EQ(low.Address(), 251);
  EXPECT_EQ(high.Address(), 0);
}

TEST_F(AddressClaim, TheUnitsTwoSourcesContendThroughTheLoopBack) {
  tNode node(0x300, 40);
  // Both sources belong to one stack and no other node is present, so the contention can only be
  // settled if the stack hears its own claims. The second source has the lower NAME and keeps 40.
  node.OpenSecond(0x100, 40);
  Run({&node}, 40);
  EXPECT_EQ(node.Address(1), 40);
  EXPECT_EQ(node.Address(0), 41);
}

TEST_F(AddressClaim, WhileClaimingASourceAnswers255AndCannotSend) {
  tNode node(0x100, 7);
  // No tick has run yet, so the claim is still open: the preferred address 7 must not be reported
  // or used for sending before it is won.
  EXPECT_EQ(node.Address(), 255);
  EXPECT_EQ(node.Stack->SendIsoRequest(0, 0, 126996, 255), kN2kClaiming);
  Run({&node}, 20);
  EXPECT_EQ(node.Address(), 7);
  EXPECT_EQ(node.Stack->SendIsoRequest(0, 0, 126996, 255), kN2kOk);
}

// A device that defends every address 0..251 with a lower NAME.
void DefendEverything(CanHandle device, std::vector<uint8_t>& owned) {
  uint8_t lowest[8];
  MakeName(0, lowest, 0);
  CanFrame frame;
  std::vector<CanFrame> replies;
  // Empties the receive queue first and answers afterwards. The addresses go into owned in the
  // order in which they were tried, which the caller can check.
  while (tInProcessBus::Get().Receive(device, frame)) {
    if (N2kPgnOfField(N2kPgnField(frame.Identifier)) != kPgnAddressClaim) continue;
    const uint8_t address = N2kIdentifierSource(frame.Identifier);
    // An announcement from 254 says that the sender has no address; it is neither recorded nor
    // contested.
    if (address > kN2kLastAddress) continue;
    owned.push_back(address);
    // The lowest byte holds at most 251, which stays below the unique numbers 0x100 and 0x1000 of
    // the units tested, so the defender wins each contest.
    lowest[0] = address;  // one NAME per address, all lower than the unit's
    replies.push_back(
        Frame(6, 0xEEFF, address,
              {lowest[0], lowest[1], lowest[2], lowest[3], lowest[4], lowest[5], lowest[6], lowest[7]}));
  }
  for (const CanFrame& reply : replies) tInProcessBus::Get().Send(device, reply);
}

TEST_F(AddressClaim, With252DefendersTheUnitEndsAt254AndSaysSo) {
  const CanHandle defenders = tInProcessBus::Get().OpenNode();
  tNode node(0x1000, 100);
  std::vector<uint8_t> tried;
  // One tick per round lets the defenders answer each claim before the unit can settle. The limit
  // of 4000 ends the loop if the unit never gives up.
  for (int i = 0; i < 4000 && node.Address() != kN2kCannotClaim; ++i) {
    Run({&node}, 1);
    DefendEverything(defenders, tried);
  }
  EXPECT_EQ(node.Address(), kN2kCannotClaim);
  std::set<uint8_t> distinct(tried.begin(), tried.end());
  // 252 distinct addresses are all of 0 to 251. With 100 first and 99 last, the search ran up to
  // 251 and wrapped to 0.
  EXPECT_EQ(distinct.size(), 252u);  // every address once, from 100 round to 99
  EXPECT_EQ(tried.front(), 100);
  EXPECT_EQ(tried.back(), 99);
  Run({&node}, 20);
  const std::vector<CanFrame> claims = Claims(Seen());
  ASSERT_FALSE(claims.empty());
  EXPECT_EQ(N2kIdentifierSource(claims.back().Identifier), kN2kCannotClaim);
  // Nothing more until something restarts the claim.
  Run({&node}, 40);
  EXPECT_TRUE(Claims(Seen()).empty());
}

TEST_F(AddressClaim, ARequestToEverybodyMakesEverySourceAnnounceAgain) {
  tNode claimed(0x100, 30);
  Run({&claimed}, 20);
  ASSERT_EQ(claimed.Address(), 30);
  Seen();
  // A request (0xEA) to destination 0xFF, sent from 77. Its data is the wanted PGN with the low
  // byte first: 00 EE 00 is 0xEE00, the address claim.
  Inject(Frame(6, 0xEAFF, 77, {0x00, 0xEE, 0x00}));
  Run({&claimed}, 3);
  std::vector<CanFrame> claims = Claims(Seen());
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(N2kIdentifierSource(claims[0].Identifier), 30);
  EXPECT_EQ(claimed.Stack->ClaimState(0), 5);

  // A request to another address leaves it alone; one to its own is answered.
  Inject(Frame(6, 0xEA31, 77, {0x00, 0xEE, 0x00}));
  Run({&claimed}, 3);
  EXPECT_TRUE(Claims(Seen()).empty());
  // The low byte of the field is the destination: 0x1E is 30, the unit's own address, while 0x31
  // above is 49.
  Inject(Frame(6, 0xEA1E, 77, {0x00, 0xEE, 0x00}));
  Run({&claimed}, 3);
  EXPECT_EQ(Claims(Seen()).size(), 1u);
}

// The debug sink captures nothing, so the text it collects needs static storage. It outlives each
// round and has to be cleared before the next.
std::string& ClaimTrace() {
  static std::string text;
  return text;
}

TEST_F(AddressClaim, AnotherDeviceClaimingWithTheSameNameMakesTheSourceMoveOn) {
  // Heard while the claim waits for contention (after 1 tick of the claim's
  // random delay at most 6) and after the address was taken.
  for (int ticks : {7, 20}) {
    SCOPED_TRACE(ticks);
    // Called by hand because gtest sets the fixture up only once per test, and each round needs a
    // new start.
    SetUp();
    ClaimTrace().clear();
    const tDebugOutputSink previous = SetDebugOutputSink([](const char* text) { ClaimTrace() += text; });
    tNode node(0x100, 30);
    Run({&node}, ticks);
    Seen();
    Inject(Frame(6, 0xEEFF, 30,
                 {node.Descriptor.Name[0], node.Descriptor.Name[1], node.Descriptor.Name[2],
                  node.Descriptor.Name[3], node.Descriptor.Name[4], node.Descriptor.Name[5],
                  node.Descriptor.Name[6], node.Descriptor.Name[7]}));
    Run({&node}, 20);
    // Restored before the checks, since a failing ASSERT returns at once and would leave the
    // test's sink installed.
    SetDebugOutputSink(previous);
    // Equal NAMEs give no winner, so the source gives way and takes the next address.
    EXPECT_EQ(node.Address(), 31);
    std::vector<CanFrame> claims = Claims(Seen());
    ASSERT_FALSE(claims.empty());
    EXPECT_EQ(N2kIdentifierSource(claims.back().Identifier), 31);
    EXPECT_NE(ClaimTrace().find("claims address 30 with this unit's NAME"), std::string::npos)
        << ClaimTrace();
  }
}

TEST_F(AddressClaim, ASourceThatCannotClaimAnnouncesThatAgainOnRequest) {
  tNode node(0x100, 3);
  Run({&node}, 10);
  // A lower NAME takes every address the source tries: one round.
  const CanHandle defenders = tInProcessBus::Get().OpenNode();
  uint8_t lowest[8];
  MakeName(0, lowest, 0);
  // The unit claimed 3 before the defenders joined, and they answer only claims they receive. This
  // first claim drives it off 3 and starts the round.
  CanFrame contender = Frame(6, 0xEEFF, 3, {});
  std::memcpy(contender.Data, lowest, 8);
  contender.Length = 8;
  tInProcessBus::Get().Send(defenders, contender);
  std::vector<uint8_t> tried;
  for (int i = 0; i < 4000 && node.Stack->ClaimState(0) != 8; ++i) {
    Run({&node}, 1);
    DefendEverything(defenders, tried);
  }
  ASSERT_EQ(node.Stack->ClaimState(0), 8);
  Seen();
  Inject(Frame(6, 0xEAFF, 77, {0x00, 0xEE, 0x00}));
  // The request is answered with one announcement from 254. It does not start a new search, so the
  // claim state stays at 8.
  Run({&node}, 12);
  const std::vector<CanFrame> claims = Claims(Seen());
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(N2kIdentifierSource(claims[0].Identifier), kN2kCannotClaim);
  EXPECT_EQ(node.Stack->ClaimState(0), 8);
}

TEST_F(AddressClaim, ACommandedAddressMovesOnlyTheNamedSourceToAValidAddress) {
  struct tCase {
    bool OwnName;
    uint8_t Commanded;
    uint8_t Expected;
  };
  // The cases are a valid command, an address above 251 and a command for a different NAME. In the
  // last two the source must stay at 50.
  for (const tCase& c : {tCase{true, 100, 100}, tCase{true, 252, 50}, tCase{false, 100, 50}}) {
    SetUp();
    tNode node(0x100, 50);
    Run({&node}, 20);
    ASSERT_EQ(node.Address(), 50);
    uint8_t name[8];
    std::memcpy(name, node.Descriptor.Name, 8);
    // Flipping one bit is enough: the command applies only if all eight bytes match.
    if (!c.OwnName) name[0] ^= 1;
    // 65240 comes as a 9-byte broadcast of the transport protocol.
    Inject(Frame(6, 0xECFF, 9, {32, 9, 0, 2, 0xFF, 0xD8, 0xFE, 0x00}));
    // The announcement gives 9 bytes in 2 packets for PGN 0xFED8, which is 65240. A packet carries
    // its number and up to 7 bytes, so the first takes seven NAME bytes and the second the eighth
    // and the new address.
    Inject(Frame(6, 0xEBFF, 9, {1, name[0], name[1], name[2], name[3], name[4], name[5], name[6]}));
    Inject(Frame(6, 0xEBFF, 9, {2, name[7], c.Commanded}));
    Run({&node}, 20);
    EXPECT_EQ(node.Address(), c.Expected) << int(c.Commanded) << " own " << c.OwnName;
    EXPECT_EQ(node.Descriptor.Address, c.Expected);
  }
}

TEST_F(AddressClaim, ANewNameIsFlaggedAndAnnounced) {
  tNode node(0x100, 60);
  Run({&node}, 20);
  Seen();
  N2kNameFields fields = N2kSplitName(node.Descriptor.Name);
  fields.InstanceLower = 3;
  fields.SystemInstance = 2;
  uint8_t name[8];
  N2kJoinName(fields, name);
  EXPECT_EQ(node.Stack->SetDeviceName(0, 0, name), kN2kOk);
  // Compared for equality, so a flag for a field that did not change would fail too.
  EXPECT_EQ(node.Descriptor.ChangeFlags, kN2kChangedInstanceLower | kN2kChangedSystemInstance);
  EXPECT_EQ(std::memcmp(node.Descriptor.Name, name, 8), 0);
  Run({&node}, 2);
  const std::vector<CanFrame> claims = Claims(Seen());
  // A new NAME must be announced on the bus without a request, and only once.
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(std::memcmp(claims[0].Data, name, 8), 0);
  EXPECT_EQ(node.Stack->SetDeviceName(0, 0, nullptr), kN2kBadArgument);
}

TEST_F(AddressClaim, FiftyStacksAtOneAddressEndDistinctWithTheLowestNameKeepingIt) {
  // The nodes live on the heap, so the pointers kept in all stay valid while this vector grows.
  std::vector<std::unique_ptr<tNode>> nodes;
  std::vector<tNode*> all;
  for (uint32_t i = 0; i < 50; ++i) {
    // Unique numbers out of order, so the lowest is not the first created.
    nodes.push_back(std::make_unique<tNode>(1000 + (i * 37) % 50, 128));
    // 37 and 50 have no common factor, so the numbers 1000 to 1049 each occur once and no two
    // NAMEs are equal.
    all.push_back(nodes.back().get());
  }
  Run(all, 400);
  std::set<uint8_t> addresses;
  for (tNode* node : all) {
    const uint8_t address = node->Address();
    EXPECT_LE(address, kN2kLastAddress);
    addresses.insert(address);
    // 1000 is the lowest number given out, so that node must have kept the address all of them
    // wanted.
    if (N2kSplitName(node->Descriptor.Name).UniqueNumber == 1000) {
      EXPECT_EQ(address, 128);
    }
  }
  // A set drops duplicates, so 50 entries mean that no two nodes ended at the same address.
  EXPECT_EQ(addresses.size(), 50u);
}

}  // namespace
