#include "gps/Datums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "OracleTools.h"
#include "kernel/Maths.h"

namespace {

constexpr double Degrees(double d) { return d * kRadiansPerDegree; }
constexpr double ToDegrees(double r) { return r * kDegreesPerRadian; }

// Metres between two nearby positions on the WGS 84 ellipsoid, north and
// east.
struct tOffset {
  double north;
  double east;
};
tOffset Offset(const tLatLon& from, const tLatLon& to) {
  const double a = 6378137.0, e2 = 0.00669437999014;
  const double s = std::sin(from.latitude);
  const double w = 1.0 - e2 * s * s;
  double dLon = to.longitude - from.longitude;
  if (dLon > kPi) dLon -= 2 * kPi;
  if (dLon < -kPi) dLon += 2 * kPi;
  return {(to.latitude - from.latitude) * a * (1.0 - e2) / (w * std::sqrt(w)),
          dLon * a * std::cos(from.latitude) / std::sqrt(w)};
}
double Metres(const tLatLon& a, const tLatLon& b) {
  const tOffset o = Offset(a, b);
  return std::hypot(o.north, o.east);
}

TEST(DatumsTest, TablesHoldEveryRow) {
  EXPECT_STREQ(Datums[0].name, "WGS 84 - Default");
  EXPECT_STREQ(Datums[191].name, "Zanderij - Suriname");
  for (const tDatum& datum : Datums) {
    ASSERT_GE(datum.ellipsoid, 0);
    ASSERT_LT(datum.ellipsoid, kEllipsoidCount);
  }
  EXPECT_EQ(Ellipsoids[Datums[0].ellipsoid].a, 6378137.0);
  EXPECT_EQ(DatumEllipsoid(132).a, 6377563.396);  // OSGB 1936 on Airy
}

TEST(DatumsTest, RowZeroLeavesEveryPositionUntouched) {
  const tLatLon positions[] = {{0.7, -1.8}, {kPi / 2, 3.0}, {-1.2, kPi}, {2.5, 120.0}};
  for (const tLatLon& p : positions) {
    tLatLon from = p, to = p;
    EXPECT_EQ(ShiftDatumFromWGS84(kWGS84Datum, from), 0);
    EXPECT_EQ(ShiftDatumToWGS84(kWGS84Datum, to), 0);
    EXPECT_EQ(std::memcmp(&from, &p, sizeof p), 0);
    EXPECT_EQ(std::memcmp(&to, &p, sizeof p), 0);
  }
}

TEST(DatumsTest, NorthAmerican1927ShiftsEastAndSouth) {
  const tLatLon wgs84{Degrees(40.0), Degrees(-100.0)};
  tLatLon nad27 = wgs84;
  ShiftDatumFromWGS84(1, nad27);
  const tOffset o = Offset(wgs84, nad27);
  EXPECT_NEAR(o.east, 35.6, 0.1);
  EXPECT_NEAR(o.north, -1.1, 0.1);
}

TEST(DatumsTest, AtThePoleTheLongitudeShiftIsSkippedAndTheLatitudeFolds) {
  // cos φ is not exactly 0 in doubles, so the skip rests on the size test
  // of the longitude shift.
  tLatLon north{kPi / 2, 0.25};
  ShiftDatumFromWGS84(1, north);  // pushed past the pole: folded, half a turn round
  EXPECT_LT(north.latitude, kPi / 2);
  EXPECT_GT(north.latitude, kPi / 2 - 1e-5);
  EXPECT_NEAR(north.longitude, 0.25 - kPi, 1e-12);
  tLatLon south{-kPi / 2, 0.25};
  ShiftDatumToWGS84(1, south);  // moved off the pole northwards: no fold
  EXPECT_GT(south.latitude, -kPi / 2);
  EXPECT_LT(south.latitude, -kPi / 2 + 1e-5);
  EXPECT_NEAR(south.longitude, 0.25, 1e-12);
}

// A datum row with a position inside the area it serves, and how close a
// shift there and back must come home: a centimetre for the small shifts;
// the method is not exactly reversible, and on the larger ones the round
// trip drifts by several centimetres.
struct tDatumCase {
  int32_t row;
  double latitude;   // degrees, WGS 84
  double longitude;  // degrees
  double roundTrip;  // metres
};

const tDatumCase kDatumCases[] = {
    {1, 40.0, -100.0, 0.01}, {2, 45.0, -75.0, 0.01},   {15, -20.0, 28.0, 0.2},  {44, 46.9, 7.4, 0.2},
    {52, 50.0, 10.0, 0.01},  {68, -41.0, 174.0, 0.01}, {81, 53.3, -7.5, 0.2},   {88, 5.3, 163.0, 0.2},
    {132, 52.0, -1.5, 0.2},  {142, 52.0, 13.0, 0.2},   {156, -21.0, 55.5, 0.2}, {158, 60.0, 15.0, 0.2},
    {164, 55.0, 37.0, 0.01}, {182, 35.7, 139.7, 0.2},  {189, 0.0, 0.0, 0.01},
};

// cs2cs's geocentric translation on the row's ellipsoid: WGS 84 to the
// datum, or back.
tLatLon Cs2cs(const tDatumCase& c, const tLatLon& position, bool toDatum) {
  const tDatum& datum = Datums[c.row];
  const tEllipsoid& e = Ellipsoids[datum.ellipsoid];
  char local[256];
  std::snprintf(local, sizeof local, "+proj=longlat +a=%.4f +rf=%.10f +towgs84=%d,%d,%d +no_defs", e.a,
                e.inverseFlattening, datum.dx, datum.dy, datum.dz);
  const std::string wgs84 = "+proj=longlat +datum=WGS84 +no_defs";
  const std::string command =
      "cs2cs -f %.12f " + (toDatum ? wgs84 + " +to " + local : std::string(local) + " +to " + wgs84);
  char line[128];
  std::snprintf(line, sizeof line, "%.12f %.12f 0", ToDegrees(position.longitude),
                ToDegrees(position.latitude));
  const std::vector<std::string> out = RunTool(command, {line});
  const std::vector<double> v = out.empty() ? std::vector<double>{} : Numbers(out[0]);
  EXPECT_GE(v.size(), 2u) << command;
  if (v.size() < 2) return {};
  return {Degrees(v[1]), Degrees(v[0])};
}

TEST(DatumsTest, MolodenskyAgreesWithCs2csBothWays) {
  REQUIRE_TOOL("cs2cs", "proj-bin");
  for (const tDatumCase& c : kDatumCases) {
    const tLatLon wgs84{Degrees(c.latitude), Degrees(c.longitude)};
    tLatLon shifted = wgs84;
    ShiftDatumFromWGS84(c.row, shifted);
    const tLatLon theirs = Cs2cs(c, wgs84, true);
    EXPECT_LT(Metres(shifted, theirs), 0.1) << "row " << c.row << " from WGS 84";

    tLatLon back = theirs;
    ShiftDatumToWGS84(c.row, back);
    EXPECT_LT(Metres(back, Cs2cs(c, theirs, false)), 0.1) << "row " << c.row << " to WGS 84";

    tLatLon home = shifted;
    ShiftDatumToWGS84(c.row, home);
    EXPECT_LT(Metres(home, wgs84), c.roundTrip) << "row " << c.row << " there and back";
  }
}

}  // namespace
