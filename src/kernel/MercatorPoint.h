#pragma once
// A position in whole Mercator metres on a sphere of radius 6356752.3142 m,
// northing first. x is held in -19970325..19970325 by one step of 39940650.

#include <cstdint>

struct tMercatorPoint {
  int32_t y = 0;
  int32_t x = 0;

  bool operator==(const tMercatorPoint& other) const { return y == other.y && x == other.x; }
  bool operator!=(const tMercatorPoint& other) const { return !(*this == other); }
};

// A rectangle of Mercator points: (y1, x1) the south-west (minimum) corner,
// (y2, x2) the north-east (maximum) corner.
struct tMercatorRect {
  int32_t y1 = 0;
  int32_t x1 = 0;
  int32_t y2 = 0;
  int32_t x2 = 0;

  bool operator==(const tMercatorRect&) const = default;
};

constexpr int32_t kMercatorHalfCircumference = 19970325;
constexpr int32_t kMercatorCircumference = 39940650;
