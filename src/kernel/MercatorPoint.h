#pragma once
// Positions in whole Mercator metres on a sphere of radius 6356752.3142 m
// (northing first) and rectangles of them, as charts, user data, the plotter
// and the searches hold them. x is held in -19970325..19970325 by one step of
// 39940650 (gps/Positions.h wraps it); nothing here wraps.
//
// Plain values without state of their own; any thread.

#include <algorithm>
#include <cstdint>

struct tMercatorPoint {
  int32_t y = 0;  // northing
  int32_t x = 0;  // easting

  bool Equals(const tMercatorPoint& other) const { return y == other.y && x == other.x; }
  bool NotEquals(const tMercatorPoint& other) const { return !Equals(other); }
  void CopyTo(tMercatorPoint& other) const { other = *this; }
  // Component-wise, in place, without wrap.
  void Add(const tMercatorPoint& other) {
    y += other.y;
    x += other.x;
  }
  void Subtract(const tMercatorPoint& other) {
    y -= other.y;
    x -= other.x;
  }

  bool operator==(const tMercatorPoint& other) const { return Equals(other); }
  bool operator!=(const tMercatorPoint& other) const { return NotEquals(other); }
};

constexpr int32_t kMercatorHalfCircumference = 19970325;
constexpr int32_t kMercatorCircumference = 39940650;

// (y1, x1) is the south-west (minimum) corner, (y2, x2) the north-east
// (maximum) one; both edges belong to the rectangle.
struct tMercatorRect {
  int32_t y1 = 0;
  int32_t x1 = 0;
  int32_t y2 = 0;
  int32_t x2 = 0;

  // Rectangles that only share an edge do not overlap.
  bool Overlaps(const tMercatorRect& other) const {
    return y1 < other.y2 && other.y1 < y2 && x1 < other.x2 && other.x1 < x2;
  }
  bool Contains(const tMercatorPoint& p) const { return y1 <= p.y && p.y <= y2 && x1 <= p.x && p.x <= x2; }
  void Extend(const tMercatorPoint& p) {
    y1 = std::min(y1, p.y);
    x1 = std::min(x1, p.x);
    y2 = std::max(y2, p.y);
    x2 = std::max(x2, p.x);
  }
  bool IsValid() const { return !(x2 < x1 || y2 < y1); }
  tMercatorPoint GetNorthWest() const { return {y2, x1}; }
  tMercatorPoint GetSouthEast() const { return {y1, x2}; }
  tMercatorPoint GetCorner2() const { return {y2, x2}; }
  // The common part; invalid (IsValid false) when there is none.
  void Intersect(const tMercatorRect& other) {
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
    x2 = std::min(x2, other.x2);
    y2 = std::min(y2, other.y2);
  }
  tMercatorRect Intersection(const tMercatorRect& other) const {
    tMercatorRect result = *this;
    result.Intersect(other);
    return result;
  }
  bool NotEquals(const tMercatorRect& other) const {
    return y1 != other.y1 || x1 != other.x1 || y2 != other.y2 || x2 != other.x2;
  }
  bool operator==(const tMercatorRect& other) const { return !NotEquals(other); }
};
