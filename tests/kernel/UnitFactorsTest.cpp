// The unit conversions every floor shares: each agrees with the others and
// with the units' definitions, and the metres-to-display functions give the
// display units' own factors.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/UnitFactors.h"

namespace {

TEST(UnitFactorsTest, TheConversionsAgreeWithTheDefinitionsOfTheUnits) {
  EXPECT_DOUBLE_EQ(FeetToMetres(MetresToFeet(10.0)), 10.0);
  EXPECT_DOUBLE_EQ(MetresToFathoms(FeetToMetres(6.0)), 1.0) << "a fathom is six feet";
  EXPECT_DOUBLE_EQ(MetresToNauticalMiles(NauticalMilesToMetres(2.5)), 2.5);
  // A knot for an hour covers a nautical mile.
  EXPECT_DOUBLE_EQ(KnotsToMetresPerSecond(1.0) * 3600.0, kMetresPerNauticalMile);
  EXPECT_DOUBLE_EQ(MetresPerSecondToKnots(KnotsToMetresPerSecond(7.0)), 7.0);
  EXPECT_DOUBLE_EQ(kNauticalMilesPerFoot * kMetresPerNauticalMile, kMetresPerFoot);
  // The depth selector's factors from feet.
  EXPECT_DOUBLE_EQ(DepthUnitsPerFoot(1) * 6.0, 1.0);
  EXPECT_DOUBLE_EQ(DepthUnitsPerFoot(2), FeetToMetres(1.0));
}

// The units as defined: a nautical mile of 1852 m, a statute mile of
// 1609.344 m, a foot of 0.3048 m, a yard of three feet.
TEST(UnitFactorsTest, ANauticalMileInEachDisplayUnit) {
  const struct {
    int32_t unit;
    double longUnits, shortUnits;
  } cases[] = {
      {0, 1852 / 1609.344, 1852 / 0.3048},  // statute miles, feet
      {1, 1.0, 1852 / 0.3048 / 3},          // nautical miles, yards
      {2, 1852 / 1000.0, 1852.0},           // kilometres, metres
      {7, 1.0, 1852 / 0.3048 / 3},          // another unit counts as nautical miles
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(MetresToDisplayDistance(kMetresPerNauticalMile, c.unit), c.longUnits) << c.unit;
    EXPECT_DOUBLE_EQ(MetresToSmallDisplayDistance(kMetresPerNauticalMile, c.unit), c.shortUnits) << c.unit;
    EXPECT_DOUBLE_EQ(UnitsPerNauticalMile(c.unit), c.longUnits) << c.unit;
    EXPECT_DOUBLE_EQ(SmallUnitsPerNauticalMile(c.unit), c.shortUnits) << c.unit;
  }
}

// A length converted through the display units' table and through the
// length functions comes out with the same bits: 100 m was
// 328.0839895003023 ft by a table rounded to 6076.1154855456 feet a mile
// and 328.0839895013123 ft by MetresToFeet. And a length in any unit goes
// to metres and back unchanged.
TEST(UnitFactorsTest, TheTableAndTheLengthFunctionsGiveTheSameBits) {
  EXPECT_EQ(kUnitsPerNauticalMile[3], MetresToFeet(kMetresPerNauticalMile));
  EXPECT_EQ(kUnitsPerNauticalMile[1], MetresToNauticalMiles(kMetresPerNauticalMile));
  for (const double metres : {100.0, 0.3048, 1234.5, 1852.0, 98765.4321}) {
    SCOPED_TRACE(metres);
    EXPECT_EQ(MetresToSmallDisplayDistance(metres, 0), MetresToFeet(metres));
    EXPECT_EQ(MetresToSmallDisplayDistance(metres, 2), metres);
    EXPECT_EQ(MetresToDisplayDistance(metres, 1), MetresToNauticalMiles(metres));
    for (int32_t unit = 0; unit < kDistanceUnitCount; ++unit)
      EXPECT_DOUBLE_EQ(DisplayDistanceToMetres(MetresToDisplayDistance(metres, unit), unit), metres) << unit;
  }
}

}  // namespace
