// The table of other devices: filling, its limits, ageing and compaction,
// alone and inside a stack.

#include "StackFixture.h"

using namespace n2ktest;

namespace {

bool AlwaysSent(void* context, uint8_t address) {
  static_cast<std::vector<uint8_t>*>(context)->push_back(address);
  return true;
}

TEST(N2kAddressTable, EntersEachAddressOnceUpToItsSize) {
  tN2kAddressTable table;
  table.Clear(0, 1000);
  uint8_t name[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Addresses in an order that builds a deep tree on both sides.
  for (int i = 0; i < 254; ++i) table.NoteClaim(static_cast<uint8_t>((i * 101) % 254), name, 5);
  EXPECT_EQ(table.Count(), tN2kAddressTable::kEntries);
  for (int i = 0; i < tN2kAddressTable::kEntries; ++i) {
    const uint8_t address = static_cast<uint8_t>((i * 101) % 254);
    ASSERT_NE(table.Find(address), nullptr) << i;
  }
  EXPECT_EQ(table.Find(static_cast<uint8_t>((253 * 101) % 254)), nullptr);  // the one that did not fit
  // A second claim from a known address replaces its NAME.
  name[0] = 9;
  table.NoteClaim(0, name, 6);
  EXPECT_EQ(table.Find(0)->Name[0], 9);
  EXPECT_EQ(table.Find(0)->Time, 5u);  // claims do not refresh the time
}

TEST(N2kAddressTable, ClaimsFrom254NameNoDevice) {
  tN2kAddressTable table;
  table.Clear(0, 1000);
  const uint8_t name[8] = {};
  table.NoteClaim(254, name, 0);
  table.NoteClaim(255, name, 0);
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.NoteMessage(254, 10), nullptr);
}

TEST(N2kAddressTable, AgeingAsksOneSilentDevicePerStepAndCompactsTheUnanswered) {
  tN2kAddressTable table;
  table.Clear(0, 1000);
  const uint8_t name[8] = {};
  for (uint8_t address : {30, 10, 20, 40}) table.NoteClaim(address, name, 0);
  std::vector<uint8_t> asked;
  uint32_t now = 0;
  // 20 keeps talking; the others only ever claimed.
  for (; now <= 31200; now += 10) {
    table.NoteMessage(20, now);
    table.Age(now, &AlwaysSent, &asked);
  }
  ASSERT_EQ(asked, (std::vector<uint8_t>{30, 10, 40}));  // in table order, 50 ms apart
  // 10 answers in time; 30 and 40 stay silent.
  table.NoteClaim(10, name, now);
  for (; now <= 34000; now += 10) {
    table.NoteMessage(20, now);
    table.Age(now, &AlwaysSent, &asked);
  }
  EXPECT_EQ(table.Count(), 2);
  ASSERT_NE(table.Find(10), nullptr);
  ASSERT_NE(table.Find(20), nullptr);
  EXPECT_EQ(table.Find(30), nullptr);
  EXPECT_EQ(table.Find(40), nullptr);
  // The survivor is asked again in the next pass, 30 s after this one.
  asked.clear();
  for (; now <= 61500; now += 10) {
    table.NoteMessage(20, now);
    table.Age(now, &AlwaysSent, &asked);
  }
  EXPECT_EQ(asked, (std::vector<uint8_t>{10}));
}

TEST(N2kAddressTable, ARequestThatCannotGoOutIsTriedAgain) {
  tN2kAddressTable table;
  table.Clear(0, 1000);
  const uint8_t name[8] = {};
  table.NoteClaim(30, name, 0);
  static int refusals = 2;
  static std::vector<uint8_t> asked;
  auto request = [](void*, uint8_t address) {
    if (refusals > 0) return --refusals, false;
    asked.push_back(address);
    return true;
  };
  for (uint32_t now = 30000; now <= 31000; now += 10) table.Age(now, request, nullptr);
  EXPECT_EQ(asked, (std::vector<uint8_t>{30}));
  EXPECT_EQ(refusals, 0);
}

using AddressTableInStack = tBusFixture;

TEST_F(AddressTableInStack, ADeviceThatAnswersTheAgeingStaysAndASilentOneGoes) {
  tNode node(0x100, 10);
  N2kReceiveHandler handler{0, &Collect};
  node.Stack->RegisterReceive(0, kPgnAddressClaim, kN2kSingleFrame, &handler);
  Run({&node}, 20);
  uint8_t name[8];
  MakeName(0x300, name);
  for (uint8_t address : {30, 31}) {
    CanFrame claim = Frame(6, 0xEEFF, address, {});
    std::memcpy(claim.Data, name, 8);
    claim.Length = 8;
    Inject(claim);
  }
  Run({&node}, 2);
  EXPECT_EQ(node.Stack->AddressTable().Count(), 3);  // the two and the unit itself
  Seen();
  // Once they have been silent for 30 s both are asked; 30 answers.
  const CanHandle device = tInProcessBus::Get().OpenNode();
  bool answered = false;
  for (int i = 0; i < 1900; ++i) {
    Run({&node}, 1);
    for (const CanFrame& request : OfPgn(Seen(), kPgnIsoRequest)) {
      if (N2kDestination(N2kPgnField(request.Identifier)) != 30) continue;
      CanFrame claim = Frame(6, 0xEEFF, 30, {});
      std::memcpy(claim.Data, name, 8);
      claim.Length = 8;
      tInProcessBus::Get().Send(device, claim);
      answered = true;
    }
  }
  EXPECT_TRUE(answered);
  const tN2kAddressTable& table = node.Stack->AddressTable();
  EXPECT_NE(table.Find(30), nullptr);
  EXPECT_EQ(table.Find(31), nullptr);
  EXPECT_NE(table.Find(10), nullptr);  // the unit hears itself all the time
}

}  // namespace
