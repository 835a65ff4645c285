// The days around the turn of the year, as the tide and current pages get
// them: real stations of Debian's xtide-data (Boston's tide, the current off
// Fort Sumter in Charleston Harbor) in a library that carries the year
// records of 2024 and 2025, loaded for the day as the data search loads them
// and built into the day's information, against the exact sum of the same
// year's constants. 31 December, 1 January and 2 January, without and with
// an hour of daylight saving (a southern summer), must agree to the minute
// and the centimetre (the hundredth of a knot). Skipped where libtcd or the
// data file is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "da5/DA5TideWriter.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "storage/flash/FileRead.h"
#include "tides/CurrentTestSupport.h"
#include "tides/PublishedStationSupport.h"
#include "tides/TidePrediction.h"
#include "tides/TideTestSupport.h"

namespace {

using tide_test::At;

#if defined(FW_HAVE_LIBTCD)

constexpr int32_t kBoston = 74;
constexpr int32_t kCharleston = 4;
constexpr int32_t kTablesAt = 64;
// The tide page's request.
constexpr int32_t kPagePoints = 651;

struct tDayCase {
  int32_t Year, Month, Day;
  int32_t Offset;  // daylight saving, seconds
};
const tDayCase kDays[] = {{2024, 12, 31, 0},    {2025, 1, 1, 0},    {2025, 1, 2, 0},
                          {2024, 12, 31, 3600}, {2025, 1, 1, 3600}, {2025, 1, 2, 3600}};

std::string Name(const tDayCase& c) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d, daylight saving %d s", c.Year, c.Month, c.Day, c.Offset);
  return text;
}

class YearTurnTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!published::Available()) GTEST_SKIP() << "xtide-data is not installed";
    ASSERT_TRUE(file.Open());
  }
  // The library's tide data in a memory file, its two year records from
  // the data file.
  void Open(tDA5TideBlock block) {
    block.Years = {file.YearRecord(2024), file.YearRecord(2025)};
    const int fd = WriteTideBlockToMemory(block, kTablesAt);
    ASSERT_GE(fd, 0);
    stream.OpenHandle(fd);
  }

  published::tDataFile file;
  tFileRead stream;
};

TEST_F(YearTurnTest, TideDaysAroundNewYearFollowTheirYearsConstants) {
  TIDE_RECORD record;
  ASSERT_TRUE(file.Read(kBoston, "Boston, Boston Harbor", record));
  ASSERT_STREQ(get_level_units(record.level_units), "feet");
  tDA5TideBlock block;
  block.Stations = {tDA5TideStation{}};
  tDA5TideHarmonics harmonics;
  harmonics.Datum = record.datum_offset;
  harmonics.Constituents = file.Pairs(record);
  block.Harmonics = {harmonics};
  Open(block);

  for (const tDayCase& c : kDays) {
    SCOPED_TRACE(Name(c));
    const int32_t dayStart = At(c.Year, c.Month, c.Day);
    const int32_t pStart = dayStart - c.Offset, pEnd = pStart + 86400;
    tTideStationData data;
    ASSERT_TRUE(LoadTideStationData(stream, kTablesAt, 0, dayStart + 43200, data));
    tTideInformation information;
    data.Predictor.FillTideInformation(data.Station, data.Harmonics, tString("Boston"), dayStart, c.Offset,
                                       kPagePoints, information);
    const auto exact = [&](int32_t time) { return file.Exact(record, c.Year, time) * kMetresPerFoot; };

    // The day's highs and lows by a walk of every minute.
    std::vector<tTideEvent> expected;
    for (int32_t t = pStart; t < pEnd; t += 60) {
      const double before = exact(t - 60), now = exact(t), after = exact(t + 60);
      if (now > before && after <= now) expected.push_back({kTideHighWater, float(now), t + c.Offset});
      if (now < before && after >= now) expected.push_back({kTideLowWater, float(now), t + c.Offset});
    }
    std::vector<tTidePoint> found;
    for (int32_t i = 0; i < information.EventCount; ++i)
      if (information.Events[i].Time >= dayStart && information.Events[i].Time < dayStart + 86400)
        found.push_back(information.Events[i]);
    int32_t worstTime = 0;
    double worstHeight = 0;
    for (size_t i = 0; i < std::min(found.size(), expected.size()); ++i) {
      EXPECT_EQ(found[i].Kind, expected[i].kind) << i;
      worstTime = std::max(worstTime, std::abs(found[i].Time - expected[i].time));
      worstHeight = std::max(worstHeight, double(std::fabs(found[i].Height - expected[i].height)));
    }
    EXPECT_EQ(found.size(), expected.size()) << "highs and lows";
    EXPECT_LE(worstTime, 60);
    EXPECT_LT(worstHeight, 0.01);

    ASSERT_EQ(information.PointCount, kPagePoints);
    double worstCurve = 0;
    for (int32_t i = 0; i < information.PointCount; ++i)
      worstCurve = std::max(
          worstCurve, std::fabs(information.Points[i].Height - exact(information.Points[i].Time - c.Offset)));
    EXPECT_LT(worstCurve, 0.01) << "metres";
    std::printf("Boston %s: %zu of %zu highs and lows, worst %d s, %.3f m; curve worst %.3f m\n",
                Name(c).c_str(), found.size(), expected.size(), worstTime, worstHeight, worstCurve);
  }
}

TEST_F(YearTurnTest, CurrentDaysAroundNewYearFollowTheirYearsConstants) {
  TIDE_RECORD record;
  ASSERT_TRUE(file.Read(kCharleston, "Charleston Harbor", record));
  ASSERT_STREQ(get_level_units(record.level_units), "knots");
  tDA5TideBlock block;
  block.CurrentStations = {tDA5CurrentStation{}};
  tDA5CurrentHarmonics harmonics;
  harmonics.FloodDirection = uint16_t(record.max_direction);
  harmonics.EbbDirection = uint16_t(record.min_direction);
  harmonics.Datum = record.datum_offset;
  harmonics.Pairs = file.Pairs(record);
  block.CurrentHarmonics = {harmonics};
  Open(block);

  for (const tDayCase& c : kDays) {
    SCOPED_TRACE(Name(c));
    const int32_t dayStart = At(c.Year, c.Month, c.Day);
    const int32_t pStart = dayStart - c.Offset, pEnd = pStart + 86400;
    tCurrentStationData data;
    ASSERT_TRUE(LoadCurrentStationData(stream, kTablesAt, 0, dayStart + 43200, data));
    tCurrentInformation information;
    data.Predictor.FillCurrentInformation(data.Station, data.Harmonics, tString("Fort Sumter"), dayStart,
                                          c.Offset, kPagePoints, information);
    const auto exact = [&](int32_t time) { return file.Exact(record, c.Year, time); };

    // The day's maxima and slacks by a walk of every minute of the day, an
    // hour either side so that the walk has found its footing.
    std::vector<double> values;
    for (int32_t t = pStart - 3600; t <= pEnd + 3600; t += 60) values.push_back(exact(t));
    std::vector<tCurrentEvent> expected;
    for (tCurrentEvent e : current_test::WalkEvents(values, pStart - 3600))
      if (e.time >= pStart && e.time < pEnd) {
        e.time += c.Offset;
        expected.push_back(e);
      }
    int32_t worstTime = 0;
    double worstSpeed = 0;
    for (size_t i = 0; i < std::min(size_t(information.EventCount), expected.size()); ++i) {
      const tCurrentPoint& found = information.Events[i];
      EXPECT_EQ(found.Kind, expected[i].kind) << i;
      worstTime = std::max(worstTime, std::abs(found.Time - expected[i].time));
      // A slack carries the speed of its last minute before the turn.
      if (found.Kind == kCurrentMaxFlood || found.Kind == kCurrentMaxEbb)
        worstSpeed = std::max(worstSpeed, double(std::fabs(found.Speed - expected[i].speed)));
    }
    EXPECT_EQ(size_t(information.EventCount), expected.size()) << "maxima and slacks";
    EXPECT_LE(worstTime, 60);
    EXPECT_LT(worstSpeed, 0.01) << "knots";

    // A reference station's curve points carry prediction times.
    ASSERT_EQ(information.PointCount, kPagePoints);
    double worstCurve = 0;
    for (int32_t i = 0; i < information.PointCount; ++i)
      worstCurve =
          std::max(worstCurve, std::fabs(information.Points[i].Speed - exact(information.Points[i].Time)));
    EXPECT_LT(worstCurve, 0.01) << "knots";
    std::printf("Fort Sumter %s: %d of %zu events, worst %d s, %.3f kn; curve worst %.3f kn\n",
                Name(c).c_str(), information.EventCount, expected.size(), worstTime, worstSpeed, worstCurve);
  }
}

#else

TEST(YearTurnTest, NeedsLibtcd) { GTEST_SKIP() << "built without libtcd"; }

#endif

}  // namespace
