#include "gps/NMEADecoders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "NMEATestSupport.h"
#include "gps/Positions.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"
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
      {"0453012345", kDSCComplete},
      {"0456112345", kDSCInvalid},  // latitude minutes 61
      {"0456012345", kDSCInvalid},  // 60 minutes is no minute
      {"0453012360", kDSCInvalid},
      {"0900012345", kDSCComplete},
      {"0903012345", kDSCInvalid},  // 90° takes no minutes
      {"0453018100", kDSCInvalid},  // 181° of longitude
      {"0453018000", kDSCComplete},
      {"0453018001", kDSCInvalid},  // 180° takes no minutes
      {"3895917959", kDSCComplete},
      // Ten characters that are not the quadrant and four numbers.
      {"4453012345", kDSCInvalid},
      {"0-53012345", kDSCInvalid},
      {"0 53012345", kDSCInvalid},
      {"0453+12345", kDSCInvalid},
      {"045301234a", kDSCInvalid},
      {"nan0012345", kDSCInvalid},
      // Not ten characters: no position, and a waypoint without one would
      // stand at 0° 0°.
      {"142310831", kDSCInvalid},
      {"", kDSCInvalid},
      {"045301234500", kDSCInvalid},
  };
  for (const tCase& c : cases) {
    tWaypointRecord record;
    EXPECT_EQ(DecodeDSC(record, DSC("12", "10", c.position, "1234", ""), Now()), c.result) << c.position;
  }
  // Without an address the call is dropped.
  tWaypointRecord record;
  EXPECT_EQ(DecodeDSC(record, DSC("12", "10", "0453012345", "1234", "", ""), Now()), kDSCInvalid);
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

  // Data that is not eight digits, or that would pass the pole, refines
  // nothing.
  for (const char* data : {"5000-500", "+5002500", "500025", "50 02500"}) {
    tWaypointRecord call;
    ASSERT_EQ(DecodeDSC(call, DSC("12", "10", "1453012345", "1234", "E"), Now()), kDSCExpansionFollows);
    EXPECT_EQ(DecodeDSE(call, Sentence(std::string("$CDDSE,1,1,A,211111111,00,") + data)), kDSEComplete);
    EXPECT_EQ(call.Position, Mercator(45.5, -123.75)) << data;
  }
  tWaypointRecord pole;
  ASSERT_EQ(DecodeDSC(pole, DSC("12", "10", "0900012345", "1234", "E"), Now()), kDSCExpansionFollows);
  const tMercatorPoint atPole = pole.Position;
  EXPECT_EQ(DecodeDSE(pole, Sentence("$CDDSE,1,1,A,211111111,00,99990000")), kDSEComplete);
  EXPECT_EQ(pole.Position, atPole);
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
      "$GPWPL,5230.5000,N,18030.0000,W,FAR",      // past 180°
      "$GPWPL,5260.5000,N,00415.2500,W,MINUTES",  // 60.5 minutes
      "$GPWPL,5230.5000,X,00415.2500,W,LETTER",  "$GPWPL,523,N,00415.2500,W,SHORT",
  };
  for (const char* body : refused) EXPECT_TRUE(DecodeWPL(record, Sentence(body), Now())) << body;
}

// The position fields of every sentence that carries them: a field is a
// position only as degrees, two minute digits and optional decimals, in
// range, with its hemisphere letter. Anything else makes the sentence's
// position invalid; the fix keeps the last good position.
TEST(NMEADecodersTest, PositionFieldsThatAreNoPositionAreRefusedEverywhere) {
  struct tCase {
    const char* latitude;
    const char* north;
    const char* longitude;
    const char* east;
    bool good;
    double degreesNorth, degreesEast;
  };
  const tCase cases[] = {
      {"5230.5000", "N", "00415.2500", "W", true, 52.5083333333, -4.2541666667},
      {"9000.000", "N", "00415.2500", "W", true, 90.0, -4.2541666667},  // the pole
      {"5230.5000", "S", "17959.999", "E", true, -52.5083333333, 179.9999833333},
      {"0000.0000", "N", "18000.0000", "W", true, 0.0, -180.0},
      {"4124", "N", "00210", "E", true, 41.4, 2.1666666667},  // no decimals
      {"4124.", "N", "00210.", "E", true, 41.4, 2.1666666667},
      // Not a position.
      {"nan0", "N", "00415.2500", "W", false},
      {"-0.0000", "N", "00415.2500", "W", false},
      {"41-7.000", "N", "00415.2500", "W", false},
      {"8960.000", "N", "00415.2500", "W", false},
      {"4160.000", "N", "00415.2500", "W", false},
      {"41e308", "N", "00415.2500", "W", false},
      {"5230.5000", "N", "nan0.000", "W", false},
      {"9000.0001", "N", "00415.2500", "W", false},
      {"5230.5000", "N", "18000.0001", "E", false},
      {"5230.5000", "N", "0415.2500", "W", false},  // two degree digits of longitude
      {"523.5000", "N", "00415.2500", "W", false},  // one minute digit
      {"+5230.500", "N", "00415.2500", "W", false},
      {" 5230.500", "N", "00415.2500", "W", false},
      {"5230.5.00", "N", "00415.2500", "W", false},
      {"", "N", "00415.2500", "W", false},
      {"5230.5000", "n", "00415.2500", "W", false},
      {"5230.5000", "", "00415.2500", "W", false},
      {"5230.5000", "N", "00415.2500", "X", false},
  };
  const std::string good = "5000.0000,N,00100.0000,E";
  for (const tCase& c : cases) {
    const std::string fields = std::string(c.latitude) + "," + c.north + "," + c.longitude + "," + c.east;
    SCOPED_TRACE(fields);
    const tLatLon expected{Radians(c.degreesNorth), Radians(c.degreesEast)};
    // RMC, then GGA alone: after a good fix the field either moves it or
    // leaves the last good position with position valid cleared.
    for (const int32_t kind : {kNMEAKindRMC, kNMEAKindGGA}) {
      const std::string head = kind == kNMEAKindRMC ? "$GPRMC,120000,A," : "$GPGGA,120000,";
      const std::string tail = kind == kNMEAKindRMC ? ",1.0,0.0,150624,," : ",1,05,1.0,,,,,,";
      tString slots[kNMEASlotCount];
      tLatLon remembered;
      tNMEAFixAssembly out;
      slots[kind] = Sentence(head + good + tail);
      AssembleNMEAFix(slots, remembered, out);
      slots[kind] = Sentence(head + fields + tail);
      AssembleNMEAFix(slots, remembered, out);
      const tLatLon shown = c.good ? expected : tLatLon{Radians(50.0), Radians(1.0)};
      EXPECT_NEAR(DegreesOf(out.Fix.Latitude), DegreesOf(shown.latitude), 1e-9) << kind;
      EXPECT_NEAR(DegreesOf(out.Fix.Longitude), DegreesOf(shown.longitude), 1e-9) << kind;
      // Validity comes from RMC's status; GGA alone only places the fix.
      if (kind == kNMEAKindRMC) {
        EXPECT_EQ(out.Fix.PositionValid, c.good ? 1 : 0);
      }
      EXPECT_NEAR(DegreesOf(remembered.latitude), DegreesOf(shown.latitude), 1e-9) << kind;
    }
    tWaypointRecord waypoint;
    const bool refused = DecodeWPL(waypoint, Sentence("$GPWPL," + fields + ",MARK"), Now());
    EXPECT_EQ(refused, !c.good);
    if (c.good) {
      EXPECT_EQ(waypoint.Position, LatLonToMercator(expected));
    }
  }
}

// A time or date the calendar does not have is refused whole, the record
// left as it was: the clock's arithmetic would carry hour 25 into the next
// day, 31 February into March and a year past 2067 back to 2000.
TEST(NMEADecodersTest, TimeAndDateFields) {
  struct tTimeCase {
    const char* field;
    bool taken;
    int16_t hour, minute, second;
  };
  const tTimeCase times[] = {
      {"235959.6", true, 23, 59, 60},  // rounded, as a leap second may be
      {"235960", true, 23, 59, 60},
      {"000000", true, 0, 0, 0},
      {"120000.", true, 12, 0, 0},
      {"123456.49", true, 12, 34, 56},
      {"256161", false},
      {"240000", false},
      {"126000", false},
      {"123461", false},
      {"12345", false},
      {"", false},
      {"12a456", false},
      {"-12345", false},
      {"1234561e3", false},
      {"12 456", false},
      {"123456.5.", false},
  };
  for (const tTimeCase& c : times) {
    tDateTime time = Now();
    EXPECT_EQ(DecodeNMEATime(tString(c.field), time), c.taken) << c.field;
    tDateTime expected = Now();
    if (c.taken) {
      expected.Hour = c.hour;
      expected.Minute = c.minute;
      expected.Second = c.second;
    }
    EXPECT_EQ(time.Hour, expected.Hour) << c.field;
    EXPECT_EQ(time.Minute, expected.Minute) << c.field;
    EXPECT_EQ(time.Second, expected.Second) << c.field;
    EXPECT_EQ(time.Day, 15) << c.field;
  }

  struct tDateCase {
    const char* field;
    bool taken;
    int16_t day, month, year;
  };
  const tDateCase dates[] = {
      {"290224", true, 29, 2, 2024},
      {"311267", true, 31, 12, 2067},
      {"010168", true, 1, 1, 2068},
      {"290223", false},
      {"310299", false},
      {"999999", false},
      {"010268", false},  // past the clock's last day, 2068-01-19
      {"000124", false},
      {"011324", false},
      {"310424", false},
      {"2902241", false},
      {"29022a", false},
      {"", false},
  };
  for (const tDateCase& c : dates) {
    tDateTime date = Now();
    EXPECT_EQ(DecodeNMEADate(tString(c.field), date), c.taken) << c.field;
    EXPECT_EQ(date.Day, c.taken ? c.day : Now().Day) << c.field;
    EXPECT_EQ(date.Month, c.taken ? c.month : Now().Month) << c.field;
    EXPECT_EQ(date.Year, c.taken ? c.year : Now().Year) << c.field;
    EXPECT_EQ(date.Hour, Now().Hour) << c.field;
  }
}

// Satellite fields from outside: a number from 1 to 999, elevation 0 to
// 90°, azimuth under a turn, signal-to-noise 0 to 99 dB; each but the
// number may be empty. Anything else refuses the satellite.
TEST(NMEADecodersTest, SatelliteFieldsOutOfRangeRefuseTheSatellite) {
  struct tCase {
    const char *number, *elevation, *azimuth, *snr;
    bool taken;
    int16_t expectedNumber;
    double expectedElevation, expectedAzimuth;
    int16_t expectedSnr;
  };
  const tCase cases[] = {
      {"07", "45", "120", "40", true, 7, 45.0, 120.0, 40},
      {"138", "90", "359", "99", true, 138, 90.0, 359.0, 99},
      {"999", "0", "0", "0", true, 999, 0.0, 0.0, 0},
      {"12", "", "", "", true, 12, 0.0, 0.0, 0},  // in view, not placed, not heard
      {"12", "10.5", "359.9", "", true, 12, 10.5, 359.9, 0},
      {"-1", "1", "0", "", false},
      {"-5", "", "1", "", false},
      {"0", "91", "361", "", false},
      {"0", "45", "120", "40", false},
      {"-31073", "45", "90", "", false},
      {"1000", "45", "90", "", false},
      {"34463", "45", "90", "", false},  // would wrap to -31073 in sixteen bits
      {"7", "91", "120", "", false},
      {"7", "-1", "120", "", false},
      {"7", "45", "361", "", false},
      {"7", "45", "360", "", false},
      {"7", "45", "-10", "", false},
      {"7", "45", "120", "100", false},
      {"7", "45", "120", "-3", false},
      {"7", "45", "120", "4.5", false},
      {"7", "nan", "120", "40", false},
      {"7", "45", "1e2", "40", false},
      {"+7", "45", "120", "40", false},
      {"7 ", "45", "120", "40", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.number) + "," + c.elevation + "," + c.azimuth + "," + c.snr);
    tNMEASatelliteFields satellite;
    satellite.Number = -2;
    const bool taken = DecodeNMEASatellite(tString(c.number), tString(c.elevation), tString(c.azimuth),
                                           tString(c.snr), satellite);
    EXPECT_EQ(taken, c.taken);
    if (c.taken) {
      EXPECT_EQ(satellite.Number, c.expectedNumber);
      EXPECT_DOUBLE_EQ(satellite.Elevation, c.expectedElevation);
      EXPECT_DOUBLE_EQ(satellite.Azimuth, c.expectedAzimuth);
      EXPECT_EQ(satellite.SignalToNoise, c.expectedSnr);
    } else {
      EXPECT_EQ(satellite.Number, -2);
    }
  }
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
    EXPECT_FLOAT_EQ(heading, c.degrees * float(kRadiansPerDegree)) << c.body;
    EXPECT_EQ(valid, c.valid) << c.body;
  }
}

}  // namespace
