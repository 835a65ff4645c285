/*
 * Checks the conversions between latitude and longitude and grid coordinates: UTM with its zones,
 * the MGRS letters, and the national grids. Some expectations are fixed numbers; the others come
 * from running GeoConvert and cs2cs on the same positions and reading their printed answers.
 * Positions are written in degrees and turned into radians just before each call. Grid coordinates
 * are whole metres, and the tolerances follow from that: just over half a metre on each axis, and
 * 0.75 m for a position taken to the grid and back.
 */
#include "gps/Grids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "OracleTools.h"
#include "gps/Datums.h"
#include "gps/Projections.h"
#include "kernel/EditMask.h"
#include "kernel/Maths.h"

namespace {

// Takes degrees and gives radians, so that Degrees(52.0) reads as an angle of 52 degrees;
// ToDegrees goes the other way.
constexpr double Degrees(double d) { return d * kRadiansPerDegree; }
constexpr double ToDegrees(double r) { return r * kDegreesPerRadian; }
const tEllipsoid& kWGS84 = DatumEllipsoid(kWGS84Datum);

// Metres of a small latitude and longitude difference (a sphere is close
// enough for a test bound).
double Metres(double lat1, double lon1, double lat2, double lon2) {
  // Arguments are in radians. The longitude difference is taken as it stands, without wrapping, so
  // both positions must lie on the same side of the 180° meridian.
  return 6371000.0 * std::hypot(lat2 - lat1, (lon2 - lon1) * std::cos(lat1));
}

// Each grid owns two neighbouring fields, easting at the even index and northing at the odd one:
// grid 3 has fields 6 and 7. Adding or moving a grid means changing both tables alike.
TEST(GridsTest, EditFieldsTakeTheGridBoxes) {
  for (int32_t grid = 0; grid < kGridCount; ++grid) {
    const tGridDefinition& definition = GridDefinitions[grid];
    EXPECT_EQ(GridFields[2 * grid].Minimum, definition.EastingMinimum) << grid;
    EXPECT_EQ(GridFields[2 * grid].Maximum, definition.EastingMaximum) << grid;
    EXPECT_EQ(GridFields[2 * grid + 1].Minimum, definition.NorthingMinimum) << grid;
    EXPECT_EQ(GridFields[2 * grid + 1].Maximum, definition.NorthingMaximum) << grid;
  }
}

// Kinds 8 to 16 stand for grids 0 to 8. A kind on either side is refused but still sets the index
// to 0, which the -1 put in beforehand makes visible.
TEST(GridsTest, FormatKinds) {
  int32_t index = -1;
  EXPECT_TRUE(FormatKindToGridIndex(8, &index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(FormatKindToGridIndex(16, &index));
  EXPECT_EQ(index, 8);
  index = -1;
  EXPECT_FALSE(FormatKindToGridIndex(17, &index));
  EXPECT_EQ(index, 0);
  index = -1;
  EXPECT_FALSE(FormatKindToGridIndex(7, &index));
  EXPECT_EQ(index, 0);
}

// The zone is compared only for accepted positions; refused ones carry 0 as a filler.
struct tZoneCase {
  double latitude;
  double longitude;
  bool accepted;
  int16_t zone;
};

// Ordinary zones are six degrees wide: 42° E gives floor(222 / 6) + 1 = 38. The widened zones off
// Norway and around Svalbard depart from that, so 60° N 5° E is in 32 instead of 31, and 75° N 35°
// E in 37 instead of 36. Exactly 56°, 72° and 84° N are expected to keep the ordinary zone. The
// limits 84° and -80° are themselves accepted, and 180° E counts as 180° W, zone 1.
TEST(GridsTest, UTMZonesAndLimits) {
  const tZoneCase cases[] = {
      {60.0, 5.0, true, 32},  {60.0, 2.0, true, 31},     {75.0, 10.0, true, 33},  {75.0, 42.0, true, 38},
      {75.0, 25.0, true, 35}, {75.0, 35.0, true, 37},    {72.0, 10.0, true, 32},  {56.0, 5.0, true, 31},
      {84.0, 10.0, true, 32}, {84.0001, 10.0, false, 0}, {-80.0, 0.5, true, 31},  {-80.0001, 0.5, false, 0},
      {0.0, 180.0, true, 1},  {0.0, -180.0, true, 1},    {10.0, 179.9, true, 60}, {-10.0, -0.1, true, 30},
  };
  for (const tZoneCase& c : cases) {
    int32_t easting = 0, northing = 0;
    int16_t zone = 0, hemisphere = -1;
    EXPECT_EQ(
        UTMForward(kWGS84, Degrees(c.latitude), Degrees(c.longitude), easting, northing, zone, hemisphere),
        c.accepted)
        << c.latitude << " " << c.longitude;
    if (c.accepted) {
      EXPECT_EQ(zone, c.zone) << c.latitude << " " << c.longitude;
    }
  }
}

TEST(GridsTest, UTMFarFromTheMeridianStaysInsideTheIntegers) {
  // Coordinates typed far from zone 3's meridian: the inverse leaves its
  // series' reach, yet its longitude is still an angle of -pi..pi, and the
  // forward conversion of what it gave lands in another zone (the typed text
  // is refused) without leaving the integers.
  double lat = 0, lon = 0;
  UTMInverse(kWGS84, 602878, 25108, 3, kSouthernHemisphere, lat, lon);
  ASSERT_TRUE(std::isfinite(lat) && std::isfinite(lon));
  EXPECT_LE(std::fabs(lon), kPi);
  int32_t easting = 0, northing = 0;
  int16_t zone = 0, hemisphere = -1;
  // A refusal is fine as well; only an answer in zone 3 would let the typed coordinates pass as
  // valid.
  if (UTMForward(kWGS84, lat, lon, easting, northing, zone, hemisphere)) {
    EXPECT_NE(zone, 3);
    EXPECT_GE(zone, 1);
    EXPECT_LE(zone, 60);
  }

  // A longitude past a whole turn is the meridian it names.
  ASSERT_TRUE(
      UTMForward(kWGS84, Degrees(3.5), Degrees(-127.25 + 50 * 360.0), easting, northing, zone, hemisphere));
  // The same meridian without the fifty extra turns. -127.25° lies in zone floor(52.75 / 6) + 1 =
  // 9, and a metre of difference is allowed for the precision lost in the large angle.
  int32_t plainEasting = 0, plainNorthing = 0;
  int16_t plainZone = 0;
  ASSERT_TRUE(
      UTMForward(kWGS84, Degrees(3.5), Degrees(-127.25), plainEasting, plainNorthing, plainZone, hemisphere));
  EXPECT_EQ(zone, 9);
  EXPECT_EQ(zone, plainZone);
  EXPECT_NEAR(easting, plainEasting, 1);
  EXPECT_NEAR(northing, plainNorthing, 1);

  // Grid coordinates past the integers (an ellipsoid a million times the
  // earth), or of no position at all, are refused.
  const tEllipsoid huge{6378137.0e6, 298.257223563};
  // At 50° the northing would be some 5.5e12 m, far beyond the 2.1e9 an int32_t holds. The
  // southern case tries the same on the negative side.
  EXPECT_FALSE(UTMForward(huge, Degrees(50.0), Degrees(16.0), easting, northing, zone, hemisphere));
  EXPECT_FALSE(UTMForward(huge, Degrees(-50.0), Degrees(16.0), easting, northing, zone, hemisphere));
  EXPECT_FALSE(UTMForward(kWGS84, NAN, Degrees(16.0), easting, northing, zone, hemisphere));
  EXPECT_FALSE(UTMForward(kWGS84, Degrees(50.0), INFINITY, easting, northing, zone, hemisphere));
}

TEST(GridsTest, SouthernNorthingIsTheTrueNorthingPlusTenThousandKilometres) {
  int32_t easting = 0, northing = 0;
  int16_t zone = 0, hemisphere = -1;
  ASSERT_TRUE(UTMForward(kWGS84, Degrees(-33.9), Degrees(18.4), easting, northing, zone, hemisphere));
  EXPECT_EQ(hemisphere, kSouthernHemisphere);
  double x = 0, y = 0;
  // The zone's central meridian is 6 * zone - 183 degrees: 18.4° E is in zone 34, whose meridian
  // is 21° E. South of the equator y comes out negative.
  TransverseMercatorForward(kWGS84, 0.0, Degrees(6.0 * zone - 183.0), Degrees(-33.9), Degrees(18.4), x, y);
  // The scaled northing is rounded first and the ten million added as an integer, so the expected
  // value is exact and needs no tolerance.
  EXPECT_EQ(northing, static_cast<int32_t>(std::lround(0.9996 * y)) + 10000000);
  ASSERT_TRUE(UTMForward(kWGS84, Degrees(33.9), Degrees(18.4), easting, northing, zone, hemisphere));
  EXPECT_EQ(hemisphere, kNorthernHemisphere);
}

// UTM and MGRS of GeoConvert: "zone+hemisphere easting northing" and the
// MGRS reference.
struct tUTM {
  int zone = 0;
  char hemisphere = '?';
  double easting = 0;
  double northing = 0;
};

// Reads the form GeoConvert prints, and also the lines this test builds for it. A line that does
// not parse fails the test, but the function still returns, with the defaults in the fields not
// read.
tUTM ParseUTM(const std::string& line) {
  tUTM utm;
  EXPECT_EQ(
      std::sscanf(line.c_str(), "%d%c %lf %lf", &utm.zone, &utm.hemisphere, &utm.easting, &utm.northing), 4)
      << line;
  return utm;
}

// Latitude and longitude in degrees, picked for the widened zones, both hemispheres, a point just
// south of the equator, both sides of the 180° meridian, and latitudes at or near the two limits.
const double kUTMPoints[][2] = {
    {60.0, 5.0},     {60.0, 2.0},    {75.0, 10.0},   {75.0, 42.0},  {75.0, 30.0},   {75.0, 35.0},
    {63.9, 11.9},    {57.0, 2.9},    {40.0, -100.0}, {-33.9, 18.4}, {-45.0, 170.0}, {0.5, 0.5},
    {-80.0, -60.0},  {83.9, 100.0},  {21.0, -157.0}, {35.7, 139.7}, {-0.001, 30.0}, {10.0, 179.99},
    {10.0, -179.99}, {-50.0, -70.0}, {64.1, 5.0},    {71.9, 20.0},  {47.3, 8.5},    {-8.0, 115.2},
};

// Goes both ways: first our forward conversion and letters against GeoConvert's, then our rounded
// coordinates through both inverses.
TEST(GridsTest, UTMAndMGRSAgreeWithGeoConvert) {
  REQUIRE_TOOL("GeoConvert", "geographiclib-tools");
  std::vector<std::string> input;
  // std::to_string writes six decimals, enough for each of these points; a finer one would reach
  // GeoConvert rounded.
  for (const auto& p : kUTMPoints) input.push_back(std::to_string(p[0]) + " " + std::to_string(p[1]));
  const std::vector<std::string> utm = RunTool("GeoConvert -u -p 3", input);
  const std::vector<std::string> mgrs = RunTool("GeoConvert -m -p 0", input);
  ASSERT_EQ(utm.size(), input.size());
  ASSERT_EQ(mgrs.size(), input.size());
  std::vector<std::string> back;
  for (size_t i = 0; i < input.size(); ++i) {
    const double lat = Degrees(kUTMPoints[i][0]), lon = Degrees(kUTMPoints[i][1]);
    int32_t easting = 0, northing = 0;
    int16_t zone = 0, hemisphere = -1;
    ASSERT_TRUE(UTMForward(kWGS84, lat, lon, easting, northing, zone, hemisphere)) << input[i];
    const tUTM theirs = ParseUTM(utm[i]);
    EXPECT_EQ(zone, theirs.zone) << input[i];
    EXPECT_EQ(hemisphere == kNorthernHemisphere ? 'n' : 's', theirs.hemisphere) << input[i];
    // Ours are rounded to the metre.
    EXPECT_NEAR(easting, theirs.easting, 0.51) << input[i];
    EXPECT_NEAR(northing, theirs.northing, 0.51) << input[i];

    const tMGRSLetters letters = MGRSLetters(lat, zone, easting, northing, false);
    // The reference starts with a two-digit zone, followed by the band, column and row letters.
    EXPECT_EQ(std::stoi(mgrs[i].substr(0, 2)), zone) << mgrs[i];
    EXPECT_EQ(std::string({letters.band, letters.column, letters.row}), mgrs[i].substr(2, 3)) << input[i];

    char line[64];
    // Written as GeoConvert reads it, and kept so that ParseUTM can read the same line below.
    std::snprintf(line, sizeof line, "%02d%c %d %d", zone, hemisphere == kNorthernHemisphere ? 'n' : 's',
                  easting, northing);
    back.push_back(line);
  }
  // The inverse of our integer coordinates against GeoConvert's.
  const std::vector<std::string> geographic = RunTool("GeoConvert -g -p 9", back);
  ASSERT_EQ(geographic.size(), back.size());
  for (size_t i = 0; i < back.size(); ++i) {
    tUTM ours = ParseUTM(back[i]);
    double lat = 0, lon = 0;
    UTMInverse(kWGS84, static_cast<int32_t>(ours.easting), static_cast<int32_t>(ours.northing),
               static_cast<int16_t>(ours.zone),
               ours.hemisphere == 'n' ? kNorthernHemisphere : kSouthernHemisphere, lat, lon);
    const std::vector<double> theirs = Numbers(geographic[i]);
    ASSERT_EQ(theirs.size(), 2u) << geographic[i];
    // Both inverses start from the same whole metres, so only the formulas can differ, hence the
    // centimetre.
    EXPECT_LT(Metres(lat, lon, Degrees(theirs[0]), Degrees(theirs[1])), 0.01) << back[i];
    // Against the starting point the rounding counts: up to half a metre on each axis, 0.71 m on
    // the diagonal.
    EXPECT_LT(Metres(lat, lon, Degrees(kUTMPoints[i][0]), Degrees(kUTMPoints[i][1])), 0.75) << back[i];
  }
}

TEST(GridsTest, UTMAtTheNorthernLimitAgreesWithGeoConvertInTheSameZone) {
  REQUIRE_TOOL("GeoConvert", "geographiclib-tools");
  // GeoConvert's own choice at 84° is the polar grid; ask it for zone 32.
  int32_t easting = 0, northing = 0;
  int16_t zone = 0, hemisphere = -1;
  // 84° is the last latitude accepted, and 10° E is expected in the ordinary zone 32 there.
  ASSERT_TRUE(UTMForward(kWGS84, Degrees(84.0), Degrees(10.0), easting, northing, zone, hemisphere));
  ASSERT_EQ(zone, 32);
  const std::vector<std::string> out = RunTool("GeoConvert -u -z 32 -p 3", {"84 10"});
  ASSERT_EQ(out.size(), 1u);
  const tUTM theirs = ParseUTM(out[0]);
  EXPECT_NEAR(easting, theirs.easting, 0.51);
  EXPECT_NEAR(northing, theirs.northing, 0.51);
  const tMGRSLetters letters = MGRSLetters(Degrees(84.0), zone, easting, northing, false);
  // X is the last band and includes its upper edge, so 84° must not step on to another letter.
  EXPECT_EQ(letters.band, 'X');
}

TEST(GridsTest, MGRSAlternativeRowsAreShiftedByTen) {
  // Odd zone, 100 km row 0: "A", or "L" in the alternative lettering; even
  // zones start five letters on.
  EXPECT_EQ(MGRSLetters(0.1, 31, 450000, 50000, false).row, 'A');
  EXPECT_EQ(MGRSLetters(0.1, 31, 450000, 50000, true).row, 'L');
  EXPECT_EQ(MGRSLetters(0.1, 32, 450000, 50000, false).row, 'F');
  EXPECT_EQ(MGRSLetters(0.1, 32, 450000, 250000, true).row, 'T');    // 2 + 5 + 10
  EXPECT_EQ(MGRSLetters(0.1, 32, 450000, 1550000, false).row, 'A');  // 15 + 5 wraps to 0
  // The southern limit itself belongs to the first band, C.
  EXPECT_EQ(MGRSLetters(Degrees(-80.0), 1, 150000, 1000000, false).band, 'C');
}

// A position inside a grid's box, with the datum row whose ellipsoid the
// grid is meant for.
struct tGridCase {
  int32_t grid;
  // Row for DatumEllipsoid. Our conversion and the text for cs2cs both take their ellipsoid from
  // it, so the two sides calculate on the same figure.
  int32_t datumRow;
  double latitude;
  double longitude;
};

// Grid 3 has points at 1.4° and 1.6° E, on either side of the step from zone 0 to zone 1.
const tGridCase kGridCases[] = {
    {0, 132, 52.0, -1.5},
    {0, 132, 50.5, -4.5},
    {0, 132, 57.5, -3.0},
    {0, 132, 54.0, 1.5},
    {1, 81, 53.3, -7.5},
    {1, 81, 52.0, -9.5},
    {1, 81, 55.0, -6.5},
    {2, 58, 60.2, 24.9},
    {2, 58, 65.0, 27.0},
    {2, 58, 69.0, 21.0},
    {3, 142, 50.0, 10.0},
    {3, 142, 52.5, 13.4},
    {3, 142, 54.0, 7.0},
    {3, 142, 48.0, 1.4},
    {3, 142, 48.0, 1.6},
    {4, 68, -41.0, 173.0},
    {4, 68, -36.85, 174.76},
    {4, 68, -45.87, 170.5},
    {4, 68, -43.5, 172.6},
    {5, 158, 59.3, 18.1},
    {5, 158, 65.6, 22.1},
    {5, 158, 55.6, 13.0},
    {6, 44, 46.95240556, 7.439583333},
    {6, 44, 46.2, 6.15},
    {6, 44, 47.5, 9.5},
    {6, 44, 46.0, 8.95},
    {7, 76, 25.0, 121.5},
    {7, 76, 22.6, 120.3},
    {8, 59, 37.98, 23.73},
    {8, 59, 40.6, 22.9},
    {8, 59, 35.3, 25.1},
};

// The grid's projection in PROJ's terms, on the case's ellipsoid. The
// Finnish grid is its transverse Mercator without the affine correction,
// and Gauss-Krueger the 3° zone of the longitude.
std::string ProjString(const tGridCase& c) {
  const tGridDefinition& g = GridDefinitions[c.grid];
  const tEllipsoid& e = DatumEllipsoid(c.datumRow);
  char text[320];
  char ellipsoid[80];
  // Every branch ends its text with this part, starting at "+a=", which the test relies on to cut
  // it out again.
  std::snprintf(ellipsoid, sizeof ellipsoid, "+a=%.4f +rf=%.10f +no_defs", e.a, e.inverseFlattening);
  if (c.grid == 4) {
    std::snprintf(text, sizeof text, "+proj=nzmg +lat_0=%.12f +lon_0=%.12f +x_0=%d +y_0=%d %s",
                  ToDegrees(g.OriginLatitude), ToDegrees(g.CentralLongitude), g.FalseEasting, g.FalseNorthing,
                  ellipsoid);
  } else if (c.grid == 6) {
    std::snprintf(text, sizeof text, "+proj=somerc +lat_0=%.12f +lon_0=%.12f +k_0=1 +x_0=%d +y_0=%d %s",
                  ToDegrees(g.OriginLatitude), ToDegrees(g.CentralLongitude), g.FalseEasting, g.FalseNorthing,
                  ellipsoid);
  } else {
    double centralLongitude = ToDegrees(g.CentralLongitude);
    int32_t falseEasting = g.FalseEasting;
    if (c.grid == 3) {
      // Zones are three degrees wide and centred on multiples of 3°: 10° E gives floor(11.5 / 3) =
      // 3, so the meridian is 9° and the false easting grows by 3,000,000. Everything west of 1.5°
      // E is zone 0.
      const int zone = c.longitude < 1.5 ? 0 : static_cast<int>(std::floor((c.longitude + 1.5) / 3.0));
      centralLongitude = 3.0 * zone;
      falseEasting += 1000000 * zone;
    }
    std::snprintf(text, sizeof text, "+proj=tmerc +lat_0=%.12f +lon_0=%.12f +k=%.10f +x_0=%d +y_0=%d %s",
                  ToDegrees(g.OriginLatitude), centralLongitude, g.Scale, falseEasting, g.FalseNorthing,
                  ellipsoid);
  }
  return text;
}

// Compares each case with cs2cs in the forward direction, then takes both their coordinates and
// ours back through our inverse.
TEST(GridsTest, NationalGridsAgreeWithCs2cs) {
  REQUIRE_TOOL("cs2cs", "proj-bin");
  for (const tGridCase& c : kGridCases) {
    const tEllipsoid& ellipsoid = DatumEllipsoid(c.datumRow);
    const std::string proj = ProjString(c);
    char line[96];
    // Longitude goes first here, the other way round from GeoConvert's input.
    std::snprintf(line, sizeof line, "%.10f %.10f", c.longitude, c.latitude);
    // The source side reuses the ellipsoid part of the grid's own text, so cs2cs only projects and
    // makes no change of datum.
    const std::vector<std::string> out =
        RunTool("cs2cs -f %.4f +proj=longlat " + proj.substr(proj.find("+a=")) + " +to " + proj, {line});
    ASSERT_EQ(out.size(), 1u);
    const std::vector<double> theirs = Numbers(out[0]);
    // cs2cs may print a height after the two coordinates.
    ASSERT_GE(theirs.size(), 2u) << out[0];
    const double lat = Degrees(c.latitude), lon = Degrees(c.longitude);
    int32_t easting = 0, northing = 0;
    ASSERT_TRUE(GridForward(ellipsoid, c.grid, lat, lon, easting, northing)) << c.grid << " " << line;
    double expectedE = theirs[0], expectedN = theirs[1];
    if (c.grid == kFinnishGrid) {
      // The grid's affine correction of the plain projection.
      const double e = 1.0000021251 * expectedE + 4.4173e-6 * expectedN + 132.49;
      // Uses the corrected easting e, not the plain one cs2cs gave.
      expectedN = 1.0000021251 * expectedN - 4.4173e-6 * e + 132.858;
      expectedE = e;
    }
    EXPECT_NEAR(easting, expectedE, 0.51) << c.grid << " " << line;
    EXPECT_NEAR(northing, expectedN, 0.51) << c.grid << " " << line;
    // Their coordinates back through our inverse, and ours.
    double backLat = 0, backLon = 0;
    // The inverse takes whole metres, so their coordinates are rounded as ours are.
    ASSERT_TRUE(GridInverse(ellipsoid, c.grid, static_cast<int32_t>(std::lround(expectedE)),
                            static_cast<int32_t>(std::lround(expectedN)), backLat, backLon));
    EXPECT_LT(Metres(lat, lon, backLat, backLon), 0.75) << c.grid << " " << line;
    ASSERT_TRUE(GridInverse(ellipsoid, c.grid, easting, northing, backLat, backLon));
    EXPECT_LT(Metres(lat, lon, backLat, backLon), 0.75) << c.grid << " " << line;
  }
}

TEST(GridsTest, GridEdgeCases) {
  const tEllipsoid& bessel = DatumEllipsoid(142);
  const tEllipsoid& international = DatumEllipsoid(68);
  int32_t e = 0, n = 0;
  // Gauss-Krueger at 10° E lies in the zone of 9°.
  ASSERT_TRUE(GridForward(bessel, 3, Degrees(50.0), Degrees(10.0), e, n));
  // 500,000 for the meridian, 3,000,000 for zone 3, and about 71.7 km for the one degree from 9°
  // to 10° E at this latitude.
  EXPECT_NEAR(e, 3571700, 1000);
  // Zone 0 reaches 1.5° E; from there the easting jumps by a zone.
  ASSERT_TRUE(GridForward(bessel, 3, Degrees(48.0), Degrees(1.49), e, n));
  // About 111 km east of the 0° meridian, so near 611,000. At 1.51° E the position is as far west
  // of the 3° meridian, near 1,389,000.
  EXPECT_LT(e, 700000);
  ASSERT_TRUE(GridForward(bessel, 3, Degrees(48.0), Degrees(1.51), e, n));
  EXPECT_GT(e, 1300000);
  // The New Zealand grid's origin, and no projection north of 10° S.
  ASSERT_TRUE(GridForward(international, 4, Degrees(-41.0), Degrees(173.0), e, n));
  // At its origin a projection gives just its false easting and northing, so these are exact.
  EXPECT_EQ(e, 2510000);
  EXPECT_EQ(n, 6023150);
  EXPECT_FALSE(GridForward(international, 4, 0.0, Degrees(173.0), e, n));
  EXPECT_FALSE(GridForward(international, 4, Degrees(-9.9), Degrees(173.0), e, n));
  // The Swiss grid's origin.
  ASSERT_TRUE(
      GridForward(bessel, 6, GridDefinitions[6].OriginLatitude, GridDefinitions[6].CentralLongitude, e, n));
  EXPECT_EQ(e, 600000);
  EXPECT_EQ(n, 200000);
  // Outside the box: the British grid in Norway, and coordinates past it.
  EXPECT_FALSE(GridForward(DatumEllipsoid(132), 0, Degrees(60.0), Degrees(10.0), e, n));
  double lat = 0, lon = 0;
  // One metre past the eastern edge, then one below the southern edge; the far corner itself still
  // belongs to the box.
  EXPECT_FALSE(GridInverse(DatumEllipsoid(132), 0, 700001, 500000, lat, lon));
  EXPECT_FALSE(GridInverse(DatumEllipsoid(132), 0, 400000, -1, lat, lon));
  EXPECT_TRUE(GridInverse(DatumEllipsoid(132), 0, 700000, 1200000, lat, lon));
}

}  // namespace
