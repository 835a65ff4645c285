// Bus data reaching the unit: messages from scripted peers become data
// values of their senders, the selected position source feeds the GPS
// state, another display's backlight and waypoints are taken, and the
// unit's own sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "NodeOnBus.h"
#include "device/DisplayEmulation.h"
#include "events/EventGenerator.h"
#include "events/GPSKV.h"
#include "events/NavigationSentences.h"
#include "events/NmeaSentenceSink.h"
#include "gps/GPSMessages.h"
#include "gps/GPSState.h"
#include "gps/NMEAInput.h"
#include "gps/NMEAOutput.h"
#include "gps/NMEATestSupport.h"
#include "gps/Positions.h"
#include "gps/SerialServer.h"
#include "graphics/GraphicsState.h"
#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"
#include "n2k/Vekt2kCalcData.h"
#include "n2k/Vekt2kMFD.h"
#include "n2k/Vekt2kMainDeviceRx.h"
#include "n2k/Vekt2kMainDeviceTx.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

using n2ktest::Frame;
using n2ktest::Hex;
using n2ktest::NodeOnBus;
using n2ktest::PeerName;

constexpr uint8_t kPeer = 0x31;

struct BusData : NodeOnBus {
  void SetUp() override {
    NodeOnBus::SetUp();
    Claim(kPeer, PeerName(9));
    Steps(14);
    Seen();
  }
  tVekt2kMFD& Mfd() { return *static_cast<tVekt2kMFD*>(Node); }
  void Send(uint32_t pgn, const std::vector<uint8_t>& bytes, uint8_t source = kPeer) {
    CanFrame frame = Frame(2, pgn, source, {});
    for (size_t i = 0; i < bytes.size() && i < 8; ++i) frame.Data[i] = bytes[i];
    frame.Length = uint8_t(std::min<size_t>(bytes.size(), 8));
    Inject(frame);
    Steps(8);  // the stack's own step comes every seventh
  }
  // A value the sender holds, when valid.
  std::optional<double> ValueOf(const tVekt2kName& sender, int32_t type, uint8_t modifier = 0) {
    tDataValueList values;
    tDeviceIdent device(kVekt2kDeviceClass);
    device.Name = tDeviceName{sender.Low, sender.High};
    LockNmea2000Host();
    const tDataSourceEntry& entry = Node->DataSources().FindEntry(device);
    tDataIdent wanted;
    wanted.DataType = type;
    wanted.Modifier = modifier;
    const tDataValue value = entry.Readings.Get(wanted);
    UnlockNmea2000Host();
    if (value.Ident.DataType != type || !value.IsValid()) return std::nullopt;
    return value.Value;
  }
  std::optional<double> PeerValue(int32_t type, uint8_t modifier = 0) {
    return ValueOf(PeerName(9), type, modifier);
  }
  void SelectPeerAsPosition() { Node->SetSelectedSource(kPositionSelection, PeerName(9), 0); }
};

// A frame in, and what the peer then holds of one item (nullopt: nothing).
struct tFrameCase {
  const char* What;
  uint32_t Pgn;
  const char* Bytes;
  int32_t Type;
  uint8_t Modifier;
  std::optional<double> Expected;
};

TEST_F(BusData, EachMessageBecomesTheSendersValuesInTheUnitsUnits) {
  const tFrameCase cases[] = {
      {"true heading 1 rad", 127250, "00 1027 FF7F 6400 FC", 54, 0, 1.0},
      {"its variation", 127250, "00 1027 FF7F 6400 FC", 59, 0, 0.01},
      {"no deviation", 127250, "00 1027 FF7F 6400 FC", 100, 0, std::nullopt},
      {"rate 0x7FC90000, just in range", 127251, "00 0000C97F FFFFFF", 55, 0,
       0x7FC90000 * 1e-6 * 0.03125 / 0.10471975511966666},
      {"water speed by pitot: modifier 2, no calibration", 128259, "00 F401 FFFF 01 FFFF", 30, 2,
       5.0 * kKnotsPerMetrePerSecond},
      {"no ground speed", 128259, "00 F401 FFFF 01 FFFF", 30, 0, std::nullopt},
      {"paddle speed: modifier 1", 128259, "01 6400 C800 00 FFFF", 30, 1, 1.0 * kKnotsPerMetrePerSecond},
      {"ground speed", 128259, "01 6400 C800 00 FFFF", 30, 0, 2.0 * kKnotsPerMetrePerSecond},
      {"latitude", 129025, "80969800 80EB10FC", 2, 0, 1.0 * kRadiansPerDegree},
      {"longitude", 129025, "80969800 80EB10FC", 3, 0, -6.6 * kRadiansPerDegree},
      {"water temperature", 130310, "00 C373 FFFF FFFF", 31, 0, 296.35 - 273.15},
      {"pressure from hPa", 130310, "00 FFFF FFFF F503", 151, 0, 1013 * kVekt2kInchesHgPerHectopascal},
      {"atmospheric pressure kind", 130310, "00 FFFF FFFF F503", 32, 6, 1013 * kVekt2kInchesHgPerHectopascal},
      {"temperature source 14 is 37", 130312, "00 01 0E 1C74 FFFF FF", 31, 37, 297.24 - 273.15},
      {"temperature source 13 kept", 130312, "00 01 0D 1C74 FFFF FF", 31, 13, 297.24 - 273.15},
      {"humidity outside", 130311, "00 41 FFFF 1027 FFFF", 82, 1, 10000 * 0.00004},
  };
  for (const tFrameCase& c : cases) {
    SCOPED_TRACE(c.What);
    Send(c.Pgn, Hex(c.Bytes));
    const std::optional<double> held = PeerValue(c.Type, c.Modifier);
    ASSERT_EQ(held.has_value(), c.Expected.has_value());
    if (c.Expected) {
      EXPECT_NEAR(*held, *c.Expected, 1e-9);
    }
  }
}

TEST_F(BusData, WhatIsNotAvailableOutOfRangeOrNotTheMakersIsDropped) {
  const tFrameCase cases[] = {
      {"heading with reference 2", 127250, "00 1027 0A00 FF7F FE", 54, 0, std::nullopt},
      {"rate 0x7FFF0000", 127251, "00 0000FF7F FFFFFF", 55, 0, std::nullopt},
      {"rate 0x7FFEFFFF, past the range", 127251, "00 FFFFFE7F FFFFFF", 55, 0, std::nullopt},
      {"course without speed", 129026, "00 FC 1027 FFFF FFFF", 5, 0, std::nullopt},
      {"maker 141's temperature", 65285, "8D80 00 1C74 FFFFFF", 31, 0, std::nullopt},
      {"a latitude past the pole", 129025, "807F3D36 00000000", 2, 0, std::nullopt},
  };
  for (const tFrameCase& c : cases) {
    SCOPED_TRACE(c.What);
    Send(c.Pgn, Hex(c.Bytes));
    EXPECT_FALSE(PeerValue(c.Type, c.Modifier).has_value());
  }
  // The makers' own temperature is taken.
  Send(65285, Hex("8C80 01 1C74 FFFFFF"));
  EXPECT_NEAR(PeerValue(31, 1).value_or(0), 297.24 - 273.15, 1e-9);
}

// GNSS position data with every field "not available" (a GNSS type and a
// method of 15 among them) leaves the sender with no value at all; the
// type once known says whether SBAS is in use.
TEST_F(BusData, GnssPositionDataNotAvailableStoresNoValue) {
  const std::vector<uint8_t> nothing = Hex(
      "00 FFFF FFFFFFFF FFFFFFFFFFFFFF7F FFFFFFFFFFFFFF7F FFFFFFFFFFFFFF7F FF FF FF FF7F FF7F FFFFFF7F 00");
  ASSERT_EQ(nothing.size(), 43u);
  InjectFastPacket(3, 129029, kPeer, nothing);
  Steps(14);
  for (const int32_t type : {0, 2, 3, 4, 25, 114, 115, 116, 117, 118, 119, 139})
    EXPECT_FALSE(PeerValue(type).has_value()) << "data type " << type;

  std::vector<uint8_t> known = nothing;
  known[31] = 0x13;  // GPS with SBAS, a GNSS fix
  InjectFastPacket(3, 129029, kPeer, known, 1);
  Steps(14);
  EXPECT_EQ(PeerValue(119).value_or(-1.0), 1.0);
  EXPECT_EQ(PeerValue(114).value_or(-1.0), 1.0);
}

// A receiver that says "no fix" gives no position, whatever coordinates it
// sends: one heard for the first time stores none; one that had a fix keeps
// its last position, altitude and error, no longer valid, while its
// method, time and date are what it says now.
TEST_F(BusData, AReceiverThatSaysNoFixGivesNoPosition) {
  // 42°21' N 71°03' W, 10 m, method 1, dilution 1.5, on 14 December 2026.
  const std::vector<uint8_t> fixed = Hex(
      "00 4151 80d28716 00c060960193e005 00c015af03cc23f6 8096980000000000 13 00 08 7800 9600 00000000 00");
  std::vector<uint8_t> coordinates = fixed;  // "no fix", with 42°27'
  coordinates[31] = 0x03;
  for (int i = 0; i < 8; ++i) coordinates[7 + i] = uint8_t(uint64_t(424500000000000000LL) >> (8 * i));
  std::vector<uint8_t> none = coordinates;  // "no fix", no coordinates
  std::fill(none.begin() + 7, none.begin() + 23, 0xFF);
  none[14] = none[22] = 0x7F;
  struct tCase {
    const char* What;
    bool FixBefore;
    const std::vector<uint8_t>* Says;
  };
  const tCase cases[] = {
      {"first heard, with coordinates", false, &coordinates},
      {"first heard, without", false, &none},
      {"after a fix, with coordinates", true, &coordinates},
      {"after a fix, without", true, &none},
  };
  uint8_t sequence = 0;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    {
      tNmea2000HostScope lock;
      tDeviceIdent device(kVekt2kDeviceClass);
      device.Name = tDeviceName{PeerName(9).Low, PeerName(9).High};
      Node->DataSources().RemoveEntry(device);
    }
    if (c.FixBefore) {
      InjectFastPacket(3, 129029, kPeer, fixed, sequence++ & 7);
      Steps(14);
      ASSERT_NEAR(PeerValue(2).value_or(0.0), 42.35 * kRadiansPerDegree, 1e-9);
    }
    InjectFastPacket(3, 129029, kPeer, *c.Says, sequence++ & 7);
    Steps(14);
    for (const int32_t type : {2, 3, 0, 4}) {
      EXPECT_FALSE(PeerValue(type).has_value()) << "data type " << type;
      tNmea2000HostScope lock;
      tDeviceIdent device(kVekt2kDeviceClass);
      device.Name = tDeviceName{PeerName(9).Low, PeerName(9).High};
      const tDataValue held = Node->DataSources().FindEntry(device).Readings.Get(tDataIdent{type, 0, 0, 0});
      EXPECT_EQ(held.HasValue(), c.FixBefore) << "data type " << type << ": the last one given, or none";
      if (type == 2 && c.FixBefore) {
        EXPECT_NEAR(held.Value, 42.35 * kRadiansPerDegree, 1e-9);
      }
    }
    EXPECT_EQ(PeerValue(114).value_or(-1.0), 0.0) << "its method: no fix";
    EXPECT_TRUE(PeerValue(25).has_value());
    EXPECT_TRUE(PeerValue(139).has_value());
  }
}

TEST_F(BusData, ASenderNotYetEnteredGetsAnEntryOfItsOwn) {
  // Known to the stack, then dropped from the data sources (aged out).
  LockNmea2000Host();
  tDeviceIdent device(kVekt2kDeviceClass);
  device.Name = tDeviceName{PeerName(9).Low, PeerName(9).High};
  Node->DataSources().RemoveEntry(device);
  UnlockNmea2000Host();
  Send(129025, Hex("80969800 80969800"));
  EXPECT_TRUE(PeerValue(2).has_value());
  EXPECT_EQ(EmptyDataSourceEntry().Readings.Count(), 0) << "the shared empty entry stays empty";
}

TEST_F(BusData, TheGpsStateFollowsOnlyTheSelectedPositionSource) {
  Claim(0x32, PeerName(10));
  Steps(14);
  SelectPeerAsPosition();
  GetGPSState().SetPosition(0, 0);
  Send(129025, Hex("80969800 80EB10FC"));
  tGPSFix fix = GetGPSState().GetPublishedFix();
  EXPECT_NEAR(fix.Latitude, 1.0 * kRadiansPerDegree, 1e-9);
  EXPECT_NEAR(fix.Longitude, -6.6 * kRadiansPerDegree, 1e-9);
  // While the selected one sends, another GPS's position is its own data
  // value, not the unit's fix.
  Send(129025, Hex("00E1F505 00E1F505"), 0x32);
  EXPECT_TRUE(ValueOf(PeerName(10), 2).has_value());
  fix = GetGPSState().GetPublishedFix();
  EXPECT_NEAR(fix.Latitude, 1.0 * kRadiansPerDegree, 1e-9);
}

TEST_F(BusData, ABacklightLevelFromAnotherDisplayIsAppliedAndNotSentBack) {
  const struct {
    uint8_t Percent;
    int16_t Brightness;
  } cases[] = {{30, 3}, {55, 5}, {150, 10}, {0, 0}};
  int sent = 0;
  GraphicsState.Hooks.SendBacklightLevel = &SendNmea2000BacklightLevel;
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Percent));
    Send(65291, {0x8C, 0x80, c.Percent, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    tDisplaySettings settings;
    GraphicsState.LoadDisplaySettings(settings);
    EXPECT_EQ(settings.Brightness, c.Brightness);
    EXPECT_EQ(LcdBrightness.load(), c.Brightness) << "the level the emulator's window dims the screen by";
    Steps(8);
    sent += int(OfPgn(Seen(), 65291).size());
  }
  EXPECT_EQ(sent, 0) << "two displays would step each other up";
  // The unit's own change goes out, at the node's next step.
  tDisplaySettings settings;
  GraphicsState.LoadDisplaySettings(settings);
  settings.Brightness = 7;
  GraphicsState.SaveDisplaySettings(settings, 1);
  Steps(8);
  const auto frames = OfPgn(Seen(), 65291);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(frames[0].Data, frames[0].Data + 8), Hex("8C80 50 FF FFFFFFFF"));
  GraphicsState.Hooks.SendBacklightLevel = nullptr;
  SetLcdBrightness(kDefaultLcdBrightness);
}

std::vector<uint8_t> WaypointList(int items, const char* name) {
  std::vector<uint8_t> bytes = Hex("0000 0000 0000 0000 FFFF");
  bytes[2] = uint8_t(items);
  bytes[4] = uint8_t(items);
  for (int i = 0; i < items; ++i) {
    const std::vector<uint8_t> id = n2ktest::Le(uint64_t(40 + i), 2);
    bytes.insert(bytes.end(), id.begin(), id.end());
    const size_t length = std::strlen(name);
    bytes.push_back(uint8_t(length + 2));
    bytes.push_back(1);
    bytes.insert(bytes.end(), name, name + length);
    const std::vector<uint8_t> lat = n2ktest::Le(uint32_t(int32_t(12.5e7 + i)), 4);
    const std::vector<uint8_t> lon = n2ktest::Le(uint32_t(int32_t(-3.25e7)), 4);
    bytes.insert(bytes.end(), lat.begin(), lat.end());
    bytes.insert(bytes.end(), lon.begin(), lon.end());
  }
  return bytes;
}

TEST_F(BusData, AReceivedWaypointListStoresItsFirstItemOnly) {
  tInterfaceDataStorage storage;
  int16_t before = 0;
  storage.GetWaypointCount(before);
  InjectFastPacket(3, 130074, kPeer, WaypointList(3, "K\xC3\xB8ge"));
  Steps(14);
  int16_t after = 0;
  storage.GetWaypointCount(after);
  ASSERT_EQ(after, before + 1);
  int16_t slot = 0;
  storage.GetWaypointSlot(after - 1, slot);
  tWaypointRecord stored;
  ASSERT_EQ(storage.GetWaypoint(slot, stored), 0);
  EXPECT_EQ(std::string(stored.Name.ToUtf8().Get()), "K\xC3\xB8ge");
  EXPECT_EQ(stored.Symbol, 40);
  EXPECT_EQ(stored.Kind, 0);
  EXPECT_EQ(stored.Depth, kNoDepth);
  const tLatLon position = MercatorToLatLon(stored.Position);
  EXPECT_NEAR(position.latitude / kRadiansPerDegree, 12.5, 1e-5);
  EXPECT_NEAR(position.longitude / kRadiansPerDegree, -3.25, 1e-5);
  tLockScope lock(EventGenerator().Lock);
  EXPECT_EQ(EventGenerator().Navigation.EditedWaypoint, slot);
}

TEST_F(BusData, AWaypointListThatFindsTheStoreFullEditsNoWaypoint) {
  tInterfaceDataStorage storage;
  int16_t most = 0;
  storage.GetMaxWaypoints(most);
  tWaypointRecord filler;
  for (int16_t count = 0; storage.GetWaypointCount(count), count < most;) {
    int16_t slot = 0;
    filler.Name = tString("F");
    ASSERT_EQ(storage.AddWaypoint(filler, slot), 0);
  }
  {
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().Navigation.EditedWaypoint = 17;
  }
  InjectFastPacket(3, 130074, kPeer, WaypointList(1, "Late"));
  Steps(14);
  int16_t count = 0;
  storage.GetWaypointCount(count);
  EXPECT_EQ(count, most);
  tLockScope lock(EventGenerator().Lock);
  EXPECT_EQ(EventGenerator().Navigation.EditedWaypoint, 17);
}

TEST_F(BusData, ASentWaypointCarriesItsNameWholeInUtf8AndItsPositionTruncated) {
  struct tCase {
    std::string Name;
    std::string Sent;
  };
  const std::string sixty(60, 'a');
  const tCase cases[] = {
      {"Buoy", "Buoy"},
      {"K\xC3\xB8ge \xE2\x82\xAC", "K\xC3\xB8ge \xE2\x82\xAC"},  // 6 characters, 10 bytes
      {sixty + "bcd", sixty},
      // A two-byte character across the limit is left out whole.
      {std::string(59, 'a') + "\xC3\xB8z", std::string(59, 'a')},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tWaypointRecord waypoint;
    waypoint.Name = tString(c.Name.c_str());
    waypoint.Symbol = 0x12345;
    waypoint.Position = LatLonToMercator(tLatLon{0.5, -0.25});
    Mfd().SendWaypoint(waypoint);
    Steps(20);
    const auto lists = n2ktest::FastPackets(Seen(), 130074);
    ASSERT_EQ(lists.size(), 1u);
    const std::vector<uint8_t>& d = lists[0].Data;
    ASSERT_GE(d.size(), 14u);
    EXPECT_EQ(d[2] | d[3] << 8, 1);
    EXPECT_EQ(d[10] | d[11] << 8, 0x2345);
    EXPECT_EQ(d[12], c.Sent.size() + 2);
    EXPECT_EQ(d[13], 1);
    ASSERT_EQ(d.size(), 14 + c.Sent.size() + 8);
    EXPECT_EQ(std::string(d.begin() + 14, d.begin() + 14 + long(c.Sent.size())), c.Sent);
    const size_t at = 14 + c.Sent.size();
    const tLatLon sentAt = MercatorToLatLon(waypoint.Position);
    EXPECT_EQ(int32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24),
              int32_t(std::trunc(sentAt.latitude * 1e7 * kDegreesPerRadian)));
  }
  // 0.5 rad north, as the record holds it before the Mercator round trip.
  EXPECT_EQ(int32_t(std::trunc(0.5 * 1e7 * kDegreesPerRadian)), 286478897);
}

TEST_F(BusData, TheUnitPublishesItsOwnFixAndAnswersWhetherItIsThePositionSource) {
  tNMEAFixAssembly assembly;
  assembly.Fix.Valid = 1;
  assembly.Fix.Latitude = 0.7;
  assembly.Fix.Longitude = -0.2;
  assembly.Fix.SpeedOverGround = 6.5;
  assembly.Fix.CourseOverGround = 1.25;
  assembly.Fix.AltitudeValid = 1;
  assembly.Fix.Altitude = 33.0;
  assembly.Dops.HorizontalDilution = 1.5f;
  assembly.FixTime.FromSeconds(86400 * 100 + 3661);
  EXPECT_TRUE(Mfd().PublishGpsFix(assembly)) << "the unit is its own position source";
  const tVekt2kName own = tVekt2kName::Of(Node->GetOwnName(0));
  EXPECT_EQ(ValueOf(own, 2), 0.7);
  EXPECT_EQ(ValueOf(own, 30), 6.5);
  EXPECT_EQ(ValueOf(own, 0), 33.0);
  EXPECT_EQ(ValueOf(own, 116), 1.5);
  EXPECT_EQ(ValueOf(own, 25), 3661.0);
  EXPECT_EQ(ValueOf(own, 139), 100.0);
  Mfd().PublishValue4(1000.0);
  EXPECT_NEAR(ValueOf(own, 4).value_or(0), 1000 * kNauticalMilesPerFoot, 1e-9);
  SelectPeerAsPosition();
  Send(129025, Hex("80969800 80EB10FC"));
  EXPECT_FALSE(Mfd().PublishGpsFix(assembly)) << "a bus GPS is the source";
  assembly.Fix.Valid = 0;
  Mfd().PublishGpsFix(assembly);
  EXPECT_FALSE(ValueOf(own, 2).has_value());
  EXPECT_FALSE(ValueOf(own, 25).has_value());
}

// The unit's serial fix beside GNSS receivers on the bus: one before its
// first fix never takes the position from it; one with a fix does, and once
// it has left, the serial fix is the unit's again before the fix time-out.
TEST_F(BusData, ASerialFixStaysBesideAReceiverWithoutAFixAndComesBackAfterTheChosenOneLeaves) {
  constexpr uint8_t kNoFix = 0x32;
  tNMEAFixAssembly serial;
  serial.Fix.Valid = 1;
  serial.Fix.PositionValid = 1;
  serial.Fix.Latitude = 0.45;
  serial.Fix.Longitude = -1.4;
  // Method 1 and a position; without a fix, method 0 and no position.
  const std::vector<uint8_t> fixed = Hex(
      "00 384A 00B4C404 00409EDEC8889303 00409DDA3214DFF4 FFFFFFFFFFFFFF7F 10 FF 00 FF7F FF7F FFFFFF7F 00");
  std::vector<uint8_t> noFix = fixed;
  std::fill(noFix.begin() + 7, noFix.begin() + 23, 0xFF);
  noFix[14] = noFix[22] = 0x7F;
  noFix[31] = 0x00;
  // Seconds of the receivers sending ten times a second and answering for
  // their addresses; the one with a fix only while it is on the bus.
  auto run = [&](int seconds, bool withFix) {
    for (int i = 0; i < seconds * 10; ++i) {
      if (i % 10 == 0) {
        Claim(kNoFix, PeerName(10));
        if (withFix) Claim(kPeer, PeerName(9));
      }
      InjectFastPacket(3, 129029, kNoFix, noFix, uint8_t(i & 7));
      if (withFix) InjectFastPacket(3, 129029, kPeer, fixed, uint8_t(i & 7));
      Steps(20);
    }
  };
  auto ownSource = [&] {
    tVekt2kSelectedSource record;
    EXPECT_TRUE(Node->GetSelectedSourceRecord(kPositionSelection, record));
    return tVekt2kName{record.NameLow, record.NameHigh} == kVekt2kOwnName;
  };
  Steps(1000);  // past the selection's start
  ASSERT_TRUE(Mfd().PublishGpsFix(serial));

  run(5, false);
  EXPECT_TRUE(ownSource());
  EXPECT_TRUE(Mfd().PublishGpsFix(serial)) << "a receiver without a fix took the position";
  run(3, true);
  EXPECT_FALSE(ownSource());
  EXPECT_FALSE(Mfd().PublishGpsFix(serial)) << "the receiver with a fix is the position source";
  run(2, false);
  EXPECT_FALSE(Mfd().PublishGpsFix(serial)) << "still the chosen receiver's time";
  run(2, false);
  EXPECT_TRUE(Mfd().PublishGpsFix(serial)) << "the serial fix stands in for the quiet receiver";
  EXPECT_FALSE(ownSource()) << "the choice itself waits as long as the GPS waits for a fix";
  run(7, false);
  EXPECT_TRUE(ownSource());
  EXPECT_TRUE(Mfd().PublishGpsFix(serial)) << "the serial fix is the unit's again";
}

// The unit with its own receiver on the serial port (once a second) and two
// GNSS receivers with a fix on the bus, a few metres apart, as the unit's
// serial server and node hand them to the GPS state. What the GPS state
// hands the navigation state is watched: when each valid position came,
// and whose it was (by latitude).
struct PositionSources : BusData {
  static constexpr uint8_t kSecond = 0x32;
  static constexpr double kSerialLatitude = 25.001;
  static constexpr double kFirstLatitude = 25.0;
  static constexpr double kSecondLatitude = 25.0005;

  void SetUp() override {
    BusData::SetUp();
    Claim(kSecond, PeerName(10));
    Steps(14);
    Watch = tMailboxRef::New();
    ASSERT_TRUE(GetGPSState().SubscribeFix(1, Watch->Address()));
    ASSERT_TRUE(GetGPSState().SubscribeSatellites(2, Watch->Address()));
    Steps(1000);  // past the selection's start
    Seen();
  }
  // A receiver's position; without a fix, "no fix" with 4 satellites in use.
  static std::vector<uint8_t> Gnss(double latitude, bool fix = true) {
    std::vector<uint8_t> data = Hex(
        "00 384A 00B4C404 0000000000000000 0000000000000000 FFFFFFFFFFFFFF7F 10 FF 00 FF7F FF7F FFFFFF7F 00");
    const int64_t lat = std::llround(latitude * 1e16);
    const int64_t lon = std::llround(-80.0 * 1e16);
    for (int i = 0; i < 8; ++i) {
      data[7 + i] = uint8_t(uint64_t(lat) >> (8 * i));
      data[15 + i] = uint8_t(uint64_t(lon) >> (8 * i));
    }
    if (!fix) {
      data[31] = 0x00;
      data[33] = 4;
    }
    return data;
  }
  // One second: each receiver that sends gives one position (every
  // `every`-th second) and answers for its address; the serial fix comes
  // when the serial receiver sends. The GPS state's broadcasts are kept.
  struct tSends {
    bool First = true;
    bool Second = true;
    bool Serial = true;
    int Every = 1;
    bool Heading = false;  // the second receiver with a heading, course and speed
    bool FixOnBus = true;  // without: the receivers on the bus search
    bool FixOnSerial = true;
    bool HeadingOnly = false;  // the second receiver with a heading and nothing else
  };
  void Second(const tSends& sends) {
    const bool turn = seconds_++ % sends.Every == 0;
    for (int tenth = 0; tenth < 10; ++tenth) {
      if (tenth == 0) {
        Claim(kPeer, PeerName(9));
        Claim(kSecond, PeerName(10));
        if (sends.First && turn)
          InjectFastPacket(3, 129029, kPeer, Gnss(kFirstLatitude, sends.FixOnBus), sequence_++ & 7);
        if (sends.Second && turn && sends.HeadingOnly) {
          SendHeading(kSecond);
        } else if (sends.Second && turn) {
          if (sends.Heading) SendHeadingAndMotion(kSecond);
          InjectFastPacket(3, 129029, kSecond, Gnss(kSecondLatitude, sends.FixOnBus), sequence_++ & 7);
        }
      }
      if (tenth == 5 && sends.Serial) SerialFix(sends.FixOnSerial);
      Steps(20);
      Keep();
    }
  }
  // A true heading of 90 degrees, and a course of 90 degrees at 5 m/s.
  static constexpr double kHeading = 90.0;
  void SendHeadingAndMotion(uint8_t address) {
    SendHeading(address);
    Inject(Frame(2, 129026, address, {0, 0xFC, 0x5C, 0x3D, 0xF4, 0x01, 0xFF, 0xFF}));
  }
  void SendHeading(uint8_t address) {
    Inject(Frame(2, 127250, address, {0, 0x5C, 0x3D, 0xFF, 0x7F, 0xFF, 0x7F, 0xFC}));
  }
  // The serial receiver's report, with 8 satellites in use; searching, 3.
  void SerialFix(bool fix = true) {
    tNMEAFixAssembly assembly;
    assembly.Fix.Valid = fix;
    assembly.Fix.PositionValid = fix;
    assembly.Fix.Latitude = kSerialLatitude * kRadiansPerDegree;
    assembly.Fix.Longitude = -80.0 * kRadiansPerDegree;
    SerialTaken = Mfd().PublishGpsFix(assembly);
    if (!SerialTaken) return;
    tGPSAssembledFix assembled;
    assembled.Fix = assembly.Fix;
    assembled.SatelliteCount = 9;
    assembled.SatellitesUsed = fix ? 8 : 3;
    GetGPSState().SetAssembledFix(assembled);
  }
  void Keep() {
    tMessageRef message;
    while (Watch->Receive(&message) == kMailOk && message) {
      if (message->number == kMsgGPGPSUpdate) {
        const tGPSFix& fix = MessageAs<tMsgGPGPSUpdate>(message)->Fix;
        if (fix.HeadingValid) LastHeadingAt = n2ktest::Now;
        if (fix.PositionValid)
          Fixes.push_back(
              {n2ktest::Now, fix.Latitude * kDegreesPerRadian, fix.HeadingValid != 0, fix.SpeedOverGround});
      } else if (message->number == kMsgGPSatUpdate) {
        LastSatellitesUsed = MessageAs<tMsgGPSatUpdate>(message)->SatellitesUsed;
      }
    }
    for (const CanFrame& frame : Seen()) Frames.push_back(frame);
  }
  // The latitude the unit's position items give, in degrees.
  double ItemLatitude() {
    tDataIdent latitude;
    latitude.DataType = 2;
    uint8_t instance = 0;
    tNmea2000HostScope lock;
    const tDeviceDataIdent any(tDeviceIdent(), latitude);
    return GetVekt2kHost().FindSelectedSource(any, latitude, instance).Readings.Get(latitude).Value *
           kDegreesPerRadian;
  }
  tVekt2kName Chosen() {
    tVekt2kSelectedSource record;
    EXPECT_TRUE(Node->GetSelectedSourceRecord(kPositionSelection, record));
    return {record.NameLow, record.NameHigh};
  }
  // The unit's announcements of its position choice.
  int Announcements() {
    int count = 0;
    for (const tAssembled& m : FastPackets(Frames, 130840))
      if (m.Source == Node->GetOwnAddress(0) && m.Data.size() == 17 && m.Data[3] == 2) ++count;
    return count;
  }
  // The longest wait for a valid position since `from`, and whose the
  // positions were after `from`.
  uint32_t LongestWait(uint32_t from) const {
    uint32_t longest = 0, last = from;
    for (const tFixSeen& seen : Fixes)
      if (seen.At > from) {
        longest = std::max(longest, seen.At - last);
        last = seen.At;
      }
    return std::max(longest, n2ktest::Now - last);
  }
  // Whose the valid positions since `from` were, each change once.
  std::vector<std::string> SourcesSince(uint32_t from) const {
    std::vector<std::string> sources;
    for (const tFixSeen& seen : Fixes) {
      if (seen.At <= from) continue;
      const char* whose = std::fabs(seen.Latitude - kSerialLatitude) < 1e-6   ? "serial"
                          : std::fabs(seen.Latitude - kFirstLatitude) < 1e-6  ? "first"
                          : std::fabs(seen.Latitude - kSecondLatitude) < 1e-6 ? "second"
                                                                              : "elsewhere";
      if (sources.empty() || sources.back() != whose) sources.push_back(whose);
    }
    return sources;
  }

  struct tFixSeen {
    uint32_t At;
    double Latitude;
    bool HeadingValid;
    double Speed;
  };
  tMailboxRef Watch;
  std::vector<tFixSeen> Fixes;
  std::vector<CanFrame> Frames;
  int16_t LastSatellitesUsed = -1;
  uint32_t LastHeadingAt = 0;  // the GPS state's last fix with a heading
  bool SerialTaken = false;    // the serial receiver's last report
  int seconds_ = 0;
  uint8_t sequence_ = 0;
};

// The unit chooses one receiver by itself; the user picks the other, which
// then is quiet for 5 s (under a bridge) and comes back. The pick stays, is
// announced no more, and the serial fix stands in meanwhile: valid
// positions never pause as long as the navigation state's shortest fix
// time-out (5 s, counted in whole seconds), so no RMC says V. The bus
// receiver taking over again brings no satellites of the serial one.
TEST_F(PositionSources, APickedReceiverQuietForFiveSecondsStaysPickedAndTheSerialFixStandsIn) {
  for (int s = 0; s < 5; ++s) Second({});
  ASSERT_EQ(Chosen(), PeerName(9)) << "the first receiver with a fix is taken";
  Node->SetSourceFromPage(kPositionSelection, PeerName(10), 0, false);
  for (int s = 0; s < 3; ++s) Second({});
  ASSERT_EQ(Chosen(), PeerName(10));
  Frames.clear();

  const uint32_t quiet = n2ktest::Now;
  for (int s = 0; s < 5; ++s) {
    Second({.Second = false});
    EXPECT_EQ(Chosen(), PeerName(10)) << "second " << s;
  }
  EXPECT_EQ(SourcesSince(quiet), (std::vector<std::string>{"serial"}));
  EXPECT_NEAR(ItemLatitude(), kSerialLatitude, 1e-9) << "the position items follow";
  EXPECT_EQ(LastSatellitesUsed, 8) << "the serial fix's own satellites";
  const uint32_t back = n2ktest::Now;
  for (int s = 0; s < 20; ++s) Second({});
  EXPECT_EQ(Chosen(), PeerName(10));
  EXPECT_EQ(SourcesSince(back), (std::vector<std::string>{"second"}));
  EXPECT_NEAR(ItemLatitude(), kSecondLatitude, 1e-9);
  EXPECT_LT(LongestWait(quiet), 4000u) << "a pause the navigation state would take for a lost fix";
  EXPECT_EQ(Announcements(), 0);
  EXPECT_EQ(LastSatellitesUsed, 0) << "the receiver gave no count";
}

// A receiver that sends a fix every 4 s: as the only source it is taken and
// its positions keep the fix (the GPS state learns the rhythm, and the
// navigation state waits one and a half of its intervals); picked beside
// the serial fix it stays the source, with no position of the serial one
// between its reports. Its choice is announced once.
TEST_F(PositionSources, AReceiverReportingEveryFourSecondsIsKeptAloneAndBesideTheSerialFix) {
  const uint32_t alone = n2ktest::Now;
  for (int s = 0; s < 60; ++s) Second({.Second = false, .Serial = false, .Every = 4});
  EXPECT_EQ(Chosen(), PeerName(9));
  EXPECT_EQ(SourcesSince(alone), (std::vector<std::string>{"first"}));
  EXPECT_LE(LongestWait(alone + 4000), 4000u);
  EXPECT_NEAR(GetGPSState().PositionQuietMs(), 6000.0, 100.0);
  EXPECT_EQ(Announcements(), 1) << "taken once";

  Node->SetSourceFromPage(kPositionSelection, PeerName(9), 0, false);
  Frames.clear();
  const uint32_t beside = n2ktest::Now;
  for (int s = 0; s < 60; ++s) Second({.Second = false, .Every = 4});
  EXPECT_EQ(Chosen(), PeerName(9));
  EXPECT_EQ(SourcesSince(beside), (std::vector<std::string>{"first"}));
  EXPECT_LE(LongestWait(beside), 4000u);
  EXPECT_EQ(Announcements(), 0);
}

// The picked receiver gives positions only; the other one also a heading,
// a course and a speed. While the picked one is quiet the other stands in,
// its heading included; once the picked one feeds the position again, the
// unit shows neither heading nor speed (the heading box says "No data", the
// vessel is drawn by its course). Picked itself, the other receiver's
// heading lapses within the fix time-out once it stops, while its positions
// go on.
TEST_F(PositionSources, AStandInsHeadingAndSpeedLeaveWithItAndAHeadingThatStopsLapses) {
  Node->SetSourceFromPage(kPositionSelection, PeerName(9), 0, false);
  for (int s = 0; s < 5; ++s) Second({.Serial = false, .Heading = true});
  ASSERT_EQ(Chosen(), PeerName(9));
  const uint32_t quiet = n2ktest::Now;
  for (int s = 0; s < 5; ++s) Second({.First = false, .Serial = false, .Heading = true});
  EXPECT_EQ(SourcesSince(quiet), (std::vector<std::string>{"second"}));
  ASSERT_FALSE(Fixes.empty());
  EXPECT_TRUE(Fixes.back().HeadingValid) << "the stand-in's heading is shown while it stands in";
  EXPECT_GT(Fixes.back().Speed, 9.0);
  const uint32_t back = n2ktest::Now;
  for (int s = 0; s < 20; ++s) Second({.Serial = false, .Heading = true});
  EXPECT_EQ(SourcesSince(back), (std::vector<std::string>{"first"}));
  for (const tFixSeen& seen : Fixes)
    if (seen.At > back) {
      EXPECT_FALSE(seen.HeadingValid) << "at " << seen.At - back << " ms";
      EXPECT_EQ(seen.Speed, 0.0) << "at " << seen.At - back << " ms";
    }

  Node->SetSourceFromPage(kPositionSelection, PeerName(10), 0, false);
  for (int s = 0; s < 5; ++s) Second({.First = false, .Serial = false, .Heading = true});
  ASSERT_TRUE(Fixes.back().HeadingValid);
  const uint32_t lastHeading = n2ktest::Now - 1000;  // at the start of the last second
  for (int s = 0; s < 15; ++s) Second({.First = false, .Serial = false});
  EXPECT_EQ(SourcesSince(lastHeading), (std::vector<std::string>{"second"}));
  for (const tFixSeen& seen : Fixes) {
    if (seen.At > lastHeading + 1000) {
      EXPECT_EQ(seen.HeadingValid, seen.At - lastHeading <= kFixTimeoutMs) << seen.At - lastHeading;
    }
  }
}

// The unit itself chosen, its own receiver searching: the receiver taken
// while it had a fix goes on feeding while it reports without one (its
// heading and satellites are shown, the serial receiver's reports are not
// taken), a heading alone too; once it has been quiet past its quiet time,
// another receiver's "no fix" notwithstanding, the serial receiver's are
// taken again, its satellites with them.
TEST_F(PositionSources, AReceiverThatLostItsFixFeedsWhileItReportsAndNoLongerOnceItIsQuiet) {
  for (int s = 0; s < 5; ++s) Second({.First = false, .Heading = true, .FixOnSerial = false});
  for (int s = 0; s < 30 && Chosen() != kVekt2kOwnName; ++s)
    Second({.First = false, .Heading = true, .FixOnBus = false, .FixOnSerial = false});
  ASSERT_EQ(Chosen(), kVekt2kOwnName) << "the choice goes back to the unit itself";
  for (int s = 0; s < 5; ++s)
    Second({.First = false, .Heading = true, .FixOnBus = false, .FixOnSerial = false});
  EXPECT_FALSE(SerialTaken) << "the receiver taken still reports";
  EXPECT_EQ(LastSatellitesUsed, 4);
  EXPECT_TRUE(GetGPSState().GetPublishedFix().HeadingValid);
  for (int s = 0; s < 5; ++s) Second({.First = false, .FixOnSerial = false, .HeadingOnly = true});
  EXPECT_FALSE(SerialTaken) << "the receiver taken sends its heading";

  for (int s = 0; s < 4; ++s) Second({.Second = false, .FixOnBus = false, .FixOnSerial = false});
  EXPECT_TRUE(SerialTaken) << "the receiver taken has been quiet past its quiet time";
  EXPECT_EQ(LastSatellitesUsed, 3) << "the serial receiver's own satellites";
}

// The user's pick has left the bus. While it sends nothing, the receiver
// standing in goes on feeding as long as it reports: with its fix, then
// without one (the heading box keeps its heading, the vessel is drawn by
// it), and with a heading alone.
TEST_F(PositionSources, WhileThePickIsAwayTheStandInFeedsAsLongAsItReports) {
  Node->SetSourceFromPage(kPositionSelection, PeerName(9), 0, false);
  for (int s = 0; s < 5; ++s) Second({.Serial = false, .Heading = true});
  ASSERT_EQ(Chosen(), PeerName(9));
  const uint32_t away = n2ktest::Now;
  for (int s = 0; s < 5; ++s) Second({.First = false, .Serial = false, .Heading = true});
  EXPECT_EQ(SourcesSince(away), (std::vector<std::string>{"second"}));
  for (int s = 0; s < 15; ++s) Second({.First = false, .Serial = false, .Heading = true, .FixOnBus = false});
  EXPECT_EQ(Chosen(), PeerName(9)) << "the pick stays";
  EXPECT_GE(LastHeadingAt + 1000, n2ktest::Now) << "its heading goes on past every time-out";
  EXPECT_EQ(LastSatellitesUsed, 4) << "the stand-in's report without a fix";
  for (int s = 0; s < 15; ++s) Second({.First = false, .Serial = false, .HeadingOnly = true});
  EXPECT_GE(LastHeadingAt + 1000, n2ktest::Now) << "a heading alone";
}

// The position feed's scenarios: one table, the same invariants in every
// row. The chosen receiver P reports a fix every `Rhythm` seconds and once
// stops for `Gap` seconds beyond that; beside it, when `Serial`, the unit's
// own receiver gives a fix every second through the serial server, and
// `Senders` - 1 more bus devices each send a fix every second, the first of
// them (C) with a heading and a course and speed. P sends first, so the
// selection takes it; in the rows `Picked`, the user picks it too. Each
// source has its own latitude and count of satellites, so whatever the unit
// shows tells whose it is. The GPS state's epoch and the navigation state
// run each second, and the unit's RMC and GGA are read then.
struct tScenario {
  int Rhythm;  // s
  bool Serial;
  int Gap;  // s
  int Senders;
  bool Picked;
};

std::vector<tScenario> ScenariosEvery(int rhythm) {
  std::vector<tScenario> rows;
  for (bool serial : {false, true})
    for (int gap : {2, 5, 60})
      for (int senders : {1, 8, 9, 20})
        rows.push_back({rhythm, serial, gap, senders, serial != (senders % 2 == 1)});
  return rows;
}

std::string ScenarioName(const testing::TestParamInfo<tScenario>& info) {
  const tScenario& row = info.param;
  return std::string(row.Serial ? "Serial" : "NoSerial") + "Gap" + std::to_string(row.Gap) + "Senders" +
         std::to_string(row.Senders) + (row.Picked ? "Picked" : "Chosen");
}
void PrintTo(const tScenario& row, std::ostream* out) {
  *out << "every " << row.Rhythm << " s, " << ScenarioName({row, 0});
}

struct PositionScenarios : PositionSources, testing::WithParamInterface<tScenario> {
  struct tSource {
    double Latitude;
    int Rhythm;  // s
    int16_t Satellites;
    bool Heading;  // also a heading, and a course and speed
    uint8_t Address;
    std::optional<uint32_t> LastValidAt;
    // How long it may be quiet before another stands in, and how long the
    // unit may show its values after its last report (the fix time-out).
    uint32_t QuietMs() const { return std::max<uint32_t>(kPositionQuietMs, Rhythm * 1500u); }
    uint32_t ShownMs() const { return std::max(kFixTimeoutMs, QuietMs() + kStandInMs); }
    uint32_t Age() const { return n2ktest::Now - LastValidAt.value_or(0); }
  };
  // A choice of the position source that the unit made or took.
  struct tChange {
    uint32_t At;
    int From, To;  // bus devices; -1: the unit itself
    uint32_t FromQuietFor;
  };
  // A message's way through the node, and the test's tenth of a second.
  static constexpr uint32_t kSlackMs = 200;
  static constexpr int32_t kStart = 850564800;  // 2026-12-14 12:00:00 UTC

  void SetUp() override {
    PositionSources::SetUp();
    tEventGenerator::ResetForTest();
    tGPSState::ResetForTest();
    ASSERT_TRUE(GetGPSState().SubscribeFix(1, Watch->Address()));
    ASSERT_TRUE(GetGPSState().SubscribeSatellites(2, Watch->Address()));
    const tScenario& row = GetParam();
    for (int i = 0; i < row.Senders; ++i)
      Sources.push_back(
          {25.0 + 0.0001 * i, i == 0 ? row.Rhythm : 1, int16_t(10 + i), i == 1, uint8_t(0x40 + i)});
    // A few hundred metres apart: farther would be a jump the GPS state
    // refuses.
    if (row.Serial) Sources.push_back({25.003, 1, 8, false, 0});
  }
  void TearDown() override {
    SetNmeaSentenceSink(nullptr);
    PositionSources::TearDown();
    tGPSState::ResetForTest();
    tEventGenerator::ResetForTest();
  }
  static tGPSKV& Nav() { return EventGenerator().Navigation; }
  int SerialIndex() const { return GetParam().Serial ? GetParam().Senders : -1; }
  // The bus device of the position choice; -1: the unit itself.
  int ChosenDevice() {
    const tVekt2kName chosen = Chosen();
    for (int i = 0; i < GetParam().Senders; ++i)
      if (chosen == PeerName(100 + i)) return i;
    return -1;
  }
  // The source whose data the unit should take while it sends.
  int Preferred(int device) const { return device >= 0 ? device : SerialIndex(); }
  int SourceAt(double latitude) const {
    for (size_t i = 0; i < Sources.size(); ++i)
      if (std::fabs(Sources[i].Latitude - latitude) < 2e-5) return int(i);
    return -1;
  }

  void SendBus(int i) {
    tSource& source = Sources[i];
    // Its heading first: values of another source come after its position.
    if (source.Heading) SendHeadingAndMotion(source.Address);
    std::vector<uint8_t> gnss = Gnss(source.Latitude);
    gnss[33] = uint8_t(source.Satellites);
    InjectFastPacket(3, 129029, source.Address, gnss, sequence_++ & 7);
    source.LastValidAt = n2ktest::Now;
  }
  void SendSerial(int second) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d", (12 + second / 3600) % 24, second / 60 % 60,
                  second % 60);
    serial_.DispatchSentence(
        Sentence(std::string("$GPGGA,") + time + ",2500.1800,N,08000.0000,W,1,08,0.9,3.0,M,-25.0,M,,"),
        kNmeaPort);
    serial_.DispatchSentence(
        Sentence(std::string("$GPRMC,") + time + ",A,2500.1800,N,08000.0000,W,0.0,0.0,141226,,"), kNmeaPort);
    Sources[SerialIndex()].LastValidAt = n2ktest::Now;
  }

  // Each second: the GPS state's epoch, the navigation state's second, and
  // what the unit's RMC and GGA say.
  void Epoch(int second) {
    GetGPSState().OnNewUTCTime(kStart + second);
    tDateTime utc;
    utc.FromSeconds(kStart + second);
    Nav().OnTimeUpdate(utc, utc);
    lastFixSource_ = -1;
    const std::vector<std::string> sent = NavigationSentences(kNMEAOutputRMC | kNMEAOutputGGA);
    if (!checking_) return;
    ASSERT_EQ(sent.size(), 2u);
    const std::vector<std::string> rmc = SentenceFields(sent[0]), gga = SentenceFields(sent[1]);
    ASSERT_GE(rmc.size(), 4u);
    ASSERT_GE(gga.size(), 8u);
    SCOPED_TRACE(sent[0] + " " + sent[1]);
    const bool usable = std::any_of(Sources.begin(), Sources.end(), [](const tSource& source) {
      return source.LastValidAt && source.Age() <= source.QuietMs();
    });
    const tGPSFix published = GetGPSState().GetPublishedFix();
    if (usable) {
      EXPECT_EQ(rmc[2], "A") << "no fix while a source has one";
      EXPECT_NE(gga[6], "0");
      EXPECT_TRUE(published.Valid && published.PositionValid);
    }
    if (published.Valid && published.PositionValid) {
      const int s = SourceAt(published.Latitude * kDegreesPerRadian);
      ASSERT_GE(s, 0) << "a position of no source";
      EXPECT_LE(Sources[s].Age(), Sources[s].ShownMs() + 1000) << "a position kept past its source's time";
      EXPECT_TRUE(!published.HeadingValid || Sources[s].Heading) << "a heading not of the position's source";
    }
    if (rmc[2] == "A") {
      const double latitude = std::stoi(rmc[3].substr(0, 2)) + std::stod(rmc[3].substr(2)) / 60.0;
      const int s = SourceAt(latitude);
      ASSERT_GE(s, 0) << "a position of no source";
      EXPECT_LE(Sources[s].Age(), Sources[s].ShownMs() + 1000) << "a position kept past its source's time";
      EXPECT_EQ(gga[7], std::to_string(Sources[s].Satellites)) << "the satellites of another source, or none";
    }
  }

  // After each tenth: the choice, and what the GPS state broadcast.
  void Observe() {
    const int chosen = ChosenDevice();
    if (chosen != chosen_) {
      const uint32_t quietFor = chosen_ >= 0 ? Sources[chosen_].Age() : 0;
      Changes.push_back({n2ktest::Now, chosen_, chosen, quietFor});
      chosenAt_ = n2ktest::Now;
    }
    const int before = chosen_;
    chosen_ = chosen;
    tMessageRef message;
    while (Watch->Receive(&message) == kMailOk && message) {
      if (message->number == kMsgGPGPSUpdate) {
        tNavRecord record;
        record.Fix = MessageAs<tMsgGPGPSUpdate>(message)->Fix;
        Nav().OnNavigationRecord(record);
        lastFixSource_ = -1;
        if (record.Fix.PositionValid && checking_) Broadcast(record.Fix, before, chosen);
      } else if (message->number == kMsgGPSatUpdate) {
        Nav().OnGpsMessage(3, message);
        if (lastFixSource_ >= 0) {
          EXPECT_EQ(MessageAs<tMsgGPSatUpdate>(message)->SatellitesUsed, Sources[lastFixSource_].Satellites)
              << "the satellites of another source, or none";
        }
      }
    }
    for (const CanFrame& frame : Seen()) Frames.push_back(frame);
  }
  void Broadcast(const tGPSFix& fix, int chosenBefore, int chosen) {
    const int s = SourceAt(fix.Latitude * kDegreesPerRadian);
    ASSERT_GE(s, 0) << "a position of no source";
    const tSource& source = Sources[s];
    SCOPED_TRACE("source " + std::to_string(s));
    EXPECT_LE(source.Age(), source.QuietMs()) << "a position older than its source's rhythm allows";
    if (fix.HeadingValid) {
      EXPECT_TRUE(source.Heading) << "a heading not of the position's source";
      EXPECT_NEAR(fix.Heading, kHeading, 0.01);
    }
    EXPECT_TRUE(fix.SpeedOverGround == 0.0 || source.Heading) << "a speed not of the position's source";
    // One source at a time: another only once the one fed went quiet, or
    // the preferred one back at its report.
    const bool preferred = s == Preferred(chosen) || s == Preferred(chosenBefore);
    if (fed_ >= 0 && s != fed_) {
      EXPECT_TRUE(preferred || Sources[fed_].Age() + kSlackMs >= Sources[fed_].QuietMs())
          << "from source " << fed_ << ", which still sent";
    }
    // The chosen source is taken again at its next report.
    const int wanted = Preferred(chosen);
    if (wanted >= 0 && Sources[wanted].LastValidAt && *Sources[wanted].LastValidAt > chosenAt_ &&
        Sources[wanted].Age() + kSlackMs <= Sources[wanted].QuietMs()) {
      EXPECT_EQ(s, wanted) << "the chosen source sends";
    }
    fed_ = s;
    lastFixSource_ = s;
  }

  void Run() {
    const tScenario& row = GetParam();
    const int warm = 2 * row.Rhythm + 3;  // P's rhythm is known from its third report
    int nextP = 0, back = -1;
    uint32_t pickedAt = 0;
    for (int second = 0; back < 0 || second < back + 2 * row.Rhythm + 12; ++second) {
      checking_ = second >= warm;
      const bool sendsP = second == nextP;
      if (sendsP) {
        // Its report after the warm-up is its last before the gap.
        const bool gap = back < 0 && second >= warm + 2;
        nextP = second + row.Rhythm + (gap ? row.Gap : 0);
        if (gap) back = nextP;
      }
      for (int tenth = 0; tenth < 10; ++tenth) {
        if (tenth == 0) {
          Epoch(second);
          for (const tSource& source : Sources)
            if (source.Address != 0) Claim(source.Address, PeerName(100 + (source.Address - 0x40)));
          if (sendsP) SendBus(0);
          if (second == 1 && row.Picked) {
            Node->SetSourceFromPage(kPositionSelection, PeerName(100), 0, false);
            pickedAt = n2ktest::Now;
          }
        }
        // The others from the second second on, so that P is the first
        // sender with a fix.
        for (int i = 1; i < row.Senders; ++i)
          if (second >= 1 && i % 10 == tenth) SendBus(i);
        if (tenth == 5 && row.Serial) SendSerial(second);
        Steps(20);
        Observe();
        if (HasFatalFailure()) return;
      }
    }
    // One announcement per change; each change was the user's pick, a
    // sender taken by a unit that had none, or a choice of the selection's
    // own that had gone quiet past its rhythm.
    EXPECT_EQ(Announcements(), int(Changes.size()));
    for (const tChange& change : Changes) {
      SCOPED_TRACE("a change at " + std::to_string(change.At) + " from " + std::to_string(change.From) +
                   " to " + std::to_string(change.To));
      if (row.Picked && change.At > pickedAt) {
        EXPECT_TRUE(change.To == 0 && change.At <= pickedAt + 1000) << "a picked receiver moved";
      } else if (change.From >= 0) {
        const uint32_t rhythm = uint32_t(Sources[change.From].Rhythm) * 1500u;
        EXPECT_GE(change.FromQuietFor + 1000, std::max<uint32_t>(10000, rhythm))
            << "moved while it still sent";
      }
    }
  }

  std::vector<tSource> Sources;
  std::vector<tChange> Changes;
  tSerialServer serial_;
  bool checking_ = false;
  int chosen_ = -1;
  uint32_t chosenAt_ = 0;
  int fed_ = -1;
  int lastFixSource_ = -1;
};

TEST_P(PositionScenarios, EveryValueShownIsTheFedSourcesWithinItsRhythmAndEachChoiceIsAnnouncedOnce) {
  Run();
}

INSTANTIATE_TEST_SUITE_P(Every1s, PositionScenarios, testing::ValuesIn(ScenariosEvery(1)), ScenarioName);
INSTANTIATE_TEST_SUITE_P(Every4s, PositionScenarios, testing::ValuesIn(ScenariosEvery(4)), ScenarioName);
INSTANTIATE_TEST_SUITE_P(Every6s, PositionScenarios, testing::ValuesIn(ScenariosEvery(6)), ScenarioName);
INSTANTIATE_TEST_SUITE_P(Every12s, PositionScenarios, testing::ValuesIn(ScenariosEvery(12)), ScenarioName);
INSTANTIATE_TEST_SUITE_P(Every20s, PositionScenarios, testing::ValuesIn(ScenariosEvery(20)), ScenarioName);

TEST_F(BusData, TheDataValuesOfASelectedItemComeFromTheChosenSource) {
  Send(129025, Hex("80969800 80969800"));
  tNMEAFixAssembly assembly;
  assembly.Fix.Valid = 1;
  assembly.Fix.PositionValid = 1;
  assembly.Fix.Latitude = 0.3;
  Mfd().PublishGpsFix(assembly);
  tDataIdent latitude;
  latitude.DataType = 2;
  uint8_t instance = 9;
  auto item = [&] {
    tNmea2000HostScope lock;
    const tDeviceDataIdent any(tDeviceIdent(), latitude);
    return GetVekt2kHost().FindSelectedSource(any, latitude, instance).Readings.Get(latitude).Value;
  };
  EXPECT_EQ(item(), 0.3);
  EXPECT_EQ(instance, 0);
  // The chosen source's items from its next position on, as the fix's.
  SelectPeerAsPosition();
  EXPECT_EQ(item(), 0.3);
  Send(129025, Hex("80969800 80969800"));
  EXPECT_NEAR(item(), kRadiansPerDegree, 1e-12);
}

TEST(LocalDateAndTime, WrapsAtMidnightBothWays) {
  struct {
    double Days, Seconds;
    int32_t Offset;
    double LocalDays, LocalSeconds;
  } cases[] = {
      {100, 3600, -7200, 99, 86400 - 3600},
      {100, 86000, 400, 101, 0},  // exactly midnight is the next day
      {100, 86000, 500, 101, 100},
      {100, 40000, 3600, 100, 43600},
  };
  for (const auto& c : cases) {
    double days = 0, seconds = 0;
    tVekt2kCalcDataMFD::LocalDateAndTime(c.Days, c.Seconds, c.Offset, days, seconds);
    EXPECT_EQ(days, c.LocalDays) << c.Seconds << " " << c.Offset;
    EXPECT_EQ(seconds, c.LocalSeconds) << c.Seconds << " " << c.Offset;
  }
}

}  // namespace
