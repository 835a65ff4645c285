// An independent check of the predictor: Debian's xtide-data harmonic
// constants, read with libtcd. The speeds of the 37 standard constituents
// against the speed table; Seattle's constants and 2024's node factors and
// equilibrium arguments written into a tide block, predicted through the
// chart reader and engine, against a double-precision sum of the same
// constants. Skipped where libtcd or the data file is missing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "da5/DA5TideWriter.h"
#include "kernel/Maths.h"
#include "storage/flash/FileRead.h"
#include "tides/TidePrediction.h"
#include "tides/TideTestSupport.h"

#if defined(FW_HAVE_LIBTCD)
#include <tcd.h>
#endif

namespace {

using tide_test::At;

// The standard list's names in slot order, as the data file writes them.
const char* const kSlotNames[37] = {"M2",   "S2", "N2",  "K1",   "M4",   "O1",   "M6", "MK3", "S4",  "MN4",
                                    "NU2",  "S6", "MU2", "2N2",  "OO1",  "LDA2", "S1", "M1",  "J1",  "MM",
                                    "SSA",  "SA", "MSF", "MF",   "RHO1", "Q1",   "T2", "R2",  "2Q1", "P1",
                                    "2SM2", "M3", "L2",  "2MK3", "K2",   "M8",   "MS4"};
constexpr const char* kDataFile = "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";
constexpr int32_t kSeattle = 787;

#if defined(FW_HAVE_LIBTCD)

// SetUp fills index, which maps a slot to libtcd's own constituent number, and yearIndex. The
// tests need both, because the library's calls take its numbers and no handle: the open data file
// is library-wide state, so one file serves the whole test.
class PublishedHarmonicsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (access(kDataFile, R_OK) != 0) GTEST_SKIP() << "xtide-data is not installed";
    std::string path = kDataFile;
    ASSERT_TRUE(open_tide_db(path.data()));
    const DB_HEADER_PUBLIC header = get_tide_db_header();
    for (int slot = 0; slot < 37; ++slot) {
      // The -1 marks a name not found. The assert stops at the first such slot, before any test
      // can pass -1 to the library as a constituent number.
      index[slot] = -1;
      for (int32_t i = 0; i < int32_t(header.constituents); ++i)
        if (std::strcmp(get_constituent(i), kSlotNames[slot]) == 0) index[slot] = i;
      ASSERT_GE(index[slot], 0) << kSlotNames[slot];
    }
    // Node factors and equilibrium arguments are stored per year, counted from the file's first
    // year: a file beginning in 1700 would give 324 for 2024.
    yearIndex = 2024 - header.start_year;
    ASSERT_LT(yearIndex, int32_t(header.number_of_years));
  }
  void TearDown() override {
    // TearDown runs after a skipped SetUp too, so it repeats the access check and does not close a
    // file that was not opened.
    if (access(kDataFile, R_OK) == 0) close_tide_db();
  }

  int32_t index[37] = {};
  int32_t yearIndex = 0;
};

TEST_F(PublishedHarmonicsTest, TheSpeedTableAgreesWithThePublishedSpeeds) {
  const tHarmonicPredictor predictor;
  // The predictor's speeds are in radians per hour, the library's in degrees per hour. The
  // tolerance is a hair above 1e-7, and even over the 8784 hours of a leap year such a difference
  // adds up to less than 0.001 degree of phase.
  for (int slot = 0; slot < 37; ++slot)
    EXPECT_NEAR(predictor.speed[slot] / kRadiansPerDegree, get_speed(index[slot]), 1.0000001e-7)
        << kSlotNames[slot];
}

TEST_F(PublishedHarmonicsTest, SeattlePredictedFromItsTideBlockMatchesTheExactSum) {
  TIDE_RECORD record;
  // The call returns the number of the record it read. The name and type are checked as well,
  // since a station number alone does not say which station a data file holds there.
  ASSERT_EQ(read_tide_record(kSeattle, &record), kSeattle);
  ASSERT_NE(std::string(record.header.name).find("Seattle"), std::string::npos) << record.header.name;
  ASSERT_EQ(record.header.record_type, REFERENCE_STATION);
  // The exact sum below multiplies by kMetresPerFoot, so a record in another unit would fail only
  // by its scale.
  ASSERT_STREQ(get_level_units(record.level_units), "feet");
  ASSERT_EQ(record.zone_offset, 0) << "phases on Greenwich";

  // The constants and the year's values as the chart carries them.
  tDA5TideBlock block;
  tDA5TideStation station;
  station.Kind = 1;
  block.Stations = {station};
  tDA5TideHarmonics harmonics;
  harmonics.Datum = record.datum_offset;
  tDA5YearRecord year;
  year.Year = 2024;
  // Slots the loop below does not fill keep factor 1 and argument 0.
  year.Pairs.assign(128, {1.0, 0.0});
  int kept = 0;
  // A constituent outside the 37 slots would be missing from both the block and the exact sum. The
  // two would still agree, so this loop has to catch it.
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
    // Pushed in slot order, which is how an amplitude finds its speed and its year pair.
    // Amplitudes stay in feet, phases become radians.
    harmonics.Constituents.push_back({record.amplitude[i], record.epoch[i] * kRadiansPerDegree});
    // std::fmod keeps the sign of its argument, so -30 stays -30 and becomes 330 by the next line,
    // while 725 becomes 5. The exact sum takes the value as it is, since a cosine does not see
    // whole turns.
    double argument = std::fmod(double(get_equilibrium(i, yearIndex)), 360.0);
    if (argument < 0) argument += 360;
    year.Pairs[size_t(slot)] = {get_node_factor(i, yearIndex), argument * kRadiansPerDegree};
  }
  // With mostly zero amplitudes both predictions would agree on a nearly flat line and prove
  // little.
  EXPECT_EQ(kept, 32);
  block.Harmonics = {harmonics};
  block.Years = {year};

  const int fd = WriteTideBlockToMemory(block, 64);
  ASSERT_GE(fd, 0);
  tFileRead stream;
  stream.OpenHandle(fd);
  const int32_t yearStart = At(2024, 1, 1);
  tTideStationData data;
  // The time asked for lies in 2024, the one year the block has a record for.
  ASSERT_TRUE(LoadTideStationData(stream, 64, 0, At(2024, 3, 1), data));

  // The exact sum: hours since the year's start, every value in double.
  const auto exact = [&](int32_t time) {
    // Midnight of 1 March 2024 is 60 days into the leap year, so hours is 1440 there.
    const double hours = (time - yearStart) / 3600.0;
    double sum = record.datum_offset;
    for (int slot = 0; slot < 37; ++slot) {
      const int32_t i = index[slot];
      sum += double(get_node_factor(i, yearIndex)) * record.amplitude[i] *
             std::cos((get_speed(i) * hours + get_equilibrium(i, yearIndex) - record.epoch[i]) *
                      kRadiansPerDegree);
    }
    return sum * kMetresPerFoot;
  };
  const int32_t from = At(2024, 3, 1), to = At(2024, 3, 31);
  double worst = 0;
  std::vector<tTideEvent> expected;
  // Three heights a minute apart slide along the month, so each minute is summed once.
  double before = exact(from - 60), now = exact(from);
  for (int32_t t = from; t < to; t += 60) {
    const double after = exact(t + 60);
    // One side is strict and the other is not, so a flat top counts once, at its first minute: of
    // 1.0, 1.2, 1.2, 1.1 only the first 1.2 is a high.
    if (now > before && after <= now) expected.push_back({kTideHighWater, float(now), t});
    if (now < before && after >= now) expected.push_back({kTideLowWater, float(now), t});
    if ((t - from) % 600 == 0)
      worst = std::max(worst, std::fabs(data.Predictor.HeightAt(data.Harmonics, t) - now));
    before = now;
    now = after;
  }
  EXPECT_LT(worst, 0.005) << "metres";
  // A search runs to a minute past its end, exclusive. Ending at to - 60 therefore takes in the
  // scan's last minute and no more.
  const tTideEventList found = data.Predictor.FindExtremes(data.Harmonics, from + 60, to - 60);
  // The loop pairs events by position, so a missed one would shift all the pairs after it or read
  // past the shorter list.
  ASSERT_EQ(found.size(), expected.size());
  int32_t latest = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].kind, expected[i].kind) << i;
    latest = std::max(latest, std::abs(found[i].time - expected[i].time));
    // Around a turn the height hardly changes from one minute to the next, so rounding may pick
    // the neighbouring minute. One step of the scan is allowed for that.
    EXPECT_LE(std::abs(found[i].time - expected[i].time), 60) << i;
    EXPECT_NEAR(found[i].height, expected[i].height, 0.005) << i;
  }
  std::printf("Seattle, March 2024: %zu extremes, worst height %.2f mm, worst time %d s\n", found.size(),
              worst * 1000, latest);
}

#else

// Keeps the suite visible as skipped in a build that lacks the library.
TEST(PublishedHarmonicsTest, NeedsLibtcd) { GTEST_SKIP() << "built without libtcd"; }

#endif

}  // namespace
