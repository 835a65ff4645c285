// Interoperability of what the bundled peers and the unit's display node
// send: the bus program's candump log is read by the independent decoder
// (see DecoderSupport.h) and every field it finds must be the value meant.
//   - each peer script (data/n2k/*.txt) played by tools/N2kPeer's code;
//   - the unit's waypoint list, backlight level and production-test reply,
//     a maker's command, and its answer to a NAME command with the new claim.
//
// Runs as the ctest n2k.Interop; skipped when the decoder cannot run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "DecoderSupport.h"
#include "N2kPeer.h"
#include "NodeOnBus.h"
#include "ProcessSupport.h"
#include "TreePaths.h"
#include "format/Units.h"
#include "gps/PackageGPS.h"
#include "gps/Positions.h"
#include "groups/SettingsActions.h"
#include "n2k/Vekt2kAte.h"
#include "n2k/Vekt2kDeviceProxy.h"
#include "n2k/Vekt2kEvents.h"
#include "n2k/Vekt2kMFD.h"
#include "n2k/Vekt2kParams.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/N2kServices.h"
#include "storage/datastorage/UserDataRecords.h"

// A namespace of its own: the unity batches join this file with the other
// interoperability test, whose helpers live in an anonymous namespace.
namespace peerinterop {

using namespace n2ktest;

struct tField {
  std::string Path;
  double Number;
  std::string Text;  // when not empty: found in the decoded text instead
};

// Checks one decoded message's fields; the message is the first of that
// PGN from that source.
void ExpectDecoded(const std::vector<tDecodedMessage>& decoded, uint32_t pgn, int source,
                   const std::vector<tField>& fields) {
  SCOPED_TRACE("PGN " + std::to_string(pgn) + " from " + std::to_string(source));
  for (const tDecodedMessage& message : decoded) {
    if (message.Pgn != pgn || message.Source != source) continue;
    for (const tField& field : fields) {
      double number = 0;
      if (!field.Text.empty())
        EXPECT_NE(message.Text(field.Path).find(field.Text), std::string::npos)
            << field.Path << ": " << message.Text(field.Path);
      else if (!message.Number(field.Path, number))
        ADD_FAILURE() << "no number " << field.Path << " (" << message.Text(field.Path) << ")";
      else
        EXPECT_NEAR(number, field.Number, 1e-6 * std::max(1.0, std::fabs(field.Number))) << field.Path;
    }
    return;
  }
  ADD_FAILURE() << "not decoded";
}

// A temporary folder with the bus program in it.
struct tHubRun {
  fs::path Root;
  pid_t Hub = -1;
  int Typing = -1;
  std::string Address;
  bool Start() {
    char pattern[] = "/tmp/n2k-peerinterop.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    Root = pattern;
    Address = StartHub(Root, Hub, &Typing);
    return !Address.empty();
  }
  // Ends the hub so that its log is whole.
  std::vector<tDecodedMessage> Decode(const std::string& analyzer) {
    SleepMilliseconds(300);
    End(Hub);
    return n2ktest::Decode(Root / "hub.log", analyzer);
  }
  ~tHubRun() {
    End(Hub);
    if (Typing >= 0) close(Typing);
    if (!Root.empty()) fs::remove_all(Root);
  }
};

tPeerScript Script(const char* file) {
  std::ifstream in(std::string(FwSourceDir() + "/data/n2k/") + file);
  std::stringstream text;
  text << in.rdbuf();
  tPeerScript script;
  std::string why;
  EXPECT_TRUE(ParsePeerScript(text.str(), script, why)) << file << ": " << why;
  return script;
}

uint32_t PeerClockMs = 0;
uint32_t PeerClock() { return PeerClockMs; }

TEST(CanboatInteropPeers, ThePeerScriptsDecodeToTheValuesMeant) {
  std::string why;
  const std::string analyzer = DecoderProgram(why);
  if (analyzer.empty()) GTEST_SKIP() << why;
  tHubRun run;
  ASSERT_TRUE(run.Start());
  setenv("EMU_N2K_TCP", run.Address.c_str(), 1);
  std::vector<tPeerScript> scripts;
  for (const char* file : {"gps.txt", "compass.txt", "temperature.txt", "waypoint.txt", "engine.txt"})
    scripts.push_back(Script(file));
  std::vector<std::unique_ptr<tN2kPeer>> peers;
  for (const tPeerScript& script : scripts) {
    peers.push_back(std::make_unique<tN2kPeer>(script));
    peers.back()->Start(&PeerClock);
    ASSERT_EQ(peers.back()->Stack().Transport().Kind(), 1) << "on the bus program";
  }
  unsetenv("EMU_N2K_TCP");
  // 2.5 s of the peers' time: every message is sent at least once.
  for (int i = 0; i < 250; ++i) {
    PeerClockMs += 10;
    for (auto& peer : peers) peer->Step();
    SleepMilliseconds(1);
  }
  for (size_t i = 0; i < peers.size(); ++i) ASSERT_EQ(peers[i]->Address(), scripts[i].Address) << i;
  const std::vector<tDecodedMessage> decoded = run.Decode(analyzer);
  ASSERT_FALSE(decoded.empty()) << ReadAll(run.Root / "hub.log");

  // Who they are.
  for (const tPeerScript& script : scripts)
    ExpectDecoded(decoded, kPgnAddressClaim, script.Address,
                  {{"Unique Number", double(script.Name.UniqueNumber)},
                   {"Manufacturer Code", double(script.Name.ManufacturerCode)},
                   {"Device Function", double(script.Name.Function)},
                   {"Device Class", double(script.Name.DeviceClass)}});
  // What they say, as the scripts' comments give it.
  ExpectDecoded(decoded, 129025, 40, {{"Latitude", 50.7}, {"Longitude", -1.1}});
  ExpectDecoded(decoded, 129026, 40, {{"COG Reference", 0}, {"COG", 0.7854}, {"SOG", 3.19}});
  ExpectDecoded(decoded, 129029, 40,
                {{"Date", 0, "2024.10.04"},
                 {"Time", 0, "12:30:00"},
                 {"Latitude", 50.7},
                 {"Longitude", -1.1},
                 {"Altitude", 12.5},
                 {"GNSS type", 0},
                 {"Method", 1},
                 {"Number of SVs", 9},
                 {"HDOP", 0.9},
                 {"PDOP", 1.6},
                 {"Geoidal Separation", 47}});
  ExpectDecoded(decoded, 129539, 40, {{"Desired Mode", 3}, {"Actual Mode", 2}, {"HDOP", 0.9}, {"VDOP", 1.3}});
  ExpectDecoded(decoded, 127250, 41, {{"Heading", 2.1537}, {"Reference", 0}});
  ExpectDecoded(decoded, 130312, 42, {{"Instance", 0}, {"Source", 0}, {"Actual Temperature", 285.65}});
  ExpectDecoded(decoded, 130310, 42,
                {{"Water Temperature", 285.65},
                 {"Outside Ambient Air Temperature", 291.15},
                 {"Atmospheric Pressure", 101300}});
  ExpectDecoded(decoded, 130074, 43,
                {{"nItems", 1},
                 {"list.0.WP ID", 77},
                 {"list.0.WP Name", 0, "Peer buoy"},
                 {"list.0.WP Latitude", 50.71},
                 {"list.0.WP Longitude", -1.09}});
  ExpectDecoded(decoded, 127488, 44, {{"Instance", 0}, {"Speed", 1800}});
  ExpectDecoded(decoded, 127489, 44,
                {{"Instance", 0},
                 {"Oil pressure", 300000},
                 {"Oil temperature", 363.2},
                 {"Temperature", 355.15},
                 {"Alternator Potential", 13.8},
                 {"Fuel Rate", 12.5},
                 {"Total Engine hours", 0, "250:00:00"},
                 {"Engine Load", 45}});
}

// The unit's node, its stack on the bus program instead of the in-process
// bus, beside a station that commands it.
struct CanboatInteropUnit : NodeOnBus {
  void AttachBus() override {
    ASSERT_TRUE(Run.Start());
    setenv("EMU_N2K_TCP", Run.Address.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("EMU_N2K_TCP");
    NodeOnBus::TearDown();
  }
  tVekt2kMFD& Mfd() { return *static_cast<tVekt2kMFD*>(Node); }
  // The unit's steps beside the station's, with the real time the bus
  // program needs to pass the frames on.
  void Both(int steps) {
    for (int i = 0; i < steps; ++i) {
      Steps(1);
      if (Station) {
        PeerClockMs += 5;
        Station->Step();
      }
      SleepMilliseconds(1);
    }
  }
  // A fast-packet message from the station.
  void StationSends(uint8_t priority, uint32_t pgnField, const std::vector<uint8_t>& bytes) {
    tN2kStack& stack = Station->Stack();
    N2kMsg* message = nullptr;
    ASSERT_EQ(stack.TakeBuffer(kN2kFastPacket, &message), kN2kOk);
    message->SourceIndex = 0;
    message->Priority = priority;
    message->Pgn = pgnField;
    message->Length = static_cast<uint16_t>(bytes.size());
    std::memcpy(message->Data, bytes.data(), bytes.size());
    ASSERT_EQ(stack.QueueFastPacket(&message, &Sequence), kN2kOk);
  }
  // A single-frame message from the station.
  void StationSendsSingle(uint8_t priority, uint32_t pgnField, const std::vector<uint8_t>& bytes) {
    tN2kStack& stack = Station->Stack();
    N2kMsg* message = nullptr;
    ASSERT_EQ(stack.TakeBuffer(kN2kSingleFrame, &message), kN2kOk);
    message->SourceIndex = 0;
    message->Priority = priority;
    message->Pgn = pgnField;
    message->Length = static_cast<uint16_t>(bytes.size());
    std::memcpy(message->Data, bytes.data(), bytes.size());
    ASSERT_EQ(stack.QueueSingleFrame(&message), kN2kOk);
  }
  tHubRun Run;
  std::unique_ptr<tN2kPeer> Station;
  uint8_t Sequence = 0;
  static inline int Posted = 0;
};

TEST_F(CanboatInteropUnit, TheUnitsOwnMessagesDecodeAsMeant) {
  std::string why;
  const std::string analyzer = DecoderProgram(why);
  if (analyzer.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(Node->GetOwnAddress(0), 0);
  tPeerScript station;
  ASSERT_TRUE(ParsePeerScript("name 9 1857 130 120\nproduct 1 Test station\naddress 50\n", station, why))
      << why;
  Station = std::make_unique<tN2kPeer>(station);
  Station->Start(&PeerClock);
  ASSERT_EQ(Station->Stack().Transport().Kind(), 1);
  Both(200);
  ASSERT_EQ(Station->Address(), 50);

  // A waypoint: id 10085, "Home" at 0.5 rad north, 0.1 rad west.
  tWaypointRecord waypoint;
  waypoint.Name = tString("Home");
  waypoint.Symbol = 10085;
  waypoint.Position = LatLonToMercator(tLatLon{0.5, -0.1});
  Mfd().SendWaypoint(waypoint);
  // The backlight at 80 %.
  Mfd().SendBacklightLevel(80);
  // A maker's command to the station.
  const uint8_t command[8] = {0x8C, 0x00, 0x04, 0x00, 50, 0x11, 0xFF, 0xFF};
  std::memcpy(Node->Command65287(), command, 8);
  Node->SendCommand65287();
  Both(40);

  // The production test asked for command 20 (two zero bytes back).
  tVekt2kAte* ate = Mfd().Ate();
  ate->SetEnabledForTest(true);
  tVekt2kAte::tActions actions;
  actions.EraseStore = [] {};
  actions.StopWave = [] {};
  actions.OpenTestWindow = [] {};
  actions.Post = [] { ++Posted; };
  ate->SetActions(actions);
  // The replies go out when the event generator's task asks for them.
  auto request = [&](const char* bytes) {
    StationSends(7, 130818, Hex(bytes));
    Both(40);
    for (int i = 0; i < 4 && Posted > 0; ++i) {
      Posted = 0;
      ate->TransmitPending();
      Both(40);
    }
  };
  request("1399 FF 01 FC 01");  // enter test mode
  request("1399 FF 14 FC");

  // A NAME command: device instance lower 5, upper 2.
  StationSends(3, N2kPgnTo(kPgnGroupFunction, 0), Hex("01 00EE00 F8 02 03 05 04 02"));
  Both(200);
  const std::vector<tDecodedMessage> decoded = Run.Decode(analyzer);
  ASSERT_FALSE(decoded.empty()) << ReadAll(Run.Root / "hub.log");

  ExpectDecoded(decoded, 130074, 0,
                {{"Start WP ID", 0},
                 {"nItems", 1},
                 {"Number of valid WPs in the WP-List", 1},
                 {"Database ID", 0},
                 {"list.0.WP ID", 10085},
                 {"list.0.WP Name", 0, "Home"},
                 {"list.0.WP Latitude", 28.6478897},
                 {"list.0.WP Longitude", -5.7295779}});
  // Proprietary messages: maker and industry as numbers, then the bytes.
  ExpectDecoded(decoded, 65291, 0, {{"Manufacturer Code", 140}, {"Industry Code", 4}, {"Data", 0, "50 ff"}});
  ExpectDecoded(decoded, 65287, 0, {{"Manufacturer Code", 140}, {"Industry Code", 4}, {"Data", 0, "32 11"}});
  std::vector<std::string> replies;
  for (const tDecodedMessage& message : decoded)
    if (message.Pgn == 130818 && message.Source == 0) {
      double maker = 0, industry = 0;
      EXPECT_TRUE(message.Number("Manufacturer Code", maker) && maker == 275);
      EXPECT_TRUE(message.Number("Industry Code", industry) && industry == 4);
      // After the byte ahead of the command: command, status, data.
      replies.push_back(message.Text("Data").substr(3));
    }
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].rfind("01 fd", 0), 0u) << replies[0];
  EXPECT_EQ(replies[1].rfind("14 fd 00 00", 0), 0u) << replies[1];
  // The command is acknowledged field by field, and the unit claims again
  // with its new instance.
  ExpectDecoded(decoded, kPgnGroupFunction, 0,
                {{"Function Code", 0, "Acknowledge"},
                 {"PGN", 60928},
                 {"PGN error code", 0},
                 {"Transmission interval/Priority error code", 0},
                 {"Number of Parameters", 2},
                 {"list.0.Parameter", 0},
                 {"list.1.Parameter", 0}});
  bool reclaimed = false;
  for (const tDecodedMessage& message : decoded) {
    double lower = -1, upper = -1;
    if (message.Pgn == kPgnAddressClaim && message.Source == 0 &&
        message.Number("Device Instance Lower", lower) && message.Number("Device Instance Upper", upper))
      reclaimed = reclaimed || (lower == 5 && upper == 2);
  }
  EXPECT_TRUE(reclaimed) << "no claim with instance 5, 2";
}

// The shared settings and the network events the unit sends: the makers'
// proprietary messages (their code 1857, industry 4), bytes as our layouts.
TEST_F(CanboatInteropUnit, TheSharedSettingsAndEventsDecodeAsTheMakersMessages) {
  std::string why;
  const std::string analyzer = DecoderProgram(why);
  if (analyzer.empty()) GTEST_SKIP() << why;
  tPeerScript station;
  ASSERT_TRUE(ParsePeerScript("name 9 1857 130 120\nproduct 1 Test station\naddress 50\n", station, why))
      << why;
  Station = std::make_unique<tN2kPeer>(station);
  Station->Start(&PeerClock);
  Both(200);
  ASSERT_EQ(Station->Address(), 50);

  // The speed unit changed (parameter 36: code 5, key 20, set, wire 1).
  tUnitOptions units;
  LoadUnitOptions(units);
  units.S[kSpeedSelector] = 2;
  SaveUnitOptions(units);
  GetNmea2000Params().PublishChanges();
  // A buffer to the station (parameter 97: code 7, key 66). No row of the
  // table has a key of the long form (130846): that form is only received.
  uint8_t bytes[256] = {0xA1, 0xB2, 0xC3};
  GetNmea2000Params().SendBuffer(50, 97, bytes);
  // An acknowledged off-course alarm and standby entered.
  GetNmea2000Events()->TriggerEvent(kNetworkAlarmAcknowledgedEntry, 255, 0, tVekt2kEvents::EventForAlarm(38));
  GetNmea2000Events()->TriggerEvent(kStandbyEnteredEntry, 255, 255, -1);
  // A text record.
  N2kPgn130856& text = GetNmea2000Events()->TextRecord();
  text.A = 7;
  text.B = 9;
  text.TextLength = 2;
  text.Text[0] = 'O';
  text.Text[1] = 'K';
  {
    tNmea2000HostScope lock;
    N2kTransmitRegisteredFirst(0, 0, 130856);
  }
  // An addressed event from the station (group 18, id 0) is answered.
  StationSends(3, 130850, Hex("419F 00FF01 12 0000 05000000"));
  Both(200);
  const std::vector<tDecodedMessage> decoded = Run.Decode(analyzer);
  ASSERT_FALSE(decoded.empty()) << ReadAll(Run.Root / "hub.log");

  // The decoder knows these PGNs under the makers' code (1857) and industry
  // 4, and reads them field by field: one message of each carries the
  // values meant.
  const struct {
    uint32_t Pgn;
    std::vector<std::pair<std::string, double>> Numbers;
    std::string Text;
  } wanted[] = {
      {130845, {{"Key", 0x1405}, {"Display Group", 1}}, ""},  // code 5, key 20: the speed unit
      {130845, {{"Key", 0x4207}}, ""},                        // code 7, key 66: the buffer
      {130850, {{"Event", 56}, {"Reserved3", 68}}, ""},       // acknowledged, code 68
      {130850, {{"Event", 46}}, ""},                          // standby entered
      {130851, {{"Proprietary ID", 0}}, ""},                  // the reply to the station
      {130856, {{"Message ID", 0x0907}, {"B", 4}, {"C", 1}}, "OK"},
  };
  for (const auto& w : wanted) {
    bool found = false;
    for (const tDecodedMessage& message : decoded) {
      if (message.Pgn != w.Pgn || message.Source != 0) continue;
      EXPECT_TRUE(message.Has("Manufacturer Code") && message.Has("Industry Code")) << w.Pgn;
      bool all = w.Text.empty() || message.Text("Text") == w.Text;
      for (const auto& [path, value] : w.Numbers) {
        double number = -1;
        all = all && message.Number(path, number) && number == value;
      }
      found |= all;
    }
    EXPECT_TRUE(found) << w.Pgn << " " << w.Numbers.front().first;
  }
}

// The device proxies' commands to a station on the bus: the instance command
// (126208, fields 3 and 4 and their values as numbers), the maker's
// proprietary commands (code 140, industry 4) and the request for 65293.
TEST_F(CanboatInteropUnit, TheDeviceProxiesCommandsDecodeAsTheMakersMessages) {
  std::string why;
  const std::string analyzer = DecoderProgram(why);
  if (analyzer.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(Node->GetOwnAddress(0), 0);
  tPeerScript station;
  ASSERT_TRUE(ParsePeerScript("name 9 140 130 120\nproduct 1 Test station\naddress 50\n", station, why))
      << why;
  Station = std::make_unique<tN2kPeer>(station);
  Station->Start(&PeerClock);
  Both(400);
  ASSERT_EQ(Station->Address(), 50);
  tVekt2kDeviceEntry device;
  tVekt2kName name;
  ASSERT_TRUE(Node->NameOfAddress(50, name));
  ASSERT_TRUE(Node->LookUpDevice(name, device));

  GetCompassProxy()->SetInstance(&device, 21);
  Both(40);
  GetTempSensorProxy()->SetInstance(&device, 6);
  Both(40);
  GetSpeedSensorProxy()->SetInstance(&device, 4);
  Both(40);
  GetGpsAntennaProxy()->SetReceiverSettingB5(&device, 2);
  Both(40);
  GetGenericDeviceProxy()->SetSerialNumber(&device, 4711, 0);
  Both(200);
  const std::vector<tDecodedMessage> decoded = Run.Decode(analyzer);
  ASSERT_FALSE(decoded.empty()) << ReadAll(Run.Root / "hub.log");

  ExpectDecoded(decoded, kPgnGroupFunction, 0,
                {{"PGN", 60928},
                 {"Number of Parameters", 2},
                 {"list.0.Parameter", 3},
                 {"list.0.Value", 5},
                 {"list.1.Parameter", 4},
                 {"list.1.Value", 2}});
  ExpectDecoded(decoded, 65287, 0, {{"Manufacturer Code", 140}, {"Industry Code", 4}, {"Data", 0, "32 06"}});
  // Command 0, the station, instance 4, then 0x7FFF.
  ExpectDecoded(decoded, 65290, 0,
                {{"Manufacturer Code", 140}, {"Industry Code", 4}, {"Data", 0, "00 32 04 ff 7f ff"}});
  // The station, then all ones but the update rate's 2.
  ExpectDecoded(decoded, 65293, 0,
                {{"Manufacturer Code", 140}, {"Industry Code", 4}, {"Data", 0, "32 ff ff ff f2 ff"}});
  bool asked = false;
  for (const tDecodedMessage& message : decoded) {
    double pgn = 0;
    if (message.Pgn == kPgnIsoRequest && message.Source == 0 && message.Destination == 50 &&
        message.Number("PGN", pgn))
      asked = asked || pgn == 65293;
  }
  EXPECT_TRUE(asked) << "no request for 65293";
  // The station, serial 4711, value 0, then the check block.
  bool serial = false;
  for (const tDecodedMessage& message : decoded) {
    double maker = 0;
    if (message.Pgn == 130828 && message.Source == 0 && message.Number("Manufacturer Code", maker) &&
        maker == 140)
      serial = serial || message.Text("Data").rfind("32 67 12 00 00 00 00 00 00", 0) == 0;
  }
  EXPECT_TRUE(serial) << "no 130828 with the serial number";
}

// The source selection's two messages: the unit's query for a kind's
// source (65323) and its announcement of its choice (130840), here its answer
// to the station's query for the heading. Both are the makers' proprietary
// messages (code 1857, industry 4) with the bytes of our layouts.
TEST_F(CanboatInteropUnit, TheSourceSelectionMessagesDecodeAsTheMakersMessages) {
  std::string why;
  const std::string analyzer = DecoderProgram(why);
  if (analyzer.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(Node->GetOwnAddress(0), 0);
  tPeerScript station;
  ASSERT_TRUE(ParsePeerScript("name 9 1857 130 120\nproduct 1 Test station\naddress 50\n", station, why))
      << why;
  Station = std::make_unique<tN2kPeer>(station);
  Station->Start(&PeerClock);
  // Past the selection's verification of the unit's own choices.
  Both(7 * 170);
  ASSERT_EQ(Station->Address(), 50);
  {
    tNmea2000HostScope lock;
    ASSERT_FALSE(N2kSourceSelIsIdle());
  }
  // The station asks for the heading's source (kind 0, group value 1).
  StationSendsSingle(3, 65323, Hex("419F FF 00 01 FFFFFF"));
  Both(40);
  // The unit asks for the position's source (kind 4, group value 2).
  {
    tNmea2000HostScope lock;
    ASSERT_TRUE(N2kSourceSelQuery(4, 2));
  }
  Both(40);
  const std::vector<tDecodedMessage> decoded = Run.Decode(analyzer);
  ASSERT_FALSE(decoded.empty()) << ReadAll(Run.Root / "hub.log");

  // The announcement: the decoder has a layout of its own for the makers'
  // 130840 that it takes only for code 1857, industry 4, and that ends after
  // them, so its bytes (kind, group, address, counter, NAME) are the
  // in-process tests'. It must be put together from the fast packet and
  // read under that layout, not as an unknown maker's bytes.
  int announcements = 0;
  bool queried = false;
  for (const tDecodedMessage& message : decoded) {
    if (message.Source != 0) continue;
    if (message.Pgn == 130840) {
      EXPECT_TRUE(message.Has("Manufacturer Code") && message.Has("Industry Code"));
      EXPECT_FALSE(message.Has("Data")) << "read as another maker's: " << message.Text("Data");
      ++announcements;
    } else if (message.Pgn == 65323) {
      // The query has no layout there: code, industry and bytes as numbers.
      double maker = 0, industry = 0;
      EXPECT_TRUE(message.Number("Manufacturer Code", maker) && maker == 1857);
      EXPECT_TRUE(message.Number("Industry Code", industry) && industry == 4);
      queried = queried || message.Text("Data") == "ff 04 02 ff ff ff";
    }
  }
  EXPECT_GE(announcements, 1) << "no 130840 decoded";
  EXPECT_TRUE(queried) << "no 65323 for the position";
}

// The GPS source chosen on the bus with a second display beside the unit (an
// emulator of its own, on the bus program): choosing the external source
// starts a selection pass, the second display waits for it and runs its own
// after, the unit takes the pass's position (a GNSS receiver on the bus)
// and tells the displays with network event 16, the makers' event message
// (code 1857, industry 4), group 28, id 53.
TEST_F(CanboatInteropUnit, TheNetworkGpsSourceChoiceAndEvent16WithASecondDisplay) {
  std::string why;
  const std::string analyzer = DecoderProgram(why);
  if (analyzer.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(Node->GetOwnAddress(0), 0);
  // The second display: the same model with a higher serial number, so
  // its NAME is the higher and it takes address 1.
  const fs::path second = Run.Root / "second";
  fs::create_directory(second);
  fs::create_symlink(FwBinaryDir() + "/bin/emulator", second / "KappilVyd");
  setenv("EMU_N2K_SERIAL", "4243", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("EMU_TRACE", "1", 1);  // the unit's trace lines in its output
  pid_t other =
      Spawn({(second / "KappilVyd").string()}, second / "emulator.txt", -1, FwSourceDir() + "/data/demo");
  unsetenv("EMU_N2K_SERIAL");
  const tChildGuard otherGuard{other};
  ASSERT_GT(other, 0);
  // The GNSS receiver.
  const tPeerScript gnss = Script("gps.txt");
  Station = std::make_unique<tN2kPeer>(gnss);
  Station->Start(&PeerClock);
  ASSERT_EQ(Station->Stack().Transport().Kind(), 1);
  // Deadlines, not measures: a sanitizer build among a full test run can
  // take minutes to reach the bus.
  const fs::path hubLog = Run.Root / "hub.log";
  for (const uint32_t start = MonotonicMilliseconds();
       ReadAll(hubLog).find(" 18EEFF01#") == std::string::npos && MonotonicMilliseconds() - start < 180000;)
    Both(100);
  ASSERT_NE(ReadAll(hubLog).find(" 18EEFF01#"), std::string::npos) << ReadAll(second / "emulator.txt");
  // Past both displays' verification of their kinds after the start.
  Both(2000);
  ASSERT_EQ(Node->GetOwnAddress(0), 0);
  uint8_t receiverBytes[8];
  N2kJoinName(gnss.Name, receiverBytes);
  const uint64_t receiver = N2kNameValue(receiverBytes);

  // The menu's line: GPS source, external.
  SetGpsSource(1);
  tDeviceIdent source;
  for (int i = 0; i < 40; ++i) {
    Both(500);
    tPackageGPS().GetSourceSettings(source);
    if (tVekt2kName{source.Name.Low, source.Name.High}.Value() == receiver) break;
  }
  EXPECT_EQ((tVekt2kName{source.Name.Low, source.Name.High}.Value()), receiver);
  // The second display's own pass after the unit's.
  Both(3000);
  const std::vector<tDecodedMessage> decoded = Run.Decode(analyzer);
  ASSERT_FALSE(decoded.empty()) << ReadAll(hubLog);

  int events = 0;
  std::string seen;  // the unit's event messages as decoded, for a failure
  for (const tDecodedMessage& message : decoded) {
    if (message.Pgn != 130850 || message.Source != 0) continue;
    for (const auto& [path, value] : message.Fields) seen += path + "=" + value + " ";
    seen += "\n";
    // The decoder reads the event id as "Event" and the value's bytes as
    // reserved fields; the group's byte it names nothing (the in-process
    // test compares every byte).
    double id = -1, value = -1;
    if (!message.Number("Event", id) || id != 53) continue;
    ++events;
    EXPECT_TRUE(message.Has("Manufacturer Code") && message.Has("Industry Code"));
    EXPECT_TRUE(message.Number("Reserved3", value) && value == 0);
  }
  EXPECT_EQ(events, 1) << "event 16 once; the unit's events:\n" << seen;
  // Both displays ran a pass: the unit's start (253) and end (254), then
  // the second display's start (250), each the makers' 130840 with that id
  // in byte 3 (the first frame of the fast packet: counter, length, the
  // maker's two bytes, 255, the id).
  std::vector<std::pair<uint8_t, uint8_t>> passes;  // {sender, id}
  std::istringstream lines(ReadAll(hubLog));
  for (std::string line; std::getline(lines, line);) {
    const size_t hash = line.find('#');
    if (hash == std::string::npos || hash < 8 || line.size() < hash + 13) continue;
    const uint32_t id = static_cast<uint32_t>(std::stoul(line.substr(hash - 8, 8), nullptr, 16));
    const std::string data = line.substr(hash + 1);
    if (((id >> 8) & 0x3FFFF) != 130840 || data.substr(2, 8) != "11419FFF") continue;
    const uint8_t kind = static_cast<uint8_t>(std::stoul(data.substr(10, 2), nullptr, 16));
    if (kind >= 250) passes.push_back({static_cast<uint8_t>(id & 0xFF), kind});
  }
  const std::vector<std::pair<uint8_t, uint8_t>> wanted = {{0, 253}, {0, 254}, {1, 250}};
  auto at = passes.begin();
  for (const auto& w : wanted) at = std::find(at, passes.end(), w);
  EXPECT_NE(at, passes.end()) << "the unit's pass, then the second display's";
  End(other);
}

}  // namespace peerinterop
