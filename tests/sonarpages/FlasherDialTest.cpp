#include "sonarpages/FlasherDial.h"
#include "sonarpages/FlasherOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FlasherDialTest, RingPointsWalkTheTurnClockwiseFrom12OClock) {
  const tFlasherRingTable table = MakeFlasherRingTable(100);
  // The quadrant's ends are exact; its second and second-to-last points
  // lie one step (pi / 92) off the axes.
  ASSERT_EQ(table[0], (tFlasherPoint{0, -100}));
  ASSERT_EQ(table[46], (tFlasherPoint{100, 0}));
  ASSERT_EQ(table[1], (tFlasherPoint{3, -100}));
  ASSERT_EQ(table[45], (tFlasherPoint{100, -3}));
  struct tCase {
    int32_t n;
    tFlasherPoint offset;
  };
  const tCase cases[] = {
      {0, {0, -100}},     // 12 o'clock
      {45, {100, -3}},    // just above 3 o'clock
      {46, {100, 0}},     // 3 o'clock
      {91, {3, 100}},     // just before 6 o'clock
      {92, {0, 100}},     // 6 o'clock
      {137, {-100, 3}},   // just before 9 o'clock
      {138, {-100, 0}},   // 9 o'clock
      {183, {-3, -100}},  // just before 12 again
      {184, {0, 0}},      // past the turn
      {-1, {0, 0}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(FlasherRingPoint(table, c.n), c.offset);
  }
}

TEST(FlasherDialTest, RingMapHoldsTheEntryOfEachQuadrantPixel) {
  const int32_t r = 75, R = 100;
  const std::vector<uint8_t> map = MakeFlasherRingMap(r, R);
  ASSERT_EQ(map.size(), size_t(R * R));
  // Row 0 is the top (R - 1 above the centre); column u is u right of it.
  auto at = [&](int32_t u, int32_t v) { return map[size_t(R - 1 - v) * R + size_t(u)]; };
  EXPECT_EQ(at(0, 99), 0);     // 12 o'clock
  EXPECT_EQ(at(99, 0), 240);   // 3 o'clock
  EXPECT_EQ(at(60, 60), 120);  // half way
  EXPECT_EQ(at(74, 0), 240);   // on (r - 1): still the ring
  EXPECT_EQ(at(73, 0), 255);   // inside it
  EXPECT_EQ(at(0, 0), 255);    // the centre
  EXPECT_EQ(at(99, 99), 255);  // beyond R
  EXPECT_EQ(at(80, 80), 255);
  // Every ring byte lies in the quadrant's 0..240.
  for (uint8_t m : map) EXPECT_TRUE(m <= 240 || m == 255);
}

TEST(FlasherDialTest, StepRowIsTheFirstWhoseMajorStepCoversATwelfth) {
  struct tCase {
    float span;
    float major, minor;
  };
  const tCase cases[] = {
      {1.2f, 0.1f, 0.02f},          {12.0f, 1.0f, 0.2f},          {49.06f, 5.0f, 1.0f}, {100.0f, 10.0f, 2.0f},
      {60000.0f, 5000.0f, 1000.0f}, {70000.0f, 5000.0f, 1000.0f},  // a twelfth above 5000: the last row
      {1.0e9f, 5000.0f, 1000.0f},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.span);
    const tFlasherStepRow row = FlasherStepRow(c.span);
    EXPECT_EQ(row.Major, c.major);
    EXPECT_EQ(row.Minor, c.minor);
  }
}

TEST(FlasherDialTest, UpperLimitTextKeepsADecimalOnlyForALargeFraction) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"}, {2.5f, "2.5"}, {12.5f, "13"}, {10.0f, "10"}, {0.4f, "0.4"}};
  for (const auto& [upper, text] : cases) {
    SCOPED_TRACE(upper);
    EXPECT_STREQ(FlasherUpperLimitText(upper).ToUtf8().Get(), text);
  }
}

TEST(FlasherDialTest, MarkerStepOnlyInsideTheTurn) {
  struct tCase {
    float depth;
    int32_t layout;
    int32_t step;
  };
  // Range 10..60 in the display unit.
  const tCase cases[] = {
      {60.0f, 0, -1},                  // the lower limit is step 184, past the turn
      {60.0f, 1, -1}, {35.0f, 1, 46},  // halfway: 3 o'clock in the split layout
      {35.0f, 0, 92}, {10.0f, 0, 0},  {9.0f, 0, -1}, {59.8f, 0, 183},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " layout " + std::to_string(c.layout));
    EXPECT_EQ(FlasherMarkerStep(c.depth, 10.0f, 50.0f, c.layout), c.step);
  }
  EXPECT_EQ(FlasherMarkerStep(20.0f, 10.0f, 0.0f, 0), -1);
}

// A column whose cell n holds n's low byte, so an entry tells its cell.
struct tNumberedColumn {
  uint8_t Cells[kFlasherColumnCells];
  tNumberedColumn() {
    for (int32_t n = 0; n < kFlasherColumnCells; ++n) Cells[n] = uint8_t(n & 0xFF);
  }
};

TEST(FlasherDialTest, WholeTurnShowsTheRangesFirst471Of960Cells) {
  const tNumberedColumn column;
  tFlasherColumnInput input;
  input.Cells = column.Cells;
  input.StoredUpper = 0.0f;
  input.StoredLower = 100.0f;
  uint8_t ring[kFlasherRingEntries + 1];
  MakeFlasherRingBuffer(input, ring);
  EXPECT_EQ(ring[0], 0);
  EXPECT_EQ(ring[480], 470 & 0xFF);
  EXPECT_EQ(ring[960], 941 & 0xFF);
  // An unusable range leaves the ring empty.
  ring[5] = 9;
  input.StoredLower = input.StoredUpper;
  MakeFlasherRingBuffer(input, ring);
  EXPECT_EQ(ring[5], 0);
}

TEST(FlasherDialTest, SplitTurnZoomsRoundTheDepthInTheColumnsFeet) {
  const tNumberedColumn column;
  tFlasherColumnInput input;
  input.Cells = column.Cells;
  input.StoredUpper = 0.0f;
  input.StoredLower = 100.0f;  // 19.2 cells a foot
  input.Layout = kFlasherSplitTurn;
  input.DepthFeet = 20.0f;
  uint8_t ring[kFlasherRingEntries + 1];
  MakeFlasherRingBuffer(input, ring);
  EXPECT_EQ(ring[480], 941 & 0xFF);  // the right half: the whole shown range
  for (int32_t i : {481, 490, 952, 960}) EXPECT_EQ(ring[i], 0) << i;
  // From 21 feet (cell 403) at 6 o'clock up toward 14 feet (cell 269).
  const int32_t d = 403, g = 269;
  EXPECT_EQ(ring[491], (d + (g - d) * 10 / 480) & 0xFF);
  EXPECT_EQ(ring[721], (d + (g - d) * 240 / 480) & 0xFF);
  EXPECT_EQ(ring[951], (d + (g - d) * 470 / 480) & 0xFF);
  // A depth whose zoom lies beyond the column shows nothing there.
  input.DepthFeet = 500.0f;
  MakeFlasherRingBuffer(input, ring);
  EXPECT_EQ(ring[721], 0);
}

TEST(FlasherDialTest, SurfaceWeakeningFadesTheTopTwentyFeet) {
  uint8_t cells[kFlasherColumnCells];
  // Upper 0 over a 100-foot column: 20 feet are cells 0..384, lowered by
  // up to 64.
  std::fill(std::begin(cells), std::end(cells), uint8_t(100));
  cells[1] = 10;
  WeakenFlasherSurface(cells, 0.0f, 19.2f);
  EXPECT_EQ(cells[0], 100 - 64);
  EXPECT_EQ(cells[1], 0);  // never below 0
  EXPECT_EQ(cells[192], 100 - 32);
  EXPECT_EQ(cells[384], 100);
  EXPECT_EQ(cells[385], 100);
  // An upper limit of 20 feet or more weakens nothing.
  std::fill(std::begin(cells), std::end(cells), uint8_t(100));
  WeakenFlasherSurface(cells, 20.0f, 19.2f);
  WeakenFlasherSurface(cells, 35.0f, 19.2f);
  for (uint8_t c : cells) ASSERT_EQ(c, 100);
}

}  // namespace
