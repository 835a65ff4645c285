/*
 * Checks conversion between latitude/longitude in radians and whole-number Mercator points, and
 * the functions that wrap, normalise and move positions. A table holds the edge cases, and one
 * loop picks the function by operation and compares the matching expected fields. Further tests
 * sweep a grid of positions through Mercator and back, and pin down that the longitude wrap takes
 * a single step. Mercator points are written y first, then x, throughout.
 */
#include "gps/Positions.h"
#include "kernel/Maths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Degrees(double d) { return d * kRadiansPerDegree; }

enum eOperation { kToMercator, kFromMercator, kWrapX, kNormalise, kMove };

// One edge case: the operation, its input, and what must come out.
struct tEdgeCase {
  // Appears in the failure message, the only way to tell which row of the table failed.
  const char* what;
  eOperation operation;
  tLatLon position;
  tMercatorPoint point;
  // Nautical miles: in the table 60 of them move a position by one degree of arc.
  double distance;
  // Radians clockwise from north, so kHalfPi is east and both -kHalfPi and 3 * kHalfPi are west.
  double bearing;
  tLatLon expectedPosition;
  tMercatorPoint expectedPoint;
};

// Fields an operation doesn't use are left empty. Wrapping shifts x by one turn of 39940650, so
// 60000000 becomes 20059350, still outside the limit. Normalising reduces fully and folds at the
// poles: latitude -95° becomes -85° and longitude 10° turns to 190°, written as -170°. From a pole
// the bearing has no effect, and the move follows the position's own longitude.
const tEdgeCase kEdgeCases[] = {
    {"north pole to y", kToMercator, {kHalfPi, 0.5}, {}, 0, 0, {}, {kMercatorPoleY, 3178376}},
    {"south pole to y", kToMercator, {-kHalfPi, -0.5}, {}, 0, 0, {}, {-kMercatorPoleY, -3178376}},
    {"past the pole", kToMercator, {2.0, 0.0}, {}, 0, 0, {}, {kMercatorPoleY, 0}},
    {"longitude pi unwrapped", kToMercator, {0.0, kPi}, {}, 0, 0, {}, {0, 19970326}},
    {"pole y back", kFromMercator, {}, {kMercatorPoleY, 0}, 0, 0, {kHalfPi, 0.0}, {}},
    {"south pole y back", kFromMercator, {}, {-kMercatorPoleY, 0}, 0, 0, {-kHalfPi, 0.0}, {}},
    {"x of pi wraps", kWrapX, {}, {0, 19970326}, 0, 0, {}, {0, -19970324}},
    {"upper limit stays", kWrapX, {}, {0, 19970325}, 0, 0, {}, {0, 19970325}},
    {"lower limit stays", kWrapX, {}, {0, -19970325}, 0, 0, {}, {0, -19970325}},
    {"one step only", kWrapX, {}, {0, 60000000}, 0, 0, {}, {0, 20059350}},
    {"negative one step", kWrapX, {}, {0, -19970326}, 0, 0, {}, {0, 19970324}},
    {"latitude folds over the pole", kNormalise, {Degrees(100), 0.0}, {}, 0, 0, {Degrees(80), kPi}, {}},
    {"south fold", kNormalise, {Degrees(-95), Degrees(10)}, {}, 0, 0, {Degrees(-85), Degrees(-170)}, {}},
    {"250 radians reduced", kNormalise, {0.1, 250.0}, {}, 0, 0, {0.1, 250.0 - 40 * 2 * kPi}, {}},
    {"several turns below", kNormalise, {0.0, -20.0}, {}, 0, 0, {0.0, -20.0 + 3 * 2 * kPi}, {}},
    {"60 nm north from the equator", kMove, {0.0, 0.3}, {}, 60.0, 0.0, {Degrees(1), 0.3}, {}},
    {"60 nm on -pi/2", kMove, {0.0, 0.3}, {}, 60.0, -kHalfPi, {0.0, 0.3 - Degrees(1)}, {}},
    {"60 nm east", kMove, {0.0, 0.3}, {}, 60.0, kHalfPi, {0.0, 0.3 + Degrees(1)}, {}},
    {"due south on pi", kMove, {Degrees(10), 0.3}, {}, 60.0, kPi, {Degrees(9), 0.3}, {}},
    {"from the north pole", kMove, {kHalfPi, 0.7}, {}, 60.0, 2.0, {Degrees(89), 0.7}, {}},
    {"from the south pole", kMove, {-kHalfPi, -0.7}, {}, 60.0, 5.0, {Degrees(-89), -0.7}, {}},
    {"east across the antimeridian",
     kMove,
     {0.0, Degrees(179.5)},
     {},
     60.0,
     kHalfPi,
     {0.0, Degrees(-179.5)},
     {}},
    {"west across the antimeridian",
     kMove,
     {0.0, Degrees(-179.5)},
     {},
     60.0,
     3 * kHalfPi,
     {0.0, Degrees(179.5)},
     {}},
    {"over the pole", kMove, {Degrees(89), 0.0}, {}, 120.0, 0.0, {Degrees(89), kPi}, {}},
};

// The tolerance is in radians; on the Earth 1e-12 is a few thousandths of a millimetre.
void ExpectNear(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-12) << what;
}

TEST(PositionsTest, EdgeCases) {
  for (const tEdgeCase& c : kEdgeCases) {
    // Copies, because several of the functions change their argument in place and the table is
    // const.
    tLatLon position = c.position;
    tMercatorPoint point = c.point;
    switch (c.operation) {
      case kToMercator: EXPECT_EQ(LatLonToMercator(position), c.expectedPoint) << c.what; break;
      case kFromMercator:
        position = MercatorToLatLon(point);
        ExpectNear(position.latitude, c.expectedPosition.latitude, c.what);
        ExpectNear(position.longitude, c.expectedPosition.longitude, c.what);
        break;
      case kWrapX:
        // The wrapped x is both returned and written into the point, so both are checked, along
        // with y staying as it was.
        EXPECT_EQ(WrapMercatorX(point), c.expectedPoint.x) << c.what;
        EXPECT_EQ(point, c.expectedPoint) << c.what;
        break;
      case kNormalise:
        NormaliseLatLon(position);
        ExpectNear(position.latitude, c.expectedPosition.latitude, c.what);
        ExpectNear(position.longitude, c.expectedPosition.longitude, c.what);
        break;
      case kMove:
        MovePosition(position, c.distance, c.bearing);
        ExpectNear(position.latitude, c.expectedPosition.latitude, c.what);
        ExpectNear(position.longitude, c.expectedPosition.longitude, c.what);
        break;
    }
  }
}

TEST(PositionsTest, MercatorRoundTripKeepsTheMetre) {
  for (double lat = -85.0; lat <= 85.0; lat += 8.5) {
    for (double lon = -179.0; lon <= 179.0; lon += 17.9) {
      const tLatLon position{Degrees(lat), Degrees(lon)};
      const tMercatorPoint point = LatLonToMercator(position);
      const tLatLon back = MercatorToLatLon(point);
      // Half a metre of rounding, in radians of the sphere (y stretched by
      // the Mercator scale).
      EXPECT_NEAR(back.longitude, position.longitude, 0.5 / kMercatorRadius) << lat << " " << lon;
      // At 60° the cosine is 0.5, so half a metre of rounding in y is only a quarter of a metre in
      // latitude. The tiny extra term allows for floating-point error.
      EXPECT_NEAR(back.latitude, position.latitude,
                  0.5 * std::cos(position.latitude) / kMercatorRadius + 1e-15)
          << lat << " " << lon;
      // Converting the result again must give the same point, so repeated conversions don't drift.
      EXPECT_EQ(LatLonToMercator(back), point) << lat << " " << lon;
    }
  }
}

TEST(PositionsTest, WrapLongitudeMovesAtMostOneTurn) {
  // One turn less than pi + 0.5 is 0.5 - pi, back inside the range.
  tLatLon position{0.0, kPi + 0.5};
  WrapLongitude(position);
  EXPECT_NEAR(position.longitude, 0.5 - kPi, 1e-15);
  position.longitude = 20.0;  // several turns out: one step only
  WrapLongitude(position);
  // About 13.72, still far beyond pi. A longitude that may be several turns out needs
  // NormaliseLatLon instead.
  EXPECT_NEAR(position.longitude, 20.0 - 2 * kPi, 1e-15);
  position.longitude = -kPi;  // the limit itself stays
  WrapLongitude(position);
  // An exact comparison, because a value on the limit must come back untouched and not flip to
  // +pi.
  EXPECT_EQ(position.longitude, -kPi);
}

}  // namespace
