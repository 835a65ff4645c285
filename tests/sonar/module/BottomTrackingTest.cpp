// Bottom tracking: generated pings of a known bottom, fed through the I/O
// object and the sonar master, are locked on and followed; the solution
// rules of FindBottom one by one.

#include "sonar/module/BottomTracking.h"

#include <cmath>

#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"
#include "sonar/SonarTables.h"
#include "sonar/module/LiveSonarSupport.h"

namespace {

constexpr int32_t kDepthCellsAt = 2046;

class BottomTrackingTest : public LiveSonarTest {
protected:
  // The first ping from which the reported depth stayed within 2 % of the
  // truth to the end (-1 when it never settled).
  int32_t SettledFrom(int32_t pings, const std::function<float(int32_t)>& truth,
                      const std::function<void(tSonarBytes&)>& edit = nullptr) {
    int32_t settled = -1;
    for (int32_t ping = 0; ping < pings; ++ping) {
      scene.Depth = truth(ping);
      Ping(ping, edit);
      const bool near =
          Primary().DepthValid && std::fabs(Primary().Depth - truth(ping)) <= 0.02f * truth(ping);
      if (!near) settled = -1;
      if (near && settled < 0) settled = ping;
    }
    return settled;
  }
  static void SetDepthUnit(int32_t row) {
    tUnitOptions options = GetUnitOptions();
    options.S[kDepthSelector] = row;
    SetUnitOptions(options);
  }
};

TEST_F(BottomTrackingTest, FlatBottomsLockWithinBoundedPingsForEachDepthUnit) {
  const tUnitOptions saved = GetUnitOptions();
  for (int32_t row = 0; row < 3; ++row) {
    for (float D : {5.0f, 20.0f, 120.0f, 600.0f}) {
      SCOPED_TRACE(testing::Message() << "D " << D << " row " << row);
      SetUp();
      SetDepthUnit(row);
      const int32_t settled = SettledFrom(160, [D](int32_t) { return D; });
      EXPECT_GE(settled, 0);
      EXPECT_LE(settled, 90);
      EXPECT_FALSE(Primary().Finder.Searching());
      // The automatic range left the range of the unit's steps that the
      // choice settles on for the depth.
      const float factor = float(DepthUnitsPerFoot(row));
      tSonarSettingsCache& cache = SonarSettingsCache();
      const float shown =
          std::round(ScaleSonarSpan480To471(cache.UserUpperLimit(), cache.DisplayRange()) * factor * 100.0f) /
          100.0f;
      EXPECT_FLOAT_EQ(shown, ChooseRange(shown, D * factor, row));
      EXPECT_GT(shown, D * factor);
      TearDown();
    }
  }
  SetUnitOptions(saved);
}

TEST_F(BottomTrackingTest, ASlopingBottomIsFollowed) {
  const auto slope = [](int32_t ping) { return 18.0f + 0.06f * float(ping); };
  const int32_t settled = SettledFrom(220, slope);
  EXPECT_GE(settled, 0);
  EXPECT_LE(settled, 90);
  EXPECT_NEAR(Primary().Depth, slope(219), 0.02f * slope(219));
}

TEST_F(BottomTrackingTest, ASecondEchoAtTwiceTheDepthIsNotTaken) {
  constexpr float D = 20.0f;
  // A weaker copy of the bottom's echo at 2D in the depth finder's cells.
  const auto echo = [this](tSonarBytes& payload) {
    const float perCell = scene.RangeExtent / 2000.0f;
    for (int32_t i = 0; i < 2000; ++i) {
      const float at = float(i) * perCell;
      if (at >= 2.0f * D && at < 2.0f * D + 0.6f)
        payload[size_t(kDepthCellsAt + i)] = 170;
      else if (at >= 2.0f * D + 0.6f && at < 2.0f * D + 3.0f)
        payload[size_t(kDepthCellsAt + i)] = 120;
    }
  };
  const int32_t settled = SettledFrom(
      160, [](int32_t) { return D; }, echo);
  EXPECT_GE(settled, 0);
  EXPECT_LE(settled, 90);
  EXPECT_NEAR(Primary().Depth, D, 0.02f * D);
}

// FindBottom on its own: the solution list after each call.
TEST(FindBottomTest, SolutionRules) {
  int32_t best = 0;
  tBottomSolutions s;
  // Nothing known: a depth beyond the limit starts a solution of 3.
  EXPECT_FLOAT_EQ(FindBottom(0.5f, 2.0f, 20.0f, s, 0.0f, 0, false, best), 20.0f);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(best, 3);
  // Not beyond the limit b: no new solution.
  FindBottom(0.5f, 2.0f, 1.5f, s, 0.0f, 1, false, best);
  EXPECT_EQ(s.size(), 1u);
  // Within C/4 + 30 (2000 -> 530): joins; 20.0 + 5.29 joins, 20.0 + 5.31 starts another.
  FindBottom(0.5f, 2.0f, 25.29f, s, 0.0f, 2, false, best);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].Next, 2);
  EXPECT_EQ(s[0].Average, (2000 + 2529) / 2);
  FindBottom(0.5f, 2.0f, 40.0f, s, 0.0f, 3, false, best);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].Confidence, 3);
  // A raw depth of 0, or the force flag: 6 off every solution, none added.
  s[0].Confidence = 20;
  FindBottom(0.5f, 2.0f, 0.0f, s, 0.0f, 4, false, best);
  EXPECT_EQ(s[0].Confidence, 14);
  EXPECT_EQ(s[1].Confidence, -3);
  FindBottom(0.5f, 2.0f, 30.0f, s, 0.0f, 5, true, best);
  EXPECT_EQ(s[0].Confidence, 8);
  EXPECT_EQ(s.size(), 2u);
  // The answer is the most confident solution plus 4 x the offset.
  EXPECT_FLOAT_EQ(FindBottom(0.5f, 2.0f, 0.0f, s, 0.25f, 6, false, best),
                  float(s[0].Average) / 100.0f + 1.0f);
  EXPECT_EQ(best, 2);
  tBottomSolutions none;
  EXPECT_EQ(FindBottom(0.5f, 2.0f, 0.0f, none, 0.0f, 0, false, best), 0.0f);
  EXPECT_EQ(best, 0);
}

TEST(FindBottomTest, ARoughHistoryAndAStillShallowOneLoseConfidence) {
  int32_t best = 0;
  tBottomSolutions s(1);
  s[0].Average = s[0].Depths[0] = 2000;
  s[0].Next = 1;
  s[0].Confidence = 20;
  // Depth jumping by 4 feet every ping, within the window, is too rough.
  for (int32_t k = 1; k < 8; ++k) FindBottom(0.5f, 2.0f, k % 2 ? 24.0f : 20.0f, s, 0.0f, k, false, best);
  EXPECT_LT(s[0].Confidence, 20);
  // A perfectly still bottom shallower than 2 feet, pinged fast, is doubted.
  tBottomSolutions still(1);
  still[0].Average = still[0].Depths[0] = 150;
  still[0].Next = 1;
  still[0].Confidence = 10;
  for (int32_t k = 1; k < 8; ++k) FindBottom(0.5f, 1.0f, 1.5f, still, 0.0f, k, false, best);
  EXPECT_EQ(still[0].Confidence, 6);  // the eighth depth filled the history: 10 - 4
}

TEST(FindBottomTest, TheListHoldsTwentySolutions) {
  int32_t best = 0;
  tBottomSolutions s;
  for (int32_t k = 0; k < 30; ++k)
    FindBottom(0.5f, 1.0f, 10.0f * std::pow(1.5f, float(k)), s, 0.0f, k, false, best);
  EXPECT_EQ(int32_t(s.size()), kMaxSolutions);
}

// The lock: a confidence of 12 takes it while searching; below 4 it goes.
TEST_F(BottomTrackingTest, LockIsTakenAtTwelveAndDroppedBelowFour) {
  scene.Depth = 20.0f;
  int32_t ping = 0;
  while (Primary().Finder.Searching() && ping < 120) Ping(ping++);
  ASSERT_FALSE(Primary().Finder.Searching());
  EXPECT_GE(Primary().Finder.Confidence(), kLockConfidence);
  // The bottom vanishes: only noise below the surface.
  scene.Depth = 100000.0f;
  int32_t lost = -1;
  for (int32_t k = 0; k < 60 && lost < 0; ++k) {
    Ping(ping++);
    if (Primary().Finder.Searching()) lost = k;
  }
  ASSERT_GE(lost, 0);
  EXPECT_LT(Primary().Finder.Confidence(), kLostConfidence);
  EXPECT_FALSE(Primary().DepthValid);
}

TEST(ClutterThresholdTest, WindowAndFloors) {
  std::vector<uint8_t> flat(300, 40);
  EXPECT_EQ(ClutterThreshold(flat.data(), 300, false), 40);
  // One strong cell raises every window that holds it.
  flat[150] = 200;
  EXPECT_EQ(ClutterThreshold(flat.data(), 300, false), 40);
  std::vector<uint8_t> ramp(300);
  for (int32_t i = 0; i < 300; ++i) ramp[size_t(i)] = uint8_t(200 - i / 2);
  // The near-range floor: the first cell - 131.
  EXPECT_GE(ClutterThreshold(ramp.data(), 300, true), 200 - 131);
  std::vector<uint8_t> quiet(300, 0);
  quiet[0] = 9;
  EXPECT_EQ(ClutterThreshold(quiet.data(), 300, false), 9);  // the smallest non-zero cell
}

// Fish: a target needs more than 4 columns and a strength above 799.
class PingFishTest : public testing::Test {
protected:
  // A column of zeros with a run of cells of the level at rows [top, top + n).
  static std::vector<uint8_t> Column(int32_t top, int32_t n, uint8_t level) {
    std::vector<uint8_t> c(400, 0);
    for (int32_t i = top; i < top + n; ++i) c[size_t(i)] = level;
    return c;
  }
  // Runs columns of the echo, then an empty one that closes the target.
  static int32_t Run(tPingFishDetector& d, int32_t columns, int32_t n, uint8_t level, tSonarFish* fish) {
    d.SetRange(0.1f, 0.0f, 40.0f);
    for (int32_t k = 0; k < 40; ++k) d.Detect(Column(0, 0, 0).data(), 400, 0, 400, 15, true);
    const int32_t before = d.ColumnCounter();
    for (int32_t k = 0; k < columns; ++k) d.Detect(Column(200, n, level).data(), 400, 0, 400, 15, true);
    d.Detect(Column(0, 0, 0).data(), 400, 0, 400, 15, true);
    int32_t newest = 0;
    return d.FishAfter(before, fish, 4, newest);
  }
};

TEST_F(PingFishTest, StrengthAndColumnsMakeAFish) {
  struct tCase {
    int32_t Columns;
    int32_t Cells;
    int32_t Excess;  // per cell over the threshold
    int32_t Fish;
    int32_t Class;
  };
  // The threshold settles at 15 over an empty column; the offset table adds
  // 15 - 15 i / 400 (8 at row 200), so a cell of 15 + 8 + e counts e.
  const tCase cases[] = {
      {5, 4, 40, 1, 0},    // 5 x 4 x 40 = 800: a fish of class 0
      {4, 5, 40, 0, 0},    // 4 columns are not enough
      {5, 1, 159, 0, 0},   // 795: not above 799
      {7, 7, 33, 1, 1},    // 7 x 7 x 33 = 1617: class 1
      {10, 20, 40, 1, 2},  // 8000: class 2
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Columns << " x " << c.Cells << " x " << c.Excess);
    tPingFishDetector d;
    tSonarFish fish[4];
    const int32_t found = Run(d, c.Columns, c.Cells, uint8_t(15 + 8 + c.Excess), fish);
    ASSERT_EQ(found, c.Fish);
    if (found) {
      EXPECT_EQ(fish[0].SizeClass, c.Class);
      EXPECT_NEAR(fish[0].Depth, 20.0f, 0.11f);
    }
  }
  EXPECT_EQ(tPingFishDetector::SizeClass(1600), 0);
  EXPECT_EQ(tPingFishDetector::SizeClass(1601), 1);
  EXPECT_EQ(tPingFishDetector::SizeClass(6401), 2);
  EXPECT_EQ(tPingFishDetector::SizeClass(12801), 3);
}

TEST_F(PingFishTest, ARunTouchingTheColumnEndIsNoFishAndTheThresholdIsHeld) {
  tPingFishDetector d;
  d.SetRange(0.1f, 0.0f, 40.0f);
  for (int32_t k = 0; k < 40; ++k) d.Detect(Column(0, 0, 0).data(), 400, 0, 400, 15, true);
  const int32_t before = d.ColumnCounter();
  for (int32_t k = 0; k < 8; ++k) d.Detect(Column(380, 20, 200).data(), 400, 0, 400, 15, true);
  d.Detect(Column(0, 0, 0).data(), 400, 0, 400, 15, true);
  int32_t newest = 0;
  EXPECT_EQ(d.FishAfter(before, nullptr, 4, newest), 0);
  for (int32_t base : {-500, 0, 1000, 100000}) {
    for (int32_t k = 0; k < 60; ++k) d.Detect(Column(0, 0, 0).data(), 400, 0, 400, base, true);
    EXPECT_GE(d.Threshold(), 15);
    EXPECT_LE(d.Threshold(), 254);
  }
}

}  // namespace
