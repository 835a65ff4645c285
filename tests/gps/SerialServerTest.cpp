// The serial server on pseudo-terminal pairs: COM1 (the NMEA 0183 port) and
// COM2 (the receiver) are ptys whose far ends the tests read and write. The
// server's mailbox is the test's box, so posted sentences are taken from it
// and dispatched by hand, as the server's task would.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GPSTestSupport.h"
#include "NMEATestSupport.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "events/Messages.h"
#include "gps/GPSState.h"
#include "gps/NMEAInput.h"
#include "gps/Positions.h"
#include "gps/SerialServer.h"
#include "gps/SerialServerMessages.h"
#include "kernel/Checksum.h"
#include "kernel/ComPort.h"
#include "kernel/ComponentServer.h"
#include "kernel/PtyPair.h"
#include "kernel/Trace.h"
#include "platform/DebugOutput.h"
#include "platform/SerialPort.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

void Quiet(const char*) {}
void NoPause(uint32_t) {}

std::string SerialServerText(const tString& text) { return text.ToUtf8().Get(); }
std::string SerialServerText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The body with "*hh" and CR LF.
std::string Finished(const std::string& body) {
  tString text(body.c_str());
  FinishNMEASentence(text);
  return SerialServerText(text);
}

bool TraceHas(const std::string& line) {
  for (const auto& l : TraceRing.lines)
    if (line == l) return true;
  return false;
}

template <class tCondition>
bool Eventually(tCondition condition, int ms = 3000) {
  for (int waited = 0; waited < ms; waited += 2) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

const std::string kRMC = Finished("$GPRMC,120000,A,5230.5000,N,00415.2500,W,5.0,90.0,150624,1.5,W");
const std::string kGGA = Finished("$GPGGA,120000,5230.5000,N,00415.2500,W,1,05,1.2,12.0,M,48.0,M,,");

struct tSentence {
  std::string text;
  int16_t port;
};

class SerialServerTest : public GPSTest {
protected:
  void SetUp() override {
    GPSTest::SetUp();
    Serial.Reset();                  // an earlier case closed the link for good
    ResetProductForTest("Velto-5");  // a standard unit with its own receiver on COM2
    SetDebugOutputSink(Quiet);
    ASSERT_FALSE(nmea_.path.empty());
    ASSERT_FALSE(receiver_.path.empty());
    SetSerialDevicePath(0, nmea_.path.c_str());
    SetSerialDevicePath(1, receiver_.path.c_str());
    server_ = std::make_unique<tSerialServer>();
    server_->SetAddress(Box());
    server_->SetPause(&NoPause);
  }
  void TearDown() override {
    server_.reset();
    Serial.CloseAll();
    SetDebugOutputSink(nullptr);
    GPSTest::TearDown();
  }

  // Port settings with only the given changes to the start-up ones.
  static tSerialPortSettings Settings(bool input = true, bool output = false) {
    tSerialPortSettings s;
    s.NmeaInputOn = input ? 1 : 0;
    s.NmeaOutputOn = output ? 1 : 0;
    return s;
  }
  // Applies the settings and takes the zero byte each open settles with.
  void ApplyAndSettle(const tSerialPortSettings& s) {
    server_->ApplyPortSettings(s);
    ASSERT_EQ(nmea_.Read(1), std::vector<uint8_t>{0});
  }

  std::vector<tSentence> Sentences() {
    std::vector<tSentence> found;
    for (const tMessageRef& m : Drain())
      if (m->packageId == kSerialServerPackageId && m->number == kMsgSEReceiveNMEASentence) {
        const auto* s = MessageAs<tMsgSEReceiveNMEASentence>(m);
        found.push_back({SerialServerText(s->Text), s->Port});
      }
    return found;
  }
  void Scan(int16_t port, const std::string& bytes) {
    server_->ScanBytes(port, reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<int32_t>(bytes.size()));
  }
  void Dispatch(const std::string& sentence, int16_t port) {
    server_->DispatchSentence(tString(sentence.c_str()), port);
  }

  std::vector<tWaypointRecord> Waypoints() {
    std::vector<tWaypointRecord> found;
    tInterfaceDataStorage storage;
    int16_t count = 0;
    storage.GetWaypointCount(count);
    for (int32_t i = 0; i < count; ++i) {
      int16_t slot = -1;
      tWaypointRecord record;
      if (storage.GetWaypointSlot(i, slot) == 0 && storage.GetWaypoint(slot, record) == 0)
        found.push_back(record);
    }
    return found;
  }
  int CountEvents(int32_t event) {
    int count = 0;
    for (const tMessageRef& m : Drain())
      if (m->packageId == kEventGeneratorPackage && m->number == kMsgEGRedrawEvent &&
          MessageAs<tMsgEGRedrawEvent>(m)->event == event)
        ++count;
    return count;
  }

  tPtyPair nmea_;
  tPtyPair receiver_;
  std::unique_ptr<tSerialServer> server_;
};

}  // namespace

// --- Scanner -------------------------------------------------------------------

TEST_F(SerialServerTest, SentenceSplitOverThreeWritesArrivesWhole) {
  ApplyAndSettle(Settings());
  nmea_.Write(kRMC.substr(0, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  nmea_.Write(kRMC.substr(10, 30));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  nmea_.Write(kRMC.substr(40));
  std::vector<tSentence> got;
  ASSERT_TRUE(Eventually([&] {
    for (const tSentence& s : Sentences()) got.push_back(s);
    return !got.empty();
  }));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, kRMC);
  EXPECT_EQ(got[0].port, kNmeaPort);
}

TEST_F(SerialServerTest, ScannerCutsAtDollarAndCarriageReturn) {
  struct tCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> sentences;
    const char* traced;
    int32_t left;  // bytes still buffered
  };
  const std::string junk2100(2100, 'x');
  const tCase cases[] = {
      {"two sentences in one read", {"$A,1\r\n$B,2\r\n"}, {"$A,1\r\n", "$B,2\r\n"}, nullptr, 0},
      {"a second dollar before the CR",
       {"$GPRMC,12$GPGGA,3\r\n"},
       {"$GPGGA,3\r\n"},
       "Data lost in NMEA input serial buffer!",
       0},
      {"bytes before the dollar and the LF are dropped", {"abc$X\r", "\n"}, {"$X\r\n"}, nullptr, 0},
      {"a partial sentence waits", {"noise$GPGGA,1,2"}, {}, nullptr, 10},
      {"a burst without a dollar empties the buffer",
       {junk2100},
       {},
       "Overrun NMEA input serial buffer!",
       52},
      {"a sentence after the burst", {junk2100, "$OK\r\n"}, {"$OK\r\n"}, nullptr, 0},
      {"a full buffer with no CR loses the rest",
       {"$" + std::string(2047, 'y'), "zz"},
       {},
       "Overrun data lost!",
       0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTraceLines();
    server_ = std::make_unique<tSerialServer>();
    server_->SetAddress(Box());
    for (const std::string& chunk : c.chunks) Scan(2, chunk);
    std::vector<std::string> texts;
    for (const tSentence& s : Sentences()) {
      texts.push_back(s.text);
      EXPECT_EQ(s.port, 2);
    }
    EXPECT_EQ(texts, c.sentences);
    if (c.traced) {
      EXPECT_TRUE(TraceHas(c.traced));
    }
    EXPECT_EQ(server_->BufferedBytes(2), c.left);
  }
  ClearTraceLines();
  Scan(2, "");
  EXPECT_TRUE(TraceHas("Port 2 had 0 bytes?!"));
  Scan(4, "$X\r\n");  // no such port
  EXPECT_TRUE(Sentences().empty());
}

// A flood that overruns the scanner on every read, cuts sentences short
// and outruns the server's task: each kind of loss is logged once when it
// begins, then its count once a minute and when a second passes without
// one; the sentences waiting for the task stop at the server's queue.
TEST_F(SerialServerTest, AFloodLogsEachLossOnceAndThenItsCount) {
  static std::vector<std::string> lines;
  lines.clear();
  SetDebugOutputSink([](const char* text) { lines.emplace_back(text); });
  const auto count = [](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
  const std::string unended = "$" + std::string(2099, 'A');  // overruns, then what was set aside is lost
  const std::string cut = "$GPGGA,12$GPGGA,34\r\n";
  size_t taken = 0;
  const auto flood = [&](int rounds, uint32_t msEach, bool taskKeepsUp) {
    for (int round = 0; round < rounds; ++round) {
      Scan(kNmeaPort, unended);
      Scan(kNmeaPort, cut);
      Advance(msEach);
      if (taskKeepsUp) taken += Sentences().size();
    }
  };
  flood(1000, 1, false);
  const char* kinds[] = {"Overrun NMEA input serial buffer!", "Overrun data lost!",
                         "Data lost in NMEA input serial buffer!",
                         "NMEA input sentence dropped: the server is behind!"};
  for (const char* kind : kinds) EXPECT_EQ(count(kind), 1) << kind;
  EXPECT_EQ(Sentences().size(), size_t(kSentenceQueueLimit));

  // A second without a loss ends the bursts; the pulse writes their counts.
  Advance(kLossBurstQuietMs);
  server_->Pulse();
  EXPECT_EQ(count("Overrun NMEA input serial buffer! (999 more times)"), 1);
  EXPECT_EQ(count("Overrun data lost! (999 more times)"), 1);
  EXPECT_EQ(count("Data lost in NMEA input serial buffer! (999 more times)"), 1);
  EXPECT_EQ(count("NMEA input sentence dropped: the server is behind! (871 more times)"), 1);

  // A burst of 70 s (the task keeping up now) also reports after its
  // first minute.
  lines.clear();
  flood(700, 100, true);
  EXPECT_EQ(count("Data lost in NMEA input serial buffer!"), 1);
  EXPECT_EQ(count("Data lost in NMEA input serial buffer! (599 more times)"), 1);
  Advance(kLossBurstQuietMs);
  server_->Pulse();
  EXPECT_EQ(count("Data lost in NMEA input serial buffer! (100 more times)"), 1);
  EXPECT_EQ(count("NMEA input sentence dropped: the server is behind!"), 0);
  EXPECT_EQ(taken, 700u);
}

// --- Dispatch --------------------------------------------------------------------

// Fix sentences count from the receiver's port; from the NMEA port (COM1)
// when both external-GPS flags ask for them, and whenever the unit's own
// receiver is not in use (either flag closes its port, and a receiver port
// with no device stays closed).
TEST_F(SerialServerTest, FixSentencesFromTheNmeaPortCountWhenNoReceiverOfTheUnitsOwnIsInUse) {
  server_->Open();
  ASSERT_EQ(receiver_.Read(1), std::vector<uint8_t>{0});
  struct tCase {
    const char* what;
    uint8_t externalA, externalB;
    int16_t port;
    bool receiverOpen, stored;
  };
  const tCase cases[] = {
      {"the receiver's own", 0, 0, kReceiverPort, true, true},
      {"COM1's while the receiver is in use", 0, 0, kNmeaPort, true, false},
      {"external GPS A alone", 1, 0, kNmeaPort, false, true},
      {"external GPS B alone", 0, 1, kNmeaPort, false, true},
      {"both external flags", 1, 1, kNmeaPort, false, true},
      {"neither again: the receiver is back", 0, 0, kNmeaPort, true, false},
  };
  const auto check = [&](const tCase& c) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bool(Serial.Port(kReceiverPort)), c.receiverOpen);
    GetGPSState().StoreSentence(kNMEAKindGGA, tString(), Now() - 10000);
    Dispatch(kGGA, c.port);
    tString table[kNMEASentenceKinds];
    GetGPSState().CopySentences(table, Now());
    EXPECT_EQ(SerialServerText(table[kNMEAKindGGA]), c.stored ? kGGA : "");
  };
  for (const tCase& c : cases) {
    tSerialPortSettings s = Settings();
    s.ExternalGpsA = c.externalA;
    s.ExternalGpsB = c.externalB;
    server_->ApplyPortSettings(s);
    check(c);
  }
  // No device stands for the receiver (its port stays closed): COM1 gives
  // the fix.
  Serial.Close(kReceiverPort);
  check({"no receiver device", 0, 0, kNmeaPort, false, true});
}

TEST_F(SerialServerTest, ReceiverRMCPublishesTheAssembledFix) {
  GetGPSState().SubscribeFix(3, Box());
  Dispatch(kGGA, kReceiverPort);
  Dispatch(kRMC, kReceiverPort);
  std::vector<tMessageRef> keep;
  const auto fixes = Take<tMsgGPGPSUpdate>(kMsgGPGPSUpdate, keep);
  ASSERT_EQ(fixes.size(), 1u);
  EXPECT_TRUE(fixes[0]->Fix.PositionValid);
  EXPECT_NEAR(fixes[0]->Fix.Latitude / kRadiansPerDegree, 52.508333, 1e-5);
  EXPECT_NEAR(fixes[0]->Fix.Longitude / kRadiansPerDegree, -4.254167, 1e-5);
  EXPECT_NEAR(fixes[0]->Fix.SpeedOverGround, 5.0, 1e-9);
  // A sentence that fails its checksum is dropped.
  Dispatch("$GPRMC,120001,A,5230.5000,N,00415.2500,W,5.0,90.0,150624,1.5,W*00\r\n", kReceiverPort);
  EXPECT_TRUE(Take<tMsgGPGPSUpdate>(kMsgGPGPSUpdate, keep).empty());
}

TEST_F(SerialServerTest, WPLStoresAWaypointOnceAndRaisesEvent49) {
  ComponentServer.RegisterComponent(kEventGeneratorComponent, kPackagePriority, Box());
  Dispatch(Finished("$GPWPL,5230.5000,N,00415.2500,W,HOME"), kNmeaPort);
  Dispatch(Finished("$GPWPL,5231.0000,N,00415.2500,W,HOME"), kNmeaPort);
  Dispatch(Finished("$GPWPL,5231.0000,N,00415.2500,W,AWAY"), kNmeaPort);
  const std::vector<tWaypointRecord> stored = Waypoints();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(SerialServerText(stored[0].Name), "HOME");
  EXPECT_EQ(stored[0].Position, LatLonToMercator({(52.0 + 31.0 / 60.0) * kRadiansPerDegree,
                                                  -(4.0 + 15.25 / 60.0) * kRadiansPerDegree}));
  EXPECT_EQ(SerialServerText(stored[1].Name), "AWAY");
  EXPECT_EQ(CountEvents(kWaypointsAddedEvent), 3);

  // With NMEA input off the sentence only goes to the sentence table.
  server_->ApplyPortSettings(Settings(false));
  Dispatch(Finished("$GPWPL,5232.0000,N,00415.2500,W,LATE"), kNmeaPort);
  EXPECT_EQ(Waypoints().size(), 2u);
}

// A WPL name longer than the store keeps is cut as it arrives: the same
// name sent again after a restart still replaces its waypoint.
TEST_F(SerialServerTest, ALongWPLNameIsCutAsItArrivesAndKeptSoAcrossARestart) {
  ComponentServer.RegisterComponent(kEventGeneratorComponent, kPackagePriority, Box());
  const std::string names[] = {std::string(1000, 'A'), std::string(1900, 'B')};
  const auto send = [&](const std::string& name) {
    Dispatch(Finished("$GPWPL,5230.5000,N,00415.2500,W," + name), kNmeaPort);
  };
  for (const std::string& name : names) send(name);
  const auto stored = [&] {
    std::vector<std::string> kept;
    for (const tWaypointRecord& record : Waypoints()) kept.push_back(SerialServerText(record.Name));
    return kept;
  };
  const std::vector<std::string> cut = {std::string(128, 'A'), std::string(128, 'B')};
  EXPECT_EQ(stored(), cut);
  Restart();
  EXPECT_EQ(stored(), cut);
  send(names[0]);
  EXPECT_EQ(Waypoints().size(), 2u) << "the waypoint of that name is replaced";
}

TEST_F(SerialServerTest, DSCWithExpansionReplacesOnlyTheCallersOwnWaypoint) {
  ComponentServer.RegisterComponent(kEventGeneratorComponent, kPackagePriority, Box());
  // A waypoint of another vessel whose MMSI shares the first eight digits.
  tWaypointRecord neighbour;
  neighbour.Name = tString("123456780");
  int16_t slot = -1;
  ASSERT_EQ(tInterfaceDataStorage().AddWaypoint(neighbour, slot), 0);
  const auto call = [&](const std::string& position) {
    Dispatch(Finished("$CDDSC,20,123456789,12,10,00," + position + ",1234,,,S,E"), kNmeaPort);
    EXPECT_EQ(SerialServerText(server_->PendingDSC().Name), "123456789");
    Dispatch(Finished("$CDDSE,1,1,A,123456789,00,50002500"), kNmeaPort);
  };
  call("1453012345");
  call("1463012345");
  const std::vector<tWaypointRecord> stored = Waypoints();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(SerialServerText(stored[0].Name), "123456780");
  EXPECT_EQ(SerialServerText(stored[1].Name), "123456789");
  const tLatLon position = MercatorToLatLon(stored[1].Position);
  EXPECT_NEAR(position.latitude / kRadiansPerDegree, 46.5 + 0.5 / 60.0, 2e-5);
  EXPECT_EQ(CountEvents(kWaypointsAddedEvent), 2);

  // A complete call without expansion is stored at once.
  Dispatch(Finished("$CDDSC,20,211111111,16,99,00,2100002000,1234,,,S,"), kNmeaPort);
  EXPECT_EQ(Waypoints().size(), 3u);
}

// A call whose position is not ten digits has no position: it is dropped,
// not stored at 0° 0°.
TEST_F(SerialServerTest, ADSCCallWithoutAPositionStoresNoWaypoint) {
  ComponentServer.RegisterComponent(kEventGeneratorComponent, kPackagePriority, Box());
  for (const char* position : {"142310831", "", "14231083100"})
    Dispatch(Finished(std::string("$CDDSC,20,211111111,16,99,00,") + position + ",1234,,,S,"), kNmeaPort);
  EXPECT_TRUE(Waypoints().empty());
  EXPECT_EQ(CountEvents(kWaypointsAddedEvent), 0);
}

// The unit's clock, and the time its own sentences give, move only for a
// time and date that can be.
TEST_F(SerialServerTest, AnImpossibleRMCTimeOrDateLeavesTheClock) {
  Dispatch(kRMC, kReceiverPort);
  const int32_t set = SecondsOf(2024, 6, 15, 12);
  ASSERT_EQ(GetGPSState().ClockSeconds(), set);
  for (const char* fields : {"256161,A,5230.5000,N,00415.2500,W,5.0,90.0,150624",
                             "120001,A,5230.5000,N,00415.2500,W,5.0,90.0,999999",
                             "120001,A,5230.5000,N,00415.2500,W,5.0,90.0,310299"}) {
    Dispatch(Finished(std::string("$GPRMC,") + fields + ",1.5,W"), kReceiverPort);
    EXPECT_EQ(GetGPSState().ClockSeconds(), set) << fields;
  }
}

TEST_F(SerialServerTest, RepeatedCallsKeepOneWaypointPerCaller) {
  ComponentServer.RegisterComponent(kEventGeneratorComponent, kPackagePriority, Box());
  // The same call without expansion, five times: the caller's one waypoint
  // moves to the last reported position.
  for (int i = 0; i < 5; ++i)
    Dispatch(Finished("$CDDSC,20,211111111,16,99,00,21000020" + std::to_string(10 + i) + ",1234,,,S,"),
             kNmeaPort);
  std::vector<tWaypointRecord> stored = Waypoints();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(Text(stored[0].Name), "211111111");
  const tLatLon last = MercatorToLatLon(stored[0].Position);
  EXPECT_NEAR(last.longitude / kRadiansPerDegree, 20.0 + 14.0 / 60.0, 2e-5);

  // One call with its expansion, the expansion repeated three times: the
  // completed call is no longer pending, so its speed is written once.
  Dispatch(Finished("$CDDSC,20,233333333,12,10,00,1453012345,1234,,,S,E"), kNmeaPort);
  for (int i = 0; i < 3; ++i) Dispatch(Finished("$CDDSE,1,1,A,233333333,02,0125"), kNmeaPort);
  EXPECT_TRUE(server_->PendingDSC().Name.IsEmpty());
  stored = Waypoints();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(Text(stored[1].Name), "233333333");
  const std::string comment = Text(stored[1].Comment);
  EXPECT_NE(comment.find("Vessel Speed:"), std::string::npos) << comment;
  EXPECT_EQ(comment.find("Vessel Speed:"), comment.rfind("Vessel Speed:")) << comment;
}

TEST_F(SerialServerTest, HeadingsReachTheNmeaDataSource) {
  tEventGenerator& generator = EventGenerator();
  Dispatch(Finished("$HCHDG,271.6,,,,"), kNmeaPort);
  EXPECT_EQ(generator.SerialData.Heading, 272);
  EXPECT_EQ(generator.SerialData.HeadingValid, 1);
  EXPECT_EQ(generator.SerialData.HeadingDue, Now() + 6000);
  int32_t index = -1;
  ASSERT_TRUE(generator.SerialData.Source.Readings.IndexOf(tDataIdent{54}, index));
  // The item in radians, its data type's unit.
  EXPECT_NEAR(generator.SerialData.Source.Readings.Get(tDataIdent{54}).Value, 271.6 * kRadiansPerDegree,
              1e-5);

  // HDG (the compass's heading with its deviation) and HDM are magnetic:
  // the unit's variation, east or west, makes them true.
  struct tCase {
    const char* sentence;
    double variation;  // degrees, east positive
    int16_t trueHeading;
  };
  const tCase cases[] = {
      {"$HCHDM,100.0,M", -10.0, 90},       {"$HCHDM,100.0,M", 10.0, 110}, {"$HCHDG,100.0,2.0,E,,", -10.0, 92},
      {"$HCHDG,100.0,2.0,W,,", 10.0, 108}, {"$HCHDG,355.0,,,,", 10.0, 5}, {"$HCHDG,5.0,3.0,W,,", -10.0, 352},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sentence << " variation " << c.variation);
    generator.Navigation.AutomaticVariation.BaseAngle = c.variation * kRadiansPerDegree;
    Dispatch(Finished(c.sentence), kNmeaPort);
    EXPECT_EQ(generator.SerialData.Heading, c.trueHeading);
  }
  Dispatch(Finished("$HCHDM,,M"), kNmeaPort);
  EXPECT_EQ(generator.SerialData.HeadingValid, 0);
}

// --- Beacon and pass-through -------------------------------------------------------

TEST_F(SerialServerTest, BeaconFramesGiveSignalInformationAndCorrectionsPassToTheReceiver) {
  ComponentServer.RegisterComponent(kGPSComponent, kPackagePriority, Box());
  server_->Open();
  ASSERT_EQ(receiver_.Read(1), std::vector<uint8_t>{0});
  tNmeaOutputSettings output;
  output.BeaconFrequency = 299.0f;
  output.BeaconBitRateIndex = 3;
  server_->SetOutputSettings(output);
  // Signal: strength 2 * 64 + 5, quality 9; tuning: index 3 at 299.0 kHz,
  // with correction bytes around and inside the frames.
  const uint8_t bytes[] = {0x11, 0x22, 0xC5, 0xC2, 0x33, 0xC5, 0xC9, 0x44,
                           0xC1, 0xEE, 0xEE, 0xD7, 0xC0, 0xC0, 0xC0};
  server_->ParseBeaconBytes(bytes, sizeof bytes);
  EXPECT_TRUE(server_->BeaconSeen());
  EXPECT_FALSE(server_->SettingsChanged());
  std::vector<tMessageRef> keep;
  const auto signals = Take<tMsgGPDGPSSignalInformation>(kMsgGPDGPSSignalInformation, keep);
  ASSERT_EQ(signals.size(), 2u);
  EXPECT_EQ(signals[0]->Values.First, 2 * 64 + 5);
  EXPECT_EQ(signals[0]->Values.Second, 9);
  EXPECT_EQ(signals[1]->Values.Third, 3);
  EXPECT_FLOAT_EQ(signals[1]->Values.Fourth, 299.0f);
  // The first correction bytes went out at once; the rest wait 100 ms.
  EXPECT_EQ(SerialServerText(receiver_.Read(Finished("$PSRF108,2,17,34").size())),
            Finished("$PSRF108,2,17,34"));
  EXPECT_EQ(server_->PassThroughBytes(), 2);
  Advance(100);
  server_->Pulse();
  EXPECT_EQ(SerialServerText(receiver_.Read(Finished("$PSRF108,2,51,68").size())),
            Finished("$PSRF108,2,51,68"));

  // A tuning report that differs from the settings asks for tuning again.
  const uint8_t other[] = {0xC1, 0xEE, 0xEE, 0xD6, 0xC0, 0xC0, 0xC0};
  server_->ParseBeaconBytes(other, sizeof other);
  EXPECT_TRUE(server_->SettingsChanged());

  // At most 15 bytes a sentence, at most 200 held.
  std::vector<uint8_t> run(250, 7);
  Advance(100);
  server_->ParseBeaconBytes(run.data(), static_cast<int32_t>(run.size()));
  EXPECT_EQ(server_->PassThroughBytes(), 200 - 15);
}

TEST_F(SerialServerTest, TextBeaconIsTunedOnceThenPolled) {
  tSerialPortSettings s = Settings();
  s.TextBeacon = 1;
  ApplyAndSettle(s);
  EXPECT_TRUE(server_->PulseWanted());
  server_->SetOutputSettings(tNmeaOutputSettings());
  const std::string first = Finished("$PSLIB,299.0,200") + Finished("$PSLIB,,,J") + Finished("$PSLIB,,,K");
  server_->Pulse();
  EXPECT_EQ(SerialServerText(nmea_.Read(first.size())), first);
  const std::string poll = Finished("$PSLIB,,,J") + Finished("$PSLIB,,,K");
  server_->Pulse();
  EXPECT_EQ(SerialServerText(nmea_.Read(poll.size())), poll);

  tNmeaOutputSettings automatic;
  automatic.BeaconAutomaticTuning = 1;
  server_->SetOutputSettings(automatic);
  server_->Pulse();
  const std::string tuned = Finished("$PSLIB,0,0") + poll;
  EXPECT_EQ(SerialServerText(nmea_.Read(tuned.size())), tuned);
}

TEST_F(SerialServerTest, BinaryBeaconIsQueriedAndTuned) {
  tSerialPortSettings s = Settings();
  s.BinaryBeacon = 1;
  ApplyAndSettle(s);
  tNmeaOutputSettings output;
  output.BeaconFrequency = 305.5f;
  output.BeaconBitRateIndex = 1;
  server_->SetOutputSettings(output);
  server_->Pulse();
  const int f = 3055;
  const std::vector<uint8_t> expected = {
      0xC1, 0xC5, 0xD5, 0xCE, static_cast<uint8_t>(0xC0 | (f >> 6)), static_cast<uint8_t>(0xC0 | (f & 63))};
  EXPECT_EQ(nmea_.Read(6), expected);
  server_->Pulse();
  EXPECT_EQ(nmea_.Read(2), (std::vector<uint8_t>{0xC1, 0xC5}));
  EXPECT_TRUE(nmea_.QuietFor(50));
}

// --- Writing -------------------------------------------------------------------------

TEST_F(SerialServerTest, SentencesGoOutOnlyWithNmeaOutputOn) {
  ApplyAndSettle(Settings(true, false));
  server_->SendSentence(tString("$GPGLL,1"));
  EXPECT_TRUE(nmea_.QuietFor(100));
  ApplyAndSettle(Settings(true, true));
  server_->SendSentence(tString("$GPGLL,1"));
  EXPECT_EQ(SerialServerText(nmea_.Read(Finished("$GPGLL,1").size())), Finished("$GPGLL,1"));
}

TEST_F(SerialServerTest, FramedBlockCarriesLengthAndBothCrcs) {
  ApplyAndSettle(Settings(true, true));
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  server_->SendBytes(data.data(), 0);
  EXPECT_TRUE(nmea_.QuietFor(50));
  server_->SendBytes(data.data(), static_cast<int32_t>(data.size()));
  const std::vector<uint8_t> got = nmea_.Read(data.size() + 11);
  ASSERT_EQ(got.size(), data.size() + 11);
  const std::vector<uint8_t> header = {0xAA, 0x55, 7, 0x00, 0x01, 0x2C, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 8), header);
  EXPECT_EQ(got[8], Crc8(header.data(), 8));
  EXPECT_EQ(std::vector<uint8_t>(got.begin() + 9, got.end() - 2), data);
  const uint16_t crc = Crc16(data.data(), static_cast<int32_t>(data.size()));
  EXPECT_EQ(got[got.size() - 2], crc >> 8);
  EXPECT_EQ(got[got.size() - 1], crc & 0xFF);
}

// --- Loop-back test ----------------------------------------------------------------

TEST_F(SerialServerTest, LoopbackFailsWithoutAPlugAndKeepsTheSettings) {
  ApplyAndSettle(Settings(true, false));
  EXPECT_EQ(server_->LoopbackTest(kNmeaPort), kLoopbackFailed);
  const tSerialPortSettings after = server_->PortSettings();
  EXPECT_EQ(after.NmeaInputOn, 1);
  EXPECT_EQ(after.NmeaOutputOn, 0);
  EXPECT_EQ(server_->LoopbackTest(7), kLoopbackPassed);
}

TEST_F(SerialServerTest, LoopbackPassesWhenThePatternComesBack) {
  ApplyAndSettle(Settings(true, true));
  // The far end echoes what it reads: the plug.
  std::atomic<bool> stop{false};
  std::thread plug([&] {
    while (!stop) {
      const std::vector<uint8_t> bytes = nmea_.Read(1024, 20);
      if (!bytes.empty()) nmea_.Write(std::string(bytes.begin(), bytes.end()));
    }
  });
  server_->SetPause([](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  const eLoopbackResult result = server_->LoopbackTest(kNmeaPort);
  stop = true;
  plug.join();
  EXPECT_EQ(result, kLoopbackPassed);
  const tSerialPortSettings after = server_->PortSettings();
  EXPECT_EQ(after.NmeaInputOn, 1);
  EXPECT_EQ(after.NmeaOutputOn, 1);
  EXPECT_EQ(Serial.Port(kNmeaPort)->DeviceBaudRate(), 4800);
}
