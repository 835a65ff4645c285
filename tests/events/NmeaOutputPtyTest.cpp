// The navigation state's NMEA 0183 output on the wire: each GPS second
// paces it, the serial server writes it to COM1, here the slave of a
// pseudo-terminal. The sentences leave in their order with their checksums
// at the period of the port's speed, and Debian's gpsd, reading them on the
// far end of a cable, reports the position they carry.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "NavigationFixture.h"
#include "events/NmeaSentenceSink.h"
#include "events/PackageEventGenerator.h"
#include "gps/GPSMessages.h"
#include "gps/GPSState.h"
#include "gps/GpsdSupport.h"
#include "gps/NMEAInput.h"
#include "gps/OracleTools.h"
#include "gps/PackageSerialServer.h"
#include "gps/SerialServer.h"
#include "kernel/ComPort.h"
#include "kernel/Maths.h"
#include "kernel/PtyPair.h"
#include "platform/DebugOutput.h"
#include "platform/SerialPort.h"

namespace {

constexpr uint32_t kAllSentences = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x1000;

class NmeaOutputPtyTest : public NavigationTest {
protected:
  void SetUp() override {
    NavigationTest::SetUp();
    SetDebugOutputSink([](const char*) {});
    ASSERT_FALSE(com1.path.empty());
    SetSerialDevicePath(0, com1.path.c_str());
    SetNmeaSentenceSink([](const tString& sentence) { tPackageSerialServer().SendSentence(sentence); });
    tNmeaOutputSettings output;
    tPackageSerialServer().ReadNMEAOutputSettings(output);
    output.SentenceMask = kAllSentences;
    tPackageSerialServer().WriteNMEAOutputSettings(output);
  }
  void TearDown() override {
    SetNmeaSentenceSink(nullptr);
    Serial.Close(0);
    NavigationTest::TearDown();
  }

  // Opens COM1 for output at a speed index; the byte that settles the line
  // is read away.
  void OpenAt(int32_t speed) {
    tSerialPortSettings ports;
    tPackageSerialServer().ReadPortSettings(ports);
    ports.NmeaOutputOn = 1;
    ports.NmeaInputOn = 0;
    ports.Port0Baud = speed;
    tPackageSerialServer().WritePortSettings(ports);
    com1.Read(1, 500);
  }

  // One GPS second at 12:00:second UTC on 2024-06-15, here by default.
  static void Second(int second, double latitude = -33.856789, double longitude = 151.215432) {
    tDateTime t;
    t.Year = 2024;
    t.Month = 6;
    t.Day = 15;
    t.Hour = 12;
    t.Minute = second / 60;
    t.Second = int16_t(second % 60);
    tNavRecord r = Fix(latitude, longitude);
    if (Nav().RouteNavigator.IsNavigating()) {
      r.Navigating = 1;
      r.DistanceToDestination = 4.5;
      r.VelocityMadeGood = 5.0;
      r.DistanceToGo = 4.5;
      r.LegOrigin = Nav().RouteNavigator.GetOrigin();
      r.LegDestination = Nav().RouteNavigator.GetDestination();
    }
    Nav().OnNavigationRecord(r);
    Nav().OnTimeUpdate(t, t);
  }

  // Five satellites in use, as a receiver's fix has them. gpsd reads a GGA
  // that names none in use as no fix; once it knows which sentence ends the
  // unit's second, that is all a client connecting then is told.
  static void FiveSatellitesInUse() {
    tRef<tMsgGPSatUpdate> update = tRef<tMsgGPSatUpdate>::New(int16_t(0));
    ASSERT_TRUE(update);
    for (int16_t i = 0; i < 5; ++i) {
      update->Satellites[i] = {1, 1, 0, int16_t(i + 1), 40};
      update->Tracks[i] = {int16_t(i + 1), Radians(60.0 * i), Radians(20.0 + 10.0 * i)};
    }
    update->SatelliteCount = 5;
    update->Dops.PositionDilution = 2.0f;
    update->Dops.HorizontalDilution = 1.2f;
    update->Dops.VerticalDilution = 1.6f;
    Nav().OnGpsMessage(kMsgGPSatUpdate, update);
  }

  // The sentences that reach the far end within ms.
  std::vector<std::string> Received(int ms) {
    const std::vector<uint8_t> bytes = com1.Read(1 << 16, ms);
    std::vector<std::string> sentences;
    std::string text(bytes.begin(), bytes.end());
    for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1)) {
      const size_t end = text.find("\r\n", at);
      if (end == std::string::npos) break;
      sentences.push_back(text.substr(at, end + 2 - at));
    }
    return sentences;
  }

  tPtyPair com1;
};

TEST_F(NmeaOutputPtyTest, SentencesLeaveInOrderWithChecksumsAtThePortsPeriod) {
  Nav().GotoPosition(Degrees(-33.8, 151.3));
  for (int32_t speed : {0, 1, 2, 3}) {
    SCOPED_TRACE(speed);
    OpenAt(speed);
    const int period = 8 >> speed;
    std::vector<int> bursts;
    for (int second = 0; second < 8; ++second) {
      Second(second);
      const std::vector<std::string> sentences = Received(120);
      if (sentences.empty()) continue;
      bursts.push_back(second);
      std::vector<std::string> heads;
      for (const std::string& s : sentences) {
        heads.push_back(s.substr(0, 6));
        const size_t star = s.find('*');
        ASSERT_NE(star, std::string::npos) << s;
        uint8_t sum = 0;
        for (size_t i = 1; i < star; ++i) sum ^= uint8_t(s[i]);
        EXPECT_EQ(std::stoi(s.substr(star + 1, 2), nullptr, 16), sum) << s;
        EXPECT_EQ(s.size(), star + 5) << "two hex digits, then CR LF: " << s;
      }
      // No satellites: one GSV with none in view.
      EXPECT_EQ(heads, (std::vector<std::string>{"$GPAPB", "$GPGLL", "$GPRMB", "$GPBWC", "$GPRMC", "$GPGGA",
                                                 "$GPGSA", "$GPGSV"}));
    }
    ASSERT_EQ(int(bursts.size()), 8 / period);
    for (size_t i = 1; i < bursts.size(); ++i) EXPECT_EQ(bursts[i] - bursts[i - 1], period);
  }
}

// A talker floods the unit with fixes whose times disagree (hours apart,
// seconds ahead and behind); they come in through the serial server and
// set the GPS clock, whose seconds pace the output. Counted against the
// tick's own seconds, the unit's RMC still leaves once a second.
TEST_F(NmeaOutputPtyTest, AFloodOfFixesLeavesTheOutputAtItsPeriod) {
  OpenAt(7);  // every second
  static int rmcSent = 0;
  rmcSent = 0;
  SetNmeaSentenceSink([](const tString& sentence) {
    if (std::string(sentence.ToUtf8().Get()).rfind("$GPRMC", 0) == 0) ++rmcSent;
  });
  tGPSState& gps = GetGPSState();
  tMailboxRef gpsBox = tMailboxRef::New();
  ASSERT_TRUE(gpsBox);
  gps.SetAddress(gpsBox->Address());
  gps.SubscribeTime(1, gpsBox->Address());
  // The epoch and the time update as the GPS and event generator tasks run them.
  const auto runTasks = [&] {
    for (int pass = 0; pass < 2; ++pass)
      for (const tMessageRef& m : Take(*gpsBox)) {
        if (m->packageId != kGPSPackageId) continue;
        if (m->number == kMsgGPNewUTCTime) gps.OnNewUTCTime(MessageAs<tMsgGPNewUTCTime>(m)->Seconds);
        if (m->number == kMsgGPTimeUpdate) Nav().OnGpsMessage(kMsgGPTimeUpdate, m);
      }
  };
  const auto rmc = [](int32_t seconds) {
    tDateTime t;
    t.FromSeconds(seconds);
    char body[96];
    std::snprintf(body, sizeof body, "$GPRMC,%02d%02d%02d,A,5230.5000,N,00415.2500,W,5.0,90.0,%02d%02d%02d,,",
                  t.Hour, t.Minute, t.Second, t.Day, t.Month, t.Year % 100);
    tString text(body);
    FinishNMEASentence(text);
    return text;
  };
  const int32_t offsets[] = {3600, 1, -7200, 2, -1, 5, -2};
  constexpr int kSeconds = 20;
  runTasks();
  rmcSent = 0;
  for (int tick = 0; tick < 200 * kSeconds; ++tick) {
    NavigationClock() += 5;
    gps.ClockTick(5);
    for (int k = 0; k < 3; ++k)
      GetSerialServer().DispatchSentence(rmc(gps.ClockSeconds() + offsets[(3 * tick + k) % 7]),
                                         kReceiverPort);
    runTasks();
  }
  EXPECT_GE(rmcSent, kSeconds - 1);
  EXPECT_LE(rmcSent, kSeconds + 1);
}

TEST_F(NmeaOutputPtyTest, GpsdReportsThePositionWeSend) {
  REQUIRE_TOOL("gpsd", "gpsd");
  REQUIRE_TOOL("gpspipe", "gpsd-clients");
  using namespace gpsd_support;
  OpenAt(3);  // every second
  FiveSatellitesInUse();
  tPtyPair far;
  ASSERT_FALSE(far.path.empty());
  // The cable: what leaves COM1 arrives at the device gpsd reads. A GPS
  // second each 200 ms until gpsd reports a fix, for at most 20 s.
  std::string log;
  const std::string tpv = RunGpsdOnCable(
      com1, far, [&](int second) { Second(second); }, 100, 200, log);
  ASSERT_FALSE(tpv.empty()) << log;
  EXPECT_NEAR(JsonNumber(tpv, "lat"), -33.856789, 2e-6) << tpv;
  EXPECT_NEAR(JsonNumber(tpv, "lon"), 151.215432, 2e-6) << tpv;
}

// The variation the unit shows reaches gpsd with its sign: east off Sydney,
// west off New York (the magnetic model's own values at the fix), where RMC
// once carried 0..360 degrees and lost it.
TEST_F(NmeaOutputPtyTest, GpsdReadsTheVariationTheUnitShows) {
  REQUIRE_TOOL("gpsd", "gpsd");
  REQUIRE_TOOL("gpspipe", "gpsd-clients");
  using namespace gpsd_support;
  OpenAt(3);
  FiveSatellitesInUse();
  struct tCase {
    double latitude, longitude;
    bool east;
  };
  const tCase cases[] = {{-33.856789, 151.215432, true}, {40.7, -74.0, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.east ? "east" : "west");
    tPtyPair far;
    ASSERT_FALSE(far.path.empty());
    std::string log;
    const std::string tpv = RunGpsdOnCable(
        com1, far, [&](int second) { Second(second, c.latitude, c.longitude); }, 100, 200, log);
    ASSERT_FALSE(tpv.empty()) << log;
    EXPECT_NEAR(JsonNumber(tpv, "lat"), c.latitude, 2e-6) << tpv;
    const double shown = tPackageEventGenerator().GetMagneticVariation() * kDegreesPerRadian;
    EXPECT_EQ(shown > 0.0, c.east) << shown;
    EXPECT_GT(std::fabs(shown), 1.0);
    EXPECT_NEAR(JsonNumber(tpv, "magvar"), shown, 0.051) << tpv;
  }
}

}  // namespace
