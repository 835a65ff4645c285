// Sonar colours: palette kinds and their colour-table entries, the slope of
// the level tables, the level threshold, edges, bands and counts of a
// coloured column, and the gain ramp.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/GraphicsState.h"
#include "sonar/SonarPalette.h"
#include "sonar/SonarRecords.h"

namespace {

void Channels(uint16_t c, int& r, int& g, int& b) {
  r = c >> 10 & 31;
  g = c >> 5 & 31;
  b = c & 31;
}

TEST(SonarPaletteTest, KindsOutsideTheTableAreTheGreyRamp) {
  for (int32_t kind : {23, -1, 1000}) {
    SCOPED_TRACE(kind);
    tSonarPalette palette;
    palette.SetKind(8);
    palette.SetKind(kind);
    EXPECT_EQ(palette.Kind(), 0);
    // Kind 0 runs from black through greys: every sonar entry is a grey, and
    // they brighten along the ramp.
    int last = -1;
    for (int32_t entry = kSonarColourFirst; entry <= kSonarColourLast; ++entry) {
      int r, g, b;
      Channels(GraphicsState.ColourTableEntry(uint8_t(entry)), r, g, b);
      EXPECT_EQ(r, b) << entry;
      EXPECT_GE(r, last) << entry;
      last = r;
    }
    EXPECT_GT(last, 0);
  }
}

TEST(SonarPaletteTest, TripleKindsFillTheirThreeRangesFromTheirOwnTables) {
  tSonarColourTable surface, water, below;
  for (int32_t i = 0; i < 256; ++i) {
    surface.Colours[i * 3] = 255;    // red
    water.Colours[i * 3 + 1] = 255;  // green
    below.Colours[i * 3 + 2] = 255;  // blue
  }
  tSonarUserColourTables user;
  user.Tables[0] = surface;
  user.Tables[1] = water;
  user.Tables[2] = below;
  tSonarPalette palette;
  palette.SetKind(kSonarUserPalette, tSonarPaletteSources{nullptr, &user});
  auto strongest = [](int32_t entry) {
    int r, g, b;
    Channels(GraphicsState.ColourTableEntry(uint8_t(entry)), r, g, b);
    return r > 0 ? 'r' : g > 0 ? 'g' : b > 0 ? 'b' : '-';
  };
  EXPECT_EQ(strongest(188), 'r');
  for (int32_t entry : {189, 204}) EXPECT_EQ(strongest(entry), 'b') << entry;
  for (int32_t entry : {205, 252}) EXPECT_EQ(strongest(entry), 'g') << entry;
  // Band 0 paints the surface colour only; the others run over their ranges.
  palette.Refresh(0, 0);
  EXPECT_EQ(palette.Band(0).Table[255], 188);
  EXPECT_EQ(palette.Band(1).Table[0], 205);
  EXPECT_EQ(palette.Band(1).Table[255], 252);
  EXPECT_EQ(palette.Band(2).Table[255], 204);
}

TEST(SonarPaletteTest, ScalesSteepenAbove128) {
  const struct { int32_t asked, held; } cases[] = {{0, 1}, {1, 1}, {128, 128}, {129, 133}, {177, 448}};
  for (const auto& c : cases) {
    tSonarPalette palette;
    palette.SetKind(0);
    palette.SetScale(c.asked);
    EXPECT_EQ(palette.Scale(), c.held) << c.asked;
    // A new slope is due in the tables; the held one (1 at first) is not.
    EXPECT_EQ(palette.Level() == tSonarPalette::kRebuild, c.held != 1) << c.asked;
  }
}

TEST(SonarPaletteTest, LevelTablesSpreadTheCellsOverTheRange) {
  uint8_t table[256];
  BuildLevelTable(table, 188, 252, 256, 0);
  EXPECT_EQ(table[0], 188);
  EXPECT_EQ(table[255], 252);
  BuildLevelTable(table, 188, 252, 256, 100);
  EXPECT_EQ(table[99], 188) << "below the offset the ramp has not started";
  EXPECT_EQ(table[100], 188);
  EXPECT_GT(table[200], 188);
  // An offset of 255 would divide by zero: it counts as 254.
  uint8_t top[256], held[256];
  BuildLevelTable(top, 188, 252, 1, 255);
  BuildLevelTable(held, 188, 252, 1, 254);
  EXPECT_EQ(std::memcmp(top, held, 256), 0);
  EXPECT_EQ(top[255], 252);
  EXPECT_EQ(top[0], 188);
}

// Kind 12 has no edge: a cell at the level takes its table entry, one below
// the background.
TEST(SonarPaletteTest, TheLevelDividesEchoesFromBackground) {
  tSonarPalette palette;
  palette.SetKind(12);
  ASSERT_EQ(palette.EdgeWidth(1), 0);
  uint8_t cells[4] = {100, 99, 100, 255};
  int32_t count = 0;
  DrawChartColumns(palette, cells, 100, 100, -1, 0, false, 0, 4, false, count, nullptr);
  EXPECT_EQ(cells[0], palette.Band(1).Table[100]);
  EXPECT_EQ(cells[1], palette.Band(1).Background);
  EXPECT_EQ(cells[2], palette.Band(1).Table[100]);
  EXPECT_EQ(cells[3], palette.Band(1).Table[255]);
  for (uint8_t c : {cells[0], cells[2], cells[3]}) EXPECT_NE(c, palette.Band(1).Edge);
}

// Kind 20 tells the bands apart: band 0 is the surface colour, band 1 the
// water column (edge width 1), band 2 below the bottom (edge width 1).
TEST(SonarPaletteTest, AColumnPassesThroughTheSurfaceWaterAndBottomBands) {
  tSonarPalette palette;
  palette.SetKind(20);
  palette.Refresh(50, 50);
  const tSonarBand b0 = palette.Band(0), b1 = palette.Band(1), b2 = palette.Band(2);
  ASSERT_NE(b1.Background, b1.Edge);
  struct tCase {
    const char* name;
    bool fill;
    std::vector<uint8_t> expected;
    int32_t count;
  };
  const tCase cases[] = {
      // Surface band to row 3, water to row 8 (the echo carries over the
      // switch; a new echo after the gap at row 5 starts with an edge), then
      // below the bottom.
      {"no fill",
       false,
       {b0.Table[200], b0.Table[200], b0.Table[200], b1.Table[200], b1.Table[200], b1.Background, b1.Edge,
        b1.Table[200], b2.Table[200], b2.Table[200], b2.Table[200], b2.Table[200]},
       11},
      // The rows above the bottom are open water; the bottom echo starts
      // with an edge and only the rows below the bottom are counted.
      {"fill",
       true,
       {b1.Background, b1.Background, b1.Background, b1.Background, b1.Background, b1.Background,
        b1.Background, b1.Background, b2.Edge, b2.Table[200], b2.Table[200], b2.Table[200]},
       4},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> cells(12, 200);
    cells[5] = 0;
    int32_t count = -1;
    DrawChartColumns(palette, cells.data(), 50, 50, 3, 8, c.fill, 150, 12, false, count, nullptr);
    EXPECT_EQ(cells, c.expected);
    EXPECT_EQ(count, c.count);
  }
}

TEST(SonarPaletteTest, TheRampIsTakenOffAndNoEdgeColourMeansNoCount) {
  tSonarColourTable flat;
  flat.EdgeWidth = 2;
  flat.EdgeColour = 7;
  flat.Background = 7;
  tSonarPalette palette;
  palette.SetKind(kSonarCustomPalette, tSonarPaletteSources{&flat, nullptr});
  uint8_t ramp[kSonarRampRows] = {};
  ramp[0] = 60;
  uint8_t cells[4] = {100, 100, 100, 100};
  int32_t count = -1;
  DrawChartColumns(palette, cells, 50, 50, -1, 0, false, 0, 4, false, count, ramp);
  // Row 0 loses 60 and falls below the level; the echo starts on row 1 with
  // two edge rows.
  EXPECT_EQ(cells[0], 7);
  EXPECT_EQ(cells[1], 7);
  EXPECT_EQ(cells[2], 7);
  EXPECT_EQ(cells[3], palette.Band(1).Table[100]);
  EXPECT_EQ(count, 0) << "band 1's edge is its background: nothing is counted";
}

TEST(SonarPaletteTest, TheGainRampFadesFromTheSurface) {
  struct tCase {
    int32_t channel;
    float upper, lower;
    int32_t level;
    int32_t top, middle, bottom;
  };
  const tCase cases[] = {
      // base 30 x (1000 - 50) / 1000 = 28, surface part 30.
      {0, 0.0f, 100.0f, 2, 58, 43, 28},
      // a range starting at 10 feet keeps 30 - round(30 x 10 / 60) = 25.
      {0, 10.0f, 110.0f, 2, 53, 40, 28},
      // 83 kHz: depth limit 100, no noise; a middle beyond it gives no base.
      {2, 0.0f, 400.0f, 0, 0, 0, 0},
      {1, 0.0f, 200.0f, 1, 87, 79, 72},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.channel * 1000 + c.upper);
    uint8_t ramp[kSonarRampRows];
    std::memset(ramp, 0xEE, sizeof ramp);
    BuildGainRamp(ramp, c.channel, c.upper, c.lower, c.level);
    EXPECT_EQ(ramp[0], c.top);
    EXPECT_EQ(ramp[960], c.middle);
    EXPECT_EQ(ramp[1919], c.bottom);
  }
}

}  // namespace
