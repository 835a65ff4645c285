// The tide data of a chart library: the five tables read with every count,
// index and record bounded, the year records chosen by year, and the height
// for a chart symbol from the file.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>

#include "da5/DA5TideWriter.h"
#include "storage/flash/FileRead.h"
#include "tides/TidePrediction.h"
#include "tides/TideTestSupport.h"

namespace {

using tide_test::At;

// Each test starts from the one-station block of OneStation, changes what it is about, and has the
// writer turn it into bytes behind the filler. Open hands those bytes to the stream, and the
// loaders then read them back at kTablesAt. Open has to run before LoadStation, because both use
// the fixture's stream, and LoadStation leaves its result in data for the checks that follow.
constexpr int32_t kTablesAt = 100;  // the tide data lie after 100 other bytes

// The block in a memory file, read through the chart file stream.
class TideBlockTest : public ::testing::Test {
protected:
  // The ASSERT lines leave only this helper, not the test that called it. The cut takes that many
  // bytes off the end, so it shortens the last table and leaves the filler and the earlier tables
  // as they were.
  void Open(const tDA5TideBlock& block, int32_t cut = 0) {
    std::vector<uint8_t> bytes(kTablesAt, 0xEE);
    const tDA5Bytes tables = WriteTideBlock(block);
    bytes.insert(bytes.end(), tables.Data.begin(), tables.Data.end());
    bytes.resize(bytes.size() - size_t(cut));
    const int fd = memfd_create("tides", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    stream.OpenHandle(fd);
  }
  bool LoadStation(int32_t station, int32_t time) {
    return LoadTideStationData(stream, kTablesAt, station, time, data);
  }

  // The factors, offsets and datum are sums of powers of two, so they survive the change to float
  // exactly and can be compared with EXPECT_EQ.
  static tDA5TideBlock OneStation() {
    tDA5TideBlock block;
    tDA5TideStation station;
    station.Kind = 3;
    station.HighHours = -1;
    station.HighMinutes = 20;
    station.LowMinutes = -45;
    station.HighFactor = 0.75;
    station.HighOffset = -0.5;
    station.LowFactor = 1.25;
    station.LowOffset = 0.125;
    block.Stations = {station};
    tDA5TideHarmonics harmonics;
    harmonics.Datum = 6.5;
    harmonics.Constituents = {{2.0, 1.5}, {0.5, 3.0}};
    block.Harmonics = {harmonics};
    return block;
  }

  tFileRead stream;
  tTideStationData data;
};

TEST_F(TideBlockTest, AStationAndItsHarmonicsLoadAsWritten) {
  tDA5TideBlock block = OneStation();
  block.CurrentStations = {tDA5CurrentStation{}};
  block.CurrentHarmonics = {tDA5CurrentHarmonics{}, tDA5CurrentHarmonics{}};
  Open(block);
  tTideBlock tables;
  ASSERT_TRUE(ReadTideBlock(stream, kTablesAt, tables));
  // In table order, the 2 is the current harmonics and the 0 the year records, which come last and
  // are absent here.
  const int32_t counts[] = {1, 1, 1, 2, 0};
  for (int t = 0; t < kTideTableCount; ++t) EXPECT_EQ(tables.Count[t], counts[t]) << t;
  // Start lies past a table's count, at its first record: 100 filler bytes, 1 for the station
  // count, 15 for the station and 1 for the harmonic count make 117.
  EXPECT_EQ(tables.Start[kTideHarmonicTable], kTablesAt + 1 + 15 + 1);
  ASSERT_TRUE(LoadStation(0, At(2024, 3, 3)));
  const tTideStationRecord& s = data.Station;
  EXPECT_FALSE(s.isReference) << "only kind 1 is a reference station";
  // Hours and minutes carry their own signs: -1 hour and +20 minutes give -2400 s, not -4800.
  EXPECT_EQ(s.HighWaterSeconds(), -3600 + 1200);
  EXPECT_EQ(s.LowWaterSeconds(), -2700);
  EXPECT_EQ(s.highWaterFactor, 0.75f);
  EXPECT_EQ(s.highWaterOffset, -0.5f);
  EXPECT_EQ(s.lowWaterFactor, 1.25f);
  EXPECT_EQ(s.lowWaterOffset, 0.125f);
  EXPECT_EQ(data.Harmonics.datum, 6.5f);
  ASSERT_EQ(data.Harmonics.count, 2);
  EXPECT_NEAR(data.Harmonics.phases[1], 3.0f, 1e-4);
}

// A constituentCount of -1 leaves the count to the number of pairs; another value is written in
// its place, so that count and pairs can disagree. 124 pairs still load, and a count of 125 does
// not.
TEST_F(TideBlockTest, IndicesAndCountsFromTheFileAreChecked) {
  struct tCase {
    const char* what;
    int32_t station;
    uint16_t harmonicIndex;
    int32_t constituentCount;
    size_t pairs;
    bool loads;
  } cases[] = {
      {"a sound station", 0, 0, -1, 2, true},
      {"no such station", 1, 0, -1, 2, false},
      {"a negative station", -1, 0, -1, 2, false},
      {"no such harmonic record", 0, 1, -1, 2, false},
      {"more constituents than pairs", 0, 0, 3, 2, false},
      {"fewer constituents than pairs", 0, 0, 1, 2, true},
      {"a full record", 0, 0, -1, 124, true},
      {"more than a record carries", 0, 0, 125, 124, false},
  };
  for (const tCase& c : cases) {
    tDA5TideBlock block = OneStation();
    block.Stations[0].Harmonics = c.harmonicIndex;
    block.Harmonics[0].Count = c.constituentCount;
    block.Harmonics[0].Constituents.resize(c.pairs, {0.25, 0.5});
    Open(block);
    EXPECT_EQ(LoadStation(c.station, At(2024, 1, 1)), c.loads) << c.what;
  }
}

TEST_F(TideBlockTest, ATableThatRunsPastTheFileIsRefused) {
  tDA5TideBlock block = OneStation();
  // The years are the last table, so the one byte cut below belongs to the record of 2022. The
  // whole block is then refused, and station 0 does not load although its own bytes are all there.
  block.Years = MakeSimpleYearRecords(2020, 3);
  Open(block, 1);
  tTideBlock tables;
  EXPECT_FALSE(ReadTideBlock(stream, kTablesAt, tables));
  EXPECT_FALSE(LoadStation(0, At(2021, 1, 1)));
  EXPECT_FALSE(ReadTideBlock(stream, 0, tables)) << "no tide data";
}

// A year without a record in the file is worked out from the astronomy;
// beyond its tables the predictor keeps factors of 1 and arguments of 0.
TEST_F(TideBlockTest, TheYearRecordIsChosenByTheYearOfTheTime) {
  tDA5TideBlock block = OneStation();
  block.Years = MakeSimpleYearRecords(2008, 10);
  // Each record gets a factor that tells its year, 1.08 for 2008 and 1.17 for 2017, so a
  // neighbour's record taken by mistake would show.
  for (auto& year : block.Years) year.Pairs[0].first = 1 + (year.Year - 2000) / 100.0;
  // The flagged record, that of 2017, must still be chosen for its year.
  block.Years[9].Flag = 1;
  Open(block);
  enum eFrom { kFile, kComputed, kNone };
  struct tCase {
    int32_t year;
    eFrom from;
  } cases[] = {{2008, kFile}, {2017, kFile}, {2018, kComputed}, {2007, kComputed}, {2051, kNone}};
  for (const tCase& c : cases) {
    // The load succeeds in 2051 too: a missing year record does not make a station unreadable.
    ASSERT_TRUE(LoadStation(0, At(c.year, 7, 1))) << c.year;
    tHarmonicYearRecord computed;
    ASSERT_EQ(ComputeYearRecord(c.year, computed), c.from != kNone) << c.year;
    EXPECT_EQ(data.Predictor.year, c.from == kNone ? 0 : c.year) << c.year;
    const double factor = c.from == kFile       ? 1 + (c.year - 2000) / 100.0
                          : c.from == kComputed ? computed.pairs[0].First
                                                : 1.0;
    EXPECT_NEAR(data.Predictor.nodeFactor[0], factor, 1e-4) << c.year;
    // The file's records are expected to have an argument of 0 here, so a computed year differs
    // from them in the argument as well as in the factor.
    const double argument = c.from == kComputed ? computed.pairs[1].Second : 0.0;
    EXPECT_NEAR(data.Predictor.equilibriumArgument[1], argument, 1e-6) << c.year;
  }
}

TEST_F(TideBlockTest, AYearRecordWithoutAllItsPairsIsUnused) {
  tDA5TideBlock block = OneStation();
  block.Years = MakeSimpleYearRecords(2024, 1);
  block.Years[0].Pairs.resize(127);
  // This factor would show up in the predictor if the short record were used; the computed one is
  // expected instead.
  block.Years[0].Pairs[0].first = 1.5;
  Open(block);
  ASSERT_TRUE(LoadStation(0, At(2024, 7, 1)));
  tHarmonicYearRecord computed;
  ASSERT_TRUE(ComputeYearRecord(2024, computed));
  EXPECT_FLOAT_EQ(data.Predictor.nodeFactor[0], float(computed.pairs[0].First));
}

TEST_F(TideBlockTest, TheSymbolsHeightComesFromTheFilesStation) {
  tDA5TideBlock block = OneStation();
  block.Stations[0].Kind = 1;
  block.Years = MakeSimpleYearRecords(2024, 1);
  Open(block);
  const int32_t time = At(2024, 8, 8, 14, 30);
  double height = 0, low = 0, high = 0;
  // The height is found twice, here from the symbol alone and below from the loaded station and
  // its predictor, and the two must agree.
  ASSERT_TRUE(ComputeTideHeightAtTime(stream, {-1, kTablesAt, 0}, time, height, low, high));
  ASSERT_TRUE(LoadStation(0, time));
  tTideEvent state, highWater, lowWater;
  ASSERT_TRUE(
      data.Predictor.ComputeTideHeightAtTime(data.Station, data.Harmonics, time, state, highWater, lowWater));
  EXPECT_FLOAT_EQ(float(height), state.height);
  EXPECT_FLOAT_EQ(float(low), lowWater.height);
  EXPECT_FLOAT_EQ(float(high), highWater.height);
  EXPECT_LT(low, high);
  // The block holds one station, so index 1 has no record.
  EXPECT_FALSE(ComputeTideHeightAtTime(stream, {-1, kTablesAt, 1}, time, height, low, high));
}

}  // namespace
