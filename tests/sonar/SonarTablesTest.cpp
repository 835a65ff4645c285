// The sonar's shared tables: frequency slots, standard range steps, gain
// offsets and the conversions between sensitivity, level and percentage.

#include <gtest/gtest.h>

#include <cmath>

#include "sonar/SonarTables.h"

namespace {

TEST(SonarTablesTest, FrequencySlots) {
  struct tCase {
    int32_t hertz;
    int32_t slot;
  };
  // Slots 11 and 12 hold only 0 kHz; no band holds 1 kHz.
  const tCase cases[] = {{170000, 7}, {200000, 0}, {0, 11},    {1000, 0},
                         {455999, 3}, {85000, 8},  {84000, 0}, {-5000, 0}};
  for (const tCase& c : cases) EXPECT_EQ(FrequencyToSlot(c.hertz), c.slot) << c.hertz;
  EXPECT_EQ(SlotCentreFrequency(7), 170000);
  EXPECT_EQ(SlotCentreFrequency(8), 107500);
  EXPECT_EQ(SlotLowFrequency(10), 25000);
  EXPECT_EQ(SlotHighFrequency(10), 45000);
  EXPECT_EQ(SlotFixedKHz(6), 28);
  for (int32_t outside : {-1, 13}) {
    EXPECT_EQ(SlotCentreFrequency(outside), 0);
    EXPECT_EQ(SlotMaximumRange(outside), 0);
    EXPECT_EQ(GainOffset(outside, 10.0f), 0);
  }
}

TEST(SonarTablesTest, StandardRanges) {
  struct tCase {
    float range, depth;
    int32_t row;
    float conventional, imaging;
  };
  const tCase cases[] = {
      {37, 35, 0, 40, 40},     // starts at 40 and stays: 35 < 0.92 x 40
      {37, 10, 0, 15, 15},     // steps down while the depth is shallow
      {5, 900, 0, 1000, 400},  // steps up, to the last step at most
      {20000, 5, 0, 8, 8},     // a range past the last step starts there
      {3, 3, 1, 4, 4},         // fathoms
      {3, 3, 7, 5, 5},         // an unknown row reads feet
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.depth);
    EXPECT_EQ(ChooseRange(c.range, c.depth, c.row), c.conventional);
    EXPECT_EQ(ChooseImagingRange(c.range, c.depth, c.row), c.imaging);
  }
  EXPECT_TRUE(IsStandardRangeForDepth(40, 35, 0));
  EXPECT_FALSE(IsStandardRangeForDepth(40, 23, 0));  // below 0.6 x 40
  EXPECT_FALSE(IsStandardRangeForDepth(45, 35, 0));  // not a step
  EXPECT_FALSE(IsStandardRangeForDepth(40.5f, 35, 0));
  EXPECT_TRUE(IsStandardImagingRangeForDepth(35, 18, 0));  // 0.5 x 35 = 17.5
  EXPECT_FALSE(IsStandardImagingRangeForDepth(35, 32, 0));
  EXPECT_FALSE(IsStandardRangeForDepth(NAN, 35, 0));
  EXPECT_FLOAT_EQ(ScaleSonarSpan471To480(0, 100), 100.0f * 480.0f / 471.0f);
  EXPECT_FLOAT_EQ(ScaleSonarSpan480To471(0, ScaleSonarSpan471To480(0, 100)), 100.0f);
}

TEST(SonarTablesTest, LevelConversions) {
  struct tCase {
    int32_t sensitivity, level;
  };
  const tCase cases[] = {{100, 1}, {71, 30}, {70, 31}, {35, 138}, {0, 245}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.sensitivity);
    EXPECT_EQ(LevelFromSensitivity(c.sensitivity), c.level);
    EXPECT_EQ(SensitivityFromLevel(c.level), c.sensitivity);
  }
  EXPECT_EQ(SensitivityFromLevel(0), 100);   // below 1 counts as 1
  EXPECT_EQ(SensitivityFromLevel(255), -3);  // beyond 245 keeps falling
  EXPECT_EQ(SensitivityFromPercentage(100), 100);
  EXPECT_EQ(SensitivityFromPercentage(0), 0);
  EXPECT_EQ(SensitivityFromPercentage(-50), 0);
  EXPECT_EQ(PercentageFromLevel(1), 99);
  EXPECT_EQ(PercentageFromLevel(245), 0);
  EXPECT_EQ(PercentageFromLevel(0), 100);
  EXPECT_EQ(PercentageFromLevel(-500), 100);
  // The chart level over the usable levels 1..245 is the level from
  // sensitivity, for every sensitivity and slot.
  for (int32_t s = 0; s <= 100; ++s)
    for (int32_t slot : {0, 3, 12, 40}) EXPECT_EQ(ComputeChartLevel(s, slot), LevelFromSensitivity(s)) << s;
  EXPECT_EQ(ComputeColorLineLevel(0, 0), 245);
  EXPECT_EQ(ComputeColorLineLevel(50, 0), 123);
  EXPECT_EQ(ComputeColorLineLevel(100, 0), 1);  // not below the lowest level
}

TEST(SonarTablesTest, GainOffsets) {
  EXPECT_EQ(GainOffset(0, 500.0f), 15);  // (1000 - 500) x 30 / 1000
  EXPECT_EQ(GainOffset(0, 2000.0f), 0);  // not below 0
  EXPECT_EQ(GainOffset(2, 50.0f), 0);    // slot 2's level is 0
  EXPECT_EQ(GainOffset(5, 0.0f), 120);
  EXPECT_EQ(GainOffset(7, 999.0f), 0);  // 0.07 rounds to 0
  EXPECT_EQ(GainOffset(7, 990.0f), 1);  // 0.7 rounds to 1
  EXPECT_EQ(GainOffset(11, 0.0f), 0);   // no reference range
  EXPECT_EQ(GainOffset(0, NAN), 0);
}

}  // namespace
