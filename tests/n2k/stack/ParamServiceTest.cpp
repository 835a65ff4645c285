// The parameter service: change counters between displays, acceptance, the
// pending list's repeats and limits, and messages it must not read past.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "ServicesFixture.h"

namespace {

using namespace n2ktest;

// Above the unit's address 10, so on equal counters the unit is the one that keeps its value.
constexpr uint8_t kParamServicePeer = 0x30;

// What each stack's hooks keep, by the stack's number.
struct tKept {
  // 255 stands for no counter yet: a value with counter 10 is taken over it, and one that arrives
  // with 255 loses to 10.
  uint8_t Counter = 255;
  uint32_t Value = 0;
  uint8_t Group = 255;
  uint8_t LongLength = 4;
  std::vector<N2kParamNotice> Notices;
  std::vector<N2kParamNotice> Refused;
};
tKept Kept[2];

// The hooks are plain functions with no argument for the stack they serve. The number is therefore
// a template parameter, and Install<0> and Install<1> give two nodes hooks that touch separate
// entries of Kept.
template <int N>
uint8_t Counter(uint16_t) {
  return Kept[N].Counter;
}
template <int N>
void SetCounter(uint16_t, uint8_t counter) {
  Kept[N].Counter = counter;
}
// The hook reports the length in the last byte of the buffer. Four value bytes are copied whatever
// LongLength says, so a test can report 212 or 215 bytes and check the limits alone.
template <int N>
void Read(uint8_t buffer[256], uint16_t) {
  std::memcpy(buffer, &Kept[N].Value, 4);
  buffer[255] = Kept[N].LongLength;
}
// An accepted value is also stored, so Read and a later send of the parameter see the new one.
// Refuse only records.
template <int N>
void Notify(const N2kParamNotice* notice) {
  Kept[N].Notices.push_back(*notice);
  Kept[N].Value = notice->Value;
}
template <int N>
void Refuse(const N2kParamNotice* notice) {
  Kept[N].Refused.push_back(*notice);
}
template <int N>
uint8_t Group(uint16_t) {
  return Kept[N].Group;
}

N2kParamEntry Param(uint8_t code, uint32_t key, uint8_t mode, uint8_t type = 4) {
  N2kParamEntry entry;
  entry.Code = code;
  entry.Key = key;
  entry.Mode = mode;
  entry.Type = type;
  return entry;
}

// The calls inside On act on this node's services. The hooks and the table are in place before
// N2kServicesInit, and a parameter's index in the table is the number its hooks are called with.
template <int N>
void Install(tNode& node, std::vector<N2kParamEntry>& table) {
  tServicesFixture::On(node, [&] {
    N2kParamsSetHook1(&Notify<N>);
    N2kParamsSetHook2(&Refuse<N>);
    N2kParamsSetHook3(&Read<N>);
    N2kParamsSetReadHook(&Counter<N>);
    N2kParamsSetUpdateHook(&SetCounter<N>);
    N2kParamsSetHook8(&Group<N>);
    N2kParamsSetTable(table.data(), static_cast<uint16_t>(table.size()));
    N2kServicesInit();
  });
}

struct ParamService : tServicesFixture {
  std::unique_ptr<tNode> a;
  std::unique_ptr<tNode> b;
  std::vector<N2kParamEntry> table;

  // Kept is global and outlives a test, so it goes back to its defaults here.
  void SetUp() override {
    tServicesFixture::SetUp();
    Kept[0] = tKept();
    Kept[1] = tKept();
  }
  void StartOne() {
    a = std::make_unique<tNode>(1, 10);
    Run({a.get()}, 20);
    ASSERT_EQ(a->Address(), 10);
    Install<0>(*a, table);
  }
  // A 130845 from the scripted peer.
  void SendShort(uint8_t target, uint8_t valueByte, uint8_t group, uint8_t counter, uint8_t code,
                 uint16_t key, uint8_t operation, uint32_t value) {
    // With the two bytes Makers puts in front, the offsets the tests look at are: target 2, value
    // byte 3, group 4, counter 5, code 6, key 7 and 8, operation 9, value 10 to 13. Operation 0
    // asks, 1 sets and 2 reports.
    InjectFastPacket(
        3, 130845, kParamServicePeer,
        Makers({target, valueByte, group, counter, code, uint8_t(key), uint8_t(key >> 8), operation}) +
            Le(value, 4));
    Run({a.get()}, 3);
  }
};

TEST_F(ParamService, EqualCountersWithDifferentValuesLeaveTheLowerAddressesValueOnBoth) {
  table = {Param(1, 5, kN2kParamShared)};
  std::vector<N2kParamEntry> tableB = table;
  a = std::make_unique<tNode>(1, 10);
  b = std::make_unique<tNode>(2, 20);
  Run({a.get(), b.get()}, 20);
  ASSERT_EQ(b->Address(), 20);
  // With 7 on both sides the address decides. Unit 10 raises its counter to 8 and sends 100 again;
  // unit 20 then sees a newer counter, takes 100 and keeps 8. Without the raise the two would stay
  // level with different values.
  Kept[0].Counter = Kept[1].Counter = 7;
  Kept[0].Value = 100;
  Kept[1].Value = 200;
  Install<0>(*a, table);
  Install<1>(*b, tableB);
  Tick({a.get(), b.get()}, 10);
  EXPECT_EQ(Kept[0].Value, 100u);
  EXPECT_EQ(Kept[1].Value, 100u);
  EXPECT_EQ(Kept[0].Counter, 8);
  EXPECT_EQ(Kept[1].Counter, 8);
  // The lower address sent its value again with the counter raised.
  bool raised = false;
  for (const tAssembled& m : FastPackets(Seen(), 130845))
    raised = raised || (m.Source == 10 && m.Data[5] == 8 && m.Data[10] == 100);
  EXPECT_TRUE(raised);
}

TEST_F(ParamService, AReceivedSharedValueIsTakenWhenItsCounterIsNewer) {
  // Counters run from 0 to 249 and wrap, so newer means 1 to 124 steps ahead: 0 against 249 is one
  // step and taken, 125 against 0 is not. An older one makes the unit send its own value with the
  // counter unchanged; an equal one raises it first, 7 to 8 or 249 to 0.
  struct tCase {
    uint8_t Theirs;
    uint8_t Ours;
    bool Taken;
    uint8_t OursAfter;
    bool OursSent;
  };
  // Values differ in every case; the unit (10) is below the peer (0x30).
  const tCase cases[] = {
      {5, 4, true, 5, false},     {4, 5, false, 5, true},     {0, 249, true, 0, false},
      {249, 0, false, 0, true},   {10, 255, true, 10, false}, {255, 10, false, 10, true},
      {124, 0, true, 124, false}, {125, 0, false, 0, true},   {7, 7, false, 8, true},
      {249, 249, false, 0, true},
  };
  table = {Param(1, 5, kN2kParamShared)};
  StartOne();
  Tick({a.get()}, 3);  // the table's own set goes out first
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "theirs " << int(c.Theirs) << " ours " << int(c.Ours));
    Kept[0].Counter = c.Ours;
    Kept[0].Value = 1;
    Kept[0].Notices.clear();
    Seen();
    SendShort(255, 255, 255, c.Theirs, 1, 5, 1, 2);
    EXPECT_EQ(Kept[0].Notices.size(), c.Taken ? 1u : 0u);
    EXPECT_EQ(Kept[0].Counter, c.OursAfter);
    const std::vector<tAssembled> sent = FastPackets(Seen(), 130845);
    ASSERT_EQ(sent.size(), c.OursSent ? 1u : 0u);
    if (c.OursSent) {
      EXPECT_EQ(sent[0].Data[5], c.OursAfter);
    }
  }
}

// Shared parameters of each value size, their values kept as a real node
// keeps them: only the type's bytes are written, the rest stays 0xFF.
struct tSized {
  uint8_t Size;
  uint64_t Value;
  uint8_t Counter;
};
// One entry per parameter of the test below, indexed by the parameter's place in the table.
tSized Sized[5];
uint8_t SizedCounter(uint16_t param) { return Sized[param].Counter; }
void SetSizedCounter(uint16_t param, uint8_t counter) { Sized[param].Counter = counter; }
void ReadSized(uint8_t buffer[256], uint16_t param) {
  std::memcpy(buffer, &Sized[param].Value, Sized[param].Size);
  buffer[255] = Sized[param].Size;
}
std::vector<N2kParamNotice> SizedNotices;
void NotifySized(const N2kParamNotice* notice) { SizedNotices.push_back(*notice); }

TEST_F(ParamService, SharedValuesAreComparedOverTheirTypesSize) {
  // Types 1, 2, 4 and 6 (8 bytes) in the short form; 8 bytes in the long.
  struct tParam {
    uint8_t Type;
    uint8_t Size;
    uint16_t Key;
  };
  const tParam params[] = {{1, 1, 11}, {2, 2, 12}, {4, 4, 13}, {6, 8, 14}, {6, 8, 0x8015}};
  for (const tParam& p : params) table.push_back(Param(1, p.Key, kN2kParamShared, p.Type));
  a = std::make_unique<tNode>(1, 10);
  Run({a.get()}, 20);
  On(*a, [&] {
    N2kParamsSetHook1(&NotifySized);
    N2kParamsSetHook3(&ReadSized);
    N2kParamsSetReadHook(&SizedCounter);
    N2kParamsSetUpdateHook(&SetSizedCounter);
    N2kParamsSetHook8(&Group<0>);
    N2kParamsSetTable(table.data(), static_cast<uint16_t>(table.size()));
    N2kServicesInit();
  });
  Tick({a.get()}, 8);  // the table's own sets go out first
  struct tCase {
    int8_t Counter;  // theirs against ours (7): older, equal, newer
    bool SameValue;
    bool Taken;
    uint8_t CounterAfter;
    bool OursSent;
  };
  // The unit (10) is below the peer (0x30): with equal counters and values
  // that differ it keeps its own and raises the counter.
  const tCase cases[] = {
      {-1, true, false, 7, true}, {-1, false, false, 7, true}, {0, true, true, 7, false},
      {0, false, false, 8, true}, {+1, true, true, 8, false},  {+1, false, true, 8, false},
  };
  // Eight different bytes, so a value cut at the wrong size or read in the wrong order shows.
  constexpr uint64_t kOurs = 0x8877665544332211;
  for (uint16_t index = 0; index < std::size(params); ++index) {
    const tParam& p = params[index];
    // Keys from 0x8000 up travel in 130846 with a length byte before the value, the others in
    // 130845 with four value bytes.
    const bool longForm = p.Key >= 0x8000;
    for (const tCase& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "size " << int(p.Size) << (longForm ? " long" : " short") << ", theirs "
                   << int(c.Counter) << (c.SameValue ? ", same value" : ", other value"));
      for (tSized& sized : Sized) sized = tSized{0, 0, 255};
      // The mask keeps the type's bytes: size 2 gives (1 << 16) - 1 and leaves 0x2211. Size 8 has
      // its own branch because shifting a 64-bit number by 64 is undefined.
      Sized[index] = {p.Size, kOurs & (p.Size == 8 ? ~0ull : (1ull << (8 * p.Size)) - 1), 7};
      SizedNotices.clear();
      Seen();
      // Their value: ours, or ours with its first byte changed, in the
      // type's bytes; what the message carries past them is other padding.
      std::vector<uint8_t> value = Le(Sized[index].Value, p.Size);
      if (!c.SameValue) value[0] ^= 0x5A;
      if (longForm) {
        value.insert(value.begin(), p.Size);
      } else {
        // One byte goes out as 11 00 00 00, while the unit's buffer holds 11 FF FF FF; comparing
        // all four would call equal values different. An eight-byte value is cut to its first
        // four, which is all the short form holds.
        value.resize(4, 0x00);
      }
      const uint8_t theirs = static_cast<uint8_t>(7 + c.Counter);
      InjectFastPacket(3, longForm ? 130846 : 130845, kPeer,
                       Makers({255, 255, 255, theirs, 1, uint8_t(p.Key), uint8_t(p.Key >> 8), 1}) + value);
      Run({a.get()}, 3);
      EXPECT_EQ(SizedNotices.size(), c.Taken ? 1u : 0u);
      EXPECT_EQ(Sized[index].Counter, c.CounterAfter);
      const std::vector<CanFrame> frames = Seen();
      const std::vector<tAssembled> sent = FastPackets(frames, longForm ? 130846 : 130845);
      EXPECT_TRUE(FastPackets(frames, longForm ? 130845 : 130846).empty());
      ASSERT_EQ(sent.size(), c.OursSent ? 1u : 0u);
      if (c.OursSent) {
        EXPECT_EQ(sent[0].Data[5], c.CounterAfter);
        EXPECT_EQ(sent[0].Data[9], 1);  // a set, to everybody
        EXPECT_EQ(sent[0].Data[2], 255);
        // The header is ten bytes; the long form has its length byte at 10 and the value from 11.
        const size_t at = longForm ? 11 : 10;
        EXPECT_EQ(
            std::vector<uint8_t>(sent[0].Data.begin() + at,
                                 sent[0].Data.begin() + at + std::min<size_t>(p.Size, longForm ? 8 : 4)),
            std::vector<uint8_t>(Le(Sized[index].Value, std::min<size_t>(p.Size, longForm ? 8 : 4))));
      }
    }
  }
}

TEST_F(ParamService, AGroupByteOtherThanTheUnitsIsIgnored) {
  table = {Param(1, 5, kN2kParamSetByAnyone)};
  StartOne();
  Kept[0].Group = 3;
  SendShort(255, 255, 4, 255, 1, 5, 1, 2);
  // Group 0 is no wildcard: the unit in group 3 ignores it like 4.
  SendShort(255, 255, 0, 255, 1, 5, 1, 2);
  EXPECT_TRUE(Kept[0].Notices.empty());
  SendShort(255, 255, 3, 255, 1, 5, 1, 2);
  ASSERT_EQ(Kept[0].Notices.size(), 1u);
  EXPECT_EQ(Kept[0].Notices[0].Value, 2u);
  EXPECT_EQ(Kept[0].Notices[0].Sender, kParamServicePeer);
  // Modes 3 and 5 take sets, not reports.
  SendShort(255, 255, 3, 255, 1, 5, 2, 2);
  EXPECT_EQ(Kept[0].Notices.size(), 1u);
}

TEST_F(ParamService, AnOwnedParameterIsReportedAtOnceAndAnsweredWhenAsked) {
  table = {Param(2, 9, kN2kParamOwnedAtAddress)};
  StartOne();
  Kept[0].Value = 0x11223344;
  uint8_t result = 0;
  // The target is the unit's own address, so instead of a request to another device a report to
  // everybody goes out, with the 6 as its value byte.
  On(*a, [&] { result = N2kParamsCommand(0, 10, 6); });
  EXPECT_EQ(result, kN2kParamOwnQueued);
  Tick({a.get()}, 2);
  std::vector<tAssembled> sent = FastPackets(Seen(), 130845);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Data, Makers({255, 6, 255, 255, 2, 9, 0, 2, 0x44, 0x33, 0x22, 0x11}));
  // A query to the unit brings a report; one to another device nothing.
  SendShort(10, 3, 255, 255, 2, 9, 0, 0xFFFFFFFF);
  SendShort(11, 3, 255, 255, 2, 9, 0, 0xFFFFFFFF);
  sent = FastPackets(Seen(), 130845);
  // The one report answers the query to 10 and hands back its value byte 3; an answer to the query
  // to 11 would have made a second.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Data[3], 3);
  EXPECT_EQ(sent[0].Data[9], 2);
  // A report of it from elsewhere is refused and the refused hook hears it.
  SendShort(255, 255, 255, 255, 2, 9, 2, 5);
  EXPECT_TRUE(Kept[0].Notices.empty());
  EXPECT_EQ(Kept[0].Refused.size(), 1u);
}

TEST_F(ParamService, QueriesRepeatFourTimesSetsThreeAndASharedSetGoesOnce) {
  table = {Param(1, 5, kN2kParamOwnedAtAddress), Param(1, 6, kN2kParamOwnedAtAddress),
           Param(1, 7, kN2kParamSetByAnyone)};
  StartOne();
  On(*a, [] {
    // Index 0 is queried, 1 is set and 2 goes through N2kParamsRequest. N2kDeviceIsListed, called
    // with a table index here, is true for the one from N2kParamsRequest and false for the one
    // from N2kParamsCommand.
    N2kParamsQuery(0, 0x40, 255);
    EXPECT_EQ(N2kParamsCommand(1, 0x40, 255), kN2kParamQueued);
    EXPECT_EQ(N2kParamsRequest(2, 0x40), kN2kParamQueued);
    EXPECT_TRUE(N2kDeviceIsListed(2));
    EXPECT_FALSE(N2kDeviceIsListed(1));
  });
  std::vector<int> ticks[3];
  for (int tick = 0; tick < 100; ++tick) {
    Tick({a.get()}, 1);
    // The low key byte is 5, 6 or 7, so subtracting 5 gives the table index.
    for (const tAssembled& m : FastPackets(Seen(), 130845)) ticks[m.Data[7] - 5].push_back(tick);
  }
  // The pending list steps before the frames go out: the tick they were queued.
  ASSERT_EQ(ticks[0].size(), 4u);
  ASSERT_EQ(ticks[1].size(), 3u);
  ASSERT_EQ(ticks[2].size(), 1u);
  // A query goes at t, t + 16, t + 32 and t + 48, a set at t, t + 20 and t + 40. The 100 ticks
  // leave room for one more of either, which must not come.
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(ticks[0][i] - ticks[0][i - 1], 16);
  for (size_t i = 1; i < 3; ++i) EXPECT_EQ(ticks[1][i] - ticks[1][i - 1], 20);
  On(*a, [] { EXPECT_FALSE(N2kDeviceIsListed(2)); });
}

TEST_F(ParamService, The131stRequestIsRefused) {
  table = {Param(1, 5, kN2kParamOwnedAtAddress), Param(1, 6, kN2kParamTakenOnly)};
  StartOne();
  On(*a, [] {
    EXPECT_EQ(N2kParamsCommand(1, 0x40, 1), kN2kParamRefused);  // mode 5 is never sent
    EXPECT_EQ(N2kParamsCommand(2, 0x40, 1), kN2kParamRefused);  // no such parameter
    // The same request takes a new place each time; nothing is merged. The two refused before took
    // none, or the 130 would not fit.
    for (int i = 0; i < 130; ++i) ASSERT_EQ(N2kParamsCommand(0, 0x40, 1), kN2kParamQueued);
    EXPECT_EQ(N2kParamsCommand(0, 0x40, 1), kN2kParamRefused);
  });
  EXPECT_EQ(a->Stack->Services().PendingCount(), 130);
}

TEST_F(ParamService, LongValuesAreReadOnlyWithinTheMessageAndSentOnlyWhenTheyFit) {
  table = {Param(1, 0x8001, kN2kParamSetByAnyone, 9), Param(1, 5, kN2kParamSetByAnyone)};
  StartOne();
  auto sendLong = [&](uint8_t n, size_t bytes) {
    // The length the message claims is n, while bytes is the number that follow, so the two can
    // disagree. The key 0x8001 goes low byte first.
    std::vector<uint8_t> data = Makers({255, 255, 255, 255, 1, 0x01, 0x80, 1, n});
    for (size_t i = 0; i < bytes; ++i) data.push_back(uint8_t(0xA0 + i));
    InjectFastPacket(3, 130846, kParamServicePeer, data);
    Run({a.get()}, 3);
  };
  sendLong(3, 2);      // runs past the message
  sendLong(250, 212);  // above what a value may hold
  EXPECT_TRUE(Kept[0].Notices.empty());
  sendLong(3, 3);
  ASSERT_EQ(Kept[0].Notices.size(), 1u);
  EXPECT_EQ(Kept[0].Notices[0].Length, 3);
  EXPECT_EQ(Kept[0].Notices[0].Data[2], 0xA2);
  // A short 130845 is no value either.
  InjectFastPacket(3, 130845, kParamServicePeer, Makers({255, 255, 255, 255, 1, 5, 0, 1, 9, 9, 9}));
  Run({a.get()}, 3);
  EXPECT_EQ(Kept[0].Notices.size(), 1u);

  // The read hook reporting more than a fast packet holds sends nothing.
  Seen();
  // The long form's header is 11 bytes and a fast packet holds 223, so 212 is the longest value
  // that fits; 215 would make 226 bytes.
  Kept[0].LongLength = 215;
  On(*a, [] { N2kParamsCommand(0, 255, 255); });
  Tick({a.get()}, 2);
  EXPECT_TRUE(FastPackets(Seen(), 130846).empty());
  Kept[0].LongLength = 212;
  On(*a, [] { N2kParamsCommand(0, 255, 255); });
  Tick({a.get()}, 2);
  const std::vector<tAssembled> sent = FastPackets(Seen(), 130846);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Data.size(), 11u + 212u);
}

TEST_F(ParamService, TheNumberedFormsCarryCode3Key0) {
  table = {Param(3, 0, kN2kParamSetByAnyone)};
  StartOne();
  Kept[0].Value = 0x01020304;
  On(*a, [] { N2kParamsCommand(0, 255, 255); });
  Tick({a.get()}, 2);
  // A parameter with code 3 and key 0 leaves in a single frame instead of 130845: the number 49
  // and 0xC0 for a set, then the value low byte first.
  const std::vector<CanFrame> numbered = OfPgn(Seen(), 0xEF00);
  ASSERT_EQ(numbered.size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(numbered[0].Data, numbered[0].Data + 8),
            (std::vector<uint8_t>{0x41, 0x9F, 49, 0xC0, 4, 3, 2, 1}));
  // The values 9, 8, 7 and 6 tell the four frames apart. With 0x40 and number 49 a value is taken
  // both from 65480 and from 0xEF0A, which is addressed to unit 10; the frame numbered 50 is
  // ignored.
  Inject(Frame(3, 65480, kParamServicePeer, {0x41, 0x9F, 49, 0x40, 9, 0, 0, 0}));
  Inject(Frame(3, 0xEF0A, kParamServicePeer, {0x41, 0x9F, 49, 0x40, 8, 0, 0, 0}));
  Inject(
      Frame(3, 0xEF0A, kParamServicePeer, {0x41, 0x9F, 49, 0xC0, 7, 0, 0, 0}));  // a set: not taken this way
  Inject(Frame(3, 0xEF0A, kParamServicePeer, {0x41, 0x9F, 50, 0x40, 6, 0, 0, 0}));
  Run({a.get()}, 3);
  ASSERT_EQ(Kept[0].Notices.size(), 2u);
  EXPECT_EQ(Kept[0].Notices[0].Value, 9u);
  EXPECT_EQ(Kept[0].Notices[1].Value, 8u);
}

}  // namespace
