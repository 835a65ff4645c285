// A year the library carries no record for: its node factors and
// equilibrium arguments worked out from the chart core's astronomy, against
// the published year tables of Debian's xtide-data (read with libtcd), and a
// real station (Boston) predicted over a whole year from a library with the
// year's record and from one without. Skipped where libtcd or the data file
// is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "da5/DA5TideWriter.h"
#include "storage/flash/FileRead.h"
#include "tides/PublishedStationSupport.h"
#include "tides/TidePrediction.h"
#include "tides/TideTestSupport.h"

namespace {

using tide_test::At;

TEST(ComputedYearDataTest, YearsOutsideTheAstronomysTablesAreNotMade) {
  tHarmonicYearRecord record;
  for (const int32_t year : {1999, 2051, 2068}) EXPECT_FALSE(ComputeYearRecord(year, record)) << year;
  EXPECT_TRUE(record.pairs.empty());
  for (const int32_t year : {2000, 2050}) {
    ASSERT_TRUE(ComputeYearRecord(year, record)) << year;
    EXPECT_EQ(record.year, year);
    ASSERT_EQ(record.pairs.size(), 128u);
    // The slots without a speed take no part.
    EXPECT_EQ(record.pairs[127].First, 1.0);
    EXPECT_EQ(record.pairs[127].Second, 0.0);
  }
}

#if defined(FW_HAVE_LIBTCD)

constexpr int32_t kBoston = 74;
constexpr int32_t kTablesAt = 64;

class ComputedYearDataPublishedTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!published::Available()) GTEST_SKIP() << "xtide-data is not installed";
    ASSERT_TRUE(file.Open());
  }
  published::tDataFile file;
};

double Degrees(double radians) { return radians / kRadiansPerDegree; }

TEST_F(ComputedYearDataPublishedTest, TheStandardSlotsAgreeWithThePublishedTables) {
  // 2MK3's phase is no sum of the core's recipe (it takes the nearest);
  // M1's published argument follows another convention for its perigee
  // term, its factor agrees.
  const std::set<std::string> approximated = {"2MK3"}, ownArgument = {"M1"};
  double worstFactor = 0, worstArgument = 0;
  for (const int32_t year : {2000, 2013, 2024, 2025, 2026, 2037, 2050}) {
    tHarmonicYearRecord record;
    ASSERT_TRUE(ComputeYearRecord(year, record)) << year;
    for (int slot = 0; slot < 37; ++slot) {
      const std::string name = published::kSlotNames[slot];
      const double factor = record.pairs[size_t(slot)].First;
      EXPECT_NEAR(factor, file.Factor(slot, year), 0.002) << name << " " << year;
      worstFactor = std::max(worstFactor, std::fabs(factor - file.Factor(slot, year)));
      if (ownArgument.count(name)) continue;
      const double apart = std::fabs(
          std::remainder(Degrees(record.pairs[size_t(slot)].Second) - file.Argument(slot, year), 360.0));
      EXPECT_LT(apart, approximated.count(name) ? 1.0 : 0.1) << name << " " << year;
      if (!approximated.count(name)) worstArgument = std::max(worstArgument, apart);
    }
  }
  std::printf("Computed years against the published tables: worst factor %.4f, worst argument %.3f degrees\n",
              worstFactor, worstArgument);
}

TEST_F(ComputedYearDataPublishedTest, BostonFromItsFilesYearAndFromTheComputedYearAgreeAllYear) {
  TIDE_RECORD record;
  ASSERT_TRUE(file.Read(kBoston, "Boston, Boston Harbor", record));
  tDA5TideBlock block;
  block.Stations = {tDA5TideStation{}};
  tDA5TideHarmonics harmonics;
  harmonics.Datum = record.datum_offset;
  harmonics.Constituents = file.Pairs(record);
  block.Harmonics = {harmonics};
  // The same station with 2025's record, and with records of other years only.
  tDA5TideBlock without = block;
  block.Years = {file.YearRecord(2025)};
  without.Years = {file.YearRecord(2019), file.YearRecord(2020)};
  tFileRead withFile, withoutFile;
  withFile.OpenHandle(WriteTideBlockToMemory(block, kTablesAt));
  withoutFile.OpenHandle(WriteTideBlockToMemory(without, kTablesAt));

  double worstHeight = 0, worstExtremeHeight = 0;
  int32_t worstTime = 0, extremes = 0;
  for (int32_t month = 1; month <= 12; ++month) {
    SCOPED_TRACE("2025-" + std::to_string(month));
    const int32_t from = At(2025, month, 1), to = month == 12 ? At(2026, 1, 1) : At(2025, month + 1, 1);
    tTideStationData published, computed;
    ASSERT_TRUE(LoadTideStationData(withFile, kTablesAt, 0, from, published));
    ASSERT_TRUE(LoadTideStationData(withoutFile, kTablesAt, 0, from, computed));
    ASSERT_EQ(published.Predictor.year, 2025);
    ASSERT_EQ(computed.Predictor.year, 2025);
    for (int32_t t = from; t < to; t += 3600)
      worstHeight = std::max(worstHeight, std::fabs(published.Predictor.HeightAt(published.Harmonics, t) -
                                                    computed.Predictor.HeightAt(computed.Harmonics, t)));
    const tTideEventList a = published.Predictor.FindExtremes(published.Harmonics, from, to);
    const tTideEventList b = computed.Predictor.FindExtremes(computed.Harmonics, from, to);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].kind, b[i].kind) << i;
      worstTime = std::max(worstTime, std::abs(a[i].time - b[i].time));
      worstExtremeHeight = std::max(worstExtremeHeight, double(std::fabs(a[i].height - b[i].height)));
    }
    extremes += int32_t(a.size());
  }
  EXPECT_LT(worstHeight, 0.03) << "metres";
  EXPECT_LT(worstExtremeHeight, 0.03) << "metres";
  EXPECT_LE(worstTime, 180) << "seconds";
  std::printf(
      "Boston 2025, the file's year against the computed year: heights worst %.3f m; %d highs and lows, "
      "worst %d s, %.3f m\n",
      worstHeight, extremes, worstTime, worstExtremeHeight);
}

#endif

}  // namespace
