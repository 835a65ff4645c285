#include "gps/NMEAInput.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "NMEATestSupport.h"
#include "gps/NMEAOutput.h"
#include "kernel/Checksum.h"
#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"

namespace {

struct tClassifyCase {
  std::string text;  // as received
  int32_t kind;
};

std::string Finished(const std::string& body) { return Text(Sentence(body)); }

TEST(NMEAInputTest, ClassifierTable) {
  // Its checksum is 7D: in lower case it is refused.
  const std::string rmc = "$GPRMC,120000,A,5230.5000,N,00415.2500,W,12.3,45.8,150624,1.2,W";
  std::string lowerHex = Finished(rmc);
  for (char& c : lowerHex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  lowerHex.replace(0, rmc.size(), rmc);
  const tClassifyCase cases[] = {
      {Finished(rmc), 0},
      {Finished("$GNRMC,120000,A,,,,,,,150624,,"), 0},
      {Finished("$GPGGA,120000,5230.5000,N,00415.2500,W,1,05,1.2,12,M,,,,"), 1},
      {Finished("$GPGSA,A,3,01,02,,,,,,,,,,,2.0,1.2,1.6"), 2},
      {Finished("$GPGSV,3,1,12,01,45,120,40"), 3},
      {Finished("$GPGSV,3,2,12,01,45,120,40"), 4},
      {Finished("$GPGSV,3,3,12,01,45,120,40"), 5},
      {Finished("$GPGSV,4,4,13,01,45,120,40"), 6},
      {Finished("$GPGSV,5,5,20,01,45,120,40"), 23},
      {Finished("$GPGSV,1,2,03,01,45,120,40"), 23},
      {Finished("$GPGSV,1,0,03,01,45,120,40"), 23},
      {Finished("$IIWRE,1"), 7},
      {Finished("$GPWPL,5230.5000,N,00415.2500,W,HOME"), 8},
      {Finished("$GPWRT,1"), 9},
      {"$PRWIIPRO,,RBIN\r\n", 10},
      {"$xxWII no checksum at all\r\n", 10},
      {Finished("$GPRF1,1"), 11},
      {"$PSTMSOMETHING,1,2\r\n", 12},
      {"$PSTMVER,APPVER_1.2.3\r\n", 13},
      {Finished("$PSTMVER,APPVER_1.2.3"), 13},
      {"$PSTMVER,BINIMG_4.5\r\n", 12},
      {"$PSTMSBAS,1,0,124,30,200,38\r\n", 14},
      {Finished("$CDDSC,20,2111111111,12,10,00,1453012345,1234,,,S,E"), 15},
      {Finished("$CDDSE,1,1,A,2111111111,00,12345678"), 16},
      {Finished("$CDDSI,1,1,2111111111"), 17},
      {Finished("$CDDSR,1"), 18},
      {Finished("$HCHDG,100.5,,,,"), 20},
      {Finished("$HCHDM,100.5,M"), 21},
      {lowerHex, 23},
      {rmc + "\r\n", 23},                                    // no checksum
      {Finished(rmc).replace(rmc.size() + 1, 2, "00"), 23},  // wrong checksum
      {Finished(rmc) + "trailing", 0},                       // more may follow the line end
      {Finished(rmc).substr(0, rmc.size() + 4), 23},         // no line feed
      {Finished("$G1RMC,120000,A"), 23},
      {Finished("$GPXTE,A,A,0.1,L,N"), 23},
      {"$GPR", 23},
      {Finished(rmc).substr(1), 23},
  };
  for (const tClassifyCase& c : cases) {
    EXPECT_EQ(ClassifyNMEASentence(tString(c.text.c_str())), c.kind) << c.text;
  }
}

TEST(NMEAInputTest, ChecksumOfAKnownSentenceAndOfTheKeyEcho) {
  tString sentence("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  FinishNMEASentence(sentence);
  EXPECT_EQ(Text(sentence), "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
  EXPECT_TRUE(ValidateNMEASentence(sentence));
  tString echo("AB");
  AppendNmeaChecksum(echo);
  EXPECT_EQ(Text(echo), "AB*03");
}

TEST(NMEAInputTest, FieldsAreCutOneAfterAnother) {
  tString working(Sentence("$GPXYZ,a,,bc,d"));
  std::vector<std::string> fields;
  for (int i = 0; i < 6; ++i) fields.push_back(Text(NextNMEAField(working)));
  EXPECT_EQ(fields, (std::vector<std::string>{"a", "", "bc", "d", "", ""}));
  EXPECT_EQ(Text(working).substr(0, 1), "*");

  // A comma at the very end, and a field without any terminator, give an
  // empty field and leave the copy as it was.
  tString trailing("$A,b,");
  EXPECT_EQ(Text(NextNMEAField(trailing)), "b");
  EXPECT_EQ(Text(NextNMEAField(trailing)), "");
  EXPECT_EQ(Text(trailing), ",");
  tString open("$A,bc");
  EXPECT_EQ(Text(NextNMEAField(open)), "");
  EXPECT_EQ(Text(open), "$A,bc");
}

// The slot table of one epoch.
struct tSlots {
  tString sentences[kNMEASlotCount];
  void Set(int32_t kind, const std::string& body) { sentences[kind] = Sentence(body); }
};

constexpr double kFeet = kFeetPerMetre;

TEST(NMEAInputTest, AssemblyOfAFullEpoch) {
  tSlots slots;
  slots.Set(kNMEAKindRMC, "$GPRMC,123456.6,A,5230.5000,N,00415.2500,W,12.3,45.6,150624,1.2,W");
  slots.Set(kNMEAKindGGA, "$GPGGA,123456,5230.5000,N,00415.2500,W,2,05,1.3,12.5,M,50.0,M,7,0042");
  slots.Set(kNMEAKindGSA, "$GPGSA,A,3,01,03,,,,,,,,,,,2.5,1.2,1.6");
  slots.Set(kNMEAKindGSV1, "$GPGSV,2,1,05,01,45,120,40,02,30,200,35,03,10,300,30,04,5,10,");
  slots.Set(kNMEAKindGSV1 + 1, "$GPGSV,2,2,05,05,60,90,22");
  tLatLon remembered;
  tNMEAFixAssembly out;
  AssembleNMEAFix(slots.sentences, remembered, out);

  const tGPSFix& fix = out.Fix;
  EXPECT_EQ(fix.PositionValid, 1);
  EXPECT_EQ(fix.AltitudeValid, 1);
  EXPECT_EQ(fix.Differential, 1);
  EXPECT_NEAR(DegreesOf(fix.Latitude), 52.5083333333, 1e-9);
  EXPECT_NEAR(DegreesOf(fix.Longitude), -4.2541666667, 1e-9);
  EXPECT_DOUBLE_EQ(fix.SpeedOverGround, 12.3);
  EXPECT_DOUBLE_EQ(fix.CourseOverGround, 45.6 * kRadiansPerDegree);
  EXPECT_NEAR(fix.Altitude, 12.5 * kFeet, 1e-9);  // above mean sea level, as GGA gives it
  EXPECT_EQ(remembered.latitude, fix.Latitude);

  EXPECT_EQ(out.FixTime.Hour, 12);
  EXPECT_EQ(out.FixTime.Minute, 34);
  EXPECT_EQ(out.FixTime.Second, 57);  // 56.6 rounded
  EXPECT_EQ(out.FixTime.Day, 15);
  EXPECT_EQ(out.FixTime.Month, 6);
  EXPECT_EQ(out.FixTime.Year, 2024);
  EXPECT_EQ(out.CorrectionAge, 7);
  EXPECT_EQ(out.ReferenceStation, 42);

  EXPECT_FLOAT_EQ(out.Dops.PositionDilution, 2.5f);
  EXPECT_FLOAT_EQ(out.Dops.HorizontalDilution, 1.2f);  // GSA's, after GGA's 1.3
  EXPECT_FLOAT_EQ(out.Dops.VerticalDilution, 1.6f);
  EXPECT_NEAR(out.EstimatedError, 2.5 * 3.0, 1e-6);

  EXPECT_EQ(out.SatelliteCount, 5);
  const int16_t numbers[] = {1, 2, 3, 4, 5};
  const int16_t snr[] = {40, 35, 30, 0, 22};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out.SkyView[i].SatelliteNumber, numbers[i]);
    EXPECT_EQ(out.Satellites[i].SatelliteNumber, numbers[i]);
    EXPECT_EQ(out.Satellites[i].SignalToNoiseRatio, snr[i]);
    const bool used = numbers[i] == 1 || numbers[i] == 3;
    EXPECT_EQ(out.Satellites[i].UsedInSolution, used ? 1 : 0) << i;
    EXPECT_EQ(out.Satellites[i].DifferentialCorrectionsApplied, used ? 1 : 0) << i;
  }
  EXPECT_NEAR(DegreesOf(out.SkyView[0].Azimuth), 120.0, 1e-9);
  EXPECT_NEAR(DegreesOf(out.SkyView[0].Elevation), 45.0, 1e-9);
  EXPECT_EQ(out.Satellites[5].SatelliteNumber, 0);
}

// A receiver of RMC and GGA only: the GGA's quality, satellites and
// altitude give the fix type, its horizontal dilution the estimated error.
// A GSA, when one comes, has the last word on both.
TEST(NMEAInputTest, WithoutAGSATheGGAGivesTheFixTypeAndTheEstimatedError) {
  struct tCase {
    const char* gga;  // fields 6 onwards: quality, used, HDOP, altitude...
    const char* gsa;  // empty: none
    int altitudeValid;
    double error;  // metres
  } const cases[] = {
      {"1,09,0.9,12.5,M,50.0,M,,", "", 1, 0.9 * 5.0},
      {"2,04,0.9,12.5,M,50.0,M,,", "", 1, 0.9 * 3.0},
      {"1,03,0.9,12.5,M,50.0,M,,", "", 0, 0.9 * 5.0},  // three satellites: no altitude of its own
      {"1,09,0.9,,M,,M,,", "", 0, 0.9 * 5.0},          // no altitude
      {"6,09,0.9,12.5,M,50.0,M,,", "", 0, 0.9 * 5.0},  // dead reckoning
      {"1,09,,12.5,M,50.0,M,,", "", 1, 0.0},           // no dilution: no estimate
      {"1,09,0.9,12.5,M,50.0,M,,", "$GPGSA,A,2,01,03,05,07,,,,,,,,,2.5,0.9,2.3", 0, 2.5 * 5.0},
      {"1,09,0.9,12.5,M,50.0,M,,", "$GPGSA,A,3,01,03,05,07,,,,,,,,,2.5,0.9,2.3", 1, 2.5 * 5.0},
  };
  for (const tCase& c : cases) {
    tSlots slots;
    slots.Set(kNMEAKindRMC, "$GPRMC,120000,A,2546.4600,N,08011.2800,W,1.0,90.0,150624,,");
    slots.Set(kNMEAKindGGA, std::string("$GPGGA,120000,2546.4600,N,08011.2800,W,") + c.gga);
    if (*c.gsa != 0) slots.Set(kNMEAKindGSA, c.gsa);
    tLatLon remembered;
    tNMEAFixAssembly out;
    AssembleNMEAFix(slots.sentences, remembered, out);
    EXPECT_EQ(out.Fix.PositionValid, 1) << c.gga << " " << c.gsa;
    EXPECT_EQ(out.Fix.AltitudeValid, c.altitudeValid) << c.gga << " " << c.gsa;
    EXPECT_NEAR(out.EstimatedError, c.error, 1e-6) << c.gga << " " << c.gsa;
  }
}

TEST(NMEAInputTest, RMCWithStatusVKeepsSpeedAndCourse) {
  tSlots slots;
  slots.Set(kNMEAKindRMC, "$GPRMC,120000,V,5230.5000,N,00415.2500,W,3.5,270.0,150624,,");
  tLatLon remembered;
  tNMEAFixAssembly out;
  AssembleNMEAFix(slots.sentences, remembered, out);
  EXPECT_EQ(out.Fix.PositionValid, 0);
  EXPECT_DOUBLE_EQ(out.Fix.SpeedOverGround, 3.5);
  EXPECT_NEAR(DegreesOf(out.Fix.CourseOverGround), 270.0, 1e-9);
  EXPECT_NEAR(DegreesOf(out.Fix.Latitude), 52.5083333333, 1e-9);
  EXPECT_EQ(out.Fix.AltitudeValid, 0);  // no GSA said three-dimensional
}

TEST(NMEAInputTest, RMCCourseIsFoldedIntoATurnOrRefused) {
  struct tCase {
    const char* course;
    double degrees;
  };
  // A course beyond a turn out of range would overflow the course filter's
  // whole degrees: it is refused and the course stays as an empty field leaves it.
  const tCase cases[] = {
      {"45.6", 45.6},  {"360.0", 0.0}, {"370.5", 10.5}, {"-10.0", 350.0}, {"99999999999999999999999", 0.0},
      {"-720.0", 0.0}, {"", 0.0},      {"1e2", 0.0},    {"nan", 0.0}};
  for (const tCase& c : cases) {
    tSlots slots;
    slots.Set(kNMEAKindRMC,
              std::string("$GPRMC,120000,A,5230.5000,N,00415.2500,W,3.5,") + c.course + ",150624,,");
    tLatLon remembered;
    tNMEAFixAssembly out;
    AssembleNMEAFix(slots.sentences, remembered, out);
    EXPECT_NEAR(DegreesOf(out.Fix.CourseOverGround), c.degrees, 1e-9) << c.course;
  }
}

TEST(NMEAInputTest, PositionFallsBackToGGAThenToTheRememberedOne) {
  tLatLon remembered{Radians(10.0), Radians(20.0)};
  tNMEAFixAssembly out;
  tSlots slots;
  slots.Set(kNMEAKindRMC, "$GPRMC,120000,A,9130.0000,N,00415.2500,W,1.0,0.0,150624,,");
  slots.Set(kNMEAKindGGA, "$GPGGA,120000,1000.0000,S,02000.0000,E,1,05,1.0,,,,,,");
  AssembleNMEAFix(slots.sentences, remembered, out);
  EXPECT_NEAR(DegreesOf(out.Fix.Latitude), -10.0, 1e-12);
  EXPECT_EQ(out.Fix.PositionValid, 1);
  EXPECT_NEAR(DegreesOf(remembered.latitude), -10.0, 1e-12);

  // Neither usable: the remembered position with the flags cleared. A
  // longitude of 180° with minutes is not usable either.
  slots.Set(kNMEAKindGGA, "$GPGGA,120000,1000.0000,S,18000.5000,E,2,05,1.0,12.0,M,,,,");
  slots.Set(kNMEAKindGSA, "$GPGSA,A,3,,,,,,,,,,,,,2.0,1.0,1.0");
  AssembleNMEAFix(slots.sentences, remembered, out);
  EXPECT_EQ(out.Fix.PositionValid, 0);
  EXPECT_EQ(out.Fix.AltitudeValid, 0);
  EXPECT_EQ(out.Fix.Differential, 0);
  EXPECT_NEAR(DegreesOf(out.Fix.Latitude), -10.0, 1e-12);
  EXPECT_NEAR(DegreesOf(out.Fix.Longitude), 20.0, 1e-12);
}

TEST(NMEAInputTest, GSANumbersMakeSatellitesOnlyWithoutGSV) {
  tSlots slots;
  slots.Set(kNMEAKindGSA, "$GPGSA,A,3,07,,09,,,,,,,,,,2.0,1.0,1.0");
  tLatLon remembered;
  tNMEAFixAssembly out;
  AssembleNMEAFix(slots.sentences, remembered, out);
  EXPECT_EQ(out.Satellites[0].SatelliteNumber, 7);
  EXPECT_EQ(out.Satellites[0].UsedInSolution, 1);
  EXPECT_EQ(out.Satellites[0].Tracked, 1);
  EXPECT_EQ(out.Satellites[1].SatelliteNumber, 0);  // the empty field's place
  EXPECT_EQ(out.Satellites[2].SatelliteNumber, 9);
  EXPECT_EQ(out.SatelliteCount, 0);

  slots.Set(kNMEAKindGSV1, "$GPGSV,1,1,02,11,45,120,40,12,30,200,35");
  AssembleNMEAFix(slots.sentences, remembered, out);
  for (const tGPSSatellite& satellite : out.Satellites) {
    EXPECT_EQ(satellite.UsedInSolution, 0);
    EXPECT_NE(satellite.SatelliteNumber, 7);
  }
}

TEST(NMEAInputTest, SatelliteCountIsHeldToTheSatellitesStored) {
  // 14 in view over four messages: 13 are stored and counted.
  std::string groups[4];
  // Appended piece by piece: GCC 12 at -O3 sees a false overlap in
  // "literal" + std::string.
  for (int s = 1; s <= 14; ++s) {
    std::string& group = groups[(s - 1) / 4];
    group += ',';
    group += std::to_string(s);
    group += ",10,100,30";
  }
  tSlots slots;
  for (int m = 0; m < 4; ++m) {
    std::string sentence = "$GPGSV,4,";
    sentence += std::to_string(m + 1);
    sentence += ",14";
    sentence += groups[m];
    slots.Set(kNMEAKindGSV1 + m, sentence);
  }
  tLatLon remembered;
  tNMEAFixAssembly out;
  AssembleNMEAFix(slots.sentences, remembered, out);
  EXPECT_EQ(out.SatelliteCount, 13);
  EXPECT_EQ(out.SkyView[12].SatelliteNumber, 13);

  // A count that claims more than the sentences list.
  slots = tSlots();
  slots.Set(kNMEAKindGSV1, "$GPGSV,1,1,99,11,45,120,40,12,30,200,35");
  AssembleNMEAFix(slots.sentences, remembered, out);
  EXPECT_EQ(out.SatelliteCount, 2);

  // A missing message of the set: no satellites at all.
  slots = tSlots();
  slots.Set(kNMEAKindGSV1, "$GPGSV,2,1,05,01,45,120,40,02,30,200,35,03,10,300,30,04,5,10,");
  AssembleNMEAFix(slots.sentences, remembered, out);
  EXPECT_EQ(out.SatelliteCount, 0);
  EXPECT_EQ(out.SkyView[0].SatelliteNumber, 0);
}

TEST(NMEAInputTest, SBASSatelliteComesFromTheReceiversStatus) {
  tSlots slots;
  slots.Set(kNMEAKindGGA, "$GPGGA,120000,5230.5000,N,00415.2500,W,2,05,1.0,,,,,,");
  slots.Set(kNMEAKindGSV1, "$GPGSV,1,1,03,01,45,120,40,124,30,200,35,03,10,300,30");
  slots.sentences[kNMEAKindReceiverSBAS] = tString("$PSTMSBAS,1,0,124,30,200,38\r\n");
  tLatLon remembered;
  tNMEAFixAssembly out;
  AssembleNMEAFix(slots.sentences, remembered, out);
  EXPECT_EQ(out.SatelliteCount, 3);  // 3 in view, less the SBAS one, plus the appended one
  EXPECT_EQ(out.Satellites[1].SatelliteNumber, 3);
  EXPECT_EQ(out.Satellites[2].SatelliteNumber, 124);
  EXPECT_EQ(out.Satellites[2].SignalToNoiseRatio, 38);
  EXPECT_EQ(out.Satellites[2].Tracked, 1);  // the differential byte
  EXPECT_NEAR(DegreesOf(out.SkyView[2].Azimuth), 200.0, 1e-9);
}

// Without the receiver's status sentence nothing else reports SBAS
// satellites: an outside talker's GSV keeps them, in their place.
TEST(NMEAInputTest, SBASSatellitesOfAGSVWithoutTheReceiversStatusAreKept) {
  tSlots slots;
  slots.Set(kNMEAKindGGA, "$GPGGA,120000,5230.5000,N,00415.2500,W,2,05,1.0,,,,,,");
  slots.Set(kNMEAKindGSV1, "$GPGSV,2,1,05,01,45,120,40,133,30,200,35,03,10,300,30,120,5,90,20");
  slots.Set(kNMEAKindGSV1 + 1, "$GPGSV,2,2,05,07,60,45,44");
  slots.Set(kNMEAKindGSA, "$GPGSA,A,3,01,133,03,,,,,,,,,,1.8,1.0,1.5");
  tLatLon remembered;
  tNMEAFixAssembly out;
  AssembleNMEAFix(slots.sentences, remembered, out);
  EXPECT_EQ(out.SatelliteCount, 5);
  const int16_t numbers[] = {1, 133, 3, 120, 7};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(out.Satellites[i].SatelliteNumber, numbers[i]) << i;
    EXPECT_EQ(out.SkyView[i].SatelliteNumber, numbers[i]) << i;
  }
  EXPECT_EQ(out.Satellites[1].SignalToNoiseRatio, 35);
  EXPECT_NEAR(DegreesOf(out.SkyView[1].Elevation), 30.0, 1e-9);
  EXPECT_EQ(out.Satellites[1].UsedInSolution, 1);  // GSA lists it
  EXPECT_EQ(out.Satellites[3].UsedInSolution, 0);
}

// Satellites with a field out of range are refused as a position that is
// no position is: not stored, not counted, and so never written back out
// in the unit's own GSV and GSA.
TEST(NMEAInputTest, JunkSatelliteFieldsAreRefusedAndNotWrittenBack) {
  tSlots slots;
  slots.Set(kNMEAKindRMC, "$GPRMC,120000,A,5230.5000,N,00415.2500,W,1.0,0.0,150624,,");
  slots.Set(kNMEAKindGSV1, "$GPGSV,2,1,07,-1,1,0,,07,45,120,40,-5,,1,,0,91,361,");
  slots.Set(kNMEAKindGSV1 + 1, "$GPGSV,2,2,07,-31073,45,90,,09,91,10,30,11,10,200,35");
  slots.Set(kNMEAKindGSA, "$GPGSA,A,3,07,-5,0,11,-31073,,,,,,,,1.8,1.0,1.5");
  tLatLon remembered;
  tNMEAFixAssembly out;
  AssembleNMEAFix(slots.sentences, remembered, out);
  EXPECT_EQ(out.SatelliteCount, 2);
  EXPECT_EQ(out.SkyView[0].SatelliteNumber, 7);
  EXPECT_EQ(out.SkyView[1].SatelliteNumber, 11);
  EXPECT_EQ(out.SkyView[2].SatelliteNumber, 0);

  tString gsv[kGSVSentenceCount];
  BuildGPGSV(out.SatelliteCount, out.Satellites, out.SkyView, gsv);
  EXPECT_EQ(Text(gsv[0]), "$GPGSV,1,1,2,7,45,120,40,11,10,200,35");
  EXPECT_TRUE(gsv[1].IsEmpty());
  tString gsa;
  BuildGPGSA(out.Fix, out.Satellites, out.Dops, gsa);
  EXPECT_EQ(Text(gsa), "$GPGSA,A,2,7,11,,,,,,,,,,,1.80,1.00,1.50");

  // Without satellites in view the GSA numbers make the list: a number out
  // of range leaves its place empty, as an empty field does.
  slots.sentences[kNMEAKindGSV1].Clear();
  slots.sentences[kNMEAKindGSV1 + 1].Clear();
  slots.Set(kNMEAKindGSA, "$GPGSA,A,3,99,-5,0,1000,nan,12,,,,,,,1.8,1.0,1.5");
  AssembleNMEAFix(slots.sentences, remembered, out);
  BuildGPGSA(out.Fix, out.Satellites, out.Dops, gsa);
  EXPECT_EQ(Text(gsa), "$GPGSA,A,2,99,,,,,12,,,,,,,1.80,1.00,1.50");

  // The receiver's SBAS status, its fields out of range: no satellite.
  slots.sentences[kNMEAKindGSA].Clear();
  for (const char* status : {"$PSTMSBAS,1,0,-124,30,200,38\r\n", "$PSTMSBAS,1,0,124,91,200,38\r\n",
                             "$PSTMSBAS,1,0,124,30,200,100\r\n"}) {
    slots.sentences[kNMEAKindReceiverSBAS] = tString(status);
    AssembleNMEAFix(slots.sentences, remembered, out);
    EXPECT_EQ(out.SatelliteCount, 0) << status;
    EXPECT_EQ(out.Satellites[0].SatelliteNumber, 0) << status;
  }
}

// A time of day or a date the calendar does not have is refused, and with
// it the fix's date: an undated fix neither sets nor slews the clock, where
// hour 25 would have carried it into the next day and year 2099 wrapped it
// back to 2000.
TEST(NMEAInputTest, AnImpossibleTimeOrDateLeavesTheFixUndated) {
  struct tCase {
    const char *time, *date;
    bool dated;
    int16_t hour;  // of the fix time
  };
  const tCase cases[] = {
      {"123456", "150624", true, 12},  {"256161", "150624", false, 0}, {"123456", "999999", false, 12},
      {"123456", "310299", false, 12}, {"", "150624", false, 0},       {"123456", "", false, 12},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.time) + " " + c.date);
    tSlots slots;
    slots.Set(kNMEAKindRMC,
              std::string("$GPRMC,") + c.time + ",A,5230.5000,N,00415.2500,W,1.0,0.0," + c.date + ",,");
    tLatLon remembered;
    tNMEAFixAssembly out;
    AssembleNMEAFix(slots.sentences, remembered, out);
    EXPECT_EQ(out.FixTime.Year, c.dated ? 2024 : 2000);
    EXPECT_EQ(out.FixTime.Day, c.dated ? 15 : 1);
    EXPECT_EQ(out.FixTime.Hour, c.hour);
    EXPECT_EQ(out.Fix.PositionValid, 1);  // the rest of the sentence stands
  }
}

// GGA's altitude is the antenna's height above mean sea level, which the
// fix keeps; numbers that are not finite, or absurd, are refused as empty
// fields are.
TEST(NMEAInputTest, GGAAltitudeAndDilutionsOutOfRangeAreRefused) {
  struct tCase {
    const char *hdop, *altitude, *separation;
    bool altitudePresent;
    double metres;
    float horizontalDilution;
    const char* written;  // HDOP and altitude in the unit's own GGA
  };
  const tCase cases[] = {
      {"0.9", "10.0", "50.0", true, 10.0, 0.9f, ",0.90,10,M,"},
      {"0.9", "10.0", "-30.5", true, 10.0, 0.9f, ",0.90,10,M,"},
      {"0.9", "-12.4", "", true, -12.4, 0.9f, ",0.90,-12,M,"},
      {"99.99", "99999", "", true, 99999.0, 99.99f, ",99.99,99999,M,"},
      {"nan", "1e308", "", false, 0.0, 0.0f, ",,0,M,"},
      {"inf", "inf", "", false, 0.0, 0.0f, ",,0,M,"},
      {"-1.0", "nan", "", false, 0.0, 0.0f, ",,0,M,"},
      {"100.0", "100000", "", false, 0.0, 0.0f, ",,0,M,"},
      {"1e2", "-1001", "", false, 0.0, 0.0f, ",,0,M,"},
      {"", "", "50.0", false, 0.0, 0.0f, ",,0,M,"},
      {".9", "-.6", "", true, -0.6, 0.9f, ",0.90,-1,M,"},  // no digit before the point
      // Longer than the number reader reads: it would take the leading zeros.
      {"000000000000000000000001.0", "0000000000000000000000012.5", "", false, 0.0, 0.0f, ",,0,M,"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.hdop) + " " + c.altitude + " " + c.separation);
    tSlots slots;
    slots.Set(kNMEAKindRMC, "$GPRMC,120000,A,5230.5000,N,00415.2500,W,1.0,0.0,150624,,");
    slots.Set(kNMEAKindGGA, std::string("$GPGGA,120000,5230.5000,N,00415.2500,W,1,09,") + c.hdop + "," +
                                c.altitude + ",M," + c.separation + ",M,,");
    slots.Set(kNMEAKindGSA, "$GPGSA,A,3,,,,,,,,,,,,,,,");
    tLatLon remembered;
    tNMEAFixAssembly out;
    AssembleNMEAFix(slots.sentences, remembered, out);
    EXPECT_EQ(out.Fix.AltitudeValid, c.altitudePresent ? 1 : 0);
    EXPECT_NEAR(out.Fix.Altitude, c.metres * kFeet, 1e-6);
    EXPECT_FLOAT_EQ(out.Dops.HorizontalDilution, c.horizontalDilution);
    tString gga;
    BuildGPGGA(out.Fix, out.FixTime, out.Satellites, out.SatellitesUsed, out.Dops, 0, 0, gga);
    EXPECT_NE(Text(gga).find(c.written), std::string::npos) << Text(gga);
  }
  // The dilutions of GSA likewise keep what GGA gave.
  tSlots slots;
  slots.Set(kNMEAKindGGA, "$GPGGA,120000,5230.5000,N,00415.2500,W,1,09,0.9,10.0,M,,,,");
  slots.Set(kNMEAKindGSA, "$GPGSA,A,3,,,,,,,,,,,,,nan,-2.0,1e5");
  tLatLon remembered;
  tNMEAFixAssembly out;
  AssembleNMEAFix(slots.sentences, remembered, out);
  EXPECT_FLOAT_EQ(out.Dops.PositionDilution, 0.0f);
  EXPECT_FLOAT_EQ(out.Dops.HorizontalDilution, 0.9f);
  EXPECT_FLOAT_EQ(out.Dops.VerticalDilution, 0.0f);
  // With the position dilution refused, the horizontal one gives the
  // estimated error, as with no GSA at all (five times it, not differential).
  EXPECT_NEAR(out.EstimatedError, 0.9 * 5.0, 1e-6);
}

TEST(NMEAInputTest, ReceiverVersionIsCutAsTheReceiverDoes) {
  const std::pair<std::string, std::string> cases[] = {
      {"APPVER_1.2", "APPVER_1.2"},
      {"A B", "A B"},              // one blank: whole
      {"A B C", "A"},              // two blanks: cut before the first
      {"A B C D", "A B C D"},      // three blanks: whole
      {"A B C D E F", "A B C D"},  // cut before the fourth
      {"V1 ARM X Y", "V1 Y"},      // " ARM " and the character after it go
      {"V1 ARM ", "V1"},           // nothing follows: nothing goes; two blanks
  };
  for (const auto& [field, expected] : cases) {
    tSlots slots;
    slots.sentences[kNMEAKindReceiverVersion] = tString(("$PSTMVER," + field + "\r\n").c_str());
    tLatLon remembered;
    tNMEAFixAssembly out;
    AssembleNMEAFix(slots.sentences, remembered, out);
    EXPECT_EQ(Text(out.ReceiverVersion), expected) << field;
  }
}

TEST(NMEAInputTest, ExpiredSlotsAreEmptied) {
  tString sentences[kNMEASlotCount];
  uint32_t expiry[kNMEASlotCount] = {};
  sentences[0] = tString("a");
  sentences[1] = tString("b");
  sentences[2] = tString("c");
  expiry[0] = 0xFFFFFF00u;  // due before the count wrapped
  expiry[1] = 100;
  expiry[2] = 101;
  ExpireNMEASentences(sentences, expiry, 100);
  EXPECT_TRUE(sentences[0].IsEmpty());
  EXPECT_TRUE(sentences[1].IsEmpty());
  EXPECT_FALSE(sentences[2].IsEmpty());
}

}  // namespace
