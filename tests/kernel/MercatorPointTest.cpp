/*
 * Checks map points and rectangles held as integer y, x pairs, then their byte layout in the
 * streams. Aggregates are written y first, so a rectangle reads as south, west, north, east. The
 * layout test writes with tPackedOptions and reads the same bytes back with tReadStream, which
 * ties both sides to one format.
 */
#include "kernel/MercatorPoint.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/LatLon.h"
#include "kernel/Serialize.h"

namespace {

TEST(MercatorPointTest, ArithmeticIsComponentWiseWithoutWrap) {
  tMercatorPoint p{10, 19970000};
  p.Add({-3, 1000});
  EXPECT_EQ(p, (tMercatorPoint{7, 19971000}));  // past the wrap limit, left there
  p.Subtract({7, 19971000});
  EXPECT_EQ(p, (tMercatorPoint{0, 0}));
  tMercatorPoint copy;
  tMercatorPoint{5, 6}.CopyTo(copy);
  EXPECT_TRUE(copy.Equals({5, 6}));
  EXPECT_TRUE(copy.NotEquals({6, 5}));
}

TEST(MercatorRectTest, EdgesTouchingDoNotOverlapButContainTheirPoints) {
  const tMercatorRect r{0, 0, 10, 20};        // y1, x1, y2, x2
  // Overlaps compares strictly while Contains includes the edges: y2 = 10 meeting y1 = 10 is no
  // overlap, yet the point {10, 20} is inside.
  EXPECT_FALSE(r.Overlaps({10, 0, 20, 20}));  // shares the north edge
  EXPECT_FALSE(r.Overlaps({0, 20, 10, 30}));  // shares the east edge
  EXPECT_TRUE(r.Overlaps({9, 19, 20, 30}));
  EXPECT_TRUE(r.Contains({10, 20}));
  EXPECT_TRUE(r.Contains({0, 0}));
  EXPECT_FALSE(r.Contains({11, 5}));
  EXPECT_FALSE(r.Contains({5, -1}));
}

TEST(MercatorRectTest, CornersExtendAndIntersect) {
  tMercatorRect r{0, 0, 10, 20};
  EXPECT_EQ(r.GetNorthWest(), (tMercatorPoint{10, 0}));
  EXPECT_EQ(r.GetSouthEast(), (tMercatorPoint{0, 20}));
  EXPECT_EQ(r.GetCorner2(), (tMercatorPoint{10, 20}));

  r.Extend({-5, 30});
  EXPECT_EQ(r, (tMercatorRect{-5, 0, 10, 30}));
  r.Extend({3, 3});  // inside: unchanged
  EXPECT_EQ(r, (tMercatorRect{-5, 0, 10, 30}));

  const tMercatorRect other{2, -4, 40, 12};
  const tMercatorRect common = r.Intersection(other);
  // The larger of the lower bounds and the smaller of the upper ones: y from max(-5, 2) to min(10,
  // 40), x from max(0, -4) to min(30, 12).
  EXPECT_EQ(common, (tMercatorRect{2, 0, 10, 12}));
  EXPECT_EQ(r, (tMercatorRect{-5, 0, 10, 30}));  // Intersection leaves r alone
  r.Intersect(other);
  EXPECT_FALSE(r.NotEquals(common));
  EXPECT_TRUE(r.IsValid());

  // With no common area the rectangle turns invalid, so IsValid has to be asked afterwards; a
  // single point still counts as valid.
  r.Intersect({50, 50, 60, 60});  // disjoint
  EXPECT_FALSE(r.IsValid());
  EXPECT_TRUE((tMercatorRect{1, 1, 1, 1}).IsValid());
  EXPECT_FALSE((tMercatorRect{0, 2, 5, 1}).IsValid());
}

TEST(PositionStreamTest, LayoutIsLittleEndianInFieldOrder) {
  tPackedOptions s;
  s.WritePoint({1, -2}).WriteRect({3, 4, 5, 0x01020304}).WriteLatLon({1.0, -2.0});
  const std::vector<uint8_t> expected = {
      1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,                              // y, x
      3, 0, 0, 0, 4,    0,    0,    0,    5, 0, 0, 0, 4, 3, 2, 1,      // y1, x1, y2, x2
      0, 0, 0, 0, 0,    0,    0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0};  // latitude, longitude
  // WritePos counts the bytes written: 8 + 16 + 16 = 40.
  EXPECT_EQ(std::vector<uint8_t>(s.Data, s.Data + s.WritePos), expected);

  tReadStream in(s.Data, s.WritePos);
  tMercatorPoint point;
  tMercatorRect rect;
  tLatLon position;
  in.ReadPoint(point).ReadRect(rect).ReadLatLon(position);
  EXPECT_EQ(point, (tMercatorPoint{1, -2}));
  EXPECT_EQ(rect, (tMercatorRect{3, 4, 5, 0x01020304}));
  EXPECT_TRUE(position.Equals({1.0, -2.0}));
}

TEST(PositionStreamTest, ShortStreamLeavesTheFieldsItCannotFill) {
  const uint8_t bytes[] = {7, 0, 0, 0, 8, 0, 0, 0, 9, 0};  // y1, x1, then two bytes
  tReadStream in(bytes, sizeof bytes);
  // The -1 start values show what was not written: two bytes cannot make up y2, so y2 and x2 keep
  // them.
  tMercatorRect rect{-1, -1, -1, -1};
  in.ReadRect(rect);
  EXPECT_EQ(rect, (tMercatorRect{7, 8, -1, -1}));
}

}  // namespace
