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
  // Corners are inclusive: rectangles that only share an edge or a corner
  // overlap.
  bool Overlaps(const tRect& other) const {
    return other.x1 <= x2 && other.x2 >= x1 && other.y1 <= y2 && other.y2 >= y1;
  }
  bool operator==(const tRect&) const = default;

  // The rectangle between two packed points (x in the low, y in the high
  // 16 bits).
  static tRect FromPackedPoints(uint32_t topLeft, uint32_t bottomRight) {
    return {int16_t(topLeft & 0xFFFF), int16_t(topLeft >> 16), int16_t(bottomRight & 0xFFFF),
            int16_t(bottomRight >> 16)};
  }
  // Cuts the rectangle to the packed corners. An empty result in x leaves
  // x2 = x1, in y leaves y2 = y1, and answers false; true when a non-empty
  // rectangle remains.
  bool Intersect(uint32_t topLeft, uint32_t bottomRight) {
    const tRect clip = FromPackedPoints(topLeft, bottomRight);
    if (clip.x1 > x1) x1 = clip.x1;
    if (clip.y1 > y1) y1 = clip.y1;
    if (clip.x2 < x2) x2 = clip.x2;
    if (clip.y2 < y2) y2 = clip.y2;
    bool inside = true;
    if (x1 > x2) {
      x2 = x1;
      inside = false;
    }
    if (y1 > y2) {
      y2 = y1;
      inside = false;
    }
    return inside;
  }
  // The centre point, halves rounded towards minus infinity.
  int16_t CentreX() const { return int16_t((x1 + x2) >> 1); }
  int16_t CentreY() const { return int16_t((y1 + y2) >> 1); }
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
