// Navaid labels: marks, lights and their colours, where the mark begins and
// ends, a mark the chart already shows, and the symbol of each record.

#include "plotter/da5/NavaidLabels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chartlib/core/NavRasterContext.h"

namespace {

struct tNavaidLabelCase {
  const char* Label;
  int32_t Kind, Colour1, Colour2, Colour3, LightKind, LightColour, Symbol;
};

constexpr int32_t kNo = kNavaidNoColour;

TEST(NavaidLabelTest, MarksAndLightsFromTheLabel) {
  const tNavaidLabelCase cases[] = {
      // light character, group and colour letter: a red light
      {"FL(2)R", kNavaidLight, kNo, kNo, kNo, 1, 5, 22},
      {"BY", 4, 0, 15, kNo, 0, kNo, 8},
      {"RACON", 6, 7, kNo, kNo, 0, kNo, 18},
      {"!", 1, kNo, kNo, kNo, 0, kNo, 15},
      {"MB", 2, 0, kNo, kNo, 0, kNo, 16},
      {"TANK", 8, 0, kNo, kNo, 0, kNo, 17},
      {"MO(A)", 4, 5, 1, kNo, 0, kNo, 3},
      {"Mo(U)", 0, kNo, kNo, kNo, 0, kNo, 17},  // Morse other than A marks nothing
      {"ROT", 5, 0, kNo, kNo, 0, kNo, 24},
      {"G", 3, 6, kNo, kNo, 0, kNo, 12},
      {"R LTS", 7, kNo, kNo, kNo, 1, 5, 19},
      {"r tr", 7, kNo, kNo, kNo, 1, 5, 19},
      {"LFL", 4, 5, 1, kNo, 0, kNo, 3},
      {"OR", 3, 14, kNo, kNo, 0, kNo, 13},
      {"RW", 4, 5, 1, kNo, 0, kNo, 3},
      {"R", 3, 5, kNo, kNo, 0, kNo, 14},
      {"YBY", 4, 15, 0, 15, 0, kNo, 4},
      {"YB", 4, 15, 0, kNo, 0, kNo, 5},
      {"YR", 4, 15, 5, kNo, 0, kNo, 6},
      {"Y", 3, 15, kNo, kNo, 0, kNo, 11},
      {"BYB", 4, 0, 15, 0, 0, kNo, 7},
      {"BRB", 4, 0, 5, 0, 0, kNo, 4},  // black, red, black
      {"bw", 4, 0, 1, kNo, 0, kNo, 9},
      {"B", 3, 0, kNo, kNo, 0, kNo, 10},
      {"LT MARKER", 5, 7, kNo, kNo, 0, kNo, 24},
      {"ISOW", 5, kNo, kNo, kNo, 2, 0, 20},
      {"QG", 5, kNo, kNo, kNo, 1, 6, 21},
      {"VQ(6)+LFL", 5, kNo, kNo, kNo, 1, kNo, 24},
      {"OC(3)Y", 5, kNo, kNo, kNo, 1, 15, 23},
      {"F", 5, kNo, kNo, kNo, 1, kNo, 24},
      {"G FL(3)G", 3, 6, kNo, kNo, 1, 6, 12},  // a mark keeps its kind beside its light
      {" 3 ( R ) FLR", 3, 5, kNo, kNo, 1, 5, 14},
      {"", 0, kNo, kNo, kNo, 0, kNo, 17},
      {nullptr, 0, kNo, kNo, kNo, 0, kNo, 17},
      {"XYZ", 0, kNo, kNo, kNo, 0, kNo, 17},
      {"FL(2", 5, kNo, kNo, kNo, 1, kNo, 24},  // an open group runs to the end
  };
  for (const tNavaidLabelCase& c : cases) {
    SCOPED_TRACE(c.Label ? c.Label : "(null)");
    tNavaidRecord r;
    r.Kind = 99;
    ParseNavaidLabel(nullptr, c.Label, 0, 0, r);
    EXPECT_EQ(r.SeenOnChart, 0);
    EXPECT_EQ(r.Kind, c.Kind);
    EXPECT_EQ(r.Colour1, c.Colour1);
    EXPECT_EQ(r.Colour2, c.Colour2);
    EXPECT_EQ(r.Colour3, c.Colour3);
    EXPECT_EQ(r.LightKind, c.LightKind);
    EXPECT_EQ(r.LightColour, c.LightColour);
    EXPECT_EQ(NavaidSymbolIndex(r), c.Symbol);
  }
}

TEST(NavaidLabelTest, MarkStartAndPrefixLength) {
  struct tCase {
    const char* Label;
    int32_t Start, Length;
  };
  const tCase cases[] = {
      {"BY", 0, 2},       {"  BY", 2, 2},
      {"2 [G]", 3, 2},                         // digit, blank and bracket skipped; "G" and "]" counted
      {"(G  ) Q", 1, 4},                       // blanks before the bracket counted, after it not
      {"[BY] FLG", 1, 3}, {"MO(A) FL", 0, 6},  // the Morse group and the blank after it count
      {"FL(2)R", 0, 0},   {"12 RACON", 1, 0},  // only one leading digit is skipped
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Label);
    tNavaidRecord r;
    ParseNavaidLabel(nullptr, c.Label, 0, 0, r);
    EXPECT_EQ(r.TextStart, c.Start);
    EXPECT_EQ(r.PrefixLength, c.Length);
  }
  tNavaidRecord r;
  ParseNavaidLabel(nullptr, "12 RACON", 0, 0, r);
  EXPECT_EQ(r.Kind, kNavaidNone);  // "2 RACON" is no mark
}

// A small chart raster of colour 0 with chosen pixels (y upward).
class NavaidRasterTest : public ::testing::Test {
protected:
  void SetUp() override {
    pixels_.assign(kWidth * kHeight / 2, 0);
    Orvane::NavRasterInit(raster_, kWidth, kHeight, pixels_.data());
  }
  void Paint(int32_t x, int32_t y, uint16_t colour) {
    Orvane::NavRasterSetForeground(raster_, colour);
    Orvane::NavRasterPlotPixel(raster_, x, kHeight - 1 - y);
  }
  tNavaidRecord Parse(const char* label, int32_t x = 5, int32_t y = 5) {
    tNavaidRecord r;
    ParseNavaidLabel(&raster_, label, x, y, r);
    return r;
  }

  static constexpr int32_t kWidth = 10, kHeight = 10;
  std::vector<uint32_t> pixels_;
  Orvane::NavRasterContext raster_;
};

TEST_F(NavaidRasterTest, TheFirstPaintedPixelAroundThePointDecides) {
  struct tCase {
    std::vector<std::pair<int32_t, int32_t>> At;     // painted 14, in order
    std::vector<std::pair<int32_t, int32_t>> Other;  // painted 3
    bool Seen;
  };
  const tCase cases[] = {
      {{{5, 5}}, {}, true},        {{{6, 5}}, {}, true},
      {{{4, 5}}, {}, true},        {{{5, 4}}, {}, true},
      {{{5, 6}}, {}, true},        {{{5, 6}}, {{4, 5}}, false},  // left comes before upper
      {{{4, 5}}, {{6, 5}}, false}, {{}, {}, false},
      {{{4, 4}}, {}, false},  // diagonals are not looked at
  };
  for (const tCase& c : cases) {
    SetUp();
    for (auto [x, y] : c.At) Paint(x, y, 14);
    for (auto [x, y] : c.Other) Paint(x, y, 3);
    EXPECT_EQ(Parse("G").SeenOnChart, c.Seen ? 1 : 0);
  }
  // Outside the clip rectangle the raster answers 255.
  Paint(0, 5, 14);
  EXPECT_EQ(Parse("G", -1, 5).SeenOnChart, 0);
  Paint(5, 5, 14);
  Orvane::NavRasterAbort(raster_);
  EXPECT_EQ(Parse("G").SeenOnChart, 0);
}

TEST_F(NavaidRasterTest, MarkTheChartShowsLeavesOnlyItsLight) {
  Paint(5, 5, 14);
  struct tCase {
    const char* Label;
    int32_t Kind, Colour1, PrefixLength, Symbol;
  };
  const tCase cases[] = {
      {"BY", kNavaidNone, 0, 2, 17},     {"G", kNavaidNone, 6, 1, 17},
      {"MB", kNavaidNone, 0, 2, 17},     {"BY FLR", kNavaidLight, 0, 0, 22},
      {"[G] Q", kNavaidLight, 0, 0, 24}, {"!", kNavaidExclamation, kNo, 1, 15},  // not a coloured mark: kept
      {"RACON", kNavaidRacon, 7, 5, 18}, {"R LTS", kNavaidRangeLights, kNo, 5, 19},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const tNavaidRecord r = Parse(c.Label);
    EXPECT_EQ(r.SeenOnChart, 1);
    EXPECT_EQ(r.Kind, c.Kind);
    EXPECT_EQ(r.Colour1, c.Colour1);
    EXPECT_EQ(r.PrefixLength, c.PrefixLength);
    EXPECT_EQ(NavaidSymbolIndex(r), c.Symbol);
  }
}

TEST(NavaidSymbolTest, RecordsNoLabelGives) {
  struct tCase {
    tNavaidRecord Record;
    int32_t Symbol;
  };
  auto record = [](int32_t kind, int32_t c1, int32_t c2 = kNo, int32_t c3 = kNo) {
    tNavaidRecord r;
    r.Kind = kind, r.Colour1 = c1, r.Colour2 = c2, r.Colour3 = c3;
    return r;
  };
  const tCase cases[] = {
      {record(3, 1), 10}, {record(4, kNo), 3}, {record(4, 6, 1), 3}, {record(4, 0, 15, 1), 4},
      {record(4, 15), 3}, {record(0, 5), 17},  {record(9, 5), 17},   {record(-1, 5), 17},
  };
  for (const tCase& c : cases) EXPECT_EQ(NavaidSymbolIndex(c.Record), c.Symbol) << c.Record.Kind;
}

}  // namespace
