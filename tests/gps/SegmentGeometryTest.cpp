#include <gtest/gtest.h>

#include "gps/CourseLine.h"

namespace {

TEST(SegmentGeometryTest, PerpendicularFoot) {
  EXPECT_EQ(PerpendicularFoot({0, 0}, {10, 0}, {5, 7}), (tMercatorPoint{5, 0}));
  EXPECT_EQ(PerpendicularFoot({0, 0}, {0, 10}, {5, 7}), (tMercatorPoint{0, 7}));
  EXPECT_EQ(PerpendicularFoot({0, 0}, {10, 10}, {10, 0}), (tMercatorPoint{5, 5}));
  // A segment across the date line is short, not a whole turn long.
  EXPECT_EQ(PerpendicularFoot({0, 19970000}, {0, -19970000}, {40, 19970300}), (tMercatorPoint{0, 19970300}));
}

TEST(SegmentGeometryTest, ClampToSegment) {
  // Longer in x: a foot beyond P2 gives P2, one before P1 gives P1, one inside itself.
  EXPECT_EQ(ClampToSegmentWrapped({0, 0}, {10, 100}, {15, 150}), (tMercatorPoint{10, 100}));
  EXPECT_EQ(ClampToSegmentWrapped({0, 0}, {0, 100}, {0, 150}), (tMercatorPoint{0, 100}));
  EXPECT_EQ(ClampToSegmentWrapped({0, 0}, {10, 100}, {-1, -10}), (tMercatorPoint{0, 0}));
  EXPECT_EQ(ClampToSegmentWrapped({0, 0}, {10, 100}, {4, 40}), (tMercatorPoint{4, 40}));
  EXPECT_EQ(ClampToSegmentWrapped({0, 19970000}, {0, -19970000}, {0, 19970300}),
            (tMercatorPoint{0, 19970300}));
  EXPECT_EQ(ClampToSegment({0, 0}, {100, 10}, {150, 15}), (tMercatorPoint{100, 10}));
  EXPECT_EQ(ClampToSegment({0, 0}, {100, 10}, {50, 5}), (tMercatorPoint{50, 5}));
}

TEST(SegmentGeometryTest, SegmentDistanceSquared) {
  int32_t squared = 0;
  tMercatorPoint nearest;
  SegmentDistanceSquared(0, {0, 0}, {0, 100}, {10, 50}, &squared, &nearest);
  EXPECT_EQ(squared, 100);
  EXPECT_EQ(nearest, (tMercatorPoint{0, 50}));

  SegmentDistanceSquared(0, {0, 0}, {10, 0}, {100010, 3}, &squared, &nearest);
  EXPECT_EQ(squared, 0x7FFFFFFF);
  EXPECT_EQ(nearest, (tMercatorPoint{10, 0}));

  SegmentDistanceSquared(4, {0, 0}, {0, 1000}, {160, 500}, &squared, &nearest);
  EXPECT_EQ(squared, 100);  // 160 >> 4 = 10

  // Near enough in y to pass the first test, yet more than 0x7FFF units away.
  SegmentDistanceSquared(0, {0, 0}, {100000, 0}, {50000, 40000}, &squared, &nearest);
  EXPECT_EQ(squared, 0x7FFFFFFF);

  int32_t distance = 0;
  bool atStart = false;
  tMercatorPoint found = SegmentDistance({0, 0}, {0, 100}, {-30, -40}, &distance, &atStart);
  EXPECT_EQ(found, (tMercatorPoint{0, 0}));
  EXPECT_TRUE(atStart);
  EXPECT_EQ(distance, 50);
}

}  // namespace
