// Which row a scrolling list shows first: centring, the least move that
// brings a row into view (with rows kept above it), and a requested start
// that would leave room below the last row.

#include "windows/RowScrolling.h"

#include <gtest/gtest.h>

namespace {

TEST(RowScrollingTest, FirstRowShowingMovesOnlyAsFarAsNeeded) {
  struct tCase {
    int32_t row, first, visible, count;
    bool centre;
    int32_t rowsAbove, expected;
  };
  const tCase cases[] = {
      {7, 3, 10, 10, false, 0, 0},  // everything fits
      {1, 9, 5, 20, true, 0, 0},    // centred near the top
      {10, 0, 5, 20, true, 0, 8},   // centred in the middle
      {18, 0, 5, 20, true, 0, 15},  // centred near the end
      {6, 4, 5, 20, false, 0, 4},   // already in view
      {2, 4, 5, 20, false, 0, 2},   // above: to the top
      {2, 4, 5, 20, false, 1, 1},   // above, one row kept over it
      {0, 4, 5, 20, false, 1, 0},   // but never before the first row
      {12, 4, 5, 20, false, 0, 8},  // below: to the last line
  };
  for (const tCase& c : cases)
    EXPECT_EQ(FirstRowShowing(c.row, c.first, c.visible, c.count, c.centre, c.rowsAbove), c.expected)
        << "row " << c.row << " from " << c.first << " centre " << c.centre << " above " << c.rowsAbove;
}

TEST(RowScrollingTest, FirstRowFromStaysWithinTheRows) {
  EXPECT_EQ(FirstRowFrom(3, 5, 20), 3);
  EXPECT_EQ(FirstRowFrom(-4, 5, 20), 0);
  EXPECT_EQ(FirstRowFrom(18, 5, 20), 15) << "the last row at the bottom";
  EXPECT_EQ(FirstRowFrom(2, 10, 4), 0) << "fewer rows than fit";
}

}  // namespace
