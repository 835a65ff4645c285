/*
 * Draws lines, arrows, triangles and areas into small in-memory rasters and compares the pixels
 * and result codes with worked-out values. Each raster carries its own drawing context, so
 * position, pattern and mode set for one raster do not reach another. Tick and round-pen lines are
 * drawn both by direct call and through a selected pattern, and the two ways must give the same
 * pixels.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <utility>

#include "RasterTestSupport.h"
#include "chartlib/core/NavRasterContext.h"

namespace {

using namespace Orvane;
using raster_test::Raster;
using Pixels = std::set<std::pair<int32_t, int32_t>>;

class NavRasterShapesTest : public raster_test::tRasterRegistryTest {};

TEST_F(NavRasterShapesTest, TurnedPointsRoundHalfAwayFromZero) {
  // The pair is in units of 1/1024. With sine 1024 and cosine 0, (3, 4) becomes (4, -3): x takes
  // y, and y takes minus x. The INT_MAX row needs products wider than 32 bits.
  struct Case {
    NavRotationPair pair;
    int32_t x, y, wantX, wantY;
  } const cases[] = {
      {{0, 1024}, 5, -7, 5, -7},  {{1024, 0}, 3, 4, 4, -3},  // a quarter turn
      {{512, 512}, 1, 0, 1, -1},                             // 0.5 and -0.5 both round away
      {{512, 512}, -1, 0, -1, 1}, {{0, 1024}, INT_MAX, INT_MIN, INT_MAX, INT_MIN},
  };
  for (const Case& k : cases) {
    int32_t x = k.x, y = k.y;
    NavRotatePoint(k.pair, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(k.wantX, k.wantY)) << k.x << "," << k.y;
    NavUnrotatePoint(k.pair, x, y);
    // An exact way back is demanded only where one part is zero, since the 512 pair halves the
    // coordinates and rounds them.
    if (k.pair.sine == 0 || k.pair.cosine == 0) {
      EXPECT_EQ(std::make_pair(x, y), std::make_pair(k.x, k.y));
    }
  }
}

TEST_F(NavRasterShapesTest, TriangleOnOneRowIsOneSpan) {
  Raster r(30, 10);
  const int32_t xs[3] = {20, 4, 11}, rows[3] = {6, 6, 6};
  EXPECT_EQ(NavFillTriangle(r.c, xs, rows), kNavOk);
  Pixels want;
  // Both ends belong to the span, so the unsorted corners 20, 4 and 11 give the 17 pixels from 4
  // to 20.
  for (int32_t x = 4; x <= 20; ++x) want.insert({x, 6});
  EXPECT_EQ(r.Drawn(), want);
  // Differences between these corners do not fit in 32 bits; the call must answer outside and
  // leave the guards untouched.
  const int32_t far[3] = {INT_MIN, INT_MAX, 0}, farRows[3] = {INT_MIN, 0, INT_MAX};
  EXPECT_EQ(NavFillTriangle(r.c, far, farRows), kNavRasterOutside);
  EXPECT_TRUE(r.GuardsIntact());
}

TEST_F(NavRasterShapesTest, ArrowArgumentsAndShortArrows) {
  Raster r(40, 40);
  // The first row is also too narrow, and the third also too short, so the cases fix the order of
  // checks: kind, then width, then length.
  struct Case {
    NavArrowShape shape;
    uint32_t want;
  } const cases[] = {
      {{30, 20, 1, 1, 3}, kNavRasterBadArrowKind},
      {{30, 20, 1, 1, -1}, kNavRasterBadArrowKind},
      {{30, 20, 1, 1, 1}, kNavRasterArrowTooNarrow},
      {{30, 20, 1, 2, 1}, kNavRasterArrowTooShort},
      {{20, 20, 11, 4, 2}, kNavOk},                   // 10 long, head 11: still drawn
      {{20, 20, 12, 4, 2}, kNavRasterArrowTooShort},  // one shorter than that
  };
  for (const Case& k : cases) {
    // Starting again at 10 keeps the shaft to 20 exactly 10 long, whatever the case before left as
    // position.
    NavRasterMoveTo(r.c, 10, 20);
    EXPECT_EQ(NavRasterDrawArrow(r.c, k.shape), k.want) << k.shape.length << "/" << int(k.shape.kind);
  }
  EXPECT_EQ(r.At(20, 19), 0xFFFF);  // the drawn one's tip
  NavRasterMoveTo(r.c, 10, 20);
  EXPECT_EQ(NavRasterDrawArrow(r.c, NavArrowShape{INT_MAX, INT_MIN, 6, 6, 0}), kNavRasterOutside);
  EXPECT_TRUE(r.GuardsIntact());
}

TEST_F(NavRasterShapesTest, TickLinesMarkEverySeventhPixel) {
  Raster plain(40, 20), gapped(40, 20);
  EXPECT_EQ(NavDrawTickLine(plain.c, 2, 10, 30, 10, false), kNavOk);
  EXPECT_EQ(NavDrawTickLine(gapped.c, 2, 10, 30, 10, true), kNavOk);
  for (int32_t n = 0; n <= 28; ++n) {
    const int32_t x = 2 + n;
    // Counted from the start at x = 2, ticks fall on n = 0, 7, 14, 21 and 28, and the gapped line
    // leaves out n = 3 and 4, that is x = 5 and 6.
    const bool tick = n % 7 == 0, gap = n % 7 == 3 || n % 7 == 4;
    EXPECT_EQ(plain.At(x, 10), 0xFFFF) << n;
    EXPECT_EQ(gapped.At(x, 10), gap ? 0 : 0xFFFF) << n;
    for (int32_t k : {-2, -1, 1, 2}) EXPECT_EQ(plain.At(x, 10 + k), tick ? 0xFFFF : 0) << n << "," << k;
  }
  // Handed over by the dashed line as patterns 253 and 254 of set 0.
  Raster styled(40, 20);
  NavRasterSelectPattern(styled.c, kNavStyleTicksGapped);
  NavRasterSetPatternMode(styled.c, 1);
  styled.c.x = 2, styled.c.row = 10;
  NavRasterLineToRow(styled.c, 30, 10);
  EXPECT_EQ(styled.Drawn(), gapped.Drawn());
  // The hand-over must leave pattern mode on for the next line.
  EXPECT_EQ(styled.c.patternOn, 1);
}

TEST_F(NavRasterShapesTest, RoundPenLines) {
  Raster dot(20, 20), line(40, 20), styled(40, 20);
  EXPECT_EQ(NavDrawRoundPenLine(dot.c, 5, 5, 5, 5), kNavOk);
  // A line of no length is one pixel, not a pen-sized blob.
  EXPECT_EQ(dot.Drawn(), (Pixels{{5, 5}}));
  EXPECT_EQ(NavDrawRoundPenLine(line.c, 5, 10, 30, 10), kNavOk);
  const Pixels drawn = line.Drawn();
  for (int32_t x = 4; x <= 31; ++x) {
    EXPECT_EQ(line.At(x, 9), 0xFFFF) << x;  // a band five pixels high, unbroken
    EXPECT_EQ(line.At(x, 11), 0xFFFF) << x;
  }
  // The pen reaches two pixels past the line on every side: 5 to 30 becomes 3 to 32, and row 10
  // becomes 8 to 12.
  for (auto [x, row] : drawn) EXPECT_TRUE(row >= 8 && row <= 12 && x >= 3 && x <= 32) << x << "," << row;
  NavRasterSelectPattern(styled.c, kNavStyleRoundPen);
  NavRasterSetPatternMode(styled.c, 1);
  styled.c.x = 5, styled.c.row = 10;
  NavRasterLineToRow(styled.c, 30, 10);
  EXPECT_EQ(styled.Drawn(), drawn);
}

// In XOR mode drawing any figure twice gives back the raster it was drawn on.
TEST_F(NavRasterShapesTest, EveryFigureDrawnTwiceInXorRestoresTheRaster) {
  raster_test::RegisterTestPatterns();
  const std::pair<const char*, std::function<void(NavRasterContext&)>> figures[] = {
      {"polyline",
       [](NavRasterContext& c) {
         // Eight coordinates follow the leading 8, and the last point lies left of the raster, so
         // clipping is covered too.
         const int32_t list[] = {8, 3, 3, 40, 9, 20, 30, -10, 20};
         NavRasterPolyline(c, list);
       }},
      {"dashed",
       [](NavRasterContext& c) {
         NavRasterSelectPattern(c, 2);
         NavRasterSetPatternMode(c, 1);
         // The figure sets its own start, so the second drawing covers the same pixels as the
         // first.
         NavRasterMoveTo(c, 2, 30);
         NavRasterLineTo(c, 44, 3);
       }},
      {"arc",
       [](NavRasterContext& c) {
         NavRasterMoveTo(c, 20, 16);
         NavRasterArc(c, 0, 0, 0.3, 4.0, 12);
       }},
      {"hatched rect",
       [](NavRasterContext& c) {
         NavRasterSelectPattern(c, 1);
         NavRasterSetPatternMode(c, 1);
         NavRasterFillRect(c, -3, 4, 30, 20);
       }},
      {"arrow",
       [](NavRasterContext& c) {
         NavRasterMoveTo(c, 3, 3);
         NavRasterDrawArrow(c, NavArrowShape{40, 28, 8, 6, 1});
       }},
      {"ticks", [](NavRasterContext& c) { NavDrawTickLine(c, 1, 2, 45, 29, true); }},
      {"round pen", [](NavRasterContext& c) { NavDrawRoundPenLine(c, 1, 29, 45, 2); }},
      {"area",
       [](NavRasterContext& c) {
         auto fill = std::make_unique<NavAreaFill>();
         NavAreaSetUp(*fill, c.width, c.height);
         NavAreaBegin(*fill, nullptr);
         // The first point is repeated at the end to close the outline.
         const int32_t points[] = {2, 2, 44, 8, 20, 30, 2, 2};
         NavAreaAddChunk(*fill, points, 4);
         NavCellOutline cell;
         cell.maxX = c.width, cell.maxY = c.height;
         NavAreaFillObject(*fill, c, 0x1234, &cell, 1);
       }},
  };
  for (const auto& [name, draw] : figures) {
    Raster r(47, 33, 0x5A5A);
    NavRasterSetDrawMode(r.c, kNavModeXor);
    NavRasterSetForeground(r.c, 0x0FF0);
    const auto before = r.Pixels();
    draw(r.c);
    // Without this check a figure that draws nothing would pass. A pixel changed once goes from
    // 0x5A5A to 0x55AA, and the second drawing turns it back.
    EXPECT_NE(r.Pixels(), before) << name;
    draw(r.c);
    EXPECT_EQ(r.Pixels(), before) << name;
  }
}

}  // namespace
