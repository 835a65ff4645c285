#include "gps/NMEADecoders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "NMEATestSupport.h"
#include "gps/Positions.h"
#include "kernel/DateTime.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

tDateTime Now() {
  tDateTime now;
  now.Year = 2024;
  now.Month = 6;
  now.Day = 15;
  now.Hour = 9;
  now.Minute = 8;
  now.Second = 7;
  return now;
}

tMercatorPoint Mercator(double latitude, double longitude) {
  return LatLonToMercator({Radians(latitude), Radians(longitude)});
}

// A DSC call from 211111111 with the given category, nature, position,
// time and expansion indicator.
tString DSC(const std::string& category, const std::string& nature, const std::string& position,
            const std::string& time, const std::string& expansion, const std::string& address = "211111111") {
  return Sentence("$CDDSC,20," + address + "," + category + "," + nature + ",00," + position + "," + time +
                  ",,,S," + expansion);
}

TEST(NMEADecodersTest, DSCCallBecomesAWaypoint) {
  tWaypointRecord record;
  EXPECT_EQ(DecodeDSC(record, DSC("12", "10", "1453012345", "1234", "E"), Now()), kDSCExpansionFollows);
  EXPECT_EQ(Text(record.Name), "211111111");
  EXPECT_EQ(record.Symbol, kDSCDistressSymbol);
  EXPECT_EQ(record.Kind, 0);
  EXPECT_EQ(record.Elevation, 0);
  EXPECT_EQ(record.Depth, 99999.0f);
  EXPECT_EQ(Text(record.Comment), "Man Over Board");
  // Quadrant 1: north-west; 45°30' N 123°45' W.
  EXPECT_EQ(record.Position, Mercator(45.5, -123.75));
  tDateTime created = Now();
  created.Hour = 12;
  created.Minute = 34;
  created.Second = 0;
  EXPECT_EQ(record.CreationTime, created.ToSeconds());

  tWaypointRecord other;
  EXPECT_EQ(DecodeDSC(other, DSC("16", "99", "2100002000", "1234", ""), Now()), kDSCComplete);
  EXPECT_EQ(other.Symbol, kDSCCallSymbol);
  EXPECT_EQ(Text(other.Comment), "Undesignated distress");
  EXPECT_EQ(other.Position, Mercator(-10.0, 20.0));  // quadrant 2: south-east
}

TEST(NMEADecodersTest, DSCPositionLimits) {
  struct tCase {
    std::string position;
    eDSCResult result;
  };
  const tCase cases[] = {
      {"0453012345", kDSCComplete}, {"0456112345", kDSCInvalid},  // latitude minutes 61
      {"0456012345", kDSCComplete},                               // 60 is accepted
      {"0903012345", kDSCInvalid},                                // 90° of latitude
      {"0453018100", kDSCInvalid},                                // 181° of longitude
      {"0453018000", kDSCComplete}, {"0453018001", kDSCInvalid},  // 180° takes no minutes
      {"0453012361", kDSCInvalid},
  };
  for (const tCase& c : cases) {
    tWaypointRecord record;
    EXPECT_EQ(DecodeDSC(record, DSC("12", "10", c.position, "1234", ""), Now()), c.result) << c.position;
  }
  // Without an address the call is dropped.
  tWaypointRecord record;
  EXPECT_EQ(DecodeDSC(record, DSC("12", "10", "0453012345", "1234", "", ""), Now()), kDSCInvalid);
  // A 12-character position leaves the record where the caller put it.
  record.Position = {77, 88};
  EXPECT_EQ(DecodeDSC(record, DSC("12", "10", "045301234500", "1234", ""), Now()), kDSCComplete);
  EXPECT_EQ(record.Position, (tMercatorPoint{77, 88}));
}

TEST(NMEADecodersTest, DSEExpansionCompletesThePendingCall) {
  tWaypointRecord pending;
  ASSERT_EQ(DecodeDSC(pending, DSC("12", "10", "0453012345", "1234", "E"), Now()), kDSCExpansionFollows);
  EXPECT_EQ(DecodeDSE(pending, Sentence("$CDDSE,1,1,A,299999999,02,0125")), kDSENotThisCall);
  EXPECT_EQ(Text(pending.Comment), "Man Over Board");

  EXPECT_EQ(DecodeDSE(pending, Sentence("$CDDSE,2,1,A,211111111,02,0125,03,2705")), kDSEMoreFollow);
  EXPECT_EQ(DecodeDSE(pending, Sentence("$CDDSE,2,2,A,211111111,06,12,04,1231141435,05,1")), kDSEComplete);
  EXPECT_EQ(Text(pending.Comment),
            "Man Over Board\nVessel Speed:  012 Knots\nVessel Course(true):  270 Degs\n"
            "Number of People on vessel:  12\nBuddy");
  EXPECT_EQ(pending.Symbol, kDSCBuddySymbol);

  // An empty speed field has no character to lose.
  tWaypointRecord empty;
  empty.Name = tString("211111111");
  EXPECT_EQ(DecodeDSE(empty, Sentence("$CDDSE,1,1,A,211111111,02,,03,")), kDSEComplete);
  EXPECT_EQ(Text(empty.Comment), "\nVessel Speed:   Knots\nVessel Course(true):   Degs");
}

TEST(NMEADecodersTest, DSEPositionGainsResolutionAwayFromTheAxes) {
  tWaypointRecord pending;
  ASSERT_EQ(DecodeDSC(pending, DSC("12", "10", "1453012345", "1234", "E"), Now()), kDSCExpansionFollows);
  EXPECT_EQ(DecodeDSE(pending, Sentence("$CDDSE,1,1,A,211111111,00,50002500")), kDSEComplete);
  const tLatLon position = MercatorToLatLon(pending.Position);
  EXPECT_NEAR(DegreesOf(position.latitude), 45.5 + 0.5 / 60.0, 2e-5);
  EXPECT_NEAR(DegreesOf(position.longitude), -(123.75 + 0.25 / 60.0), 2e-5);
}

TEST(NMEADecodersTest, WPLWaypoints) {
  tWaypointRecord record;
  EXPECT_FALSE(DecodeWPL(record, Sentence("$GPWPL,5230.5000,N,00415.2500,W,HOME"), Now()));
  EXPECT_EQ(Text(record.Name), "HOME");
  EXPECT_EQ(record.Position, Mercator(52.0 + 30.5 / 60.0, -(4.0 + 15.25 / 60.0)));
  EXPECT_EQ(record.Symbol, kWPLSymbol);
  EXPECT_EQ(record.CreationTime, Now().ToSeconds());
  EXPECT_EQ(record.Depth, 99999.0f);

  const char* refused[] = {
      "$GPWPL,0000.0000,N,00000.0000,E,ZERO",     // exactly 0° 0°
      "$GPWPL,9000.0000,N,00415.2500,W,POLE",     // 90°
      "$GPWPL,5230.5000,N,18030.0000,W,FAR",      // past 180°
      "$GPWPL,5260.5000,N,00415.2500,W,MINUTES",  // 60.5 minutes
      "$GPWPL,5230.5000,X,00415.2500,W,LETTER",  "$GPWPL,523,N,00415.2500,W,SHORT",
  };
  for (const char* body : refused) EXPECT_TRUE(DecodeWPL(record, Sentence(body), Now())) << body;
}

TEST(NMEADecodersTest, TimeAndDateFields) {
  tDateTime time;
  DecodeNMEATime(tString("235959.6"), time);
  EXPECT_EQ(time.Hour, 23);
  EXPECT_EQ(time.Minute, 59);
  EXPECT_EQ(time.Second, 60);
  DecodeNMEATime(tString("12345"), time);  // too short: unchanged
  EXPECT_EQ(time.Hour, 23);
  DecodeNMEADate(tString("290224"), time);
  EXPECT_EQ(time.Day, 29);
  EXPECT_EQ(time.Month, 2);
  EXPECT_EQ(time.Year, 2024);
  DecodeNMEADate(tString("2902241"), time);  // not six characters: unchanged
  EXPECT_EQ(time.Day, 29);
}

TEST(NMEADecodersTest, Headings) {
  struct tCase {
    std::string body;
    float degrees;
    bool valid;
  };
  const tCase cases[] = {
      {"$HCHDG,100.5,2.0,E,3.0,W", 102.5f, true},
      {"$HCHDG,100.5,2.0,w,,", 98.5f, true},
      {"$HCHDG,100.5,2.0,,3.0,E", 100.5f, true},
      {"$HCHDG,,2.0,E,,", 2.0f, false},
      {"$HCHDM,45.0,M", 45.0f, true},
      {"$HCHDM,,M", 0.0f, false},
      // Folded into a turn: past north by the deviation, 360 and below 0.
      {"$HCHDG,359.5,1.5,E,,", 1.0f, true},
      {"$HCHDG,0.5,1.5,W,,", 359.0f, true},
      {"$HCHDM,360.0,M", 0.0f, true},
      {"$HCHDM,-90.0,M", 270.0f, true},
      // Hostile values more than a turn out are refused, not converted.
      {"$HCHDM,9999999999999999999999999,M", 0.0f, false},
      {"$HCHDG,100.0,9999999999999999999999,E,,", 0.0f, false},
      {"$HCHDM,720.0,M", 0.0f, false},
  };
  for (const tCase& c : cases) {
    float heading = -1.0f;
    bool valid = !c.valid;
    if (c.body.find("HDM") != std::string::npos) {
      DecodeHDM(Sentence(c.body), heading, valid);
    } else {
      DecodeHDG(Sentence(c.body), heading, valid);
    }
    EXPECT_FLOAT_EQ(heading, c.degrees * 0.017453292f) << c.body;
    EXPECT_EQ(valid, c.valid) << c.body;
  }
}

}  // namespace
