/*
 * Checks where a line meets a circle and where two circles meet, in whole numbers. The helpers put
 * the count and both points into one value that compares as a whole; the coordinates start at
 * zero.
 */
#include "kernel/Circles.h"

#include <gtest/gtest.h>

namespace {

struct tPoints {
  int32_t count, xa, ya, xb, yb;
  bool operator==(const tPoints&) const = default;
};

tPoints Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy, int32_t r) {
  tPoints p{0, 0, 0, 0, 0};
  p.count = CircleLineIntersection(x1, y1, x2, y2, cx, cy, r, &p.xa, &p.ya, &p.xb, &p.yb);
  return p;
}

tPoints Circles(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2) {
  tPoints p{0, 0, 0, 0, 0};
  p.count = CircleCircleIntersection(x1, y1, r1, x2, y2, r2, &p.xa, &p.ya, &p.xb, &p.yb);
  return p;
}

TEST(CirclesTest, LineAgainstCircle) {
  // The point nearer the line's second end comes first.
  EXPECT_EQ(Line(-10, 0, 10, 0, 0, 0, 5), (tPoints{2, 5, 0, -5, 0}));
  EXPECT_EQ(Line(-10, 5, 10, 5, 0, 0, 5), (tPoints{1, 0, 5, 0, 0}));
  EXPECT_EQ(Line(-10, 6, 10, 6, 0, 0, 5).count, 0);
  EXPECT_EQ(Line(3, 3, 3, 3, 0, 0, 5).count, 0);  // two equal points make no line
  // Coordinates whose squares overflow 32 bits.
  tPoints far = Line(100000 - 10, 100000, 100000 + 10, 100000, 100000, 100000, 5);
  EXPECT_EQ(far.count, 2);
  EXPECT_EQ(far.xa, 100005);
  EXPECT_EQ(far.xb, 99995);
}

TEST(CirclesTest, CircleAgainstCircle) {
  // The centres are 8 apart, so the points lie at x = 4 and y = 3 or -3, as 25 - 16 = 9.
  EXPECT_EQ(Circles(0, 0, 5, 8, 0, 5), (tPoints{2, 4, 3, 4, -3}));
  EXPECT_EQ(Circles(0, 0, 5, 10, 0, 5).count, 1);
  EXPECT_EQ(Circles(0, 0, 5, 20, 0, 5).count, 0);
  // Counts above 2 report containment: 3 when the first circle lies inside the second, 4 for the
  // reverse. Equal circles give 3.
  EXPECT_EQ(Circles(0, 0, 2, 1, 0, 10).count, 3);
  EXPECT_EQ(Circles(0, 0, 10, 1, 0, 2).count, 4);
  EXPECT_EQ(Circles(0, 0, 5, 0, 0, 5).count, 3);
}

}  // namespace
