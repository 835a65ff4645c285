// The shared settings: every catalogue row read and written, the group
// bytes, the alarm limits held to 16 bits, and a second display on the bus
// that hears the unit's changes once and whose sets the unit applies and
// saves, both gated by the share flags.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PeerDisplay.h"
#include "events/PackageEventGenerator.h"
#include "format/UnitRecords.h"
#include "format/Units.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"
#include "n2k/Vekt2kParams.h"
#include "n2k/Vekt2kSourceSelection.h"

namespace {

using namespace n2ktest;

// Copies the first four bytes of the value and narrows them by the row's Type: 0 and 1 are
// unsigned and signed 8 bits, 2 and 3 the same in 16 bits, anything higher the whole word. The
// sign thus survives: 0xFF6A read as type 3 gives -150.
int32_t Wire(int32_t p) {
  uint8_t value[256] = {};
  EXPECT_TRUE(GetNmea2000Params().GetParameter(p, value)) << p;
  int32_t word = 0;
  std::memcpy(&word, value, 4);
  const uint8_t type = kVekt2kParamTable[p].Type;
  // Returned whole whatever its Type says: the rows below need both 46800, too large for a signed
  // 16-bit value, and -3600, which an unsigned one cannot hold.
  if (p == 101) return word;
  if (type <= 1) return type == 1 ? int8_t(word) : uint8_t(word);
  if (type <= 3) return type == 3 ? int16_t(word) : uint16_t(word);
  return word;
}

// Hands over four bytes whatever the row's width, and holds the host scope for the length of the
// set.
void Write(int32_t p, int32_t wire) {
  uint8_t value[4];
  std::memcpy(value, &wire, 4);
  tNmea2000HostScope lock;
  GetNmea2000Params().SetParameter(p, value, 4);
}

// Only the rows from 23 to 51 that give 1 with the flags set fall to 0 when they are cleared. The
// values 100 and 255, and the 1 of rows such as 0, 98 and 110, stay the same either way.
TEST(Vekt2kParamsTables, GroupBytesFollowTheShareFlags) {
  const uint8_t on[4] = {1, 1, 1, 1};
  const uint8_t off[4] = {0, 0, 0, 0};
  const struct {
    int32_t Param;
    uint8_t On;
    uint8_t Off;
  } cases[] = {{0, 1, 1},      {10, 100, 100}, {12, 1, 1},     {19, 100, 100}, {23, 1, 0},  {27, 1, 0},
               {28, 255, 255}, {29, 1, 0},     {35, 1, 0},     {42, 1, 0},     {47, 1, 0},  {49, 1, 0},
               {51, 1, 0},     {52, 255, 255}, {96, 100, 100}, {98, 1, 1},     {110, 1, 1}, {111, 255, 255},
               {112, 1, 1},    {115, 1, 1},    {120, 255, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(Vekt2kGroupByte(c.Param, on), c.On) << c.Param;
    EXPECT_EQ(Vekt2kGroupByte(c.Param, off), c.Off) << c.Param;
  }
}

// A plain cast would turn 65560 into 24, a tiny limit in place of a huge one. Values stop at the
// end of the type's range, and NaN becomes 0.
TEST(Vekt2kParamsTables, SixteenBitLimitsSaturateInsteadOfWrapping) {
  const struct {
    double Value;
    uint8_t Type;
    int32_t Held;
  } cases[] = {{65560.0, 2, 65535}, {-3.0, 2, 0},      {40000.0, 3, 32767}, {-40000.0, 3, -32768},
               {300.0, 0, 255},     {1234.0, 2, 1234}, {NAN, 2, 0}};
  for (const auto& c : cases) EXPECT_EQ(SaturateToType(c.Value, c.Type), c.Held) << c.Value;
  // Halves move away from zero on both sides, so offsets of equal size and opposite sign stay
  // symmetric.
  EXPECT_EQ(RoundHalfAway(-44.5), -45);
  EXPECT_EQ(RoundHalfAway(44.5), 45);
}

using SharedSettings = NodeOnBus;

// The rows run in order on one node, so repeated parameters also check that a later value replaces
// an earlier one, including a return to 0.
TEST_F(SharedSettings, EveryCatalogueRowReadsBackWhatWasWritten) {
  // {parameter, wire value written, wire value read back}.
  const struct {
    int32_t Param;
    int32_t Written;
    int32_t ReadBack;
  } cases[] = {
      {23, 33, 33},      {24, 44, 44},       {25, 0, 0},          {26, 222, 222},  // 222 / 111: group value 2
      {29, 0, 0},        {29, 1, 1},         {35, 0, 0},          {35, 1, 1},          {35, 2, 2},
      {35, 3, 3},        {36, 0, 0},         {36, 1, 1},          {36, 2, 2},          {37, 0, 0},
      {37, 1, 1},        {37, 2, 2},         {38, 0, 0},          {38, 1, 1},          {39, 0, 0},
      {39, 1, 1},        {39, 2, 2},         {40, 0, 0},          {40, 1, 1},          {41, 1, 1},
      {41, 2, 2},        {41, 3, 3},         {41, 5, 5},          {41, 6, 6},          {42, 5, 5},
      {42, 6, 6},        {43, 12000, 12000}, {49, 500, 500},      {50, 250, 250},      {50, 0, 0},
      {51, 1029, 1029},  {52, 1852, 1852},   {52, 0, 0},          {53, 1, 1},          {53, 0, 0},
      {98, 4, 4},        {98, 0, 0},         {98, 20, 20},        {99, 2, 2},          {99, 1, 1},
      {99, 0, 0},        {100, 1, 1},        {100, 0, 0},         {101, 46800, 46800}, {101, -3600, -3600},
      {103, 1000, 1000}, {104, -150, -150},  {105, -7854, -7854}, {106, 1745, 1745},   {107, 0, 0},
      {108, 34, 34},     {109, 1, 1},        {109, 0, 0},         {110, 1745, 1745},   {114, 2, 2},
      {115, 0, 0},
  };
  for (const auto& c : cases) {
    Write(c.Param, c.Written);
    EXPECT_EQ(Wire(c.Param), c.ReadBack) << "parameter " << c.Param << " written " << c.Written;
  }
}

TEST_F(SharedSettings, WrittenValuesReachTheLocalSettingsInTheirOwnUnits) {
  tVekt2kParams& params = GetNmea2000Params();
  Write(26, 222);
  EXPECT_EQ(Node->GetGroupValue(3), 2);
  // The wire counts 0.0001 rad: -0.7854 rad is -45 degrees, which the cache holds as a whole
  // number.
  Write(105, -7854);
  EXPECT_EQ(params.Cache().Calibrations.WindAngleOffset, -45);
  Write(98, 4);
  EXPECT_EQ(params.Cache().Language, 0);
  Write(98, 33);  // beyond the table: ignored
  EXPECT_EQ(params.Cache().Language, 0);
  Write(114, 3);  // record 166 takes 0..2 only
  Write(114, 1);
  Write(114, 7);
  EXPECT_EQ(params.Cache().Record166.First, 1);
  // The wire carries hundredths of a percent, so 9000 is 90 in the calibrations, while
  // SpeedCalibration gives the wire figure itself.
  Write(43, 9000);
  EXPECT_EQ(params.Calibrations().SpeedPercent, 90);
  EXPECT_EQ(params.SpeedCalibration(), 9000);

  Write(49, 300);  // 3 m
  // A written 0 turns the alarm off, but the limit in the record reads 0.1 rather than 0.
  Write(52, 0);
  Steps(20);  // the commits run after the step
  tNetworkSettings162 r;
  // Loaded from the record and not from the cache, so the value must have been stored by now. The
  // limit is kept in feet: 3 m is about 9.84.
  tPackageEventGenerator().LoadNetworkSettings162(r);
  EXPECT_TRUE(r.Flags[kDeepAlarmFlag]);
  EXPECT_NEAR(r.Values[kDeepLimit], MetresToFeet(3.0), 1e-4);
  EXPECT_FALSE(r.Flags[kOffCourseAlarmFlag]);
  EXPECT_FLOAT_EQ(r.Values[kOffCourseLimit], 0.1f);

  Write(36, 0);  // speed unit: written 0 is local 1
  Write(39, 1);  // distance: local 2, and the short distance 2
  tUnitOptions units;
  LoadUnitOptions(units);
  EXPECT_EQ(units.S[kSpeedSelector], 1);
  EXPECT_EQ(units.S[kDistanceSelector], 2);
  EXPECT_EQ(units.S[kShortDistanceSelector], 2);
  Write(36, 7);  // outside the map: unchanged
  LoadUnitOptions(units);
  EXPECT_EQ(units.S[kSpeedSelector], 1);

  Write(99, 2);
  Write(100, 1);
  int32_t timeStyle = 0, dateOrder = 0;
  LoadDateTimeOptions(timeStyle, dateOrder);
  EXPECT_EQ(timeStyle, 1);
  EXPECT_EQ(dateOrder, 1);
}

TEST_F(SharedSettings, PositionSourceIsParameter4AndReadsAllOnesForTheUnitItself) {
  uint8_t value[256];
  ASSERT_TRUE(GetNmea2000Params().GetParameter(kVekt2kPositionSourceParam, value));
  EXPECT_EQ(N2kNameValue(value), kVekt2kOwnName.Value());
  // Parameter 2 (the true wind) names the unit by its own NAME.
  ASSERT_TRUE(GetNmea2000Params().GetParameter(2, value));
  EXPECT_EQ(N2kNameValue(value), Node->GetOwnName(0));

  // Another display chooses a bus device as the position source.
  const tVekt2kName peer = PeerName(5151);
  uint8_t name[8];
  N2kNameBytes(peer.Value(), name);
  {
    // The scope ends with the block, before the records are read back.
    tNmea2000HostScope lock;
    GetNmea2000Params().SetParameter(kVekt2kPositionSourceParam, name, 8);
    GetNmea2000Params().SetParameter(kVekt2kUnwrittenSourceParam, name, 8);
  }
  tVekt2kSelectedSource record;
  ASSERT_TRUE(Node->GetSelectedSourceRecord(kPositionSelection, record));
  EXPECT_EQ((tVekt2kName{record.NameLow, record.NameHigh}), peer);
  // Selection 11 still names the unit itself, so the second set above changed nothing.
  ASSERT_TRUE(Node->GetSelectedSourceRecord(11, record));
  EXPECT_EQ((tVekt2kName{record.NameLow, record.NameHigh}), kVekt2kOwnName);
}

// Each value is converted from its local unit, rounded and then held to 16 bits: 0.3 nautical
// miles are 55560 cm, 0.5 would be 92600 and goes out as 65535, 100 ft are 3048 cm, and 35 knots
// are 1800.6 cm/s, so 1801. A disabled alarm is sent as 0.
TEST_F(SharedSettings, AlarmLimitsBeyond16BitsGoOutAsTheLargest) {
  tVekt2kParams& params = GetNmea2000Params();
  const struct {
    int32_t Param;
    double Value;
    bool Enabled;
    uint16_t Wire;
  } cases[] = {
      {52, 0.3, true, 55560},  {52, 0.5, true, 65535},    {52, 0.5, false, 0},
      {49, 100.0, true, 3048}, {49, 3000.0, true, 65535}, {51, 35.0, true, 1801},
  };
  for (const auto& c : cases) {
    params.SendAlarmValue(c.Param, c.Enabled, c.Value);
    uint16_t wire = 0;
    std::memcpy(&wire, params.ValueBuffer(c.Param), 2);
    EXPECT_EQ(wire, c.Wire) << c.Param << " " << c.Value;
  }
}

TEST_F(SharedSettings, OnlyParameters0To119HaveBuffers) {
  tVekt2kParams& params = GetNmea2000Params();
  EXPECT_EQ(params.ValueBuffer(120), nullptr);
  uint8_t bytes[256];
  std::memset(bytes, 0xAB, sizeof bytes);
  // Drops the frames seen so far, so that the check below concerns only the two sends.
  Seen();
  params.SendBuffer(255, 120, bytes);
  params.SendBuffer(255, 500, bytes);
  Steps(100);
  EXPECT_TRUE(FastPackets(Seen(), 130846).empty());
  // The last buffer is the one a write just past the end would be likeliest to damage.
  EXPECT_NE(params.ValueBuffer(119)[0], 0xAB);
  params.SendBuffer(255, 97, bytes);
  // Byte 255 shows that the full 256 bytes are copied, not just the width of a number.
  EXPECT_EQ(params.ValueBuffer(97)[255], 0xAB);
}

TEST_F(SharedSettings, TheDepthChangeAlarmIsOffAfterEveryStart) {
  tNetworkSettings162 r;
  tPackageEventGenerator().LoadNetworkSettings162(r);
  EXPECT_FALSE(r.Flags[kDepthChangeAlarmFlag]);
  EXPECT_EQ(Wire(53), 0);
}

// A second display beside the unit.
using TwoDisplays = NodeAndPeer;

TEST_F(TwoDisplays, AUnitChangeIsAnnouncedOnceAndTheOtherDisplayTakesIt) {
  tVekt2kParams& params = GetNmea2000Params();
  tUnitOptions units;
  LoadUnitOptions(units);
  // Starts from a known, published value, so that the later 2 is certain to be a change. The
  // notices this causes are cleared before counting begins.
  units.S[kSpeedSelector] = 0;
  SaveUnitOptions(units);
  params.PublishChanges();
  Run(10);
  Peer->Notices.clear();
  const int32_t before = params.PublishedCount();
  units.S[kSpeedSelector] = 2;  // speed unit: wire 1
  SaveUnitOptions(units);
  params.PublishChanges();
  // The first call brought the cache up to date, so this one finds no difference.
  params.PublishChanges();  // nothing new
  Run(200);
  EXPECT_EQ(params.PublishedCount(), before + 1);
  const auto heard = Peer->NoticesOf(36);
  ASSERT_EQ(heard.size(), 1u);
  // The value is one byte wide, so only the low byte is compared.
  EXPECT_EQ(heard[0].Value & 0xFF, 1u);
  EXPECT_EQ(heard[0].Sender, Node->GetOwnAddress(0));
  EXPECT_TRUE(Peer->NoticesOf(35).empty());
}

TEST_F(TwoDisplays, TheOtherDisplaysSetIsAppliedSavedAndNotEchoed) {
  tVekt2kParams& params = GetNmea2000Params();
  Peer->Set(38, 0);  // temperature: written 0 is local 1
  // 0.1745 rad is 9.998 degrees, which the record rounds to 10.
  Peer->Set(106, 1745);
  Run(200);
  tUnitOptions units;
  LoadUnitOptions(units);
  EXPECT_EQ(units.S[kTemperatureSelector], 1);
  tNetworkSettings167 r;
  tPackageEventGenerator().LoadNetworkSettings167(r);
  EXPECT_EQ(r.Shorts[1], 10);  // heading offset, whole degrees
  // The tolerance is tighter than the gap between 0.1745 and 10 degrees (0.174533), so the offset
  // must come from the stored whole degrees and not from the wire value.
  EXPECT_NEAR(params.HeadingOffset(), 10 * kRadiansPerDegree, 1e-6);
  // Taken values are in the cache: publishing finds nothing to announce.
  const int32_t before = params.PublishedCount();
  params.PublishChanges();
  EXPECT_EQ(params.PublishedCount(), before);
}

// With UnitsShare at 0 a local unit change is neither announced nor taken into the cache, and a
// set from the other display leaves the unit's own selector alone.
TEST_F(TwoDisplays, AClearedShareFlagGatesBothWays) {
  tVekt2kNetworkSettings settings = Node->GetSettings();
  settings.UnitsShare = 0;
  SaveVekt2kNetworkSettings(settings);
  // The node works on its own copy of the settings, so the saved flag is reloaded before anything
  // depends on it.
  Node->ReloadSettings();
  tVekt2kParams& params = GetNmea2000Params();
  const tUnitOptions cached = params.Cache().Units;
  tUnitOptions units;
  LoadUnitOptions(units);
  // Picks a value that differs from the present one whatever the default is; otherwise there would
  // be nothing to hold back.
  units.S[kWindSpeedSelector] = units.S[kWindSpeedSelector] == 0 ? 1 : 0;
  SaveUnitOptions(units);
  params.PublishChanges();
  Peer->Set(37, 2);  // depth unit
  Run(200);
  EXPECT_TRUE(Peer->NoticesOf(35).empty());
  EXPECT_EQ(params.Cache().Units.S[kWindSpeedSelector], cached.S[kWindSpeedSelector]);
  LoadUnitOptions(units);
  EXPECT_EQ(units.S[kDepthSelector], cached.S[kDepthSelector]);
  // Other settings are shared still.
  Peer->Set(104, 250);
  // The calibration offset has its own path past the units flag: 250 hundredths arrive as 2.5.
  Run(200);
  EXPECT_FLOAT_EQ(params.Calibrations().WaterTemperatureOffset, 2.5f);
}

}  // namespace
