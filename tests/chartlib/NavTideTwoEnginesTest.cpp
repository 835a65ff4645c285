// Seattle's published constants (Debian's xtide-data, read with libtcd) in
// two engines: a DA5 library's tide station, predicted by the unit's tide
// engine, and a card chart's tide station, predicted through the chart
// library's tide information. The days of March 2024, and the days around
// the turn of 2024 to 2025 from the library's year records and from a
// library without them, must agree in height and in their high and low
// waters. Skipped where libtcd or the data file is missing.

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
// A year's record holds f and u of its middle, the chart core follows them
// day by day: half a year on, Seattle's large diurnal constituents have
// moved their nodal phase by a degree and a half, some 3 cm more.
constexpr double kYearEndHeightTolerance = 0.08;
// The flat turns the engines' difference may move, at most.
constexpr int32_t kFlatTurnTolerance = 600;  // seconds
constexpr int32_t kTimeTolerance = 120;      // seconds
constexpr double kFlatTurn = 0.005;          // metres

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
    ASSERT_EQ(read_tide_record(kSeattle, &record_), kSeattle);
    ASSERT_NE(std::string(record_.header.name).find("Seattle"), std::string::npos);
    ASSERT_STREQ(get_level_units(record_.level_units), "feet");
    ASSERT_EQ(record_.zone_offset, 0) << "phases on Greenwich";
    // The chart station: the constants in feet at the core's rows.
    std::vector<orvane::tPair> pairs;
    for (int slot = 0; slot < 37; ++slot) {
      const int32_t i = Find(kSlotNames[slot]);
      ASSERT_GE(i, 0) << kSlotNames[slot];
      harmonics_.Constituents.push_back({record_.amplitude[i], record_.epoch[i] * kRadiansPerDegree});
      if (record_.amplitude[i] == 0) continue;
      const int32_t row = predictor_test::RowOf(kSlotNames[slot]);
      ASSERT_GE(row, 0) << kSlotNames[slot];
      if (int32_t(pairs.size()) <= row) pairs.resize(size_t(row) + 1);
      pairs[size_t(row)] = {float(record_.amplitude[i]), float(record_.epoch[i])};
    }
    harmonics_.Datum = record_.datum_offset;
    orvane::tStationComponent component;
    orvane::tStationRecord station;
    station.TypeWord = orvane::kClassTide | 0x1F;
    station.Name = "Seattle";
    station.References = {{orvane::kTideTableId, orvane::EntryOffset(1)}};
    component.Records = {station};
    component.Tides = {{1, 0, 0, orvane::HarmonicTideRecord(0, float(record_.datum_offset), pairs)}};  // feet
    orvane::tComponent cells;
    cells.Cells = {{0, 5000000, 100000, 5100000, 4, 4, 0, 0, 0}};
    const std::string chart = Put("seattle.nv2", orvane::WriteChartWithStations(cells, component));
    List();
    ASSERT_TRUE(
        tide_.Load(NavFeatureURL::NavFeatureURLFromValues(chart, kNavTideCategory, 1, -1, -1).GetText()));
  }
  void TearDown() override {
    if (opened_) close_tide_db();
  }
  static int32_t Find(const char* name) {
    for (int32_t i = 0; i < int32_t(get_tide_db_header().constituents); ++i)
      if (std::strcmp(get_constituent(i), name) == 0) return i;
    return -1;
  }
  // The year's factors and arguments as the data file publishes them.
  static tDA5YearRecord Year(int32_t year) {
    const int32_t index = year - get_tide_db_header().start_year;
    tDA5YearRecord record;
    record.Year = uint16_t(year);
    record.Pairs.assign(128, {1.0, 0.0});
    for (int slot = 0; slot < 37; ++slot) {
      const int32_t i = Find(kSlotNames[slot]);
      double argument = std::fmod(double(get_equilibrium(i, index)), 360.0);
      if (argument < 0) argument += 360;
      record.Pairs[size_t(slot)] = {get_node_factor(i, index), argument * kRadiansPerDegree};
    }
    return record;
  }
  // The DA5 station in a library with these year records.
  void OpenDA5(std::vector<tDA5YearRecord> years) {
    tDA5TideBlock block;
    block.Stations = {tDA5TideStation{}};
    block.Harmonics = {harmonics_};
    block.Years = std::move(years);
    const int fd = WriteTideBlockToMemory(block, 64);
    ASSERT_GE(fd, 0);
    stream_.OpenHandle(fd);
  }

  struct tDay {
    int Year, Month, Day;
  };
  struct tFigures {
    double WorstHeight = 0;
    int32_t WorstTime = 0, WorstFlat = 0, Events = 0, Flat = 0;
  };
  // Each day's curve and highs and lows in both engines, the DA5 station
  // loaded for the day as the data search loads it.
  void Compare(const std::vector<tDay>& days, double heightTolerance, tFigures& figures) {
    for (const tDay& d : days) {
      SCOPED_TRACE(std::to_string(d.Year) + "-" + std::to_string(d.Month) + "-" + std::to_string(d.Day));
      const int32_t midnight = SecondsSince2000(d.Year, d.Month, d.Day);
      auto da5 = std::make_unique<tTideStationData>();
      ASSERT_TRUE(LoadTideStationData(stream_, 64, 0, midnight, *da5));
      NavDateTime moment;
      moment.SetDate(d.Day, d.Month, d.Year);
      std::vector<NavTideEntry> curve, lows, highs;
      int32_t minimum = 0, maximum = 0;
      ASSERT_TRUE(tide_.GetCurve(moment, curve, minimum, maximum));
      ASSERT_EQ(curve.size(), 480u);
      for (size_t i = 0; i < curve.size(); ++i) {
        const double other = da5->Predictor.HeightAt(da5->Harmonics, midnight + int32_t(i) * 180);
        figures.WorstHeight = std::max(figures.WorstHeight, std::fabs(curve[i].Height - other));
        ASSERT_NEAR(curve[i].Height, other, heightTolerance) << i;
      }
      ASSERT_TRUE(tide_.GetEvents(moment, lows, highs));
      const tTideEventList found =
          da5->Predictor.FindExtremes(da5->Harmonics, midnight, midnight + 86400 - 60);
      EXPECT_EQ(lows.size() + highs.size(), found.size());
      for (const auto& [list, kind] : {std::pair{&lows, kTideLowWater}, std::pair{&highs, kTideHighWater}}) {
        for (const NavTideEntry& e : *list) {
          const int32_t at = midnight + e.Minutes * 60;
          const tTideEvent* nearest = nullptr;
          for (const tTideEvent& f : found)
            if (f.kind == kind &&
                (nearest == nullptr || std::abs(at - f.time) < std::abs(at - nearest->time)))
              nearest = &f;
          ASSERT_NE(nearest, nullptr) << e.Minutes;
          const int32_t apart = std::abs(at - nearest->time);
          // A turn so flat that the DA5 tide at the chart's time is within
          // 5 mm of its own extreme may move further with the engines'
          // few centimetres of difference.
          const double sag = std::fabs(da5->Predictor.HeightAt(da5->Harmonics, at) - nearest->height);
          if (apart > kTimeTolerance) {
            EXPECT_LT(sag, kFlatTurn) << e.Minutes << " min, " << apart << " s apart";
            ++figures.Flat;
            figures.WorstFlat = std::max(figures.WorstFlat, apart);
          } else {
            figures.WorstTime = std::max(figures.WorstTime, apart);
          }
          ++figures.Events;
        }
      }
    }
  }
  static void Print(const char* what, const tFigures& f) {
    std::printf(
        "Seattle in two engines, %s: %d events, worst height %.1f mm, worst time %d s; %d flat turns, "
        "worst %d s\n",
        what, f.Events, f.WorstHeight * 1000, f.WorstTime, f.Flat, f.WorstFlat);
  }

  bool opened_ = false;
  TIDE_RECORD record_{};
  tDA5TideHarmonics harmonics_;
  tFileRead stream_;
  NavTideInfo tide_;
};

TEST_F(NavTideTwoEnginesTest, SeattleAgreesInADA5StationAndAChartStation) {
  OpenDA5({Year(2024)});
  std::vector<tDay> days;
  for (int day = 1; day <= 31; day += 3) days.push_back({2024, 3, day});
  tFigures figures;
  Compare(days, kHeightTolerance, figures);
  EXPECT_GT(figures.Events, 30);
  EXPECT_LE(figures.Flat * 10, figures.Events) << "most turns within the time tolerance";
  Print("11 days of March 2024", figures);
}

// The days of the turn of the year come from the records of 2024 and 2025;
// a library without records takes the chart core's astronomy for them.
TEST_F(NavTideTwoEnginesTest, TheTurnOfTheYearAgreesWithTheLibrarysRecordsAndWithout) {
  const std::vector<tDay> days = {{2024, 12, 28}, {2024, 12, 29}, {2024, 12, 30}, {2024, 12, 31},
                                  {2025, 1, 1},   {2025, 1, 2},   {2025, 1, 3},   {2025, 1, 4}};
  for (const bool records : {true, false}) {
    SCOPED_TRACE(records ? "the library's records" : "no records");
    OpenDA5(records ? std::vector<tDA5YearRecord>{Year(2024), Year(2025)} : std::vector<tDA5YearRecord>{});
    tFigures figures;
    Compare(days, kYearEndHeightTolerance, figures);
    EXPECT_GT(figures.Events, 25);
    EXPECT_LE(figures.WorstFlat, kFlatTurnTolerance);
    Print(
        records ? "28 December to 4 January, the library's records" : "28 December to 4 January, no records",
        figures);
  }
}

#else

TEST(NavTideTwoEnginesTest, NeedsLibtcd) { GTEST_SKIP() << "built without libtcd"; }

#endif

}  // namespace
