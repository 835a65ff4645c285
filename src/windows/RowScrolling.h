#pragma once
// Which row a scrolling list shows first, for the controls that show `count`
// rows of which `visible` fit (list box, list view, tree view): the rows
// are numbered from 0 and the answer never leaves room below the last row
// that a higher start would fill.
//
// Thread ownership: none; pure arithmetic on the caller's numbers.

#include <algorithm>
#include <cstdint>

// The first row that brings `row` (0 .. count - 1) into view from `first`.
// Centred, the row stands in the middle unless that would scroll past
// either end. Otherwise the rows move only as far as needed: a row below
// the view comes up to its last line (the last row to the very bottom),
// and a row above the view goes to its top, with `rowsAbove` rows of
// the ones before it kept in view.
inline int32_t FirstRowShowing(int32_t row, int32_t first, int32_t visible, int32_t count, bool centre,
                               int32_t rowsAbove = 0) {
  if (count <= visible) return 0;
  if (centre) {
    if (row < visible / 2) return 0;
    if (row <= count - (visible + 1) / 2) return row - visible / 2;
    return count - visible;
  }
  if (row < first)
    first = row - rowsAbove;
  else if (row >= first + visible)
    first = row == count - 1 ? count - visible : row + 1 - visible;
  return std::max(first, 0);
}

// The first row for a request to start at `row`: within the rows, and never
// past the start that puts the last row at the bottom.
inline int32_t FirstRowFrom(int32_t row, int32_t visible, int32_t count) {
  row = std::clamp(row, 0, std::max(count - 1, 0));
  if (int64_t(row) + visible > count) row = std::max(0, count - visible);
  return row;
}
