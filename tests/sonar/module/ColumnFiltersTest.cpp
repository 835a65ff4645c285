#include "sonar/module/ColumnFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using tCells = std::vector<uint8_t>;

tCells Cells(const tRangeCellArray& a) { return tCells(a.Data, a.Data + a.Length); }

// One pass of the filter over a copy of cells; answers the output.
tCells Reject(tColumnHistory& history, const tCells& cells, float upper, float lower, int32_t strength,
              bool averaging = false) {
  tRangeCellArray column = tRangeCellArray::CopyOf(cells.data(), int32_t(cells.size()));
  RejectInterference(history, column, upper, lower, strength, averaging);
  return Cells(column);
}

tCells Flat(size_t n, uint8_t level) { return tCells(n, level); }

tCells Ramp(size_t n) {
  tCells c(n);
  for (size_t i = 0; i < n; ++i) c[i] = uint8_t(i);
  return c;
}

TEST(InterferenceRejection, TheOutputLagsOnePingAndLosesWhatOnlyOnePingSaw) {
  tColumnHistory history;
  const tCells water = Flat(200, 40);
  tCells bottom = water;
  for (size_t i = 150; i < 200; ++i) bottom[i] = 220;  // seen by every ping: kept
  tCells struck = bottom;
  for (size_t i = 60; i < 64; ++i) struck[i] = 250;  // interference in one ping only
  for (int n = 0; n < 4; ++n) EXPECT_EQ(Reject(history, bottom, 0.0f, 40.0f, 1), bottom) << n;
  EXPECT_EQ(Reject(history, struck, 0.0f, 40.0f, 1), bottom);  // still the ping before
  EXPECT_EQ(Reject(history, bottom, 0.0f, 40.0f, 1), bottom);  // the struck ping, cleaned
  // Strength 0 keeps the history but passes the column as it comes.
  EXPECT_EQ(Reject(history, struck, 0.0f, 40.0f, 0), struck);
}

TEST(InterferenceRejection, ANewRangeOrLengthStartsTheHistoryAgain) {
  struct {
    float startUpper, upper, lower;
    size_t length;
    const char* what;
  } const cases[] = {
      {0.0f, 5.0f, 40.0f, 100, "a new upper limit"},
      {0.0f, 0.0f, 40.0f, 90, "a new length"},
      {2.0f, 2.0f, 30.0f, 100, "a new lower limit below a non-zero upper one"},
  };
  for (const auto& c : cases) {
    tColumnHistory history;
    for (int n = 0; n < 3; ++n) Reject(history, Flat(100, 40), c.startUpper, 40.0f, 2);
    const tCells input = Ramp(c.length);
    EXPECT_EQ(Reject(history, input, c.upper, c.lower, 2), input) << c.what;
    EXPECT_EQ(history.UpperLimit, c.upper) << c.what;
    EXPECT_EQ(history.LowerLimit, c.lower) << c.what;
  }
}

TEST(InterferenceRejection, ANewLowerLimitFromTheSurfaceRescalesTheHistory) {
  const size_t n = 100;
  struct {
    float lower;
    double ratio;
  } const cases[] = {{40.0f, 2.0}, {10.0f, 0.5}, {30.0f, 1.5}};
  for (const auto& c : cases) {
    tColumnHistory history;
    Reject(history, Ramp(n), 0.0f, 20.0f, 0);
    const tCells old = Cells(history.Columns[3]);
    Reject(history, Flat(n, 9), 0.0f, c.lower, 0);  // no restart: the old columns are rescaled
    EXPECT_EQ(history.LowerLimit, c.lower);
    tCells expected(n);
    for (size_t i = 0; i < n; ++i) {
      const double from = double(i) * c.ratio + 0.5;  // rounded half up: the values are positive
      expected[i] = old[std::min(size_t(from), n - 1)];
    }
    EXPECT_EQ(Cells(history.Columns[3]), expected) << "to " << c.lower;
    EXPECT_EQ(Cells(history.Average), expected) << "to " << c.lower;
  }
  // Cell i of the doubled range is cell 2i of the old one; past the end the last cell.
  tColumnHistory history;
  Reject(history, Ramp(n), 0.0f, 20.0f, 0);
  Reject(history, Flat(n, 9), 0.0f, 40.0f, 0);
  EXPECT_EQ(history.Columns[1].Data[10], 20);
  EXPECT_EQ(history.Columns[1].Data[49], 98);
  EXPECT_EQ(history.Columns[1].Data[50], 99);
  EXPECT_EQ(history.Columns[1].Data[99], 99);
}

TEST(InterferenceRejection, ALowerLimitGivingNoRatioStartsAgain) {
  for (float lower : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    tColumnHistory history;
    Reject(history, Flat(50, 40), 0.0f, lower, 1);
    const tCells input = Ramp(50);
    EXPECT_EQ(Reject(history, input, 0.0f, 20.0f, 1), input) << lower;
  }
}

TEST(InterferenceRejection, AveragingHalvesEachTermBeforeAdding) {
  // The first column starts the average, which then takes it once more.
  struct {
    int32_t weight;
    uint8_t first, second, firstOut, secondOut;
  } const cases[] = {
      {1, 1, 1, 0, 0},  // 1/2 + 1/2
      {1, 100, 50, 100, 75},   {3, 200, 100, 200, 175},
      {0, 200, 100, 200, 100}, {-1, 200, 100, 200, 100},  // no weight below 0
  };
  for (const auto& c : cases) {
    tColumnHistory history;
    EXPECT_EQ(Reject(history, Flat(8, c.first), 0.0f, 40.0f, c.weight, true), Flat(8, c.firstOut))
        << c.weight;
    EXPECT_EQ(Reject(history, Flat(8, c.second), 0.0f, 40.0f, c.weight, true), Flat(8, c.secondOut))
        << c.weight;
    EXPECT_EQ(Cells(history.Average), Flat(8, c.secondOut)) << c.weight;
  }
}

TEST(NoiseSuppression, WeakCellsUnderACutOffBelowTheFirstCell) {
  struct {
    tCells in;
    int32_t f0, count;
    tCells out;
  } const cases[] = {
      {{200, 80, 80}, 200, 0, {200, 49, 55}},    // cut-off 200 - 114 = 86
      {{200, 80, 80}, 200, 255, {200, 80, 80}},  // eight bits of count: cut-off 71
      {{200, 10, 10, 150}, 200, 0, {200, 35, 30, 150}},
      {{50, 10, 10}, 50, 0, {50, 10, 10}},  // a cut-off below 0 leaves the column
  };
  for (const auto& c : cases) {
    tRangeCellArray column = tRangeCellArray::CopyOf(c.in.data(), int32_t(c.in.size()));
    SuppressNoise(column, c.f0, 12, 140, c.count);
    EXPECT_EQ(Cells(column), c.out) << c.f0 << " " << c.count;
  }
  tRangeCellArray column = tRangeCellArray::CopyOf(tCells{200, 10}.data(), 2);
  SuppressNoise(column, 200, 12, 0, 0);  // no scale: nothing to cut
  EXPECT_EQ(Cells(column), (tCells{200, 10}));
}

TEST(DepthValidWord, Bit3) {
  tDepthValidWord word;
  EXPECT_EQ(word.Bits, 25600u);
  EXPECT_FALSE(word.IsDepthValid());
  word.SetDepthValid(true);
  EXPECT_EQ(word.Bits, 25608u);
  EXPECT_TRUE(word.IsDepthValid());
  word.SetDepthValid(false);
  EXPECT_EQ(word.Bits, 25600u);
}

}  // namespace
