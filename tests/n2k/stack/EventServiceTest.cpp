// The event service: which events the unit takes by mode, its replies, what
// it sends for its own entries, and the reply hook.

#include <gtest/gtest.h>

#include <vector>

#include "ServicesFixture.h"

namespace {

using namespace n2ktest;

constexpr uint8_t kUnit = 10;
constexpr uint8_t kPeer = 0x20;

// The service calls plain functions that cannot carry test state, so what they hear is kept here.
// Start empties both lists.
std::vector<N2kEventNotice> Notices;
std::vector<N2kEventReply> Replies;
// The answers of the owner and third-value hooks. Start does not reset them, so a test that
// depends on either must set it itself.
uint8_t OwnerAddress = 254;
uint8_t EntryThird = 255;

void Notify(const N2kEventNotice* notice) { Notices.push_back(*notice); }
void Reply(const N2kEventReply* reply) { Replies.push_back(*reply); }
uint8_t Owner(uint8_t) { return OwnerAddress; }
uint8_t Third(uint16_t) { return EntryThird; }

struct EventService : tServicesFixture {
  std::unique_ptr<tNode> unit;
  // The service reads these entries in place, which lets a test change a mode after Start. The
  // vector must therefore not grow or be reassigned once Start has handed over its address.
  std::vector<N2kEventEntry> table;

  // The table must be filled before this call. The unit first gets 20 steps to claim its address,
  // then receives table and hooks, and N2kServicesInit comes last. The final Seen discards the
  // start-up frames so that tests see just their own.
  void Start() {
    Notices.clear();
    Replies.clear();
    unit = std::make_unique<tNode>(1, kUnit);
    Run({unit.get()}, 20);
    ASSERT_EQ(unit->Address(), kUnit);
    On(*unit, [&] {
      N2kEventsSetTable(table.data(), static_cast<uint16_t>(table.size()));
      N2kEventsSetNotifyHook(&Notify);
      N2kEventsSetIdleHook(&Reply);
      N2kEventsSetFilterHook(&Third);
      N2kParamsSetGetValueHook(&Owner);
      N2kServicesInit();
    });
    Seen();
  }
  // Sends an event from the peer: the maker's two bytes, the address meant, 0x77, the third value,
  // the group, then id and value lowest byte first. The default value arrives as 1, 2, 3, 4.
  void SendEvent(uint8_t first, uint8_t third, uint8_t group, uint16_t id, uint32_t value = 0x04030201) {
    InjectFastPacket(2, 130850, kPeer,
                     Makers({first, 0x77, third, group, uint8_t(id), uint8_t(id >> 8)}) + Le(value, 4));
    Run({unit.get()}, 3);
  }
};

N2kEventEntry Entry(uint8_t group, uint16_t id, uint8_t mode, uint8_t valueIndex = 7) {
  N2kEventEntry entry;
  entry.Group = group;
  entry.EventId = id;
  entry.Mode = mode;
  entry.ValueIndex = valueIndex;
  entry.Enabled = 1;
  return entry;
}

TEST_F(EventService, WhetherAnEventConcernsTheUnitDependsOnItsMode) {
  struct tCase {
    uint8_t Mode;
    uint8_t First;     // the address meant
    uint8_t Third;     // as received
    uint8_t Owner;     // the value hook's address
    uint8_t OwnThird;  // the entry hook's value
    bool Taken;
  };
  // Mode 0 asks that the owner is the unit and ignores the address meant. Mode 1 asks that the
  // unit is meant and the owner is the sender. Mode 2 ignores both addresses but compares the
  // third values, where 255 on either side fits anything: 8 against 9 fails, 8 against 255 passes.
  // Mode 3 asks only that the unit is meant.
  const tCase cases[] = {
      {0, 0x55, 255, kUnit, 255, true},  {0, 0x55, 255, 0x30, 255, false},  {1, kUnit, 255, kPeer, 255, true},
      {1, kUnit, 255, 0x30, 255, false}, {1, 0x33, 255, kPeer, 255, false}, {2, 0x33, 255, 0x30, 9, true},
      {2, 0x33, 8, 0x30, 9, false},      {2, 0x33, 9, 0x30, 9, true},       {2, 0x33, 8, 0x30, 255, true},
      {3, kUnit, 8, 0x30, 255, true},    {3, 0x33, 8, kUnit, 255, false},
  };
  table = {Entry(5, 100, 0)};
  Start();
  for (const tCase& c : cases) {
    table[0].Mode = c.Mode;
    OwnerAddress = c.Owner;
    EntryThird = c.OwnThird;
    Notices.clear();
    SendEvent(c.First, c.Third, 5, 100);
    SCOPED_TRACE(testing::Message() << "mode " << int(c.Mode) << " first " << int(c.First));
    ASSERT_EQ(Notices.size(), c.Taken ? 1u : 0u);
    if (c.Taken) {
      EXPECT_EQ(Notices[0].EntryIndex, 0u);
      EXPECT_EQ(Notices[0].Value, 0x04030201u);
      EXPECT_EQ(Notices[0].Sender, kPeer);
    }
    // Taken events are answered except those of mode 2.
    const std::vector<tAssembled> replies = FastPackets(Seen(), 130851);
    ASSERT_EQ(replies.size(), c.Taken && c.Mode != 2 ? 1u : 0u);
    if (!replies.empty()) {
      // The reply repeats the event except for the third value, which is the unit's own: in the
      // taken mode 3 case 8 comes in and 255 goes back.
      EXPECT_EQ(replies[0].Data, Makers({c.First, 0x77, c.OwnThird, 5, 100, 0, 1, 2, 3, 4}));
    }
  }
}

TEST_F(EventService, AnEntryFromIndex80IsTakenButNeverAnswered) {
  // The filler entries have another group and cannot match, so the two real ones sit on either
  // side of the limit: index 79 is answered, index 80 is not.
  table.assign(81, Entry(99, 0, 0xFF));
  table[79] = Entry(5, 100, 3);
  table[80] = Entry(5, 101, 3);
  Start();
  SendEvent(kUnit, 255, 5, 100);
  SendEvent(kUnit, 255, 5, 101);
  ASSERT_EQ(Notices.size(), 2u);
  EXPECT_EQ(Notices[1].EntryIndex, 80u);
  const std::vector<tAssembled> replies = FastPackets(Seen(), 130851);
  ASSERT_EQ(replies.size(), 1u);
  // Two maker bytes, two addresses, the third value and the group come first, so index 6 is the
  // low byte of the event id.
  EXPECT_EQ(replies[0].Data[6], 100);
}

TEST_F(EventService, OnlyEntriesOfModes2And3AreSentAndThePassEventsGoToTheSelection) {
  table = {Entry(5, 100, 0), Entry(5, 101, 1),  Entry(5, 102, 2),
           Entry(5, 103, 3), Entry(28, 253, 2), Entry(5, 104, 3)};
  table[5].Enabled = 0;
  Start();
  EntryThird = 9;
  On(*unit, [] {
    // Runs one past the six entries, so index 6 also checks that a number outside the table sends
    // nothing.
    for (uint16_t e = 0; e < 7; ++e) N2kEventsHandleEntry(e, 0x33, 0x44, 0xA0B0C0D0);
  });
  Run({unit.get()}, 3);
  const std::vector<CanFrame> frames = Seen();
  const std::vector<tAssembled> events = FastPackets(frames, 130850);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Priority, 2);
  // A mode 2 entry sends 255 in place of both addresses given, while mode 3 below keeps 0x33 and
  // 0x44. The value goes out lowest byte first.
  EXPECT_EQ(events[0].Data, Makers({255, 255, 9, 5, 102, 0, 0xD0, 0xC0, 0xB0, 0xA0}));
  EXPECT_EQ(events[1].Data, Makers({0x33, 0x44, 9, 5, 103, 0, 0xD0, 0xC0, 0xB0, 0xA0}));
  // Event 253 of group 28 is the selection's pass message, with the entry
  // hook's value.
  const std::vector<tAssembled> pass = FastPackets(frames, 130840);
  ASSERT_EQ(pass.size(), 1u);
  EXPECT_EQ(pass[0].Data, Makers({255, 253, 9, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}));
}

// The hook is called twice for a reply, with the table size standing for "no further match". Event
// 101 matches entry 1 alone and gives 1 and 3; an unknown group gives 3 and 3. The mode plays no
// part, as entry 2 is found too.
TEST_F(EventService, TheReplyHookHearsTheFirstAndNextMatchingEntryOrTheTableSize) {
  table = {Entry(5, 100, 3), Entry(5, 101, 3), Entry(5, 100, 2)};
  Start();
  auto reply = [&](uint8_t group, uint16_t id) {
    Replies.clear();
    InjectFastPacket(7, 130851, kPeer, Makers({kUnit, 0, 255, group, uint8_t(id), 0, 1, 2, 3, 4}));
    Run({unit.get()}, 3);
    std::vector<int> entries;
    for (const N2kEventReply& r : Replies) {
      EXPECT_EQ(r.Sender, kPeer);
      entries.push_back(r.EntryIndex);
    }
    return entries;
  };
  EXPECT_EQ(reply(5, 100), (std::vector<int>{0, 2}));
  EXPECT_EQ(reply(5, 101), (std::vector<int>{1, 3}));
  EXPECT_EQ(reply(6, 100), (std::vector<int>{3, 3}));
}

TEST_F(EventService, ShortEventsAndOtherMakersAreIgnored) {
  table = {Entry(5, 100, 2)};
  Start();
  // One byte short: the value has three bytes instead of four. The next message is long enough but
  // starts with other maker bytes.
  InjectFastPacket(2, 130850, kPeer, Makers({255, 0, 255, 5, 100, 0, 1, 2, 3}));
  InjectFastPacket(2, 130850, kPeer, std::vector<uint8_t>{0x8C, 0x80, 255, 0, 255, 5, 100, 0, 1, 2, 3, 4});
  Run({unit.get()}, 3);
  EXPECT_TRUE(Notices.empty());
  // A proper event is taken afterwards, which shows that the silence before was not due to the
  // table or the hooks.
  SendEvent(255, 255, 5, 100);
  EXPECT_EQ(Notices.size(), 1u);
}

}  // namespace
