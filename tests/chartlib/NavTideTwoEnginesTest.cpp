// Seattle's published constants (Debian's xtide-data, read with libtcd) in
// two engines: a DA5 library's tide station, predicted by the unit's tide
// engine, and a card chart's tide station, predicted through the chart
// library's tide information. The days of March 2024 must agree in height
// and in their high and low waters. Skipped where libtcd or the data file
// is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ChartSetSupport.h"
#include "PredictorTestSupport.h"
#include "chartlib/NavDateTime.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavURL.h"
#include "da5/DA5TideWriter.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "orvane/OrvaneStations.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FlashStore.h"
#include "tides/TidePrediction.h"

#if defined(FW_HAVE_LIBTCD)
#include <tcd.h>
#endif

namespace {

#if defined(FW_HAVE_LIBTCD)

using namespace Orvane;

constexpr const char* kDataFile = "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";
constexpr int32_t kSeattle = 787;
// The DA5 engine's 37 constituents, in its slot order.
const char* const kSlotNames[37] = {"M2",   "S2", "N2",  "K1",   "M4",   "O1",   "M6", "MK3", "S4",  "MN4",
                                    "NU2",  "S6", "MU2", "2N2",  "OO1",  "LDA2", "S1", "M1",  "J1",  "MM",
                                    "SSA",  "SA", "MSF", "MF",   "RHO1", "Q1",   "T2", "R2",  "2Q1", "P1",
                                    "2SM2", "M3", "L2",  "2MK3", "K2",   "M8",   "MS4"};
constexpr double kHeightTolerance = 0.05;  // metres
constexpr int32_t kTimeTolerance = 120;    // seconds
constexpr double kFlatTurn = 0.005;        // metres

int32_t SecondsSince2000(int year, int month, int day) {
  tDateTime date;
  date.Year = int16_t(year);
  date.Month = int16_t(month);
  date.Day = int16_t(day);
  return date.ToSeconds();
}

class NavTideTwoEnginesTest : public tChartSetTest {
protected:
  void SetUp() override {
    if (access(kDataFile, R_OK) != 0) GTEST_SKIP() << "xtide-data is not installed";
    tChartSetTest::SetUp();
    GetFlashStore().ResetForTest();
    std::string path = kDataFile;
    ASSERT_TRUE(open_tide_db(path.data()));
    opened_ = true;
  }
  void TearDown() override {
    if (opened_) close_tide_db();
  }
  static int32_t Find(const char* name) {
    for (int32_t i = 0; i < int32_t(get_tide_db_header().constituents); ++i)
      if (std::strcmp(get_constituent(i), name) == 0) return i;
    return -1;
  }

  bool opened_ = false;
};

TEST_F(NavTideTwoEnginesTest, SeattleAgreesInADA5StationAndAChartStation) {
  TIDE_RECORD record;
  ASSERT_EQ(read_tide_record(kSeattle, &record), kSeattle);
  ASSERT_NE(std::string(record.header.name).find("Seattle"), std::string::npos);
  ASSERT_STREQ(get_level_units(record.level_units), "feet");
  ASSERT_EQ(record.zone_offset, 0) << "phases on Greenwich";
  const int32_t year = 2024 - get_tide_db_header().start_year;

  // The DA5 station: the constants and 2024's factors and arguments.
  tDA5TideBlock block;
  block.Stations = {tDA5TideStation{}};
  tDA5TideHarmonics harmonics;
  harmonics.Datum = record.datum_offset;
  tDA5YearRecord years;
  years.Year = 2024;
  years.Pairs.assign(128, {1.0, 0.0});
  // The chart station: the same constants in feet at the core's rows.
  std::vector<orvane::tPair> pairs;
  for (int slot = 0; slot < 37; ++slot) {
    const int32_t i = Find(kSlotNames[slot]);
    ASSERT_GE(i, 0) << kSlotNames[slot];
    harmonics.Constituents.push_back({record.amplitude[i], record.epoch[i] * kRadiansPerDegree});
    double argument = std::fmod(double(get_equilibrium(i, year)), 360.0);
    if (argument < 0) argument += 360;
    years.Pairs[size_t(slot)] = {get_node_factor(i, year), argument * kRadiansPerDegree};
    if (record.amplitude[i] == 0) continue;
    const int32_t row = predictor_test::RowOf(kSlotNames[slot]);
    ASSERT_GE(row, 0) << kSlotNames[slot];
    if (int32_t(pairs.size()) <= row) pairs.resize(size_t(row) + 1);
    pairs[size_t(row)] = {float(record.amplitude[i]), float(record.epoch[i])};
  }
  block.Harmonics = {harmonics};
  block.Years = {years};
  const int fd = WriteTideBlockToMemory(block, 64);
  ASSERT_GE(fd, 0);
  tFileRead stream;
  stream.OpenHandle(fd);
  auto da5 = std::make_unique<tTideStationData>();
  ASSERT_TRUE(LoadTideStationData(stream, 64, 0, SecondsSince2000(2024, 3, 1), *da5));

  orvane::tStationComponent component;
  orvane::tStationRecord station;
  station.TypeWord = orvane::kClassTide | 0x1F;
  station.Name = "Seattle";
  station.References = {{orvane::kTideTableId, orvane::EntryOffset(1)}};
  component.Records = {station};
  component.Tides = {{1, 0, 0, orvane::HarmonicTideRecord(0, float(record.datum_offset), pairs)}};  // feet
  orvane::tComponent cells;
  cells.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
  const std::string path = Put("seattle.nv2", orvane::WriteChartWithStations(cells, component));
  List();
  NavTideInfo tide;
  ASSERT_TRUE(tide.Load(NavFeatureURL::NavFeatureURLFromValues(path, kNavTideCategory, 1, -1, -1).GetText()));

  double worstHeight = 0;
  int32_t worstTime = 0, worstFlat = 0, events = 0, flat = 0;
  for (int day = 1; day <= 31; day += 3) {
    SCOPED_TRACE("March " + std::to_string(day));
    NavDateTime moment;
    moment.SetDate(day, 3, 2024);
    const int32_t midnight = SecondsSince2000(2024, 3, day);
    std::vector<NavTideEntry> curve, lows, highs;
    int32_t minimum = 0, maximum = 0;
    ASSERT_TRUE(tide.GetCurve(moment, curve, minimum, maximum));
    ASSERT_EQ(curve.size(), 480u);
    for (size_t i = 0; i < curve.size(); ++i) {
      const double other = da5->Predictor.HeightAt(da5->Harmonics, midnight + int32_t(i) * 180);
      worstHeight = std::max(worstHeight, std::fabs(curve[i].Height - other));
      ASSERT_NEAR(curve[i].Height, other, kHeightTolerance) << i;
    }
    ASSERT_TRUE(tide.GetEvents(moment, lows, highs));
    const tTideEventList found = da5->Predictor.FindExtremes(da5->Harmonics, midnight, midnight + 86400 - 60);
    EXPECT_EQ(lows.size() + highs.size(), found.size());
    for (const auto& [list, kind] : {std::pair{&lows, kTideLowWater}, std::pair{&highs, kTideHighWater}}) {
      for (const NavTideEntry& e : *list) {
        const int32_t at = midnight + e.Minutes * 60;
        const tTideEvent* nearest = nullptr;
        for (const tTideEvent& f : found)
          if (f.kind == kind && (nearest == nullptr || std::abs(at - f.time) < std::abs(at - nearest->time)))
            nearest = &f;
        ASSERT_NE(nearest, nullptr) << e.Minutes;
        const int32_t apart = std::abs(at - nearest->time);
        // A turn so flat that the DA5 tide at the chart's time is within
        // 5 mm of its own extreme may move further with the engines'
        // few centimetres of difference.
        const double sag = std::fabs(da5->Predictor.HeightAt(da5->Harmonics, at) - nearest->height);
        if (apart > kTimeTolerance) {
          EXPECT_LT(sag, kFlatTurn) << e.Minutes << " min, " << apart << " s apart";
          ++flat;
          worstFlat = std::max(worstFlat, apart);
        } else {
          worstTime = std::max(worstTime, apart);
        }
        ++events;
      }
    }
  }
  EXPECT_GT(events, 30);
  EXPECT_LE(flat * 10, events) << "most turns within the time tolerance";
  std::printf(
      "Seattle in two engines, 11 days: %d events, worst height %.1f mm, worst time %d s; "
      "%d flat turns, worst %d s\n",
      events, worstHeight * 1000, worstTime, flat, worstFlat);
}

#else

TEST(NavTideTwoEnginesTest, NeedsLibtcd) { GTEST_SKIP() << "built without libtcd"; }

#endif

}  // namespace
