// Our RMC, GGA, GSA and GSV sentences read by another receiver's software:
// Debian's gpsd reads them from a pseudo-terminal and gpspipe reports what
// it understood. gpsd runs in the foreground on its own port and control
// socket and is ended (with what it left in shared memory) when the test
// ends.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GpsdSupport.h"
#include "NMEATestSupport.h"
#include "OracleTools.h"
#include "gps/NMEAOutput.h"
#include "gps/SerialServer.h"
#include "kernel/ComPort.h"
#include "kernel/DateTime.h"
#include "kernel/PtyPair.h"
#include "kernel/StartupFlags.h"
#include "kernel/UnitFactors.h"
#include "platform/DebugOutput.h"
#include "platform/SerialPort.h"

namespace {

using namespace gpsd_support;

// WriteFix puts a satellite at the same index in the satellite rows and the sky rows, and the test
// expects gpsd to list it at that index too, so the order in a fix's list matters.
struct tSatellite {
  int number;
  double elevation;  // degrees
  double azimuth;    // degrees
  int snr;
  bool used;
};

// One fix to send, and the values expected back from gpsd. Date, hour and minute are the same for
// every fix, so the second alone tells them apart: two fixes of one run with the same second would
// share one entry in the reports.
struct tFix {
  int second;
  bool valid;
  bool threeDimensional;
  double latitude, longitude;  // degrees
  double speed;                // knots
  double course;               // degrees
  double altitude;             // metres
  bool differential;
  // At most kGPSSatelliteCount entries, the size of the arrays WriteFix copies them into.
  std::vector<tSatellite> satellites;
};

// What gpsd made of one fix: its last report of that second and the sky
// view that followed it.
struct tSeen {
  std::string tpv;
  // Stays empty when no SKY report came after the timed TPV report.
  std::string sky;
};

// Keys gpspipe's reports by the time in their TPV line. A SKY line is filed under the TPV before
// it, whatever time it carries itself. Repeated reports of one second overwrite each other, so the
// last one stands.
std::map<std::string, tSeen> ReadReports(const std::string& text) {
  std::map<std::string, tSeen> seen;
  std::string last;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("\"class\":\"TPV\"") != std::string::npos) {
      // A TPV without a time clears the key, so SKY lines after it are dropped rather than filed
      // under an older fix.
      last = JsonValue(line, "time");
      if (!last.empty()) seen[last].tpv = line;
    } else if (line.find("\"class\":\"SKY\"") != std::string::npos && !last.empty()) {
      seen[last].sky = line;
    }
  }
  return seen;
}

// Must match gpsd's own spelling of the time to the character, since it serves both as map key and
// as search text: second 7 gives "2024-06-15T12:00:07.000Z".
std::string TimeText(int second) {
  char text[40];
  std::snprintf(text, sizeof text, "2024-06-15T12:00:%02d.000Z", second);
  return text;
}

// Sends one fix as a receiver would send one cycle: RMC, GGA, GSA, then the GSV sentences. Angles
// go from degrees to radians and the altitude from metres to feet, while the speed stays in knots,
// so the comparison with gpsd also covers the builders' unit conversions.
void WriteFix(const tPtyPair& pty, const tFix& f) {
  tDateTime time;
  time.Year = 2024;
  time.Month = 6;
  time.Day = 15;
  time.Hour = 12;
  time.Minute = 0;
  time.Second = static_cast<int16_t>(f.second);
  tGPSFix fix;
  fix.PositionValid = f.valid ? 1 : 0;
  fix.AltitudeValid = f.threeDimensional ? 1 : 0;
  fix.Differential = f.differential ? 1 : 0;
  fix.Latitude = Radians(f.latitude);
  fix.Longitude = Radians(f.longitude);
  fix.SpeedOverGround = f.speed;
  fix.CourseOverGround = Radians(f.course);
  fix.Altitude = MetresToFeet(f.altitude);
  // Rows past the fix's own satellites stay zero, which marks them as holding nothing.
  tGPSSatellite satellites[kGPSSatelliteCount] = {};
  tGPSSatelliteTrack sky[kGPSSatelliteCount] = {};
  for (size_t i = 0; i < f.satellites.size(); ++i) {
    const tSatellite& s = f.satellites[i];
    satellites[i] = {1, static_cast<uint8_t>(s.used ? 1 : 0), 0, static_cast<int16_t>(s.number),
                     static_cast<int16_t>(s.snr)};
    sky[i] = {static_cast<int16_t>(s.number), Radians(s.azimuth), Radians(s.elevation)};
  }
  tGPSDops dops;
  dops.PositionDilution = 2.0f;
  dops.HorizontalDilution = 1.2f;
  dops.VerticalDilution = 1.6f;

  std::vector<tString> sentences(3);
  BuildGPRMC(fix, time, Radians(-1.5), sentences[0]);
  BuildGPGGA(fix, time, satellites, 0, dops, 3, 17, sentences[1]);
  BuildGPGSA(fix, satellites, dops, sentences[2]);
  tString gsv[kGSVSentenceCount];
  // A GSV sentence carries up to four satellites, so five of them take two sentences and thirteen
  // take four. Texts left empty are not sent.
  BuildGPGSV(static_cast<int32_t>(f.satellites.size()), satellites, sky, gsv);
  for (const tString& text : gsv)
    if (!text.IsEmpty()) sentences.push_back(text);
  std::string bytes;
  for (tString& sentence : sentences) {
    // The builders leave the sentence unfinished; without this step gpsd would get no checksum or
    // line end.
    FinishNMEASentence(sentence);
    bytes += Text(sentence);
  }
  // A single write keeps the sentences of one cycle together.
  pty.Write(bytes);
}

// Runs gpsd on a pseudo-terminal with gpspipe logging its reports, sends a settling fix, six fixes
// under test and a closing one, then ends both programs and compares the log with what was sent.
TEST(GpsdInteropTest, GpsdReadsOurFixesAsWeMeantThem) {
  REQUIRE_TOOL("gpsd", "gpsd");
  REQUIRE_TOOL("gpspipe", "gpsd-clients");
  tPtyPair pty;
  ASSERT_FALSE(pty.path.empty());
  char folder[] = "/tmp/gpsdtestXXXXXX";
  // mkdtemp writes the final name into the array itself, so the copy in dir has to come after it.
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  const int portNumber = FreePort();
  const std::string port = std::to_string(portNumber);

  // The fourth satellite has a signal but is not used in the fix; the fifth is in view with no
  // signal at all, and gpsd is still expected to list it.
  const std::vector<tSatellite> five = {{1, 45, 120, 40, true},
                                        {2, 30, 200, 35, true},
                                        {3, 10, 300, 30, true},
                                        {4, 5, 10, 22, false},
                                        {5, 60, 90, 0, false}};
  std::vector<tSatellite> thirteen;
  // Numbers 2 to 26, elevations 11 to 83 and azimuths 27 to 351 degrees. Only the first twelve are
  // used, because a GSA sentence has twelve places.
  for (int i = 1; i <= 13; ++i) thirteen.push_back({i * 2, 5.0 + 6 * i, 27.0 * i, 20 + i, i <= 12});
  // The cases cover both hemispheres, a boat at rest below sea level, both sides of the 180°
  // meridian, a fix without a position, and exactly four satellites, one full GSV sentence. The
  // last latitude is under a minute south, so its degrees are zero and only the hemisphere letter
  // carries the sign.
  const tFix fixes[] = {
      {1, true, true, 52.508333, -4.254167, 12.3, 45.6, 12, false, five},
      {2, true, true, -33.856789, 151.215432, 0.0, 0.0, -3, true, thirteen},
      {3, true, false, 0.5, -0.25, 7.5, 359.9, 0, false, five},
      {4, true, true, 63.123456, 179.987654, 25.5, 181.3, 250, false, {five.begin(), five.begin() + 4}},
      {5, false, false, 63.123456, 179.987654, 0.0, 0.0, 0, false, {}},
      {6, true, true, -0.000833, -179.999, 3.2, 90.0, 1000, true, five},
  };

  std::vector<std::string> report;
  {
    // Both children live in this block: at its end gpspipe is ended first, then gpsd, before the
    // log is read.
    tChild gpsd({"gpsd", "-N", "-n", "-b", "-S", port, "-F", dir + "/control", "-D", "0", pty.path},
                dir + "/gpsd.log");
    ASSERT_TRUE(gpsd.Started());
    ASSERT_TRUE(Listening(portNumber, 20)) << ReadFile(dir + "/gpsd.log");
    // gpspipe writes each report of gpsd to its file as it comes.
    tChild pipe({"gpspipe", "-w", "-o", dir + "/pipe.log", "localhost:" + port}, dir + "/pipe-errors.log");
    ASSERT_TRUE(pipe.Started());
    // Reads the whole log again every 50 ms until the text turns up or the time is over.
    const auto waitFor = [&](const std::string& text, int seconds) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      while (std::chrono::steady_clock::now() < end) {
        if (ReadFile(dir + "/pipe.log").find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      return false;
    };
    // gpsd answers gpspipe's request with WATCH; fixes sent before that could pass without being
    // logged.
    ASSERT_TRUE(waitFor("\"class\":\"WATCH\"", 20)) << ReadFile(dir + "/gpsd.log");
    // A first fix lets gpsd settle on the device; a last one closes the
    // cycle of the fix before it.
    tFix settle = fixes[0];
    // A second that none of the compared fixes uses, so this report is never looked up.
    settle.second = 0;
    WriteFix(pty, settle);
    waitFor("\"class\":\"DEVICE\"", 10);
    for (const tFix& fix : fixes) {
      WriteFix(pty, fix);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    tFix close = fixes[0];
    // Its time in the log shows that gpsd has worked through the fixes sent before it.
    close.second = 7;
    WriteFix(pty, close);
    ASSERT_TRUE(waitFor(TimeText(7), 20)) << ReadFile(dir + "/pipe.log");
  }
  const std::map<std::string, tSeen> seen = ReadReports(ReadFile(dir + "/pipe.log"));
  // Only after the log has been read into seen.
  std::system(("rm -rf " + dir).c_str());

  for (const tFix& fix : fixes) {
    const std::string time = TimeText(fix.second);
    SCOPED_TRACE(time);
    const auto found = seen.find(time);
    ASSERT_NE(found, seen.end());
    const std::string& tpv = found->second.tpv;
    if (!fix.valid) {
      // Mode 1 means no fix, so there is no position or sky to compare.
      EXPECT_EQ(JsonValue(tpv, "mode"), "1") << tpv;
      continue;
    }
    // Our GGA always carries an altitude, so gpsd takes a two-dimensional
    // fix (GSA mode 2) for a three-dimensional one.
    EXPECT_EQ(JsonValue(tpv, "mode"), "3") << tpv;
    // 2e-6 degrees is about 0.2 m of latitude.
    EXPECT_NEAR(JsonNumber(tpv, "lat"), fix.latitude, 2e-6) << tpv;
    EXPECT_NEAR(JsonNumber(tpv, "lon"), fix.longitude, 2e-6) << tpv;
    // gpsd reports metres per second: 12.3 knots should come back as about 6.33.
    EXPECT_NEAR(JsonNumber(tpv, "speed"), KnotsToMetresPerSecond(fix.speed), 0.03) << tpv;
    // A boat at rest has no course to compare.
    if (fix.speed > 0.0) {
      EXPECT_NEAR(JsonNumber(tpv, "track"), fix.course, 0.06) << tpv;
    }
    if (fix.threeDimensional) {
      EXPECT_NEAR(JsonNumber(tpv, "altMSL"), fix.altitude, 0.5) << tpv;
    }

    const std::string& sky = found->second.sky;
    ASSERT_FALSE(sky.empty()) << tpv;
    const size_t list = sky.find("\"satellites\":[");
    ASSERT_NE(list, std::string::npos) << sky;
    std::vector<std::string> entries;
    // Cuts the list into one text per satellite. Pairing each opening brace with the next closing
    // one works because the entries hold no nested objects.
    for (size_t at = sky.find('{', list); at != std::string::npos; at = sky.find('{', at + 1))
      entries.push_back(sky.substr(at, sky.find('}', at) - at + 1));
    // Counts unused satellites too, so for thirteen it shows that gpsd joined all the GSV
    // sentences.
    ASSERT_EQ(entries.size(), fix.satellites.size()) << sky;
    for (size_t i = 0; i < entries.size(); ++i) {
      const tSatellite& s = fix.satellites[i];
      EXPECT_EQ(JsonNumber(entries[i], "PRN"), s.number) << entries[i];
      // GSV carries elevation and azimuth in whole degrees.
      EXPECT_EQ(JsonNumber(entries[i], "el"), std::round(s.elevation)) << entries[i];
      EXPECT_EQ(JsonNumber(entries[i], "az"), std::round(s.azimuth)) << entries[i];
      EXPECT_EQ(JsonNumber(entries[i], "ss"), s.snr) << entries[i];
      // This flag comes from the GSA sentence, while the other fields come from GSV, so it also
      // checks that both name a satellite by the same number.
      EXPECT_EQ(JsonValue(entries[i], "used"), s.used ? "true" : "false") << entries[i];
    }
  }
}

// The same sentences through the serial server's own writing: unfinished
// texts handed to SendSentence leave COM1 with their checksums and line
// ends, and a cable (a pump between two ptys) takes them to gpsd.
TEST(GpsdInteropTest, GpsdReadsTheSentencesTheSerialServerSends) {
  REQUIRE_TOOL("gpsd", "gpsd");
  REQUIRE_TOOL("gpspipe", "gpsd-clients");
  ThreadsStarted = 1;
  SetDebugOutputSink([](const char*) {});
  tPtyPair com1;
  tPtyPair far;
  ASSERT_FALSE(com1.path.empty());
  ASSERT_FALSE(far.path.empty());
  // Port 0 has to lead to the pseudo-terminal before the server is given its port settings.
  SetSerialDevicePath(0, com1.path.c_str());
  auto server = std::make_unique<tSerialServer>();
  tSerialPortSettings settings;
  settings.NmeaOutputOn = 1;
  settings.Port0Baud = 7;
  server->ApplyPortSettings(settings);
  // Called once a round with the round number as the second, so the time moves on while the
  // position stays the same. Forty rounds keep it below 60.
  const auto send = [&](int second) {
    tDateTime time;
    time.Year = 2024;
    time.Month = 6;
    time.Day = 15;
    time.Hour = 12;
    time.Second = static_cast<int16_t>(second);
    tGPSFix fix;
    fix.PositionValid = 1;
    fix.AltitudeValid = 1;
    fix.Latitude = Radians(-33.856789);
    fix.Longitude = Radians(151.215432);
    fix.SpeedOverGround = 6.0;
    fix.CourseOverGround = Radians(120.0);
    fix.Altitude = 30.0;
    tGPSSatellite satellites[kGPSSatelliteCount] = {};
    for (int i = 0; i < 5; ++i) satellites[i] = {1, 1, 0, static_cast<int16_t>(i + 1), 40};
    tGPSDops dops;
    dops.PositionDilution = 2.0f;
    dops.HorizontalDilution = 1.2f;
    dops.VerticalDilution = 1.6f;
    tString text;
    BuildGPRMC(fix, time, 0.0, text);
    // Handed over unfinished, unlike in WriteFix: the checksum and line end are the server's work
    // here.
    server->SendSentence(text);
    BuildGPGGA(fix, time, satellites, 0, dops, 0, 0, text);
    server->SendSentence(text);
    BuildGPGSA(fix, satellites, dops, text);
    server->SendSentence(text);
  };

  std::string log;
  // With 250 ms a round, rounds 0 to 7 pass before gpspipe joins, and the rest end at the first
  // position reported.
  const std::string tpv = RunGpsdOnCable(com1, far, send, 40, 250, log);
  // The server goes before the ports it writes to are closed.
  server.reset();
  Serial.CloseAll();
  ASSERT_FALSE(tpv.empty()) << log;
  // Every round sent the same position, so it does not matter which round this report came from.
  EXPECT_NEAR(JsonNumber(tpv, "lat"), -33.856789, 2e-6) << tpv;
  EXPECT_NEAR(JsonNumber(tpv, "lon"), 151.215432, 2e-6) << tpv;
  EXPECT_NEAR(JsonNumber(tpv, "speed"), KnotsToMetresPerSecond(6.0), 0.03) << tpv;
}

}  // namespace
