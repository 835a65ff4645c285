#include "gps/Grids.h"

#include <gtest/gtest.h>

#include "kernel/EditMask.h"

namespace {

TEST(GridsTest, EditFieldsTakeTheGridBoxes) {
  for (int32_t grid = 0; grid < kGridCount; ++grid) {
    const tGridDefinition& definition = GridDefinitions[grid];
    EXPECT_EQ(GridFields[2 * grid].Minimum, definition.EastingMinimum) << grid;
    EXPECT_EQ(GridFields[2 * grid].Maximum, definition.EastingMaximum) << grid;
    EXPECT_EQ(GridFields[2 * grid + 1].Minimum, definition.NorthingMinimum) << grid;
    EXPECT_EQ(GridFields[2 * grid + 1].Maximum, definition.NorthingMaximum) << grid;
  }
}

TEST(GridsTest, FormatKinds) {
  int32_t index = -1;
  EXPECT_TRUE(FormatKindToGridIndex(8, &index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(FormatKindToGridIndex(16, &index));
  EXPECT_EQ(index, 8);
  EXPECT_FALSE(FormatKindToGridIndex(17, &index));
  EXPECT_EQ(index, 0);
}

}  // namespace
