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

TEST(UnitFactorsTest, ANauticalMileInEachDisplayUnit) {
  const struct {
    int32_t unit;
    double longUnits, shortUnits;
  } cases[] = {
      {0, 1.15077944802, 6076.1154855456},  // statute miles, feet
      {1, 1.0, 2025.3718285152},            // nautical miles, yards
      {2, 1.852, 1852.0},                   // kilometres, metres
      {7, 1.0, 2025.3718285152},            // another unit counts as nautical miles
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(MetresToDisplayDistance(kMetresPerNauticalMile, c.unit), c.longUnits) << c.unit;
    EXPECT_DOUBLE_EQ(MetresToSmallDisplayDistance(kMetresPerNauticalMile, c.unit), c.shortUnits) << c.unit;
  }
  // Feet and metres through the short units agree with the length factors.
  EXPECT_NEAR(MetresToSmallDisplayDistance(100.0, 0), MetresToFeet(100.0), 1e-6);
  EXPECT_DOUBLE_EQ(MetresToSmallDisplayDistance(100.0, 2), 100.0);
}

}  // namespace
