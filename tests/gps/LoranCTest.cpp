/*
 * Checks the Loran-C calculations from the ground up: geodesics, then travel times, then
 * positions. The geodesics are compared with the external GeodSolve tool, and the travel times
 * with a correction formula written out in the test. The last two tests go through the public
 * selection interface: one turns a place into two time differences and back for each chain in the
 * table, the other feeds in selections and times that must fail. Angles are radians throughout,
 * except in the text exchanged with GeodSolve, which is in degrees.
 */
#include "gps/LoranC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "OracleTools.h"
#include "gps/Datums.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"

namespace {

constexpr double LoranCDegrees(double d) { return d * kRadiansPerDegree; }
constexpr double LoranCToDegrees(double r) { return r * kDegreesPerRadian; }

// Flat-earth distance on a sphere, with longitude shrunk by the cosine of the first latitude. It
// suits the few metres compared here, but not long lines or pairs that straddle 180°.
double LoranCMetres(const tLatLon& a, const tLatLon& b) {
  return 6371000.0 * std::hypot(b.latitude - a.latitude, (b.longitude - a.longitude) * std::cos(a.latitude));
}

tLatLon Master(const tLoranChain& chain) { return {chain.masterLatitude, chain.masterLongitude}; }
tLatLon Secondary(const tLoranChain& chain, int i) {
  return {chain.secondaries[i].latitude, chain.secondaries[i].longitude};
}

// GeodSolve's inverse on an ellipsoid: distance and azimuth (degrees).
std::vector<std::vector<double>> GeodSolve(const tEllipsoid& e,
                                           const std::vector<std::pair<tLatLon, tLatLon>>& pairs) {
  char command[128];
  // The -i option asks for the inverse problem, and -e takes the equatorial radius and the
  // flattening, which may be written as a fraction.
  std::snprintf(command, sizeof command, "GeodSolve -i -p 9 -e %.4f 1/%.10f", e.a, e.inverseFlattening);
  std::vector<std::string> input;
  for (const auto& [from, to] : pairs) {
    char line[160];
    std::snprintf(line, sizeof line, "%.12f %.12f %.12f %.12f", LoranCToDegrees(from.latitude),
                  LoranCToDegrees(from.longitude), LoranCToDegrees(to.latitude),
                  LoranCToDegrees(to.longitude));
    input.push_back(line);
  }
  std::vector<std::vector<double>> result;
  for (const std::string& line : RunTool(command, input)) result.push_back(Numbers(line));
  return result;
}

TEST(LoranCTest, GeodesicAgreesWithGeodSolve) {
  REQUIRE_TOOL("GeodSolve", "geographiclib-tools");
  // Every baseline of the table, plus a few long and awkward lines.
  std::vector<std::pair<tLatLon, tLatLon>> pairs;
  for (const tLoranChain& chain : LoranChains)
    for (int i = 0; i < chain.secondaryCount; ++i) pairs.push_back({Master(chain), Secondary(chain, i)});
  pairs.push_back({{LoranCDegrees(10.0), LoranCDegrees(170.0)},
                   {LoranCDegrees(-5.0), LoranCDegrees(-160.0)}});  // across 180°
  pairs.push_back({{LoranCDegrees(60.0), LoranCDegrees(-30.0)}, {LoranCDegrees(40.0), LoranCDegrees(20.0)}});
  pairs.push_back(
      {{LoranCDegrees(-30.0), LoranCDegrees(0.0)}, {LoranCDegrees(-30.0), LoranCDegrees(0.001)}});  // 96 m
  for (int32_t row : {kWGS84Datum, 1}) {
    const tEllipsoid& ellipsoid = DatumEllipsoid(row);
    const std::vector<std::vector<double>> theirs = GeodSolve(ellipsoid, pairs);
    // Results are matched to pairs by index, so a missing or extra output line must stop the test
    // here.
    ASSERT_EQ(theirs.size(), pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
      // Each line holds the azimuth at the start, the azimuth at the far end and the distance,
      // hence indexes 0 and 2 below.
      ASSERT_EQ(theirs[i].size(), 3u);
      double metres = 0, azimuth = 0;
      GeodesicInverse(ellipsoid, pairs[i].first, pairs[i].second, metres, azimuth);
      // Second order in the flattening: a few centimetres in 2000 km.
      EXPECT_NEAR(metres, theirs[i][2], 0.01 + 4e-8 * metres) << "row " << row << " pair " << i;
      // GeodSolve gives azimuths from -180° to 180°, while GeodesicInverse counts from 0 up to a
      // full turn: -90° becomes 270°.
      const double expected = std::fmod(LoranCDegrees(theirs[i][0]) + 2 * kPi, 2 * kPi);
      EXPECT_NEAR(azimuth, expected, 1e-7) << "row " << row << " pair " << i;
      EXPECT_GE(azimuth, 0.0);
      EXPECT_LT(azimuth, 2 * kPi);
    }
  }
}

TEST(LoranCTest, TravelTimeAddsTheSecondaryPhaseCorrection) {
  const tEllipsoid& wgs84 = DatumEllipsoid(kWGS84Datum);
  const tLatLon from{LoranCDegrees(40.0), LoranCDegrees(-70.0)};
  struct tCase {
    double bearing;
    double nauticalMiles;
  };
  // At roughly 300 m per microsecond these distances take about 6, 124, 990 and 3700 µs, so each
  // branch of the correction is reached.
  for (const tCase& c : {tCase{0.3, 1.0}, tCase{1.0, 20.0}, tCase{2.0, 160.0}, tCase{4.0, 600.0}}) {
    tLatLon to = from;
    MovePosition(to, c.nauticalMiles, c.bearing);
    double metres = 0, azimuth = 0, microseconds = 0, loranAzimuth = 0;
    GeodesicInverse(wgs84, from, to, metres, azimuth);
    LoranGeodesic(wgs84, from, to, microseconds, loranAzimuth);
    // The larger limit has to be tested first, or the 11 µs branch would also catch the far
    // distances. At t = 100 the middle curve adds 0.027 - 0.011 + 0.033, about 0.049 µs.
    const double t = metres / kLoranMetresPerMicrosecond;
    // None up to 11 µs, one curve to 537 µs, another beyond.
    const double correction = t > 537.0  ? 129.04398 / t - 0.40758 + 0.00064576438 * t
                              : t > 11.0 ? 2.7412979 / t - 0.011402 + 0.00032774624 * t
                                         : 0.0;
    EXPECT_NEAR(microseconds, t + correction, 1e-9) << c.nauticalMiles;
    // Compared exactly: the correction alters the time only, never the direction.
    EXPECT_EQ(loranAzimuth, azimuth);
  }
}

TEST(LoranCTest, PositionReturnsToTheTimeDifferencesOfEveryChain) {
  for (const tLoranChain& chain : LoranChains) {
    for (int32_t row : {kWGS84Datum, 52}) {
      tLoranSelection selection;
      selection.datumRow = row;
      selection.gri = chain.gri;
      // Relies on every chain in the table having at least two secondaries.
      selection.firstSecondary = chain.secondaries[0].letter;
      selection.secondSecondary = chain.secondaries[1].letter;
      // Two secondaries give two fixes for most time differences; the one
      // found lies towards where the search starts, between the baselines.
      const tEllipsoid& ellipsoid = DatumEllipsoid(row);
      const tLatLon m = Master(chain);
      double b1 = 0, b2 = 0, az1 = 0, az2 = 0;
      LoranGeodesic(ellipsoid, m, Secondary(chain, 0), b1, az1);
      LoranGeodesic(ellipsoid, m, Secondary(chain, 1), b2, az2);
      // A plain mean points the wrong way when the azimuths lie either side of north: 350° and 30°
      // average to 190°, and the added half turn gives 370°, which is 10°.
      double bearing = (az1 + az2) / 2.0 + (std::fabs(az1 - az2) > kPi ? kPi : 0.0);
      tLatLon here = m;
      // Stays within the shorter baseline's length, and 0.2 radians off the bisector so that the
      // place is not a symmetrical one.
      MovePosition(here, MetresToNauticalMiles(0.7 * std::min(b1, b2) * kLoranMetresPerMicrosecond),
                   bearing + 0.2);
      double td1 = 0, td2 = 0;
      ASSERT_TRUE(LoranTimeDifferences(selection, here.latitude, here.longitude, td1, td2)) << chain.gri;
      EXPECT_GT(td1, chain.secondaries[0].codingDelay) << chain.gri;
      double lat = 0, lon = 0;
      ASSERT_TRUE(LoranPosition(selection, td1, td2, lat, lon)) << chain.gri << " row " << row;
      EXPECT_LT(LoranCMetres(here, {lat, lon}), 2.0) << chain.gri << " row " << row;
    }
  }
}

TEST(LoranCTest, UnknownChainsSecondariesAndImpossibleTimesFail) {
  double td1 = 0, td2 = 0, lat = 0, lon = 0;
  tLoranSelection selection;
  selection.gri = 1234;
  EXPECT_FALSE(LoranTimeDifferences(selection, 0.7, -1.2, td1, td2));
  EXPECT_FALSE(LoranPosition(selection, 20000, 40000, lat, lon));
  selection.gri = 9960;  // W, X, Y and Z
  selection.firstSecondary = 'V';
  EXPECT_FALSE(LoranTimeDifferences(selection, 0.7, -1.2, td1, td2));
  EXPECT_FALSE(LoranPosition(selection, 20000, 40000, lat, lon));
  selection.firstSecondary = 'W';
  selection.secondSecondary = 'Z';
  // Same place as in the failures above, so those came from the selection and not from the
  // coordinates.
  EXPECT_TRUE(LoranTimeDifferences(selection, 0.7, -1.2, td1, td2));
  EXPECT_EQ(FindLoranChain(9960)->secondaryCount, 4);
  // Time differences no place has: the search does not settle.
  EXPECT_FALSE(LoranPosition(selection, 1000, 90000, lat, lon));
  EXPECT_EQ(FindLoranChain(1234), nullptr);
}

}  // namespace
