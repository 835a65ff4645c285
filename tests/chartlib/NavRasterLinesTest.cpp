/*
 * Draws lines, spans, arcs, arrows and clipped polylines on small rasters and compares the pixels
 * touched with sets worked out by hand. Those sets hold memory rows counted from the top, while
 * calls such as NavRasterMoveTo and NavRasterDrawLine take y upward, so y becomes row height − 1 −
 * y. State lives in the raster context: a line moves the current position to its end, the next one
 * starts there, and the dash phase carries over until a pattern is selected again. Clip, mode and
 * pattern therefore have to be set before the drawing call.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "RasterTestSupport.h"
#include "chartlib/core/NavRasterContext.h"
#include "chartlib/core/NavRasterSpans.h"

namespace {

using namespace Orvane;
using raster_test::Raster;
using Pixels = std::set<std::pair<int32_t, int32_t>>;

class NavRasterLinesTest : public raster_test::tRasterRegistryTest {};

Pixels Row(int32_t row, std::initializer_list<int32_t> xs) {
  Pixels out;
  for (int32_t x : xs) out.insert({x, row});
  return out;
}

TEST_F(NavRasterLinesTest, OnePixelLineLeavesItsFarEnd) {
  Raster forward(40, 30), backward(40, 30);
  EXPECT_EQ(NavRasterDrawLine(forward.c, 1, 10, 10, 20, 12), kNavOk);
  EXPECT_EQ(NavRasterDrawLine(backward.c, 1, 20, 12, 10, 10), kNavOk);
  const Pixels drawn = forward.Drawn();
  EXPECT_EQ(drawn.size(), 10u);
  EXPECT_EQ(drawn.begin()->first, 10);
  EXPECT_EQ(drawn.rbegin()->first, 19);
  // The backward line starts at x 20 and still leaves that pixel out. Which end is dropped depends
  // on the geometry, not on the drawing direction, so both lines cover x 10 to 19.
  EXPECT_EQ(backward.Drawn(), drawn);
  // 45 degrees is row-major: the end with the larger row (y = 0) is left out.
  Raster diagonal(40, 30);
  NavRasterDrawLine(diagonal.c, 1, 0, 0, 5, 5);
  EXPECT_EQ(diagonal.Drawn(), (Pixels{{5, 24}, {4, 25}, {3, 26}, {2, 27}, {1, 28}}));
}

TEST_F(NavRasterLinesTest, OutcodeClipperDropsMissesAndCutsCrossings) {
  Raster r(40, 40);
  NavRasterSetClip(r.c, 10, 20, 10, 10);     // x 10..19, rows 10..19
  // One end is left of the clip and the other above it, so they share no outside region and can't
  // be rejected at once. Only cutting shows the miss: at x 10 the line is already at row 5, above
  // row 10.
  int32_t x0 = 0, r0 = 15, x1 = 15, r1 = 0;  // through the corner region only
  EXPECT_EQ(NavRasterClipSegment(r.c, x0, r0, x1, r1), 0);
  EXPECT_EQ(NavRasterDrawLine(r.c, 1, 0, 0, 5, 30), kNavRasterOutside);  // wholly left
  // The clipper changes the ends in place, and both results lie inside the clip, so the right end
  // becomes 19 and not 20.
  x0 = 0, r0 = 15, x1 = 30, r1 = 15;
  EXPECT_EQ(NavRasterClipSegment(r.c, x0, r0, x1, r1), 1);
  EXPECT_EQ(std::make_pair(x0, x1), std::make_pair(10, 19));
  EXPECT_TRUE(r.Drawn().empty());
}

TEST_F(NavRasterLinesTest, ShortLinesDrawTheirStartOnly) {
  // With both differences at most 1 the start pixel is drawn whatever the direction, even for a
  // line of no length, and the position still moves to the end.
  for (auto [dx, dr] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, -1}}) {
    Raster r(10, 10);
    EXPECT_EQ(NavRasterSolidLine(r.c, 4, 4, 4 + dx, 4 + dr, 1), kNavOk);
    EXPECT_EQ(r.Drawn(), (Pixels{{4, 4}}));
    EXPECT_EQ(std::make_pair(r.c.x, r.c.row), std::make_pair(4 + dx, 4 + dr));
  }
}

TEST_F(NavRasterLinesTest, LinesEnteringTheClipDrawTheBorderAndStopBeforeTheirEnd) {
  Raster vertical(30, 30), diagonal(30, 30);
  for (Raster* r : {&vertical, &diagonal}) NavRasterSetClip(r->c, 0, 10, 30, 10);  // rows 10..19
  EXPECT_EQ(NavRasterSolidLine(vertical.c, 5, 0, 5, 15, 1), kNavOk);
  // The line is cut at row 10, and that border pixel is drawn. Its real end at row 15 lies inside
  // the clip and is left out as usual.
  EXPECT_EQ(vertical.Drawn(), (Pixels{{5, 10}, {5, 11}, {5, 12}, {5, 13}, {5, 14}}));
  EXPECT_EQ(NavRasterSolidLine(diagonal.c, 0, 0, 15, 15, 1), kNavOk);
  EXPECT_EQ(diagonal.Drawn(), (Pixels{{10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}}));
  // Wholly left of the clip: reported, nothing drawn, the position moved all the same.
  NavRasterSetClip(vertical.c, 10, 0, 10, 30);
  EXPECT_EQ(NavRasterSolidLine(vertical.c, 0, 0, 5, 25, 1), kNavRasterOutside);
  EXPECT_EQ(std::make_pair(vertical.c.x, vertical.c.row), std::make_pair(5, 25));
  // The raster still holds the first line's five pixels, so an unchanged count means the missed
  // line added none.
  EXPECT_EQ(vertical.Drawn().size(), 5u);
}

TEST_F(NavRasterLinesTest, SpansCoverTheirCounts) {
  // Counts differ by routine. NavRasterHSpan and NavRasterVSpan take a number of pixels, negative
  // for backward with the start included. NavRasterFillBlock takes offsets to the opposite corner,
  // so 0, 0 is one pixel. NavRasterPatternSpan includes both ends: 0 is one pixel, and −3 from x 6
  // runs from 6 − 3 + 1 = 4 to 7, one past its start.
  struct Case {
    const char* what;
    void (*draw)(NavRasterContext&);
    Pixels want;
  } const cases[] = {
      {"span of 0", [](NavRasterContext& c) { NavRasterHSpan(c, 3, 1, 0); }, {}},
      {"span of 1 at odd x", [](NavRasterContext& c) { NavRasterHSpan(c, 3, 1, 1); }, Row(1, {3})},
      {"span of -3", [](NavRasterContext& c) { NavRasterHSpan(c, 5, 1, -3); }, Row(1, {3, 4, 5})},
      {"span across words", [](NavRasterContext& c) { NavRasterHSpan(c, 1, 1, 6); },
       Row(1, {1, 2, 3, 4, 5, 6})},
      {"block of one", [](NavRasterContext& c) { NavRasterFillBlock(c, 2, 2, 0, 0); }, Row(2, {2})},
      {"block leftward", [](NavRasterContext& c) { NavRasterFillBlock(c, 4, 2, -2, 0); }, Row(2, {2, 3, 4})},
      {"vertical of -2", [](NavRasterContext& c) { NavRasterVSpan(c, 1, 3, -2); }, {{1, 2}, {1, 3}}},
      {"pattern span of 0", [](NavRasterContext& c) { NavRasterPatternSpan(c, 3, 1, 0); }, Row(1, {3})},
      {"pattern span of -3", [](NavRasterContext& c) { NavRasterPatternSpan(c, 6, 1, -3); },
       Row(1, {4, 5, 6, 7})},
  };
  for (const Case& k : cases) {
    Raster r(9, 4);
    k.draw(r.c);
    EXPECT_EQ(r.Drawn(), k.want) << k.what;
  }
  Raster even(8, 4);  // whole rows of an even width, filled as one run
  NavRasterFillBlock(even.c, 0, 1, 7, 1);
  EXPECT_EQ(even.Drawn().size(), 16u);
  EXPECT_EQ(even.Drawn().begin()->second, 1);
  EXPECT_EQ(even.Drawn().rbegin()->second, 2);
  Raster odd(9, 4);
  // A width of 9 takes five words a row, so this word is row 1, x 2 and 3. The value is put in x
  // 2, the lower half, and the span then writes x 3.
  odd.c.pixels[5 + 1] = 0x0000BEEFu;
  NavRasterSetForeground(odd.c, 0x1111);
  NavRasterHSpan(odd.c, 3, 1, 1);
  EXPECT_EQ(odd.c.pixels[5 + 1], 0x1111BEEFu);  // the upper half alone
}

// Replace-mode spans take a path of their own: every start and length of a
// row over pixels that all differ, against the pixel rule of each mode.
TEST_F(NavRasterLinesTest, SpansOfEveryStartAndLengthWriteOnlyTheirPixels) {
  constexpr int32_t kWidth = 21;  // odd: the row's last word is half used
  constexpr uint16_t kPen = 0x5A3C;
  for (const uint8_t mode : {kNavModeReplace, kNavModeAnd, kNavModeOr, kNavModeXor})
    for (int32_t x = 0; x < kWidth; ++x)
      for (int32_t count = -x - 1; count <= kWidth - x; ++count) {
        Raster r(kWidth, 3);
        for (int32_t px = 0; px < kWidth; ++px)
          r.c.pixels[r.c.wordsPerRow + px / 2] |= uint32_t(0x0101 * (px + 1)) << (px % 2 * 16);
        // Taken before the span, as the old pixel is needed both for the untouched ones and for
        // the and, or and xor results.
        const std::vector<uint32_t> before = r.Pixels();
        NavRasterSetForeground(r.c, kPen);
        NavRasterSetDrawMode(r.c, mode);
        NavRasterHSpan(r.c, x, 1, count);
        // Turns either sign into a half-open range: x 5 with count −3 gives from 3 and to 6, the
        // pixels 3, 4 and 5.
        const int32_t from = count > 0 ? x : x + count + 1, to = count > 0 ? x + count : x + 1;
        // Rows 0 and 2 are checked too, so a span that runs over either end of its row shows up in
        // the neighbouring one.
        for (int32_t row = 0; row < 3; ++row)
          for (int32_t px = 0; px < kWidth; ++px) {
            const uint32_t was = (before[size_t(row * r.c.wordsPerRow + px / 2)] >> (px % 2 * 16)) & 0xFFFFu;
            const bool in = count != 0 && row == 1 && px >= from && px < to;
            const uint32_t want = !in                       ? was
                                  : mode == kNavModeReplace ? kPen
                                  : mode == kNavModeAnd     ? (was & kPen)
                                  : mode == kNavModeOr      ? (was | kPen)
                                                            : (was ^ kPen);
            ASSERT_EQ(r.At(px, row), want)
                << "mode " << int(mode) << " x " << x << " count " << count << " at " << px << "," << row;
          }
        ASSERT_TRUE(r.GuardsIntact());
      }
}

TEST_F(NavRasterLinesTest, DashedLinesKeepTheirPhaseAcrossVertices) {
  raster_test::RegisterTestPatterns();
  Raster r(24, 12), whole(24, 12);
  for (Raster* k : {&r, &whole}) {
    NavRasterSelectPatternSet(k->c, 0);
    NavRasterSelectPattern(k->c, 2);  // bits 0 and 1 of every byte
    NavRasterSetPatternMode(k->c, 1);
  }
  // The middle vertex lies on the straight line, so the path must match the single line drawn into
  // whole. If the phase restarted there, pixel 10 would be drawn; carried on, it falls on bit 3,
  // which is clear.
  const int32_t list[] = {6, 0, 5, 10, 5, 20, 5};
  EXPECT_EQ(NavRasterPolyline(r.c, list), kNavOk);
  NavRasterMoveTo(whole.c, 0, 5);
  NavRasterLineTo(whole.c, 20, 5);
  // The walk starts at bit 1: pixels 0 and 7 of every eight.
  EXPECT_EQ(r.Drawn(), Row(6, {0, 7, 8, 15, 16}));
  EXPECT_EQ(whole.Drawn(), r.Drawn());
  NavRasterSelectPattern(r.c, 2);  // restarts the walk
  NavRasterMoveTo(r.c, 1, 1);
  NavRasterLineTo(r.c, 10, 1);
  // Counted from the new start, x 1 takes bit 1, x 7 takes bit 7, which is clear, and x 8 wraps to
  // bit 0.
  EXPECT_EQ(r.Drawn().count({1, 10}), 1u);
  EXPECT_EQ(r.Drawn().count({8, 10}), 1u);
  EXPECT_EQ(r.Drawn().count({7, 10}), 0u);
}

TEST_F(NavRasterLinesTest, ThickDashedLinesAreOnePixelWide) {
  raster_test::RegisterTestPatterns();
  Raster dashed(30, 30), thick(30, 30);
  for (Raster* r : {&dashed, &thick}) {
    NavRasterSetThickLines(r->c, 1);
    // A width of 3 reaches two pixels to each side of a point, so the pen is 5 by 5. Its 18
    // points, x 2 to 19, cover 18 + 4 = 22 columns.
    NavRasterSetLineWidth(r->c, 3);
    NavRasterMoveTo(r->c, 2, 15);
  }
  // Pattern mode overrides the width: every bit is set, so the line has no gaps, yet it is a
  // single row of 18 pixels.
  NavRasterSetPatternMode(dashed.c, 1);  // set 0, pattern 0: every bit set
  NavRasterLineTo(dashed.c, 20, 15);
  NavRasterLineTo(thick.c, 20, 15);
  EXPECT_EQ(dashed.Drawn().size(), 18u);
  EXPECT_EQ(thick.Drawn().size(), 5u * 22u);  // 18 points of a 5-pixel pen
}

TEST_F(NavRasterLinesTest, SixteenByTwentyPatternsUseTwoBytesARow) {
  raster_test::RegisterTestPatterns();
  Raster r(16, 8);
  NavRasterSelectPatternSet(r.c, 2);
  NavRasterSetPatternMode(r.c, 1);
  r.c.x = 0, r.c.row = 0;               // the hatch origin
  // A count of 15 includes both ends and so covers all 16 columns. The pattern row is the distance
  // from the origin row, here 3.
  NavRasterPatternSpan(r.c, 0, 3, 15);  // pattern row 3: columns 8 and 9
  NavRasterPatternSpan(r.c, 0, 4, 15);  // pattern row 4: column 10
  EXPECT_EQ(r.Drawn(), (Pixels{{8, 3}, {9, 3}, {10, 4}}));
}

TEST_F(NavRasterLinesTest, XorPolygonLeavesEveryVertexOnce) {
  Raster r(40, 40);
  NavRasterSetDrawMode(r.c, kNavModeXor);
  NavRasterSetForeground(r.c, 0x0F0F);
  const int32_t vertices[][2] = {{5, 5}, {30, 8}, {33, 30}, {20, 25}, {6, 31}};
  NavRasterMoveTo(r.c, 5, 5);
  // Each side draws its start and leaves its end to the next side. A vertex drawn by two sides
  // would be xored back to the background. The index i % 5 closes the polygon at the first vertex.
  for (int32_t i = 1; i <= 5; ++i) NavRasterLineTo(r.c, vertices[i % 5][0], vertices[i % 5][1]);
  for (const auto& v : vertices) EXPECT_EQ(r.At(v[0], 39 - v[1]), 0x0F0F) << v[0];
}

TEST_F(NavRasterLinesTest, WildCoordinatesStayInsideTheClip) {
  raster_test::RegisterTestPatterns();
  // Differences such as INT_MAX − INT_MIN don't fit in 32 bits, so the clipper and the line walk
  // have to work them out in a wider type.
  const int32_t wild[][4] = {
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
      {-7, 3, INT_MAX, 4},
      {INT_MIN, 9, INT_MAX, 9},
      {12, INT_MIN, 12, INT_MAX},
      {3, 3, 2000000000, -1999999999},
  };
  // Kinds 0, 2, 4 and 5 go through NavRasterLineToRow as a plain, a thick, a dashed and a
  // tick-style line; 1 and 3 call the solid and the one-pixel routines directly.
  for (int32_t kind = 0; kind < 6; ++kind)
    for (const auto& l : wild) {
      Raster r(33, 21);
      NavRasterSetClip(r.c, 4, 6, 20, 12);  // x 4..23, rows 3..14
      NavRasterSelectPattern(r.c, kind == 5 ? kNavStyleTicks : 1);
      NavRasterSetPatternMode(r.c, kind >= 4);
      NavRasterSetThickLines(r.c, kind == 2);
      NavRasterSetLineWidth(r.c, kind == 2 ? 4 : 1);
      if (kind == 3) {
        NavRasterDrawLine(r.c, 0, l[0], l[1], l[2], l[3]);
      } else if (kind == 1) {
        NavRasterSolidLine(r.c, l[0], l[1], l[2], l[3], 0);
      } else {
        // NavRasterLineToRow starts from the current position and takes rows, so the start is
        // stored directly; NavRasterMoveTo would read the value as a y.
        r.c.x = l[0], r.c.row = l[1];
        NavRasterLineToRow(r.c, l[2], l[3]);
      }
      EXPECT_TRUE(r.GuardsIntact()) << kind;
      // This limits where pixels may fall but doesn't ask for any: a line that misses the clip
      // passes with an empty set.
      for (auto [x, row] : r.Drawn()) {
        EXPECT_TRUE(x >= 4 && x <= 23 && row >= 3 && row <= 14) << kind << ": " << x << "," << row;
      }
    }
}

TEST_F(NavRasterLinesTest, ArcOfAQuarterTurn) {
  Raster r(40, 40);
  NavRasterMoveTo(r.c, 10, 10);
  // The first two numbers are the centre's offset from the current position. Angle 0 points right,
  // to (25, 15), and a quarter turn leads upward to (15, 25), which is row 39 − 25 = 14.
  EXPECT_EQ(NavRasterArc(r.c, 5, 5, 0, 3.14159265 / 2, 10), kNavOk);  // centre (15, 15): row 24
  const Pixels drawn = r.Drawn();
  EXPECT_EQ(drawn.count({25, 24}), 1u);  // step 0
  EXPECT_EQ(drawn.count({15, 14}), 1u);  // step 50, plotted last
  EXPECT_EQ(std::make_pair(r.c.x, r.c.row), std::make_pair(15, 14));
  for (auto [x, row] : drawn) EXPECT_TRUE(x >= 15 && row <= 24) << x << "," << row;
  Raster none(40, 40);
  // An angle that isn't a number is reported as outside, while a radius of 0 is accepted. The
  // extreme angles and radius that follow need only leave the guards intact.
  EXPECT_EQ(NavRasterArc(none.c, 5, 5, NAN, 1, 10), kNavRasterOutside);
  EXPECT_EQ(NavRasterArc(none.c, 5, 5, 0, 1, 0), kNavOk);
  NavRasterArc(none.c, 5, 5, -1e300, 1e300, INT_MAX);
  EXPECT_TRUE(none.GuardsIntact());
}

TEST_F(NavRasterLinesTest, ArrowsAndItemLines) {
  Raster r(60, 40);
  // The first segment is too short for its head and is passed over.
  const int32_t list[] = {6, 5, 5, 7, 5, 47, 5};
  EXPECT_EQ(NavRasterArrowsAlong(r.c, list, 0x07E0), kNavOk);
  const Pixels arrows = r.Drawn();
  ASSERT_FALSE(arrows.empty());
  for (auto [x, row] : arrows) EXPECT_TRUE(x >= 20 && x <= 27 && row >= 31 && row <= 37) << x << "," << row;
  EXPECT_EQ(r.At(27, 34), 0x07E0);  // the tip, at the segment's middle
  Raster item(60, 40);
  // The item line takes its colour from palette entry 13, so without a palette it is refused.
  EXPECT_EQ(NavCoreDrawItemLine(item.c, 1, 1, 40, 20), kNavRasterNoPalette);
  uint16_t palette[16] = {};
  palette[13] = 0xF81F;
  NavRasterSetPalette(item.c, palette, 16);
  // Start and end are the same, which counts as success but draws nothing.
  EXPECT_EQ(NavCoreDrawItemLine(item.c, 3, 3, 3, 3), kNavOk);
  EXPECT_TRUE(item.Drawn().empty());
  EXPECT_EQ(NavCoreDrawItemLine(item.c, 1, 1, 40, 20), kNavOk);
  EXPECT_EQ(item.At(40, 19), 0xF81F);
  EXPECT_EQ(item.At(11, 28), 0xF81F);  // the shaft starts 10 up and right
}

TEST_F(NavRasterLinesTest, SegmentIsCutToARotatedCell) {
  NavCellOutline cell;
  // The square reaches 10 from its centre (20, 20). Turned by 0.5 radians, its side crosses the
  // horizontal through the centre at 10 / cos 0.5, about 11.4, so the cut end lies near x 31.
  NavRotatedOutline(NavBox{10, 10, 30, 30}, NavViewRecord{0.5, 20, 20}, cell);
  int32_t x0 = 20, y0 = 20, x1 = 60, y1 = 20;
  ASSERT_EQ(NavSegmentInQuad(x0, y0, x1, y1, cell), 1);
  // The start is inside the cell and must come back unchanged; only the outside end is moved.
  EXPECT_EQ(std::make_pair(x0, y0), std::make_pair(20, 20));
  EXPECT_GT(x1, 30);  // the turned cell reaches past its unturned edge
  EXPECT_LT(x1, 35);
  int32_t left = 0, right = 0;
  ASSERT_TRUE(NavQuadExtent(cell, 20, left, right));
  EXPECT_NEAR(right, x1, 1);  // integer extent against the float crossing
  int32_t a = 60, b = 60, c = 70, d = 70;
  EXPECT_EQ(NavSegmentInQuad(a, b, c, d, cell), 0);
  // Drawn through the cells, the part outside is left out.
  Raster r(80, 40);
  const int32_t list[] = {4, 20, 20, 60, 20};
  EXPECT_EQ(NavRasterPolylineInOutlines(r.c, list, &cell, 1), kNavOk);
  for (auto [x, row] : r.Drawn()) EXPECT_LT(x, x1);
  // The cut line runs from x 20 to x1 and leaves out its far end, so x1 − 20 pixels remain.
  EXPECT_EQ(r.Drawn().size(), size_t(x1 - 20));
}

}  // namespace
