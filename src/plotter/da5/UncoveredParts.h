#pragma once
// The parts of a rectangle that none of a set of others covers, as
// rectangles that do not overlap: what a chart drawn under others still
// shows. Plain functions; any thread.

#include <cstdint>
#include <vector>

// Half-open in both axes: x1 <= x < x2, y1 <= y < y2, 64-bit so that
// rectangles moved across the date line still fit.
struct tPlainRect {
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool IsEmpty() const { return x2 <= x1 || y2 <= y1; }
};

// rect less every cover, in slabs of x; adjacent slabs with the same rows
// are joined. Empty when the covers hide it all; {rect} when none meets it.
std::vector<tPlainRect> UncoveredParts(const tPlainRect& rect, const std::vector<tPlainRect>& covers);
