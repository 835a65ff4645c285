// An independent check of the current engine: two current stations of
// Debian's xtide-data, read with libtcd, written into a library's current
// tables with 2024's node factors and equilibrium arguments, and searched
// through the chart reader and the engine, against a minute-by-minute walk
// of a double-precision sum of the same constants. Skipped where libtcd or
// the data file is missing.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "da5/DA5TideWriter.h"
#include "kernel/Maths.h"
#include "storage/flash/FileRead.h"
#include "tides/CurrentTestSupport.h"
#include "tides/TidePrediction.h"
#include "tides/TideTestSupport.h"

#if defined(FW_HAVE_LIBTCD)
#include <tcd.h>
#endif

namespace {

using tide_test::At;

#if defined(FW_HAVE_LIBTCD)

const char* const kCurrentSlotNames[37] = {
    "M2",  "S2",  "N2",   "K1", "M4",   "O1", "M6", "MK3",  "S4", "MN4", "NU2", "S6",   "MU2",
    "2N2", "OO1", "LDA2", "S1", "M1",   "J1", "MM", "SSA",  "SA", "MSF", "MF",  "RHO1", "Q1",
    "T2",  "R2",  "2Q1",  "P1", "2SM2", "M3", "L2", "2MK3", "K2", "M8",  "MS4"};
constexpr const char* kCurrentDataFile = "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";

struct tPublishedCase {
  int32_t Record;
  const char* Name;
  const char* Units;
  int32_t Constituents;
};

class PublishedCurrentsTest : public ::testing::TestWithParam<tPublishedCase> {
protected:
  void SetUp() override {
    if (access(kCurrentDataFile, R_OK) != 0) GTEST_SKIP() << "xtide-data is not installed";
    std::string path = kCurrentDataFile;
    ASSERT_TRUE(open_tide_db(path.data()));
    opened = true;
    const DB_HEADER_PUBLIC header = get_tide_db_header();
    for (int slot = 0; slot < 37; ++slot) {
      index[slot] = -1;
      for (int32_t i = 0; i < int32_t(header.constituents); ++i)
        if (std::strcmp(get_constituent(i), kCurrentSlotNames[slot]) == 0) index[slot] = i;
      ASSERT_GE(index[slot], 0) << kCurrentSlotNames[slot];
    }
    yearIndex = 2024 - header.start_year;
  }
  void TearDown() override {
    if (opened) close_tide_db();
  }

  bool opened = false;
  int32_t index[37] = {};
  int32_t yearIndex = 0;
};

TEST_P(PublishedCurrentsTest, MaximaAndSlacksOfMarch2024MatchTheExactSum) {
  const tPublishedCase& c = GetParam();
  TIDE_RECORD record;
  ASSERT_EQ(read_tide_record(c.Record, &record), c.Record);
  ASSERT_NE(std::string(record.header.name).find(c.Name), std::string::npos) << record.header.name;
  ASSERT_EQ(record.header.record_type, REFERENCE_STATION);
  ASSERT_STREQ(get_level_units(record.level_units), c.Units);
  // The zone offset is the station's clock; the engine and the sum below
  // take the phases as the file gives them, so it does not enter.
  const bool squared = std::strcmp(c.Units, "knots^2") == 0;

  tDA5TideBlock block;
  tDA5CurrentStation station;
  block.CurrentStations = {station};
  tDA5CurrentHarmonics harmonics;
  harmonics.Kind = squared ? 1 : 0;
  harmonics.FloodDirection = uint16_t(record.max_direction < 361 ? record.max_direction : 0);
  harmonics.EbbDirection = uint16_t(record.min_direction < 361 ? record.min_direction : 180);
  harmonics.Datum = record.datum_offset;
  tDA5YearRecord year;
  year.Year = 2024;
  year.Pairs.assign(128, {1.0, 0.0});
  int32_t kept = 0;
  for (int32_t i = 0; i < int32_t(get_tide_db_header().constituents); ++i) {
    bool known = false;
    for (int slot = 0; slot < 37; ++slot) known |= index[slot] == i;
    if (record.amplitude[i] != 0) {
      EXPECT_TRUE(known) << get_constituent(i);
    }
  }
  for (int slot = 0; slot < 37; ++slot) {
    const int32_t i = index[slot];
    kept += record.amplitude[i] != 0;
    harmonics.Pairs.push_back({record.amplitude[i], record.epoch[i] * kRadiansPerDegree});
    double argument = std::fmod(double(get_equilibrium(i, yearIndex)), 360.0);
    if (argument < 0) argument += 360;
    year.Pairs[size_t(slot)] = {get_node_factor(i, yearIndex), argument * kRadiansPerDegree};
  }
  EXPECT_EQ(kept, c.Constituents);
  block.CurrentHarmonics = {harmonics};
  block.Years = {year};

  std::vector<uint8_t> bytes(64, 0);
  const tDA5Bytes tables = WriteTideBlock(block);
  bytes.insert(bytes.end(), tables.Data.begin(), tables.Data.end());
  const int fd = memfd_create("currents", 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  tFileRead stream;
  stream.OpenHandle(fd);
  tCurrentStationData data;
  ASSERT_TRUE(LoadCurrentStationData(stream, 64, 0, At(2024, 3, 1), data));
  EXPECT_EQ(data.Harmonics.signedRoot, squared);

  const int32_t yearStart = At(2024, 1, 1);
  const auto exact = [&](int32_t time) {
    const double hours = (time - yearStart) / 3600.0;
    double sum = record.datum_offset;
    for (int slot = 0; slot < 37; ++slot) {
      const int32_t i = index[slot];
      sum += double(get_node_factor(i, yearIndex)) * record.amplitude[i] *
             std::cos((get_speed(i) * hours + get_equilibrium(i, yearIndex) - record.epoch[i]) *
                      kRadiansPerDegree);
    }
    return sum;
  };
  // The engine's window opens a minute before its start.
  const int32_t from = At(2024, 3, 1), to = At(2024, 3, 31);
  std::vector<double> values;
  for (int32_t t = from; t <= to + 120; t += 60) values.push_back(exact(t));
  std::vector<tCurrentEvent> expected = current_test::WalkEvents(values, from);
  const tCurrentEventList found = data.Predictor.FindCurrentEvents(data.Harmonics, from + 60, to);
  while (!expected.empty() && expected.back().time > found.back().time + 60) expected.pop_back();
  ASSERT_EQ(found.size(), expected.size());
  int32_t worstTime = 0;
  double worstSpeed = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].kind, expected[i].kind) << i;
    const int32_t late = std::abs(found[i].time - expected[i].time);
    worstTime = std::max(worstTime, late);
    EXPECT_LE(late, 60) << i;
    if (found[i].kind == kCurrentMaxFlood || found[i].kind == kCurrentMaxEbb) {
      // The exact value at the engine's minute, so that a maximum found a
      // minute apart on a flat top still compares like with like.
      const double atFound = exact(found[i].time) * (found[i].kind == kCurrentMaxEbb ? -1 : 1);
      worstSpeed = std::max(worstSpeed, std::fabs(found[i].speed - atFound));
      EXPECT_NEAR(found[i].speed, atFound, 0.01) << i;
      EXPECT_NEAR(found[i].speed, expected[i].speed, 0.01) << i;
    }
  }
  // The current at a time reports the signed root of the sum when the
  // constants are of squared knots.
  const int32_t t = At(2024, 3, 10, 10, 17);
  const double sum = exact(t) - record.datum_offset;
  const double reported =
      record.datum_offset + (squared ? std::copysign(std::sqrt(std::fabs(sum)), sum) : sum);
  EXPECT_NEAR(data.Predictor.AxialCurrentAt(data.Harmonics, t).speed, reported, 0.01);
  std::printf("%s, March 2024: %zu events, worst time %d s, worst maximum %.4f %s\n", record.header.name,
              found.size(), worstTime, worstSpeed, c.Units);
}

INSTANTIATE_TEST_SUITE_P(Stations, PublishedCurrentsTest,
                         ::testing::Values(tPublishedCase{4, "Charleston Harbor", "knots", 33},
                                           tPublishedCase{3, "Hell Gate", "knots^2", 20}),
                         [](const ::testing::TestParamInfo<tPublishedCase>& info) {
                           return std::string("Record") + std::to_string(info.param.Record);
                         });

#else

TEST(PublishedCurrentsTest, NeedsLibtcd) { GTEST_SKIP() << "built without libtcd"; }

#endif

}  // namespace
