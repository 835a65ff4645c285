#pragma once
// Screen rectangles and 16-bit pairs shared by the drawing code and the
// windows. Corners are inclusive: {0, 0, 0, 0} covers one pixel, and a
// rectangle with x1 > x2 or y1 > y2 covers none.

#include <cstdint>

struct tRect {
  int16_t x1 = 0;
  int16_t y1 = 0;
  int16_t x2 = 0;
  int16_t y2 = 0;

  bool IsEmpty() const { return x1 > x2 || y1 > y2; }
  bool operator==(const tRect&) const = default;
};

// A point {x, y} or a size {width, height}.
struct tShortPair {
  int16_t first = 0;
  int16_t second = 0;

  // The first and third int16 of a record, e.g. the left and right edges of
  // a tRect.
  static tShortPair FromFirstAndThird(const int16_t* values) { return {values[0], values[2]}; }
  static tShortPair FromFirstAndThird(const tRect& rect) { return {rect.x1, rect.x2}; }

  bool NotEquals(const tShortPair& other) const { return first != other.first || second != other.second; }
  bool operator==(const tShortPair&) const = default;
};
