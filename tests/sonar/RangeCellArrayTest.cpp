// The sonar's cell buffer: copies never share cells, an array over foreign
// bytes owns nothing, a resize gives fresh cells.

#include <gtest/gtest.h>

#include <utility>

#include "sonar/SonarMessages.h"

namespace {

// Tells owned cells from borrowed ones through two fields: Data, where cells are read, and Buffer,
// which stays empty while the array lies over foreign bytes. The first case takes one array
// through copy, assignment and move; the second resizes a borrowed one.
TEST(RangeCellArrayTest, CopiesHaveTheirOwnCells) {
  uint8_t bytes[5] = {1, 2, 3, 4, 5};
  tRangeCellArray over = tRangeCellArray::Over(bytes, 5);
  EXPECT_EQ(over.Data, bytes);
  EXPECT_TRUE(over.Buffer.IsEmpty());
  tRangeCellArray copy = over;
  ASSERT_EQ(copy.Length, 5);
  EXPECT_NE(copy.Data, bytes);
  EXPECT_EQ(copy.Data, copy.Buffer.Get());
  // Changing the source after the copy shows they are detached: the copy still reads 1, while
  // CopyOf below picks up the 9.
  bytes[0] = 9;
  EXPECT_EQ(copy.Data[0], 1);

  tRangeCellArray assigned;
  assigned = copy;
  EXPECT_NE(assigned.Data, copy.Data);
  EXPECT_EQ(assigned.Data[4], 5);
  assigned = assigned;  // itself: unchanged
  EXPECT_EQ(assigned.Length, 5);
  EXPECT_EQ(assigned.Data[2], 3);

  tRangeCellArray moved = std::move(assigned);
  EXPECT_EQ(moved.Length, 5);
  EXPECT_EQ(assigned.Length, 0);
  EXPECT_EQ(assigned.Data, nullptr);

  const tRangeCellArray made = tRangeCellArray::CopyOf(bytes, 3);
  EXPECT_EQ(made.Length, 3);
  EXPECT_EQ(made.Data[0], 9);
  EXPECT_EQ(tRangeCellArray::CopyOf(nullptr, 3).Length, 0);
  EXPECT_EQ(tRangeCellArray::Over(bytes, -1).Data, nullptr);
}

TEST(RangeCellArrayTest, ResizeGivesFreshCells) {
  uint8_t bytes[4] = {7, 7, 7, 7};
  tRangeCellArray array = tRangeCellArray::Over(bytes, 4);
  ASSERT_TRUE(array.Resize(1920));
  EXPECT_EQ(array.Length, 1920);
  EXPECT_EQ(array.Data, array.Buffer.Get());
  EXPECT_EQ(bytes[0], 7);  // the foreign bytes are left alone
  // Writing the last cell needs a buffer that really holds 1920 cells.
  array.Data[1919] = 1;
  ASSERT_TRUE(array.Resize(2));
  EXPECT_EQ(array.Length, 2);
  ASSERT_TRUE(array.Resize(0));
  EXPECT_EQ(array.Length, 0);
  // Zero is an accepted length and a negative one is refused, yet Length is 0 after both.
  EXPECT_FALSE(array.Resize(-3));
  EXPECT_EQ(array.Length, 0);
  EXPECT_EQ(array.Data, nullptr);
}

}  // namespace
