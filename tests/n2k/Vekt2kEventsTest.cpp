// Network events: the alarm codes, the entry hook, and another display's
// alarms, acknowledgements and standby acting on the unit, and the unit's
// own acknowledgement leaving the other display's list.

#include "n2k/Vekt2kEvents.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "PeerDisplay.h"
#include "events/PackageEventGenerator.h"
#include "n2k/Vekt2kParams.h"

namespace {

using namespace n2ktest;

// Each pair is an alarm and its code. Alarms 2 and 37 lie just inside the gap between 1 and 38,
// and 90 just after 89, so that a range taken too wide is noticed.
TEST(Vekt2kEventsTest, AlarmsMapToTheirNetworkCodesAndOthersTo1023) {
  const int32_t cases[][2] = {{0, 11},  {1, 10},   {38, 68},  {39, 12},   {48, 24},   {49, 58},
                              {50, 57}, {51, 25},  {63, 37},  {64, 56},   {65, 23},   {69, 52},
                              {70, 87}, {89, 106}, {2, 1023}, {37, 1023}, {90, 1023}, {-1, 1023}};
  for (const auto& c : cases) EXPECT_EQ(tVekt2kEvents::EventForAlarm(c[0]), c[1]) << c[0];
}

// An alarm standing in two rows with different codes would fail here, as EventForAlarm can answer
// only one of them.
TEST(Vekt2kEventsTest, EveryCodeOfTheTableComesBackFromItsAlarm) {
  for (const tNetworkAlarmRow& row : kNetworkAlarms)
    EXPECT_EQ(tVekt2kEvents::EventForAlarm(row.Alarm), row.Code) << row.Alarm;
  // A code without a row gives a null pointer. That includes 1023, so the answer for an alarm
  // without a code never leads back to an alarm.
  EXPECT_EQ(tVekt2kEvents::AlarmOfCode(15), nullptr);
  EXPECT_EQ(tVekt2kEvents::AlarmOfCode(1023), nullptr);
  // Codes 103 and 105 both hang on byte 52; bytes 50 and 53 enable none.
  EXPECT_EQ(tVekt2kEvents::AlarmOfCode(103)->EnableByte, 52);
  EXPECT_EQ(tVekt2kEvents::AlarmOfCode(105)->EnableByte, 52);
  for (const tNetworkAlarmRow& row : kNetworkAlarms) {
    EXPECT_NE(row.EnableByte, 50) << row.Code;
    EXPECT_NE(row.EnableByte, 53) << row.Code;
  }
}

// Entries 10 and 13 are tried with the share on and off, because their byte follows it: 1 when
// shared, 0 when not. Entries 44 and 200 give 1 even without the share.
TEST(Vekt2kEventsTest, TheEntryHookByEntry) {
  const struct {
    int32_t Entry;
    uint8_t Shared;
    uint8_t Byte;
  } cases[] = {{0, 1, 255},  {5, 1, 1},    {9, 1, 1},  {10, 1, 1},   {13, 1, 1}, {10, 0, 0},
               {13, 0, 0},   {14, 1, 255}, {16, 1, 1}, {18, 1, 100}, {19, 1, 1}, {44, 0, 1},
               {55, 1, 100}, {61, 1, 1},   {73, 1, 1}, {74, 1, 255}, {75, 1, 1}, {200, 0, 1}};
  for (const auto& c : cases) EXPECT_EQ(Vekt2kEntryByte(c.Entry, c.Shared), c.Byte) << c.Entry;
}

// What the sink was told, in order. It lives outside the fixture so that the sink's lambda needs
// no capture.
std::vector<std::pair<eNetworkAction, int32_t>> Actions;

struct NetworkEvents : NodeAndPeer {
  void SetUp() override {
    Actions.clear();
    // Set before the node starts, so that nothing it does on starting goes past the sink.
    SetNetworkActionSinkForTest([](eNetworkAction action, int32_t alarm) {
      Actions.push_back({action, alarm});
    });
    NodeAndPeer::SetUp();
    // A failed ASSERT in the base's SetUp only leaves that function, so the failure has to be
    // asked for before going on.
    if (HasFatalFailure()) return;
    // Every network alarm enabled.
    tNetworkSettings162 r;
    for (bool& flag : r.Flags) flag = true;
    // Flag 0 works the other way round: set, it turns all network alarms off.
    r.Flags[0] = false;
    tPackageEventGenerator().SaveNetworkSettings162(r);
    // Drops what starting the node and saving the settings may have reported, so each test counts
    // from zero.
    Actions.clear();
  }
  void TearDown() override {
    // The sink is removed only after the node is down, as the node may still report until then.
    NodeAndPeer::TearDown();
    SetNetworkActionSinkForTest(nullptr);
  }
  // The code is in the low 16 bits and the kind above it: Code(10, 2) is 0x2000A.
  static uint32_t Code(uint16_t code, uint32_t kind) { return code | kind << 16; }
  int Count(eNetworkAction action, int32_t alarm) {
    int n = 0;
    for (const auto& a : Actions) n += a.first == action && a.second == alarm;
    return n;
  }
};

// Code 10 is alarm 1. The second raise adds nothing while the flag is set; the clear of kind 2
// takes the alarm off and resets the flag, so the third event raises it again.
TEST_F(NetworkEvents, ARaisedAlarmIsRaisedOnceUntilTheNetworkClearsIt) {
  Peer->Event(kNetworkAlarmRaisedEntry, Code(10, 2));
  Run(40);
  Peer->Event(kNetworkAlarmRaisedEntry, Code(10, 2));
  Run(40);
  EXPECT_EQ(Count(kRaiseNetworkAlarm, 1), 1);
  Peer->Event(kNetworkAlarmClearedEntry, Code(10, 2));
  Run(40);
  EXPECT_EQ(Count(kClearNetworkAlarm, 1), 1);
  Peer->Event(kNetworkAlarmRaisedEntry, Code(10, 2));
  Run(40);
  EXPECT_EQ(Count(kRaiseNetworkAlarm, 1), 2);
}

// Code 19 is alarm 44. Three events without a clear between them give three raises, where alarm 1
// above gives one.
TEST_F(NetworkEvents, RepeatingAlarmsAreRaisedAtEveryEvent) {
  for (int i = 0; i < 3; ++i) {
    Peer->Event(kNetworkAlarmRaisedEntry, Code(19, 1));
    Run(40);
  }
  EXPECT_EQ(Count(kRaiseNetworkAlarm, 44), 3);
}

TEST_F(NetworkEvents, AClearOfKind1ResetsTheFlagButLeavesTheAlarm) {
  Peer->Event(kNetworkAlarmRaisedEntry, Code(11, 1));
  Run(40);
  // Asked for by alarm, not by code: code 11 is alarm 0.
  ASSERT_TRUE(GetNmea2000Events()->RaisedByNetwork(0));
  Peer->Event(kNetworkAlarmClearedEntry, Code(11, 1));
  Run(40);
  EXPECT_FALSE(GetNmea2000Events()->RaisedByNetwork(0));
  // A clear of kind 2 would report kClearNetworkAlarm, as the first test of this fixture shows for
  // alarm 1.
  EXPECT_EQ(Count(kClearNetworkAlarm, 0), 0);
}

TEST_F(NetworkEvents, AnAlarmAcknowledgedElsewhereLeavesTheList) {
  Peer->Event(kNetworkAlarmRaisedEntry, Code(68, 2));
  Run(40);
  Peer->Event(kNetworkAlarmAcknowledgedEntry, Code(68, 0));
  Run(40);
  EXPECT_EQ(Count(kRaiseNetworkAlarm, 38), 1);
  EXPECT_EQ(Count(kClearNetworkAlarm, 38), 1);
}

TEST_F(NetworkEvents, DisabledAlarmsAndUnknownCodesRaiseNothing) {
  tNetworkSettings162 r;
  for (bool& flag : r.Flags) flag = false;
  r.Flags[52] = true;
  tPackageEventGenerator().SaveNetworkSettings162(r);
  // Byte 52 lets through codes 103 and 105, which are alarms 86 and 88. Code 104 hangs on another
  // byte, the byte of code 10 is off, and 15 has no row in the table.
  for (uint16_t code : {103, 105, 104, 10, 15, 500}) Peer->Event(kNetworkAlarmRaisedEntry, Code(code, 2));
  Run(60);
  EXPECT_EQ(Count(kRaiseNetworkAlarm, 86), 1);
  EXPECT_EQ(Count(kRaiseNetworkAlarm, 88), 1);
  EXPECT_EQ(Actions.size(), 2u);
  // The alarms-off byte silences even the always-enabled code 13.
  r.Flags[0] = true;
  tPackageEventGenerator().SaveNetworkSettings162(r);
  Peer->Event(kNetworkAlarmRaisedEntry, Code(13, 2));
  Run(40);
  EXPECT_EQ(Actions.size(), 2u);
}

TEST_F(NetworkEvents, WithTheAlarmShareClearedNetworkAlarmsAreNotTaken) {
  // Starts from the node's present settings so that only the share changes. The node works on its
  // own copy, hence the reload after saving. SetUp has enabled every alarm, so the share alone
  // keeps this one out.
  tVekt2kNetworkSettings settings = Node->GetSettings();
  settings.AlarmShare = 0;
  SaveVekt2kNetworkSettings(settings);
  Node->ReloadSettings();
  Peer->Event(kNetworkAlarmRaisedEntry, Code(10, 2));
  Run(40);
  EXPECT_TRUE(Actions.empty());
}

TEST_F(NetworkEvents, StandbyAndRedrawFollowTheOtherDisplay) {
  Peer->Event(kStandbyEnteredEntry, 0xFFFFFFFF);
  Run(40);
  Peer->Event(kStandbyLeftEntry, 0xFFFFFFFF);
  Run(40);
  Peer->Event(kFullRedrawEntry, 0);
  Run(40);
  const std::vector<std::pair<eNetworkAction, int32_t>> expected = {
      {kEnterStandby, 0}, {kLeaveStandby, 0}, {kRedrawScreen, 0}};
  // Comparing the whole list also checks the order and that nothing else was reported.
  EXPECT_EQ(Actions, expected);
}

// The packet is injected raw so that it carries the source address 0x77 and not the peer's.
TEST_F(NetworkEvents, EventsFromUnlistedSendersAreDropped) {
  // A frame for entry 68 from an address no device claimed.
  InjectFastPacket(3, 130850, 0x77, {0x41, 0x9F, 255, 255, 1, 255, 46, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  Run(40);
  EXPECT_TRUE(Actions.empty());
}

TEST_F(NetworkEvents, TheUnitsOwnAcknowledgementReachesTheOtherDisplay) {
  GetNmea2000Events()->TriggerEvent(kNetworkAlarmAcknowledgedEntry, 255, 0, tVekt2kEvents::EventForAlarm(41));
  // As 32 bits, -1 is the 0xFFFFFFFF that the peer sends with this entry in the standby test.
  GetNmea2000Events()->TriggerEvent(kStandbyEnteredEntry, 255, 255, -1);
  Run(40);
  // An ASSERT, because the lines below index both elements.
  ASSERT_EQ(Peer->Heard.size(), 2u);
  EXPECT_EQ(Peer->Heard[0].Entry, uint32_t(kNetworkAlarmAcknowledgedEntry));
  // The value is the network code and not the alarm: alarm 41 goes out as 14.
  EXPECT_EQ(Peer->Heard[0].Value, 14u);
  EXPECT_EQ(Peer->Heard[0].Sender, Node->GetOwnAddress(0));
  EXPECT_EQ(Peer->Heard[1].Entry, uint32_t(kStandbyEnteredEntry));
}

}  // namespace
