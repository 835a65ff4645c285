/*
 * Checks conversion between latitude and longitude and Mercator metres, bearings between Mercator
 * points, and the small number and text helpers. Mercator() and Bearing() wrap the calls and fill
 * their outputs with odd values first, so an output left unwritten cannot pass for a result. Edge
 * cases run as a table of named lambdas, whose name is printed with a failure. Results that were
 * limited to a range, or refused, are told apart by their codes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "chartlib/NavPositions.h"

namespace {

using namespace Orvane;

// The point starts at 12345, 67890 so that a refused position shows whether the call really wrote
// zeros.
NavGeoPoint Mercator(double latitude, double longitude, uint32_t* result = nullptr) {
  NavGeoPoint point{12345, 67890};
  const uint32_t r = NavMercatorFromLatLon({latitude, longitude}, point);
  if (result) *result = r;
  return point;
}

// -1 is no bearing, so the checks for 0 on refused bearings prove that the output was written.
float Bearing(NavGeoPoint from, NavGeoPoint to, uint32_t* result = nullptr) {
  float out = -1.0f;
  const uint32_t r = NavMercatorBearing(from, to, out);
  if (result) *result = r;
  return out;
}

TEST(NavPositionsTest, EdgeCasesOfPositionsNumbersAndTexts) {
  const struct {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"latitude 85 converts as 80 and reports 8194; longitude 180 is 20038296, 181 reports 8194",
       [] {
         uint32_t r85 = 0, r80 = 0, r180 = 0, r181 = 0;
         const NavGeoPoint at85 = Mercator(85, 10, &r85);
         const NavGeoPoint at80 = Mercator(80, 10, &r80);
         EXPECT_EQ(r85, kNavPositionLimited);
         EXPECT_EQ(r80, kNavOk);
         EXPECT_EQ(at85.Y, at80.Y);
         // Truncating towards zero makes north and south mirror each other; rounding down would
         // turn 100.4 into 100 but -100.4 into -101.
         EXPECT_EQ(Mercator(-85, 10).Y, -at80.Y);
         EXPECT_EQ(Mercator(0, 180, &r180).X, 20038296);
         EXPECT_EQ(r180, kNavOk);
         // Longitude is reported but not held at 180: one degree is about 111323.87 m, so 181
         // degrees gives 20149620.
         EXPECT_EQ(Mercator(0, 181, &r181).X, 20149620);
         EXPECT_EQ(r181, kNavPositionLimited);
       }},
      {"x = 20038301 wraps to the west end",
       [] {
         NavLatLon out{};
         EXPECT_EQ(NavMercatorToLatLon({20038301, 0}, out), kNavOk);
         // -20038299 m lies 2 m west of 180 degrees on this sphere (180 is
         // 20038296.7 m), so the longitude is held at -180.
         EXPECT_EQ(out.Longitude, -180.0);
         EXPECT_EQ(NavMercatorToLatLon({20038290, 0}, out), kNavOk);
         EXPECT_GT(out.Longitude, 179.9999);
         // A full turn is 40076600 m: -20038305 + 40076600 = 20038295, just short of 180 degrees
         // east.
         EXPECT_EQ(NavMercatorToLatLon({-20038305, 0}, out), kNavOk);
         EXPECT_GT(out.Longitude, 179.9999) << "wrapped east";
         out = {5, 5};
         // The limit itself is already out of range. The latitude is then set to 0, so callers
         // must check the code before they use the position.
         EXPECT_EQ(NavMercatorToLatLon({0, kNavYLimit}, out), kNavPositionOutOfRange);
         EXPECT_EQ(out.Latitude, 0.0);
         EXPECT_EQ(out.Longitude, 5.0) << "the longitude is not written";
       }},
      {"bearings north, east, south, west and between one point",
       [] {
         uint32_t result = 0;
         // EXPECT_FLOAT_EQ allows a few float steps, which are minute around 0, so north needs an
         // absolute tolerance.
         EXPECT_NEAR(Bearing({0, 0}, {0, 100}), 0.0f, 1e-5);
         EXPECT_FLOAT_EQ(Bearing({0, 0}, {100, 0}), 90.0f);
         EXPECT_FLOAT_EQ(Bearing({0, 0}, {0, -100}), 180.0f);
         // Bearings run clockwise from north in 0 to 360, so west is 270 and not -90.
         EXPECT_FLOAT_EQ(Bearing({0, 0}, {-100, 0}), 270.0f);
         EXPECT_FLOAT_EQ(Bearing({0, 0}, {100, 100}), 45.0f);
         // One point has no direction: the bearing is 0, the same as north, and only the code
         // tells them apart.
         EXPECT_EQ(Bearing({0, 0}, {0, 0}, &result), 0.0f);
         EXPECT_EQ(result, kNavBearingCoincident);
         EXPECT_EQ(Bearing({0, kNavYLimit + 1}, {0, 0}, &result), 0.0f);
         EXPECT_EQ(result, kNavBearingOutOfRange);
       }},
      {"from x 20000000 to x -20000000 the short way is east",
       [] {
         // The plain difference is -40000000 m; adding a turn of 40076600 leaves 76600 m to the
         // east.
         EXPECT_FLOAT_EQ(Bearing({20000000, 5}, {-20000000, 5}), 90.0f);
       }},
      {"decimal texts",
       [] {
         EXPECT_DOUBLE_EQ(NavParseNumber("-12.5"), -12.5);
         EXPECT_DOUBLE_EQ(NavParseNumber("1.5e+03"), 1500.0);
         EXPECT_DOUBLE_EQ(NavParseNumber("2E-2"), 0.02);
         // At most two exponent digits count, so the 3 is dropped and 12 remains. Other trailing
         // characters, as in 1e4x, make the whole number 0.
         EXPECT_DOUBLE_EQ(NavParseNumber("7e123"), 7e12);
         EXPECT_EQ(NavParseNumber("3x"), 0.0);
         EXPECT_DOUBLE_EQ(NavParseNumber("+42"), 42.0);
         EXPECT_EQ(NavParseNumber("1e"), 0.0);
         EXPECT_EQ(NavParseNumber("1e+"), 0.0);
         EXPECT_EQ(NavParseNumber("1e+x"), 0.0);
         EXPECT_EQ(NavParseNumber("1e4x"), 0.0);
         EXPECT_EQ(NavParseNumber(""), 0.0);
       }},
      {"a bounded copy of 3 bytes ends with a 0 after them",
       [] {
         char destination[8];
         std::memset(destination, '#', sizeof destination);
         NavCopyText(destination, "abcdef", 3);
         EXPECT_STREQ(destination, "abc");
         // The terminator goes to index 3 and nothing further is touched, so the destination needs
         // room for the limit plus one byte.
         EXPECT_EQ(destination[4], '#');
         NavCopyText(destination, "xy", 5);
         EXPECT_STREQ(destination, "xy");
         // A limit of 0 writes nothing, not even a terminator, so the earlier text stays.
         NavCopyText(destination, "zz", 0);
         EXPECT_STREQ(destination, "xy");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

// A NaN or an infinite longitude leaves nothing to hold and gives a zero point; an infinite
// latitude can still be held at 80.
TEST(NavPositionsTest, PositionsThatAreNoNumbersAreNotConverted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double latitude, longitude;
    uint32_t result;
  } cases[] = {
      {nan, 10, kNavPositionOutOfRange}, {10, nan, kNavPositionOutOfRange},
      {10, inf, kNavPositionOutOfRange}, {10, -inf, kNavPositionOutOfRange},
      {inf, 10, kNavPositionLimited},    // held at 80
      {10, 1e300, kNavPositionLimited},  // far beyond one turn: held to 32 bits, reported
  };
  for (const auto& c : cases) {
    uint32_t result = 0;
    const NavGeoPoint point = Mercator(c.latitude, c.longitude, &result);
    EXPECT_EQ(result, c.result) << c.latitude << " " << c.longitude;
    if (c.result == kNavPositionOutOfRange) {
      EXPECT_EQ(point.X, 0);
      EXPECT_EQ(point.Y, 0);
    }
  }
  // Converting a double beyond the int32_t range is undefined in C++, so the value has to be held
  // before the cast.
  EXPECT_EQ(Mercator(10, 1e300).X, INT32_MAX);
  EXPECT_EQ(Mercator(inf, 10).Y, Mercator(80, 10).Y);
}

TEST(NavPositionsTest, PositionsGoThereAndBack) {
  // These positions stay within 80 and 180 degrees, so no limit alters them. One metre is about
  // 0.000009 degrees at the equator, a tenth of the tolerance.
  for (double latitude : {-79.8, -45.25, 0.0, 12.75, 36.1495, 60.0, 79.8}) {
    for (double longitude : {-179.5, -95.843, 0.0, 3.25, 179.75}) {
      NavGeoPoint point;
      ASSERT_EQ(NavMercatorFromLatLon({latitude, longitude}, point), kNavOk);
      NavLatLon back;
      ASSERT_EQ(NavMercatorToLatLon(point, back), kNavOk);
      // A metre of truncation is well under 1e-4 degrees.
      EXPECT_NEAR(back.Latitude, latitude, 1e-4) << latitude;
      EXPECT_NEAR(back.Longitude, longitude, 1e-4) << longitude;
    }
  }
}

}  // namespace
