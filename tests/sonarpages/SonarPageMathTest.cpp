// The sonar page's arithmetic: nested zoom windows, following the bottom,
// rescaling after a range change, and the levels the panes show.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sonarpages/SonarPageMath.h"

namespace {

constexpr int32_t R = kSonarViewRows;

std::vector<int16_t> Offsets(const int16_t (&o)[kSonarZoomLevels]) { return {o[0], o[1], o[2]}; }

TEST(SonarPageMathTest, MovingOneLevelsWindowKeepsTheOthersNested) {
  struct tCase {
    const char* Name;
    std::vector<int16_t> Before;
    int32_t Level, Rows;
    bool Up;
    bool Moved;
    std::vector<int16_t> After;
  };
  const tCase cases[] = {
      // Down at 2x: the 4x window follows at twice the row.
      {"2x down", {0, 0, 0}, 1, 10, false, true, {0, 10, 20}},
      // Down at 4x past the 2x window's bottom: the 2x window follows.
      {"4x down past 2x", {0, 0, 1000}, 2, 20, false, true, {0, 274, 1020}},
      // Up at 4x above the 2x window's top: the 2x window follows up.
      {"4x up past 2x", {0, 300, 610}, 2, 20, true, true, {0, 295, 590}},
      // Up at 2x: the 4x window is set to the 2x window's top.
      {"2x up", {0, 100, 300}, 1, 30, true, true, {0, 70, 140}},
      {"2x stops at its bottom", {0, 465, 930}, 1, 20, false, true, {0, 471, 942}},
      {"2x at its bottom", {0, 471, 942}, 1, 1, false, false, {0, 471, 942}},
      {"4x at the top", {0, 0, 0}, 2, 1, true, false, {0, 0, 0}},
      {"up never below 0", {0, 3, 6}, 1, 20, true, true, {0, 0, 0}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int16_t o[kSonarZoomLevels] = {c.Before[0], c.Before[1], c.Before[2]};
    EXPECT_EQ(MoveZoomWindow(o, c.Level, c.Rows, R, c.Up), c.Moved);
    EXPECT_EQ(Offsets(o), c.After);
    // Every lower window contains the higher one (to the row the halving
    // drops).
    for (int32_t k = 0; k + 1 < kSonarZoomLevels; ++k) {
      EXPECT_LE(o[k] * 2, o[k + 1]) << k;
      EXPECT_GE((o[k] + R) * 2 + 1, o[k + 1] + R) << k;
    }
  }
}

TEST(SonarPageMathTest, FollowingTheBottomMovesInStepsAndLimitsFarMoves) {
  // The depth at 60 % of the range with a margin of 94 rows: at 2x the
  // target row is 565 + 94 - 471 = 188, ten rows short of it is taken.
  int16_t o[kSonarZoomLevels] = {0, 0, 0};
  FollowBottomOffsets(o, 0.6, 94, R);
  EXPECT_EQ(o[0], 0) << "one window covers the whole range";
  EXPECT_EQ(o[1], 178);
  // 4x: the target 1130 + 94 - 471 = 753 lies more than a view away: the
  // move is limited to a view less 50 rows.
  EXPECT_EQ(o[2], R - 50);
  // Within ten rows nothing moves.
  int16_t near[kSonarZoomLevels] = {0, 183, 700};
  FollowBottomOffsets(near, 0.6, 94, R);
  EXPECT_EQ(near[1], 183);
  // A depth that is not a number changes nothing.
  int16_t kept[kSonarZoomLevels] = {0, 5, 9};
  FollowBottomOffsets(kept, std::numeric_limits<double>::quiet_NaN(), 94, R);
  EXPECT_EQ(Offsets(kept), (std::vector<int16_t>{0, 5, 9}));
}

TEST(SonarPageMathTest, AnUnusableMidLimitLeavesTheOffsets) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const auto& [oldMid, newMid] :
       {std::pair{0.0f, 50.0f}, std::pair{50.0f, 0.0f}, std::pair{nan, 50.0f}, std::pair{50.0f, inf}}) {
    int16_t o[kSonarZoomLevels] = {0, 100, 300};
    EXPECT_FALSE(RescaleZoomOffsets(o, oldMid, newMid, R));
    EXPECT_EQ(Offsets(o), (std::vector<int16_t>{0, 100, 300}));
  }
}

TEST(SonarPageMathTest, TheLevelThePanesShow) {
  struct tCase {
    int32_t Stored, Window;
    bool FullRangeOnly;
    int32_t Shown, Arrows;
  };
  const tCase cases[] = {
      {0, 1000, false, 0, 0}, {2, 1000, false, 2, 2}, {0, 1003, false, 1, 1},
      {0, 1010, false, 1, 1}, {2, 1000, true, 0, 0},  {2, 1003, true, 0, 1},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(EffectiveZoomLevel(c.Stored, c.Window, c.FullRangeOnly), c.Shown)
        << c.Stored << " " << c.Window;
    EXPECT_EQ(ArrowZoomLevel(c.Stored, c.Window, c.FullRangeOnly), c.Arrows) << c.Stored << " " << c.Window;
  }
}

}  // namespace
