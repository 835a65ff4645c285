// The per-slot column processors: the ping filter, the surface filter and
// the fish detector with its ring of symbols.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sonar/SonarFilters.h"

namespace {

constexpr float kDepthPerRow = 0.1f;  // feet: a chart of 0..192 ft

using tColumn = std::vector<uint8_t>;

// A column of quiet cells with runs {first row, rows, level}.
tColumn Runs(std::initializer_list<std::array<int32_t, 3>> runs) {
  // Runs are written in the order given, so a later one wins where two overlap. They are not
  // clipped and must end within kSonarFilterRows.
  tColumn cells(kSonarFilterRows, 0);
  for (const auto& run : runs)
    for (int32_t r = run[0]; r < run[0] + run[1]; ++r) cells[size_t(r)] = uint8_t(run[2]);
  return cells;
}

// A detector whose threshold is held at its lowest, 15 (base 0).
tSonarFishDetector Detector(float upper = 0.0f) {
  tSonarFishDetector d;
  d.Configure(kDepthPerRow, upper, 0.0f, false);
  tFishAlarms none;
  // Configure leaves the threshold at its starting value; one quiet column with base 0 brings it
  // down to 15. The sums in the tests rely on this: a cell of 175 counts as 175 - 15 = 160.
  d.Detect(Runs({}).data(), 0, 0, kSonarFilterRows, 0, true, false, none);
  EXPECT_EQ(d.Threshold(), kFishLowestThreshold);
  return d;
}

void Detect(tSonarFishDetector& d, const tColumn& cells, int32_t id, tFishAlarms* alarms = nullptr,
            int32_t end = kSonarFilterRows) {
  // Without an alarm list the detector is told not to raise alarms, and this local list just fills
  // the parameter.
  tFishAlarms ignored;
  d.Detect(cells.data(), 0, 0, end, id, true, alarms != nullptr, alarms != nullptr ? *alarms : ignored);
}

// A target followed over the columns, then a quiet column that ends it.
void FeedTarget(tSonarFishDetector& d, const std::vector<tColumn>& columns, int32_t& id,
                tFishAlarms* alarms = nullptr) {
  for (const tColumn& column : columns) Detect(d, column, id++, alarms);
  // A target is not filed until a column comes without it, so the quiet column is needed.
  // Afterwards id is one past that column, and the fish is filed under id - 1.
  Detect(d, Runs({}), id++, alarms);
}

// Columns of one run at row 100 whose echo above the threshold 15 sums to
// the given amount per column.
std::vector<tColumn> Repeat(const tColumn& column, int32_t n) {
  return std::vector<tColumn>(size_t(n), column);
}

// A fish needs a sum of at least 800 and at least 5 columns. The second and third cases each miss
// one of the two: 4 * 160 + 159 = 799, and 4 * 200 = 800 in 4 columns.
TEST(SonarFishTest, EndedTargetsAreSizedByTheirSumAndLength) {
  const tColumn c160 = Runs({{100, 1, 175}});
  auto with = [](std::vector<tColumn> columns, const tColumn& last) {
    columns.push_back(last);
    return columns;
  };
  struct tCase {
    const char* what;
    std::vector<tColumn> columns;
    int32_t sizeClass;  // -1: no fish
    int32_t alarm;
  };
  // The larger sums lie just above 1600 and 6400. For 1601 it is 4 * 2 * 160 + 160 + 161; for 6401
  // it is 4 * 6 * 225 + 4 * 225 + 101. Classes 0 and 1 share alarm 3.
  const tCase cases[] = {
      {"sum 800 over 5 columns", Repeat(c160, 5), 0, 3},
      {"sum 799 over 5 columns", with(Repeat(c160, 4), Runs({{100, 1, 174}})), -1, 0},
      {"sum 800 over 4 columns", Repeat(Runs({{100, 1, 215}}), 4), -1, 0},
      {"sum 1601", with(Repeat(Runs({{100, 2, 175}}), 4), Runs({{100, 1, 175}, {101, 1, 176}})), 1, 3},
      {"sum 6401", with(Repeat(Runs({{100, 6, 240}}), 4), Runs({{100, 4, 240}, {104, 1, 116}})), 2, 4},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tSonarFishDetector d = Detector();
    tFishAlarms alarms;
    int32_t id = 10;
    FeedTarget(d, c.columns, id, &alarms);
    EXPECT_EQ(d.OpenTargets(), 0);
    if (c.sizeClass < 0) {
      EXPECT_EQ(d.StoredCount(), 0);
      EXPECT_EQ(alarms.Count, 0);
      continue;
    }
    ASSERT_EQ(d.StoredCount(), 1);
    const int32_t index = d.Find(0);
    ASSERT_GE(index, 0);
    EXPECT_EQ(d.Entry(index).SizeClass, c.sizeClass);
    EXPECT_EQ(d.Entry(index).ColumnId, id - 1) << "filed under the column where it ended";
    // The depth comes from the first row of the run: row 100 at 0.1 ft a row is 10 ft.
    EXPECT_FLOAT_EQ(d.Entry(index).Depth, 100 * kDepthPerRow);
    ASSERT_EQ(alarms.Count, 1);
    EXPECT_EQ(alarms.Numbers[0], c.alarm);
  }
  EXPECT_EQ(tSonarFishDetector::SizeClassOf(12801, 5), 3);
  EXPECT_EQ(tSonarFishDetector::AlarmOf(3), 5);
}

TEST(SonarFishTest, ARunCutByTheWindowEdgeIsNoFish) {
  // The run covers rows 100..103, so an end row of 102 cuts it in the sixth column. The target
  // then starts over with 1 column, and the quiet column ends it far short of the 5 a fish needs.
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "the sixth run touches the end row" : "every run lies inside");
    tSonarFishDetector d = Detector();
    int32_t id = 0;
    for (int32_t k = 0; k < 6; ++k)
      Detect(d, Runs({{100, 4, 200}}), id++, nullptr, cut && k == 5 ? 102 : 1920);
    ASSERT_EQ(d.OpenTargets(), 1);
    EXPECT_EQ(d.Target(0).Columns, cut ? 1 : 6) << "a cut run starts the target again";
    Detect(d, Runs({}), id++);
    EXPECT_EQ(d.StoredCount(), cut ? 0 : 1);
  }
}

TEST(SonarFishTest, ThirtyTargetsAtMostAndTheThresholdStaysInItsBounds) {
  tSonarFishDetector d = Detector();
  tColumn many(kSonarFilterRows, 0);
  // The 31 echoes start at row 50 and lie 20 rows apart. Targets are opened from the top down, so
  // the one left out is the deepest, at row 650.
  for (int32_t k = 0; k < 31; ++k) many[size_t(50 + 20 * k)] = 200;
  Detect(d, many, 1);
  EXPECT_EQ(d.OpenTargets(), kMaxFishTargets);
  for (int32_t k = 0; k < d.OpenTargets(); ++k) EXPECT_NE(d.Target(k).Top, 50 + 20 * 30);

  struct tCase {
    int32_t base;
    int32_t threshold;
  };
  // The new threshold is the base plus the number of open targets, held within 15..254: 100 + 1 =
  // 101, while 1000 is cut to 254. The echo of 200 opens its target against the old threshold of
  // 15, even where the new one, such as 241, lies above it.
  for (const tCase& c : {tCase{-100, 15}, tCase{0, 15}, tCase{100, 101}, tCase{240, 241}, tCase{1000, 254}}) {
    tSonarFishDetector e = Detector();
    tFishAlarms none;
    e.Detect(Runs({{100, 1, 200}}).data(), c.base, 0, kSonarFilterRows, 1, true, false, none);
    EXPECT_EQ(e.Threshold(), c.threshold) << "base " << c.base << " with one open target";
  }
}

TEST(SonarFishTest, TheRingKeeps299FishAndFindsThemByColumn) {
  tSonarFishDetector d = Detector();
  int32_t id = 0;
  std::vector<int32_t> filed;
  for (int32_t fish = 0; fish < 300; ++fish) {
    // Each fish takes 5 columns and a quiet one, so fish k is filed under id 6k + 5: 5 for the
    // first, 11 for the second and 1799 for the last.
    FeedTarget(d, Repeat(Runs({{100, 1, 200}}), 5), id);
    filed.push_back(id - 1);
  }
  EXPECT_EQ(d.StoredCount(), 299);
  EXPECT_EQ(d.Entry(d.Find(0)).ColumnId, filed[1]) << "the oldest went";
  EXPECT_EQ(d.Entry(d.Find(filed[150])).ColumnId, filed[150]);
  EXPECT_EQ(d.Entry(d.Find(filed[150] - 1)).ColumnId, filed[150]) << "the first at or after the id";
  EXPECT_EQ(d.Find(filed.back() + 1), -1);
  float depths[4] = {};
  uint8_t classes[4] = {};
  // There is room for four, but just the fish 297, 298 and 299 are at or after this id.
  EXPECT_EQ(d.Get(depths, classes, 4, filed[297]), 3);
  EXPECT_FLOAT_EQ(depths[0], 10.0f);
  // Trim drops the fish before the id and keeps the one filed under it, so 200..299 remain.
  d.Trim(filed[200]);
  EXPECT_EQ(d.StoredCount(), 100);
  EXPECT_EQ(d.Entry(d.Find(0)).ColumnId, filed[200]);
  d.Trim(id);
  EXPECT_EQ(d.StoredCount(), 0) << "trimmed at the newest column: empty";
  EXPECT_EQ(d.Find(0), -1);
}

TEST(SonarFishTest, ANewUpperLimitKeepsStoredFishAtTheirDepth) {
  tSonarFishDetector d = Detector(2.0f);
  int32_t id = 0;
  FeedTarget(d, Repeat(Runs({{100, 1, 200}}), 5), id);
  float depth = 0.0f;
  ASSERT_EQ(d.Get(&depth, nullptr, 1, 0), 1);
  EXPECT_FLOAT_EQ(depth, 12.0f) << "10 ft below an upper limit of 2 ft";
  // The fish was stored with row 100 below 2 ft. If just the row were kept, the new limit would
  // move it to 17 ft; the stored entry must be adjusted to stay at 12. The threshold goes back to
  // its start as well.
  d.Configure(kDepthPerRow, 7.0f, 0.0f, false);
  ASSERT_EQ(d.Get(&depth, nullptr, 1, 0), 1);
  EXPECT_FLOAT_EQ(depth, 12.0f);
  EXPECT_EQ(d.Threshold(), kFishStartThreshold);
  EXPECT_EQ(d.OpenTargets(), 0);
}

// The running average halves both parts: 90 and 30 give 45 + 15 = 60, then 70 gives 30 + 35 = 65.
// The shallow case takes a minimum instead, so a single strong ping does not get through.
TEST(SonarFishTest, ThePingFilter) {
  struct tCase {
    const char* what;
    float middle;
    int32_t count;
    uint8_t expected;  // row 0 after the columns 90, 30, 70
  };
  const tCase cases[] = {
      {"count 0, shallow: unchanged", 50.0f, 0, 70},
      {"count 0, deep: unchanged", 300.0f, 0, 70},
      {"count 1, shallow: the weaker of the last two", 50.0f, 1, 30},
      {"count 2, shallow: the weakest of the last three", 50.0f, 2, 30},
      {"count 1, deep: a running average", 300.0f, 1, 60 / 2 + 70 / 2},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The filter remembers earlier columns, so each case needs a new one; otherwise the last
    // case's pings would enter its minimum or average.
    tSonarColumnFilter f;
    f.Configure(kDepthPerRow, 0.0f, c.middle, 0);
    tColumn column;
    for (uint8_t level : {90, 30, 70}) {
      // The filter writes its result into the column it is given, so the column is filled again
      // before each ping.
      column.assign(kSonarFilterRows, level);
      f.PingFilter(column.data(), c.count);
    }
    EXPECT_EQ(column[0], c.expected);
    EXPECT_EQ(column[1919], c.expected);
  }
}

TEST(SonarFishTest, TheSurfaceBandOfEachLevel) {
  struct tCase {
    int32_t level;
    uint8_t row4;  // 200 less the level's offset and start weight x 200
  };
  for (const tCase& c : {tCase{0, 200}, tCase{1, 199}, tCase{2, 113}, tCase{3, 46}}) {
    SCOPED_TRACE(c.level);
    tSonarColumnFilter f;
    f.Configure(kDepthPerRow, 0.0f, 96.0f, c.level);
    // The echo from row 0 to 99 is the surface clutter; the one at row 500 stands well clear of it
    // and must come through at each level.
    tColumn column = Runs({{0, 100, 200}, {500, 10, 220}});
    f.SurfaceFilter(column.data(), 50, kSonarFilterRows);
    EXPECT_EQ(column[4], c.row4);
    EXPECT_EQ(column[505], 220) << "an echo below the band stays";
    if (c.level == 0) {
      EXPECT_EQ(column[90], 200);
      continue;
    }
    // Row 99 is the last row of the clutter, so the band follows the echo itself and does not stop
    // at the 50 passed in.
    EXPECT_EQ(f.SurfaceEnd(), 99) << "the band ends before the quiet rows";
    EXPECT_EQ(column[0], 200) << "the first rows under a chart from the surface stay";
    EXPECT_LT(column[90], column[4]) << "the weight grows through the band";
    EXPECT_EQ(column[150], 0);
  }
}

}  // namespace
