#include "gps/NMEAOutput.h"

#include <gtest/gtest.h>

#include <string>

#include "NMEATestSupport.h"
#include "gps/CourseLine.h"
#include "kernel/DateTime.h"

namespace {

tDateTime Time() {
  tDateTime time;
  time.Year = 2024;
  time.Month = 6;
  time.Day = 15;
  time.Hour = 12;
  time.Minute = 34;
  time.Second = 56;
  return time;
}

tGPSFix Fix() {
  tGPSFix fix;
  fix.Valid = 1;
  fix.PositionValid = 1;
  fix.AltitudeValid = 1;
  fix.Latitude = Radians(52.0 + 30.5 / 60.0);
  fix.Longitude = -Radians(4.0 + 15.25 / 60.0);
  fix.SpeedOverGround = 12.34;
  fix.CourseOverGround = Radians(45.67);
  fix.Altitude = 100.0;
  return fix;
}

tNMEANavigation Navigation() {
  tNMEANavigation navigation;
  navigation.Fix = Fix();
  navigation.Navigating = 1;
  navigation.DistanceToDestination = 5.0;
  navigation.BearingToDestination = Radians(95.0);
  navigation.LegCourseAbeam = Radians(90.0);
  navigation.CrossTrackError = 0.123;
  navigation.VelocityMadeGood = -1.5;
  return navigation;
}

// The navigation a course line gives: its cross-track error, the leg's
// course abeam and what is left to the destination.
tNMEANavigation NavigationAlong(const tCourseLine& line) {
  tNMEANavigation navigation = Navigation();
  navigation.CrossTrackError = line.CrossTrack;
  navigation.LegCourseAbeam = line.TrackAtAbeam;
  navigation.BearingToDestination = line.BearingToDestination;
  navigation.DistanceToDestination = line.DistanceToGo;
  return navigation;
}

template <class F>
std::string Field(F format, double value) {
  tString out("junk");
  format(value, out);
  return Text(out);
}

TEST(NMEAOutputTest, FieldFormatters) {
  EXPECT_EQ(Field([](double v, tString& out) { FormatLatLonFields(v, 0.0, out); }, Radians(-0.00000001)),
            "0000.0000,N,00000.0000,E");
  EXPECT_EQ(
      Field([](double v, tString& out) { FormatLatLonFields(v, v, out); }, -Radians(12.0 + 3.4567 / 60.0)),
      "1203.4567,S,01203.4567,W");
  EXPECT_EQ(Field(FormatBearingField, Radians(359.96)), "360.0");
  EXPECT_EQ(Field(FormatBearingField, Radians(-10.0)), "350.0");
  EXPECT_EQ(Field(FormatBearingField, Radians(365.0)), "5.0");
  EXPECT_EQ(Field(FormatBearingField, 0.0), "0.0");
  EXPECT_EQ(Field(FormatCrossTrackField, 12.345), "9.99,L");
  EXPECT_EQ(Field(FormatCrossTrackField, -0.004), "0.00,R");
  EXPECT_EQ(Field(FormatCrossTrackField, -0.5), "0.50,R");
  EXPECT_EQ(Field(FormatDistanceField, 1234.5), "999.99");
  EXPECT_EQ(Field(FormatDistanceField, 0.005), "0.01");
  EXPECT_EQ(Field(FormatSpeedField, 1000.0), "999.9");
  EXPECT_EQ(Field(FormatSpeedField, 0.04), "0.0");
  EXPECT_EQ(Field(FormatSignedSpeedField, -1000.0), "-999.9");
  EXPECT_EQ(Field(FormatSignedSpeedField, -0.04), "0.0");
  EXPECT_EQ(Field(FormatSignedSpeedField, -1.25), "-1.3");
  EXPECT_EQ(Field([](double v, tString& out) { FormatDopField(static_cast<float>(v), out); }, 150.0),
            "99.99");
  EXPECT_EQ(Field(FormatAltitudeField, 1e9), "99999");
  EXPECT_EQ(Field(FormatAltitudeField, -100.0), "-30");
  tString out;
  FormatTimeField(Time(), out);
  EXPECT_EQ(Text(out), "123456");
  FormatDateField(Time(), out);
  EXPECT_EQ(Text(out), "150624");
}

TEST(NMEAOutputTest, PositionSentences) {
  tGPSFix fix = Fix();
  tString out;
  BuildGPRMC(fix, Time(), Radians(-1.23), out);
  EXPECT_EQ(Text(out), "$GPRMC,123456,A,5230.5000,N,00415.2500,W,12.3,45.7,150624,1.2,W");
  BuildGPGLL(fix, Time(), out);
  EXPECT_EQ(Text(out), "$GPGLL,5230.5000,N,00415.2500,W,123456,A");

  tGPSSatellite satellites[kGPSSatelliteCount] = {};
  for (const int i : {0, 2, 5}) {
    satellites[i].UsedInSolution = 1;
    satellites[i].SatelliteNumber = static_cast<int16_t>(i + 1);
  }
  satellites[1].SatelliteNumber = 2;  // tracked but not used
  tGPSDops dops;
  dops.PositionDilution = 2.5f;
  dops.HorizontalDilution = 1.25f;
  dops.VerticalDilution = 1.6f;
  BuildGPGGA(fix, Time(), satellites, 0, dops, 7, 42, out);
  EXPECT_EQ(Text(out), "$GPGGA,123456,5230.5000,N,00415.2500,W,1,3,1.25,30,M,,,,");
  fix.Differential = 1;
  BuildGPGGA(fix, Time(), satellites, 0, dops, 7, 42, out);
  EXPECT_EQ(Text(out), "$GPGGA,123456,5230.5000,N,00415.2500,W,2,3,1.25,30,M,,,7,42");
  BuildGPGSA(fix, satellites, dops, out);
  EXPECT_EQ(Text(out), "$GPGSA,A,3,1,,3,,,6,,,,,,,2.50,1.25,1.60");
  // Dilutions the unit was never given (or refused) go out as empty fields.
  fix.Differential = 0;
  BuildGPGGA(fix, Time(), satellites, 0, tGPSDops{}, 7, 42, out);
  EXPECT_EQ(Text(out), "$GPGGA,123456,5230.5000,N,00415.2500,W,1,3,,30,M,,,,");
  BuildGPGSA(fix, satellites, tGPSDops{}, out);
  EXPECT_EQ(Text(out), "$GPGSA,A,3,1,,3,,,6,,,,,,,,,");
  // A fix whose source flagged no satellite takes the count it gave; with
  // none given the field stays empty: a fix is never made of no satellites.
  const tGPSSatellite unflagged[kGPSSatelliteCount] = {};
  BuildGPGGA(fix, Time(), unflagged, 11, tGPSDops{}, 7, 42, out);
  EXPECT_EQ(Text(out), "$GPGGA,123456,5230.5000,N,00415.2500,W,1,11,,30,M,,,,");
  BuildGPGGA(fix, Time(), unflagged, 0, tGPSDops{}, 7, 42, out);
  EXPECT_EQ(Text(out), "$GPGGA,123456,5230.5000,N,00415.2500,W,1,,,30,M,,,,");

  // A position that is not valid keeps its digits.
  fix.PositionValid = 0;
  BuildGPRMC(fix, Time(), 0.0, out);
  EXPECT_EQ(Text(out), "$GPRMC,123456,V,5230.5000,N,00415.2500,W,12.3,45.7,150624,0.0,E");
  BuildGPGGA(fix, Time(), satellites, 0, dops, 7, 42, out);
  EXPECT_EQ(Text(out).substr(0, 41), "$GPGGA,123456,5230.5000,N,00415.2500,W,0,");
  BuildGPGSA(fix, satellites, dops, out);
  EXPECT_EQ(Text(out).substr(0, 11), "$GPGSA,A,1,");
  BuildGPGLL(fix, Time(), out);
  EXPECT_EQ(Text(out), "$GPGLL,5230.5000,N,00415.2500,W,123456,V");
}

TEST(NMEAOutputTest, SatellitesInView) {
  tGPSSatellite satellites[kGPSSatelliteCount] = {};
  tGPSSatelliteTrack sky[kGPSSatelliteCount] = {};
  const double tracks[5][3] = {{1, 120, 45}, {2, -10, 0}, {3, 300, 10}, {4, 10, 5}, {5, 90, 60}};
  for (int i = 0; i < 5; ++i) {
    sky[i].SatelliteNumber = static_cast<int16_t>(tracks[i][0]);
    sky[i].Azimuth = Radians(tracks[i][1]);
    sky[i].Elevation = Radians(tracks[i][2]);
  }
  const int16_t snr[4] = {40, 35, 30, 0};
  for (int i = 0; i < 4; ++i) {
    satellites[i].SatelliteNumber = static_cast<int16_t>(i + 1);
    satellites[i].SignalToNoiseRatio = snr[i];
    satellites[i].Tracked = i == 2 ? 0 : 1;
  }
  tString out[kGSVSentenceCount];
  BuildGPGSV(5, satellites, sky, out);
  EXPECT_EQ(Text(out[0]), "$GPGSV,2,1,5,1,45,120,40,2,,350,35,3,10,300,,4,5,10,0");
  EXPECT_EQ(Text(out[1]), "$GPGSV,2,2,5,5,60,90,");
  EXPECT_TRUE(out[2].IsEmpty());
  EXPECT_TRUE(out[3].IsEmpty());

  BuildGPGSV(0, satellites, sky, out);
  EXPECT_EQ(Text(out[0]), "$GPGSV,1,1,0");
  EXPECT_TRUE(out[1].IsEmpty());

  for (int i = 0; i < kGPSSatelliteCount; ++i) sky[i].SatelliteNumber = static_cast<int16_t>(i + 1);
  BuildGPGSV(13, satellites, sky, out);
  const std::string thirteen[4] = {Text(out[0]), Text(out[1]), Text(out[2]), Text(out[3])};
  EXPECT_EQ(thirteen[3].substr(0, 17), "$GPGSV,4,4,13,13,");
  EXPECT_EQ(thirteen[3].find(",13,", 17), std::string::npos);  // one group
  // A count from outside beyond the 13 held: the same four sentences.
  BuildGPGSV(99, satellites, sky, out);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(out[i]), thirteen[i]) << i;
}

TEST(NMEAOutputTest, NavigationSentences) {
  tNMEANavigation navigation = Navigation();
  const tString home("HOME");
  tString out;
  BuildGPAPB(navigation, home, false, false, 2, out);
  // 0.123 nm right of the leg: back toward it at atan(0.123), 7.0°.
  EXPECT_EQ(Text(out), "$GPAPB,A,A,0.12,L,N,V,V,90.0,T,3,95.0,T,83.0,T,A");
  navigation.Fix.Simulated = 1;
  navigation.CrossTrackError = -6.0;  // off by more than the distance: steer for the destination
  BuildGPAPB(navigation, home, true, true, -1, out);
  EXPECT_EQ(Text(out), "$GPAPB,V,V,6.00,R,N,A,A,90.0,T,HOME,95.0,T,95.0,T,S");

  navigation = Navigation();
  navigation.Fix.Differential = 1;
  BuildGPRMB(navigation, false, false, 1, 2, Radians(51.0), Radians(-2.0), out);
  EXPECT_EQ(Text(out), "$GPRMB,A,0.12,L,2,3,5100.0000,N,00200.0000,W,5.00,95.0,-1.5,V");
  BuildGPRMB(navigation, false, true, -1, -1, Radians(51.0), Radians(-2.0), out);
  EXPECT_EQ(Text(out), "$GPRMB,A,0.12,L,,,5100.0000,N,00200.0000,W,5.00,95.0,-1.5,A");
  BuildGPBWC(navigation, Time(), {Radians(51.0), Radians(-2.0)}, home, 2, out);
  EXPECT_EQ(Text(out), "$GPBWC,123456,5100.0000,N,00200.0000,W,95.0,T,,M,5.00,N,3,D");
  navigation.Fix.PositionValid = 0;
  BuildGPBWC(navigation, Time(), {Radians(51.0), Radians(-2.0)}, home, -1, out);
  EXPECT_EQ(Text(out), "$GPBWC,123456,5100.0000,N,00200.0000,W,95.0,T,,M,5.00,N,HOME,N");

  navigation.Navigating = 0;
  BuildGPAPB(navigation, home, false, false, 2, out);
  EXPECT_EQ(Text(out), "$GPAPB,,,,,,,,,,,,,,");
  BuildGPRMB(navigation, false, false, 1, 2, 0.0, 0.0, out);
  EXPECT_EQ(Text(out), "$GPRMB,,,,,,,,,,,,,");
  BuildGPBWC(navigation, Time(), {}, home, 2, out);
  EXPECT_TRUE(out.IsEmpty());
}

// RMC takes the variation as the unit keeps it, any angle east positive,
// and writes one magnitude of at most 180 degrees with its letter.
TEST(NMEAOutputTest, RmcWritesTheVariationFoldedWithItsLetter) {
  const std::pair<double, std::string> cases[] = {
      {2.8, "2.8,E"},     {-2.8, "2.8,W"},     {357.2, "2.8,W"},   {-357.2, "2.8,E"},
      {182.0, "178.0,W"}, {-190.0, "170.0,E"}, {540.0, "180.0,E"}, {0.0, "0.0,E"},
  };
  for (const auto& [degrees, field] : cases) {
    tString out;
    BuildGPRMC(Fix(), Time(), Radians(degrees), out);
    EXPECT_EQ(Text(out), "$GPRMC,123456,A,5230.5000,N,00415.2500,W,12.3,45.7,150624," + field) << degrees;
  }
}

// The cross-track error of a real leg: the letter says which way to steer
// back to the leg, and APB's heading to steer turns that way from the leg's
// course.
TEST(NMEAOutputTest, CrossTrackLetterAndHeadingToSteerTurnBackToTheLeg) {
  struct tCase {
    double latitude;  // of the boat, degrees; the leg runs due east along the equator
    std::string letter, steer;
  };
  const tCase cases[] = {{0.1, "R", "135.0"}, {-0.1, "L", "45.0"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.latitude);
    tCourseLine line;
    line.SetAndComputeBearing(0.0, 0.0, 0.0, Radians(1.0));
    line.Position = {Radians(c.latitude), Radians(0.5)};
    line.Course = Radians(90.0);
    line.Update();
    line.Update();
    const tNMEANavigation navigation = NavigationAlong(line);
    tString out;
    BuildGPRMB(navigation, false, false, 1, 2, 0.0, Radians(1.0), out);
    EXPECT_EQ(Text(out).substr(0, 16), "$GPRMB,A,6.00," + c.letter + ",") << Text(out);
    BuildGPAPB(navigation, tString("B"), false, false, 2, out);
    EXPECT_NE(Text(out).find(",6.00," + c.letter + ",N,"), std::string::npos) << Text(out);
    EXPECT_NE(Text(out).find(",T," + c.steer + ",T,A"), std::string::npos) << Text(out);
  }
}

// The heading to steer closes on the leg at an angle that grows with the
// cross-track error, up to 45° from a mile off; a boat on the leg steers
// the leg, wherever it heads (here with its destination dead astern).
TEST(NMEAOutputTest, HeadingToSteerClosesOnTheLegByTheCrossTrackError) {
  struct tCase {
    double longitude;  // of the boat, degrees; the leg runs due north along the meridian
    std::string crossTrack, steer;
  };
  const tCase cases[] = {
      {0.0, "0.00,L", "0.0"},           // on the leg
      {0.1 / 60.0, "0.10,L", "354.3"},  // 0.1 nm east: atan(0.1) back west
      {-0.5 / 60.0, "0.50,R", "26.6"},  // 0.5 nm west
      {1.0 / 60.0, "1.00,L", "315.0"},  // a mile east: 45°
      {3.0 / 60.0, "3.00,L", "315.0"},  // held at 45°
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.longitude);
    tCourseLine line;
    line.SetAndComputeBearing(0.0, 0.0, Radians(1.0), 0.0);
    line.Position = {Radians(0.5), Radians(c.longitude)};
    line.Course = Radians(180.0);  // away from the destination
    line.Update();
    line.Update();
    const tNMEANavigation navigation = NavigationAlong(line);
    tString out;
    BuildGPAPB(navigation, tString("002"), false, false, -1, out);
    const std::string text = Text(out);
    EXPECT_EQ(text.rfind("$GPAPB,A,A," + c.crossTrack + ",N,V,V,", 0), 0u) << text;
    EXPECT_NE(text.find(",T,002,"), std::string::npos) << text;
    const std::string tail = "," + c.steer + ",T,A";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  }
}

TEST(NMEAOutputTest, SounderSentences) {
  const std::pair<std::string, std::string> cases[] = {
      {"VLW 12.39", "$SDVLW,12.3,N,12.3,N"}, {"VHW valid", "$SDVHW,,T,,M,5.0,N,9.2,K"},
      {"VHW invalid", "$SDVHW,,T,,M,,N,,K"}, {"MTW invalid", "$SDMTW,,C"},
      {"MTW -1.58", "$SDMTW,-1.5,C"},        {"DBT valid", "$SDDBT,10.0,f,3.0,M,1.6,F"},
      {"DBT invalid", "$SDDBT,,,,,,"},       {"DPT valid", "$SDDPT,3.0,-0.3"},
      {"DPT invalid", "$SDDPT,,"},
  };
  tString out[9];
  BuildSDVLW(12.39, out[0]);
  BuildSDVHW(true, 5.0, out[1]);
  BuildSDVHW(false, 5.0, out[2]);
  BuildSDMTW(false, 20.0, out[3]);
  BuildSDMTW(true, -1.58, out[4]);
  BuildSDDBT(true, 10.0, out[5]);
  BuildSDDBT(false, 10.0, out[6]);
  BuildSDDPT(true, 10.0, -1.0, out[7]);
  BuildSDDPT(false, 10.0, 0.0, out[8]);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Text(out[i]), cases[i].second) << cases[i].first;
}

TEST(NMEAOutputTest, ReceiverCorrectionSentence) {
  const uint8_t bytes[] = {0, 127, 255};
  tString out;
  BuildPSRF108(3, bytes, out);
  EXPECT_EQ(Text(out), "$PSRF108,3,0,127,255");
  FinishNMEASentence(out);
  EXPECT_TRUE(ValidateNMEASentence(out));
}

}  // namespace
