// The integer projection against the view's own mapping, its fractional
// shift, its cached terms and points too far for 32-bit products.

#include <gtest/gtest.h>

#include <cmath>

#include "plotter/da5/FixedProjection.h"

namespace {

// Compares the integer projection with the floating-point mapping of a viewport of 800 by 480
// pixels. View builds that viewport from a rotation and a width in metres; Set then derives the
// projection's terms from the view, an extent and a step, and has to come before Project, whose
// results carry Shift fractional bits until ToPixels removes them. Project takes northing first,
// relative to the view's origin.
tViewport View(int16_t rotation, int32_t metresWide = 8000) {
  // 479 / 799 is the ratio of the pixel intervals, so both axes get the same scale: 8000 m wide
  // gives 4795 m high.
  const int32_t high = metresWide * 479 / 799;
  return tViewport(1000000, 2000000, 1000000 + high, 2000000 + metresWide, 800u | 480u << 16, rotation,
                   1000000 + high / 2, 2000000 + metresWide / 2, 1.0f, false, {0, 0});
}

TEST(FixedProjectionTest, PointsLandWhereTheViewPutsThem) {
  for (int16_t rotation : {int16_t(0), int16_t(37), int16_t(-120)}) {
    const tViewport view = View(rotation);
    tFixedProjection projection;
    projection.Set(view, 20000, 5);
    for (const tMercatorPoint world : {tMercatorPoint{1000100, 2000200}, tMercatorPoint{1003000, 2007000},
                                       tMercatorPoint{1002400, 2004000}}) {
      // MakeRelative changes its argument, and WorldToScreen below still needs the absolute point.
      tMercatorPoint relative = world;
      MakeRelative(relative, view.origin);
      const tScreenPoint32 fixed = projection.ToPixels(projection.Project(relative.y, relative.x));
      const tScreenPoint expected = view.WorldToScreen(world);
      EXPECT_NEAR(fixed.x, expected.x, 1) << rotation;
      EXPECT_NEAR(fixed.y, expected.y, 1) << rotation;
    }
  }
}

TEST(FixedProjectionTest, TheShiftIsTheLargestTheRegionAllows) {
  const tViewport view = View(0);
  tFixedProjection projection;
  projection.Set(view, 1000, 1);
  // About 0.1 pixel per metre and an extent of 1000 put the quotient described below in the
  // millions, so 16 is the upper cap.
  EXPECT_EQ(projection.Shift, 16);
  // (2^31 - 1) / e / pixels per metre / extent below 32: no power of two
  // from 32 up fits, so the least shift.
  projection.Set(view, 2000000000, 10);
  EXPECT_EQ(projection.Shift, 4);
  EXPECT_EQ(projection.Unit, 16);
}

TEST(FixedProjectionTest, AnUnchangedRegionKeepsItsTerms) {
  const tViewport view = View(30);
  tFixedProjection projection;
  projection.Set(view, 5000, 2);
  const int64_t kxc = projection.Kxc;
  projection.Kxc = 12345;  // a recomputation would overwrite it
  projection.Set(view, 5000, 2);
  EXPECT_EQ(projection.Kxc, 12345);
  projection.Set(view, 5000, 3);
  EXPECT_NE(projection.Kxc, 12345);
  // Just the latest arguments are remembered, so going back to step 2 computes again and must give
  // the first value.
  projection.Set(view, 5000, 2);
  EXPECT_EQ(projection.Kxc, kxc);
}

TEST(FixedProjectionTest, AStepOrExtentOfZeroOrLessNeverDivides) {
  const tViewport view = View(0);
  for (const auto& [extent, step] : {std::pair{0, 0}, std::pair{-5, -7}, std::pair{100, 0}}) {
    tFixedProjection projection;
    projection.Set(view, extent, step);
    EXPECT_GT(projection.Step, 0);
    (void)projection.Project(123, 456);
  }
}

TEST(FixedProjectionTest, FarPointsNeitherOverflowNorLoseTheirSide) {
  const tViewport view = View(45, 800);  // 1 metre a pixel, 16 fractional bits
  tFixedProjection projection;
  projection.Set(view, 1000, 1);
  ASSERT_EQ(projection.Shift, 16);
  // Inside the limits and far past them (the fall-back divides first).
  for (const int32_t d : {100, 30000, 40000000}) {
    const tScreenPoint32 p = projection.Project(view.rotationCentre.y, view.rotationCentre.x + d);
    const double expectedX = (view.rotationCentre.x + d * view.rotationCos) * view.pixelsPerMetreX * 65536;
    const double limit = 2147483647.0;
    // At 40000000 m the true value is about 1.85e12 and is held to the 32-bit range. The tolerance
    // there is itself about 1.85e9, which is why the sign is checked separately.
    EXPECT_NEAR(p.x, std::clamp(expectedX, -limit - 1, limit), std::abs(expectedX) * 1e-3 + 65536) << d;
    EXPECT_GT(p.x, 0) << d;
  }
  const tScreenPoint32 west = projection.Project(view.rotationCentre.y, -2000000000);
  EXPECT_LT(west.x, 0);
}

}  // namespace
