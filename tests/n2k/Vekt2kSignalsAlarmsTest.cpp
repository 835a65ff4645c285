// The signals register, the production-test answers and the network alarm
// checks of the display node.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <thread>

#include "NodeOnBus.h"
#include "events/SettingsRecords.h"
#include "n2k/Vekt2kAte.h"
#include "n2k/Vekt2kCalcData.h"
#include "n2k/Vekt2kMFD.h"
#include "n2k/Vekt2kSignals.h"
#include "n2k/stack/NodePgns.h"

namespace {

using n2ktest::Hex;
using n2ktest::NodeOnBus;

// A subscriber that counts what reaches it.
struct tCounter final : tVekt2kSignalCallback {
  // A test's local counters are destroyed before the fixture's Register, so this still finds the
  // register alive when it takes the counter out.
  ~tCounter() override { Unsubscribe(); }
  void OnSignal(int32_t id, const tDeviceName*, const void*, size_t) override { Ids.push_back(id); }
  std::vector<int32_t> Ids;
};

struct Signals : ::testing::Test {
  void SetUp() override {
    // Without this the register holds no entries and refuses every Connect, as the register named
    // empty shows below.
    Register.Reset();
    tDeviceName name{1, 2};
    Sender = name;
  }
  tVekt2kSignals Register;
  tDeviceName Sender;
};

TEST_F(Signals, ConnectsOnlyToIdsTheRegisterHolds) {
  tCounter a;
  // Id 13 is accepted further down, so 14 probes one past the last id and -1 one before the first.
  EXPECT_FALSE(Register.Connect(14, &a));
  EXPECT_FALSE(Register.Connect(-1, &a));
  EXPECT_FALSE(Register.Connect(3, nullptr));
  tVekt2kSignals empty;  // before Reset
  EXPECT_FALSE(empty.Connect(0, &a));
  EXPECT_EQ(empty.EntryCount(), 0);
  EXPECT_TRUE(Register.Connect(13, &a));
  Register.Emit(13, &Sender, nullptr, 0);
  Register.Emit(13, nullptr, nullptr, 0);  // no sender: nobody is called
  // Both emits carry id 13, so a single entry shows that only the one with a sender got through.
  EXPECT_EQ(a.Ids, std::vector<int32_t>{13});
  Register.Disconnect(13, &a);
}

TEST_F(Signals, DisconnectingTheMiddleOfThreeKeepsTheOthersInOrder) {
  tCounter a, b, c;
  for (tCounter* callback : {&a, &b, &c}) Register.Connect(2, callback);
  Register.Connect(2, &b);  // twice: called twice, removed together
  // The list is a, b, c, b here. One Disconnect takes out both entries of b, so the second call
  // finds none and returns false, while a and c keep their order.
  EXPECT_TRUE(Register.Disconnect(2, &b));
  EXPECT_FALSE(Register.Disconnect(2, &b));
  EXPECT_EQ(Register.Callbacks(2), (std::vector<tVekt2kSignalCallback*>{&a, &c}));
  Register.Disconnect(2, &a);
  Register.Disconnect(2, &c);
}

TEST_F(NodeOnBus, AWindowsInboxGetsItsSignalsAndNothingAfterItIsGone) {
  static constexpr int32_t kIds[] = {0, 2, 3, 4, 5, 13};
  static constexpr int32_t kOther[] = {8};
  tVekt2kSignals* signals = GetNmea2000Signals();
  ASSERT_NE(signals, nullptr);
  tDeviceName sender{5, 6};
  const uint8_t data[3] = {7, 8, 9};
  {
    tVekt2kSignalInbox inbox;
    inbox.Subscribe(kIds, 6);
    inbox.Subscribe(kOther, 1);  // a second list changes nothing
    signals->Emit(3, &sender, data, 3);
    // Id 8 is only in the second list, so it must not arrive: the inbox yields the message for 3
    // and is then empty.
    signals->Emit(8, &sender, data, 3);
    tVekt2kSignalMessage message;
    ASSERT_TRUE(inbox.Take(message));
    EXPECT_EQ(message.Id, 3);
    EXPECT_EQ(message.Sender, sender);
    EXPECT_EQ(message.Size, 3);
    EXPECT_EQ(message.Data[2], 9);
    EXPECT_FALSE(inbox.Take(message));
  }
  // The closing brace destroyed the inbox, whose destructor has to take it out of all six ids.
  for (int32_t id : kIds) EXPECT_EQ(signals->Callbacks(id).size(), 1u) << "only the test's recorder";
}

// One thread creates, drains and destroys 300 inboxes while the other emits to the same ids. How
// many messages arrive depends on timing, so the test checks only that both threads finish and
// that no inbox is left connected.
TEST_F(NodeOnBus, InboxesComingAndGoingWhileTheNodeEmits) {
  tVekt2kSignals* signals = GetNmea2000Signals();
  std::atomic<bool> done{false};
  std::thread windows([&] {
    static constexpr int32_t kIds[] = {0, 2, 8};
    for (int i = 0; i < 300; ++i) {
      auto inbox = std::make_unique<tVekt2kSignalInbox>();
      inbox->Subscribe(kIds, 3);
      tVekt2kSignalMessage message;
      while (inbox->Take(message)) {}
    }
    done = true;
  });
  tDeviceName sender{1, 1};
  const uint8_t data[8] = {};
  int emitted = 0;
  while (!done) {
    // Counts 0, 3, 6 and so on go to id 0 and the others to id 2, so two subscriber lists change
    // while they are in use.
    signals->Emit(emitted % 3 == 0 ? 0 : 2, &sender, data, sizeof data);
    ++emitted;
  }
  // The thread must be joined before its object goes out of scope, or std::terminate ends the
  // process.
  windows.join();
  EXPECT_EQ(signals->Callbacks(2).size(), 1u);
}

// The production test on the bus: requests from the test equipment.
struct ProductionTest : NodeOnBus {
  // The action lambdas capture nothing and so cannot reach fixture members; the counters are
  // static instead. They outlive a test, which is why Enable sets them back to 0.
  static inline int Erased = 0;
  static inline int Posted = 0;
  // Call this before any request: ate is null until then, and the Post action that Request waits
  // for is installed here.
  void Enable(bool on) {
    ate = static_cast<tVekt2kMFD*>(Node)->Ate();
    ate->SetEnabledForTest(on);
    tVekt2kAte::tActions actions;
    actions.EraseStore = [] { ++Erased; };
    actions.StopWave = [] {};
    actions.OpenTestWindow = [] {};
    actions.Post = [] { ++Posted; };
    ate->SetActions(actions);
    Erased = Posted = 0;
  }
  // Sends a request; returns the replies {command, status, data}.
  std::vector<std::vector<uint8_t>> Request(const char* bytes) {
    InjectFastPacket(7, 130818, 0x50, Hex(bytes));
    Steps(14);
    // Plays the part of the window that would react to Post. Posted is cleared before
    // TransmitPending so that a post made while sending earns another round, and four rounds at
    // most keep a repeating post from looping for ever.
    for (int i = 0; i < 4 && Posted > 0; ++i) {
      Posted = 0;
      ate->TransmitPending();
      Steps(14);
    }
    return Replies();
  }
  std::vector<std::vector<uint8_t>> Replies() {
    std::vector<std::vector<uint8_t>> replies;
    // The first three bytes, two for the maker and one for the station answered, are cut off, so a
    // reply starts with its command. Callers expect only the packets that came since the last
    // call.
    for (const auto& packet : n2ktest::FastPackets(Seen(), 130818))
      replies.emplace_back(packet.Data.begin() + 3, packet.Data.end());
    return replies;
  }
  tVekt2kAte* ate = nullptr;
};

TEST_F(ProductionTest, OffEveryCommandIsNotEnabled) {
  Enable(false);
  for (const char* request : {"1399 FF 01 FC 01", "1399 FF 02 FC", "1399 00 11 FC"}) {
    SCOPED_TRACE(request);
    const auto replies = Request(request);
    ASSERT_EQ(replies.size(), 1u);
    // The low two bits tell the kind of message: FC gives 0 for a request, FD gives 1 for a result
    // and FE gives 2 for an error.
    EXPECT_EQ(replies[0][1] & 3, 2);
    EXPECT_EQ(replies[0][2], kAteNotEnabled);
  }
  EXPECT_EQ(Erased, 0);
  EXPECT_FALSE(ate->InTestMode());
}

TEST_F(ProductionTest, OnTheCommandsAnswerAsTheTableSays) {
  Enable(true);
  struct tCase {
    const char* Request;
    const char* Reply;  // command, status byte, data
  };
  // The rows run in order on one node: the first needs test mode off, the second turns it on and
  // the rest run inside it. Command bytes are hexadecimal, so 17 is command 23 and 14 is command
  // 20.
  const tCase cases[] = {
      {"1399 FF 05 FC", "05 FE 05"},     // outside test mode
      {"1399 FF 01 FC 01", "01 FD"},     // enters: an empty reply
      {"1399 FF 17 FC", "17 FE 01"},     // 23 is not enabled
      {"1399 FF 03 FC", "03 FE 02"},     // 3's condition fails
      {"1399 FF 01 FC 07", "01 FE 02"},  // 1 takes 0 or 1 only
      {"1399 FF 14 FC", "14 FD 0000"},   // 20: two zero bytes
      {"1399 42 14 FC", ""},             // to another address: ignored
      {"1399 FF 14 FD", ""},             // a status: ignored
      {"1499 FF 14 FC", ""},             // another maker: ignored
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Request);
    const auto replies = Request(c.Request);
    // An empty string stands for silence, and replies[0] must not be touched then.
    if (std::string(c.Reply).empty()) {
      EXPECT_TRUE(replies.empty());
      continue;
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], Hex(c.Reply));
  }
  EXPECT_TRUE(ate->InTestMode());
  // 18 has nothing to answer: error 6 at its deadline, and busy until then.
  EXPECT_TRUE(Request("1399 FF 12 FC").empty());
  EXPECT_EQ(Request("1399 FF 14 FC"), std::vector<std::vector<uint8_t>>{Hex("14 FE 03")});
  // The two requests above already took at least 28 steps; the deadline of command 18 has to fall
  // after those and within these 100.
  Steps(100);
  EXPECT_EQ(Replies(), std::vector<std::vector<uint8_t>>{Hex("12 FE 06")});
  // Leaving erases the store and ends in a time-out too.
  Request("1399 FF 01 FC 00");
  // One in total, so neither entering test mode nor the refused argument 07 erased anything.
  EXPECT_EQ(Erased, 1);
  EXPECT_FALSE(ate->InTestMode());
  // The erasing and the leaving happen at once, but the reply to command 1 waits for its deadline,
  // which gets 210 steps here.
  Steps(210);
  EXPECT_EQ(Replies(), std::vector<std::vector<uint8_t>>{Hex("01 FE 06")});
}

TEST_F(ProductionTest, ARequestWhileOneIsBusyLeavesTheFirstRepliesWithTheFirstRequester) {
  Enable(true);
  Request("1399 FF 01 FC 01");  // test mode
  ASSERT_TRUE(ate->InTestMode());
  // {request of the first, its reply}: 17 answers its id text, 18 nothing
  // (error 6 at its deadline).
  const struct {
    const char* First;
    uint8_t Command;
    uint8_t Status;
  } cases[] = {{"1399 FF 11 FC", 0x11, 0xFD}, {"1399 FF 12 FC", 0x12, 0xFE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.First);
    Posted = 0;
    // Injected directly, because Request would also call TransmitPending and could finish the
    // first command before the second station asks.
    InjectFastPacket(7, 130818, 0x50, Hex(c.First));
    Steps(14);
    ASSERT_TRUE(ate->Busy());
    // A second station asks while the first command is in hand.
    InjectFastPacket(7, 130818, 0x51, Hex("1399 FF 14 FC"));
    Steps(14);
    // Command 17 finishes through TransmitPending and 18 through its deadline, so each round does
    // both: a transmission, then 40 steps.
    for (int i = 0; i < 8 && ate->Busy(); ++i) {
      ate->TransmitPending();
      Steps(40);
    }
    ASSERT_FALSE(ate->Busy());
    Steps(14);
    // Each reply names the station it answers (byte 2).
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> replies;
    for (const auto& packet : n2ktest::FastPackets(Seen(), 130818))
      replies.push_back(
          {packet.Data[2], std::vector<uint8_t>(packet.Data.begin() + 3, packet.Data.begin() + 5)});
    ASSERT_EQ(replies.size(), 2u);
    // The refusal does not wait for the command in hand, so it goes out ahead of the first
    // station's reply.
    EXPECT_EQ(replies[0].first, 0x51);
    EXPECT_EQ(replies[0].second, Hex("14 FE")) << "busy, to the one who asked";
    EXPECT_EQ(replies[1].first, 0x50);
    EXPECT_EQ(replies[1].second, (std::vector<uint8_t>{c.Command, c.Status}));
  }
}

TEST(ProductionTestSetting, IsOnOnlyWhenTheIniSaysOne) {
  const std::string path = "/tmp/n2k-production-test.ini";
  const struct {
    const char* Text;
    bool On;
  } cases[] = {{"[NMEA 2000]\nProductionTest=1\n", true},
               {"[NMEA 2000]\nProductionTest=0\n", false},
               {"[NMEA 2000]\nProductionTest=yes\n", false},
               {"[Other]\nProductionTest=1\n", false},
               {"", false}};
  for (const auto& c : cases) {
    // The temporary stream truncates the file and closes it at the end of the statement, so the
    // text is on disk before the setting is read.
    std::ofstream(path) << c.Text;
    EXPECT_EQ(ProductionTestEnabled(path.c_str()), c.On) << c.Text;
  }
  std::remove(path.c_str());
  EXPECT_FALSE(ProductionTestEnabled("/nonexistent/unit.ini"));
}

// The network alarm checks on depths and limits the test sets.
struct NetworkAlarms : NodeOnBus {
  // Static because the sink lambda captures nothing; SetUp empties it, since it outlives each
  // test.
  static inline std::vector<int32_t> Raised;
  void SetUp() override {
    NodeOnBus::SetUp();
    Raised.clear();
    SetNmea2000AlarmSinkForTest([](int32_t alarm) { Raised.push_back(alarm); });
    Record.Flags[1] = Record.Flags[2] = Record.Flags[4] = true;  // shallow, deep, depth change
    // Values[0] is the shallow limit and Values[1] the deep one: below 10 or above 100 is an
    // alarm.
    Record.Values[0] = 10.0f;
    Record.Values[1] = 100.0f;
  }
  void TearDown() override {
    SetNmea2000AlarmSinkForTest(nullptr);
    NodeOnBus::TearDown();
  }
  tVekt2kCalcData& Calc() { return *static_cast<tVekt2kMFD*>(Node)->CalcData(); }
  // One check with the depth (nan: invalid) at a time in seconds.
  void Check(double depth, double seconds) {
    if (std::isnan(depth))
      Calc().StoreOwnInvalid(33, 0, 0, 0);
    else
      Calc().StoreOwnValue(33, 0, 0, 0, depth);
    // The time is passed in, so long gaps need no waiting: 41 seconds becomes 1041000
    // milliseconds.
    Calc().CheckAlarms(Record, uint32_t(1000000 + seconds * 1000));
  }
  tNetworkSettings162 Record;
};

TEST_F(NetworkAlarms, ShallowWaterIsRaisedOnCrossingAtMostEvery30Seconds) {
  // Going from 20 to 8 would also raise the depth change alarm and spoil the expected lists.
  Record.Flags[4] = false;
  const double nan = std::nan("");
  const struct {
    double Depth, At;
    std::vector<int32_t> Expected;
  } steps[] = {
      {20, 0, {}},
      {8, 1, {kNetworkAlarmShallowWater}},
      {7, 2, {}},  // stays below: once
      {12, 40, {}},
      {9, 41, {kNetworkAlarmShallowWater}},
      {12, 50, {}},
      {9, 61, {}},  // 20 s after the last: not again
      {nan, 100, {}},
      {9, 101, {kNetworkAlarmShallowWater}},  // unknown before, below now
      {150, 140, {kNetworkAlarmDeepWater}},
  };
  // The steps share one history. The alarm at 41 blocks the crossing at 61; the invalid depth at
  // 100 makes the next 9 count as a new crossing, by then 60 seconds after the last alarm.
  for (const auto& step : steps) {
    Raised.clear();
    Check(step.Depth, step.At);
    EXPECT_EQ(Raised, step.Expected) << step.At;
  }
}

TEST_F(NetworkAlarms, TheAlarmsOffByteSilencesEveryCheck) {
  Record.Flags[0] = true;
  // These depths cross both limits and change by far more than the depth change allows, so each of
  // the three enabled checks has a reason to raise.
  Check(20, 0);
  Check(5, 1);
  Check(200, 40);
  EXPECT_TRUE(Raised.empty());
}

TEST_F(NetworkAlarms, DepthChangeFromTheFirstDepthByFivePercentAndThreeFeet) {
  Record.Flags[1] = Record.Flags[2] = false;
  // Five percent of 20 is 1, so the limit of 3 decides: 17 and 23 differ by exactly 3 and stay
  // quiet, 16 differs by 4 and raises. From 17 to 23 is 6, which shows that the comparison is with
  // the first depth and not the previous one.
  const struct {
    double Depth;
    bool Raises;
  } steps[] = {{20, false}, {17, false}, {23, false}, {16, true}, {24, true}};
  double at = 0;
  for (const auto& step : steps) {
    Raised.clear();
    // Steps of 31 seconds keep a 30 second pause between alarms from hiding one.
    Check(step.Depth, at += 31);
    EXPECT_EQ(!Raised.empty(), step.Raises) << step.Depth;
  }
}

}  // namespace
