// What a region drawn under others still shows: the rectangle less the
// covers, as parts that do not overlap and together hold exactly the
// uncovered cells.

#include <gtest/gtest.h>

#include <vector>

#include "plotter/da5/UncoveredParts.h"

namespace {

// Every unit cell of the rectangle: in exactly one part when no cover
// holds it, in none when one does.
void ExpectExactCover(const tPlainRect& rect, const std::vector<tPlainRect>& covers,
                      const std::vector<tPlainRect>& parts) {
  const auto inside = [](const tPlainRect& r, int64_t x, int64_t y) {
    return r.x1 <= x && x < r.x2 && r.y1 <= y && y < r.y2;
  };
  for (int64_t y = rect.y1; y < rect.y2; ++y)
    for (int64_t x = rect.x1; x < rect.x2; ++x) {
      bool covered = false;
      for (const tPlainRect& c : covers) covered |= inside(c, x, y);
      int32_t in = 0;
      for (const tPlainRect& p : parts) in += inside(p, x, y);
      EXPECT_EQ(in, covered ? 0 : 1) << x << "," << y;
    }
}

TEST(UncoveredPartsTest, ThePartsHoldExactlyWhatNoCoverHolds) {
  const tPlainRect rect{0, 0, 20, 12};
  struct {
    const char* what;
    std::vector<tPlainRect> covers;
    size_t parts;
  } const cases[] = {
      {"nothing over it", {}, 1},
      {"a cover beside it", {{30, 0, 40, 12}}, 1},
      {"a cover in the middle", {{5, 4, 15, 8}}, 4},
      {"a cover across the whole height", {{5, -3, 15, 20}}, 2},
      {"two overlapping covers", {{2, 2, 10, 10}, {6, 6, 14, 11}}, 0},
      {"covers leaving nothing", {{-1, -1, 12, 13}, {10, 0, 21, 12}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<tPlainRect> parts = UncoveredParts(rect, c.covers);
    if (c.parts > 0) {
      EXPECT_EQ(parts.size(), c.parts);
    }
    for (const tPlainRect& p : parts) EXPECT_FALSE(p.IsEmpty());
    ExpectExactCover(rect, c.covers, parts);
  }
}

TEST(UncoveredPartsTest, AnEmptyRectangleHasNoParts) {
  EXPECT_TRUE(UncoveredParts({5, 5, 5, 9}, {}).empty());
}

}  // namespace
