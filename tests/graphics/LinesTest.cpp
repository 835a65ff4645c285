/*
 * Draws lines into small in-memory canvases and checks which pixels changed, from segment clipping
 * up to thick, dashed, ticked and ribbon styles. Most tests set colour slot 0 to the ink, set the
 * width, pattern or phase the style reads, call DrawStyledLine, then compare a row, a column, a
 * pixel count or a second canvas. Pattern, offset and clip live in the canvas between calls, while
 * the rope phase is static and shared by canvases. The last tests push extreme and random
 * coordinates through the styles and hold the inlined steppers to the kernel's.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <random>
#include <vector>

#include "graphics/LineWalk.h"
#include "kernel/Maths.h"

#include "CanvasFixture.h"

namespace {
constexpr uint16_t kInk = 0x7C00;
constexpr uint16_t kGap = 0x001F;
}  // namespace

// The clip rectangle is inclusive, so the kept range is 0 to 99 on both axes. A segment lying
// exactly on an edge is rejected even though its pixels are inside, which is why later clipped
// tests keep their lines off the outermost rows. The INT_MIN to INT_MAX rows have a length that
// does not fit in 32 bits, so they fail if the clipper subtracts end points in int32_t. In the
// last row y runs from 50 to 51 and both cut ends come out as 50.
TEST(LinesTest, ClipSegmentTable) {
  tTestCanvas canvas(100, 100);
  canvas->SetClipRect({0, 0, 99, 99});
  struct tCase {
    int32_t x1, y1, x2, y2;
    bool kept;
    int32_t ox1, oy1, ox2, oy2;
  };
  const tCase cases[] = {
      {5, 0, 100, 0, false},                   // along the top edge
      {0, 10, 0, 50, false},                   // along the left edge
      {99, 10, 99, 50, false},                 // along the right edge
      {-10, -10, -1, 50, false},               // wholly left
      {10, 10, 20, 30, true, 10, 10, 20, 30},  // inside
      {-50, 50, 150, 50, true, 0, 50, 99, 50},
      {50, -50, 50, 150, true, 50, 0, 50, 99},
      {-100, -100, 200, 200, true, 0, 0, 99, 99},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, true, 0, 0, 99, 99},
      {INT_MAX, 50, INT_MIN, 51, true, 99, 50, 0, 50},
  };
  for (const tCase& c : cases) {
    // ClipSegment writes the cut end points back into its arguments, so it gets copies and the
    // table entry stays intact for the failure message.
    int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_EQ(canvas->ClipSegment(x1, y1, x2, y2), c.kept)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    // A rejected segment has no expected end points: the table leaves them zero, and what
    // ClipSegment puts in its arguments then is not part of the check.
    if (!c.kept) continue;
    EXPECT_EQ(x1, c.ox1);
    EXPECT_EQ(y1, c.oy1);
    EXPECT_EQ(x2, c.ox2);
    EXPECT_EQ(y2, c.oy2);
  }
}

// The clip starts at column 900 of an 800-wide canvas, so nothing of it is left on the canvas, and
// even a segment that crosses the requested rectangle must be refused.
TEST(LinesTest, ClipSegmentRejectsAllWithAnEmptyClip) {
  tTestCanvas canvas(800, 480);
  canvas->SetClipRect({900, 10, 1000, 20});
  int32_t x1 = 0, y1 = 0, x2 = 1000, y2 = 479;
  EXPECT_FALSE(canvas->ClipSegment(x1, y1, x2, y2));
}

// The line is 34 columns by 19 rows, so it has one pixel per column and 35 in total, both ends
// included. Swapping the ends must not change how ties are rounded, or a line redrawn backwards
// would leave stray pixels.
TEST(LinesTest, PlainLineCoversTheSamePixelsFromEitherEnd) {
  tTestCanvas forward(40, 30), backward(40, 30);
  forward->SetColour(0, kInk);
  backward->SetColour(0, kInk);
  forward->DrawStyledLine(3, 2, 37, 21, 0, true);
  backward->DrawStyledLine(37, 21, 3, 2, 0, true);
  EXPECT_TRUE(forward.SameAs(backward));
  EXPECT_EQ(forward.Count(kInk), 35);
}

TEST(LinesTest, WideStylesAddSidesAcrossTheLine) {
  struct tCase {
    int32_t style;
    const char* column;  // rows 3..7 of column 10 of a flat line on row 5
  };
  // The middle character is row 5, the line itself. Style 1 adds row 6 below, style 2 adds rows 4
  // and 6, and style 3 covers rows 4 to 7, so the extra width goes below first.
  for (const tCase& c : {tCase{0, "..#.."}, tCase{1, "..##."}, tCase{2, ".###."}, tCase{3, ".####"}}) {
    tTestCanvas canvas(20, 11);
    canvas->SetColour(0, kInk);
    canvas->DrawStyledLine(2, 5, 18, 5, c.style, true);
    std::string column;
    for (int32_t y = 3; y <= 7; ++y) column += canvas.At(10, y) == kInk ? '#' : '.';
    EXPECT_EQ(column, c.column) << "style " << c.style;
  }
}

// Pattern bits are used from the lowest up: 0b0011 with length 4 gives two drawn pixels, then two
// gaps. A gap pixel takes the colour of slot 17, or keeps the background when that slot holds
// kNoColour.
TEST(LinesTest, DashPatterns) {
  struct tCase {
    uint32_t pattern;
    int32_t length;
    uint16_t gap;
    const char* row;
  };
  const tCase cases[] = {
      {0b0011, 4, kNoColour, "##..##..##..##"},
      {0b101, 3, kNoColour, "#.##.##.##.##."},
      {0b0011, 4, kGap, "##gg##gg##gg##"},
      {0b111, 8, kNoColour, "###.....###..."},
      // Long pattern: three drawn, then gaps until the period of 40 - 3 ends.
      {0b111, 40, kNoColour, "###..........."},
  };
  for (const tCase& c : cases) {
    tTestCanvas canvas(20, 3);
    canvas->SetColour(0, kInk);
    canvas->SetColour(17, c.gap);
    canvas->SetLineStyle(c.pattern, c.length);
    canvas->DrawStyledLine(1, 1, 14, 1, 4, true);
    std::string row;
    for (int32_t x = 1; x <= 14; ++x)
      row += canvas.At(x, 1) == kInk ? '#' : canvas.At(x, 1) == kGap ? 'g' : '.';
    EXPECT_EQ(row, c.row) << "pattern " << c.pattern << " length " << c.length;
  }
}

// The long pattern has a period of 37 pixels, not 40: two drawn and 35 gaps, then the next run
// begins on the 38th pixel. The two short patterns set first must leave no trace, since the last
// SetLineStyle call decides the result.
TEST(LinesTest, LongDashPatternRepeatsAfterItsPeriod) {
  tTestCanvas canvas(40, 3);
  canvas->SetColour(0, kInk);
  canvas->SetLineStyle(0b11, 10);  // short: period 10
  canvas->SetLineStyle(0b11, 12);  // short too (12 <= 32)
  canvas->SetLineStyle(0b11, 40);  // long: 2 drawn, then reloaded when 38 counted down
  canvas->DrawStyledLine(1, 1, 38, 1, 4, true);
  // The reload comes before the 38th pixel's test, so that pixel starts the next run.
  EXPECT_EQ(canvas.Row(1, 1, 38, kInk), "##" + std::string(35, '.') + "#");
}

// Both segments contain the point at column 13, so together they visit 12 + 25 = 37 points where
// the single line visits 36. The shared point may move the pattern on just once, or the dashes of
// a polyline would slip by one pixel at every joint. Comparing DashBits also catches a phase that
// is wrong but has not yet shown in the pixels.
TEST(LinesTest, JoinedDashedSegmentsKeepThePhase) {
  for (int32_t style : {4, 5, 6, 7}) {
    tTestCanvas joined(40, 12), single(40, 12);
    for (tTestCanvas* c : {&joined, &single}) {
      (*c)->SetColour(0, kInk);
      (*c)->SetColour(17, kGap);
      (*c)->SetLineStyle(0b0111, 5);
    }
    joined->DrawStyledLine(2, 5, 13, 5, style, true);
    joined->DrawStyledLine(13, 5, 37, 5, style, true);
    single->DrawStyledLine(2, 5, 37, 5, style, true);
    EXPECT_TRUE(joined.SameAs(single)) << "style " << style;
    EXPECT_EQ(joined->GetState().DashBits, single->GetState().DashBits) << "style " << style;
  }
}

// Style 17 fills to the right of this downward line and style 18 to the left. The side depends on
// the direction of travel, so style 18 drawn from the other end fills the same area as style 17.
TEST(LinesTest, AreaStylesFillTheirSideAndSwapWithDirection) {
  tTestCanvas right(40, 40), left(40, 40);
  for (tTestCanvas* c : {&right, &left}) (*c)->SetColour(0, kInk);
  right->DrawStyledLine(10, 10, 20, 30, 17, true);
  left->DrawStyledLine(20, 30, 10, 10, 18, true);
  EXPECT_TRUE(right.SameAs(left));
  // Rows above and below the line are filled too, towards the same side.
  EXPECT_EQ(right.Row(0, 0, 39, kInk), std::string(10, '.') + std::string(30, '#'));
  // The fill starts at the column of the nearer end point: column 10 above the line, column 20
  // below it.
  EXPECT_EQ(right.Row(39, 0, 39, kInk), std::string(20, '.') + std::string(20, '#'));
  EXPECT_EQ(right.At(9, 20), 0);
  EXPECT_EQ(right.At(39, 20), kInk);

  tTestCanvas area(40, 40);
  area->SetColour(0, kInk);
  area->DrawStyledLine(10, 10, 20, 30, 18, true);
  // Columns 0 to 10 are 11 pixels: the line's own column belongs to the filled area on this side
  // too, as it does for style 17.
  EXPECT_EQ(area.Row(0, 0, 39, kInk), std::string(11, '#') + std::string(29, '.'));
}

TEST(LinesTest, ThickLineOfWidthOneIsThePlainLine) {
  tTestCanvas thick(40, 30), plain(40, 30);
  thick->SetColour(0, kInk);
  plain->SetColour(0, kInk);
  thick->SetLineWidth(1);
  thick->DrawStyledLine(3, 4, 35, 20, 8, true);
  plain->DrawStyledLine(3, 4, 35, 20, 0, true);
  EXPECT_TRUE(thick.SameAs(plain));
  thick.Clear();
  thick->DrawStyledLine(5, 5, 5, 5, 8, true);  // a point: a disc of radius 0
  EXPECT_EQ(thick.Count(kInk), 1);
}

// Width 9 means four pixels on either side of the centre, so rows 16 to 24 are inked and the end
// disc at column 10 reaches column 6. Thick lines fill through colour slot 5, so a recognisable
// value is put there first to show that it is restored.
TEST(LinesTest, ThickLineCoversItsWidthWithRoundEnds) {
  tTestCanvas canvas(60, 40);
  canvas->SetColour(0, kInk);
  canvas->SetColour(5, 0x0001);
  canvas->SetLineWidth(9);
  canvas->DrawStyledLine(10, 20, 50, 20, 8, true);
  std::string column;
  for (int32_t y = 13; y <= 27; ++y) column += canvas.At(30, y) == kInk ? '#' : '.';
  EXPECT_EQ(column, "...#########...");
  EXPECT_EQ(canvas.At(6, 20), kInk);  // the end disc reaches past the end point
  EXPECT_EQ(canvas.At(5, 20), 0);
  EXPECT_EQ(canvas->GetColour(5), 0x0001);  // the fill slot comes back
  // Steep and diagonal thick lines leave no holes along their middle.
  for (auto [x2, y2] : {std::pair{12, 38}, std::pair{45, 38}, std::pair{40, 0}}) {
    canvas.Clear();
    canvas->DrawStyledLine(10, 5, x2, y2, 8, true);
    int32_t x = 10, y = 5;
    // Samples 17 evenly spaced points from one end to the other, where a gap between the outline
    // and its fill would show.
    for (int32_t i = 0; i <= 16; ++i) {
      const int32_t px = x + (x2 - x) * i / 16, py = y + (y2 - y) * i / 16;
      EXPECT_EQ(canvas.At(px, py), kInk) << px << "," << py << " towards " << x2 << "," << y2;
    }
  }
}

// The trailing argument is a blend weight out of 128. With 64, black over white gives 31 * 64 /
// 128 = 15 in each channel, rounded down. A weighted line of zero length leaves the canvas
// untouched, unlike the unweighted point in the test before, which draws one pixel.
TEST(LinesTest, WeightedThickLineBlendsAndAZeroLengthOneDrawsNothing) {
  tTestCanvas canvas(60, 40);
  canvas->FillRect(0, 0, 59, 39, 0x7FFF);
  canvas->SetColour(0, 0);
  canvas->SetLineWidth(5);
  canvas->DrawStyledLine(20, 20, 20, 20, 8, true, 64);
  EXPECT_EQ(canvas.Count(0x7FFF), 60 * 40);
  canvas->DrawStyledLine(10, 20, 50, 20, 8, true, 64);
  const uint16_t half = (15 << 10) | (15 << 5) | 15;
  EXPECT_EQ(canvas.At(30, 20), half);
  EXPECT_EQ(canvas.At(30, 10), 0x7FFF);
}

// With offset 0 the first tick falls on the second point, column 11, and the others follow nine
// columns apart. The line ends at column 100, one step before the next tick at 101, just as it
// began one step before 11, so the offset is back at 0. A tick reaches two pixels to either side,
// hence row 8 and row 12 but not row 13.
TEST(LinesTest, TickStylesPutTicksAtTheirIntervalFromTheLineOffset) {
  tTestCanvas canvas(120, 20);
  canvas->SetColour(0, kInk);
  canvas->SetLineOffset(0);
  canvas->DrawStyledLine(10, 10, 100, 10, 9, true);
  std::vector<int32_t> ticks;
  for (int32_t x = 0; x < 120; ++x)
    if (canvas.At(x, 8) == kInk) ticks.push_back(x);
  const std::vector<int32_t> expected = {11, 20, 29, 38, 47, 56, 65, 74, 83, 92};
  EXPECT_EQ(ticks, expected);
  EXPECT_EQ(canvas.At(11, 12), kInk);
  EXPECT_EQ(canvas.At(11, 13), 0);
  // The phase carries on into the next line: 8 steps were left to count.
  EXPECT_EQ(canvas->GetState().LineOffset, 0);
}

// On a vertical line the ticks lie along x. The first is again one step in, on row 6, and covers
// columns 28 to 32.
TEST(LinesTest, TickDirectionFollowsTheLine) {
  tTestCanvas canvas(60, 60);
  canvas->SetColour(0, kInk);
  canvas->SetLineOffset(0);
  canvas->DrawStyledLine(30, 5, 30, 50, 9, true);  // steep: horizontal ticks
  EXPECT_EQ(canvas.At(28, 6), kInk);
  EXPECT_EQ(canvas.At(32, 6), kInk);
  EXPECT_EQ(canvas.At(30, 6), kInk);
}

// For these styles the width is the reach to one side, not the total: width 6 covers rows 14 to
// 26, or 13 pixels, in style 12. Styles 13 and 14 draw one half each, and both include the centre
// row 20.
TEST(LinesTest, RibbonStylesReachTheLineWidthAcross) {
  for (int32_t style : {12, 13, 14}) {
    tTestCanvas canvas(60, 40);
    canvas->SetColour(0, kInk);
    // With all pattern bits set there are no gaps that could leave the sampled column blank.
    canvas->SetLineStyle(0xFFFFFFFFu, 32);
    canvas->SetLineWidth(6);
    canvas->DrawStyledLine(10, 20, 50, 20, style, true);
    std::string column;
    for (int32_t y = 12; y <= 28; ++y) column += canvas.At(30, y) == kInk ? '#' : '.';
    // A line running right has its tick vector pointing up.
    const char* expected = style == 12   ? "..#############.."
                           : style == 13 ? "..#######........"
                                         : "........#######..";
    EXPECT_EQ(column, expected) << "style " << style;
  }
}

// The phase counts drawn points and runs from 0 to 13: five points give 5, and ten more give 15,
// which wraps to 15 - 14 = 1.
TEST(LinesTest, RopePhaseRunsOnAcrossLines) {
  tTestCanvas canvas(60, 40);
  canvas->SetColour(0, kInk);
  canvas->SetLineWidth(10);
  // The phase is static, so it still holds whatever earlier rope lines left; without this reset
  // the result would depend on the test order.
  tCanvas::RopePhase = 0;
  canvas->DrawStyledLine(10, 20, 14, 20, 15, true);  // five points
  EXPECT_EQ(tCanvas::RopePhase, 5);
  canvas->DrawStyledLine(10, 20, 19, 20, 15, true);  // ten more: wraps past 13
  EXPECT_EQ(tCanvas::RopePhase, 1);
}

// A style number on either side of the table, here 19 and -4, must fall back to style 0 and not
// index past the table.
TEST(LinesTest, StylesPastTheTableDrawAsPlainLines) {
  tTestCanvas odd(30, 30), plain(30, 30);
  odd->SetColour(0, kInk);
  plain->SetColour(0, kInk);
  odd->DrawStyledLine(2, 3, 25, 20, 19, true);
  odd->DrawStyledLine(25, 3, 2, 20, -4, true);
  plain->DrawStyledLine(2, 3, 25, 20, 0, true);
  plain->DrawStyledLine(25, 3, 2, 20, 0, true);
  EXPECT_TRUE(odd.SameAs(plain));
}

// Passing false as the last argument ignores the clip rectangle but not the canvas bounds: row 10
// is drawn from column 5 to 45, 41 pixels, although the clip covers rows 20 to 30.
TEST(LinesTest, UnclippedLineOffTheCanvasIsCutToIt) {
  tTestCanvas canvas(50, 50);
  canvas->SetColour(0, kInk);
  canvas->SetClipRect({20, 20, 30, 30});
  canvas->DrawStyledLine(5, 10, 45, 10, 0, false);  // on the canvas: the clip does not apply
  EXPECT_EQ(canvas.Row(10, 0, 49, kInk), std::string(5, '.') + std::string(41, '#') + std::string(4, '.'));
  canvas->DrawStyledLine(-1000000, 40, 1000000, 40, 0, false);
  EXPECT_EQ(canvas.Row(40, 0, 49, kInk), std::string(50, '#'));
}

// Every style, clipped or not, with coordinates far outside the canvas and
// widths from none to huge: the pixel array is an exact heap block, so
// AddressSanitizer reports any write past it.
TEST(LinesTest, NoStyleWritesOutsideThePixelsWhateverTheCoordinates) {
  tTestCanvas canvas(64, 48);
  canvas->SetColour(0, kInk);
  canvas->SetColour(17, kGap);
  canvas->SetLineStyle(0b1011, 4);
  // The values sit on both sides of the limits of the 64-pixel width (63 and 64), and the INT_MIN
  // and INT_MAX entries make differences overflow in code that does not widen first.
  const int32_t values[] = {INT_MIN, -5000000, -70, -1, 0, 31, 63, 64, 100, 5000000, INT_MAX};
  for (int32_t width : {0, 1, 4, 9, 1000}) {
    canvas->SetLineWidth(width);
    for (int32_t style = 0; style < kLineStyleCount; ++style)
      for (int32_t a : values)
        for (int32_t b : values) {
          canvas->DrawStyledLine(a, b, 30, 20, style, true);
          canvas->DrawStyledLine(a, 20, b, 47, style, true);
          // The weight is non-zero for width 1000 alone, since 1000 & 64 is 64 and the smaller
          // widths lack that bit, so the widest pass also runs the blending path.
          canvas->DrawStyledLine(a, b, b, a, style, false, width & 64);
          canvas->DrawTick(a, b, style & 3, width, style);
        }
  }
  // The fixed seed repeats the same number sequence, but the compiler chooses the order in which
  // call arguments are evaluated, so another compiler may pair the coordinates differently.
  std::mt19937 random(42);
  std::uniform_int_distribution<int32_t> coordinate(-200, 260), style(0, 18), width(0, 40);
  for (int32_t i = 0; i < 20000; ++i) {
    canvas->SetLineWidth(width(random));
    // The corners are independent, so the rectangle can be reversed, empty or wholly off the
    // canvas.
    canvas->SetClipRect({int16_t(coordinate(random)), int16_t(coordinate(random)),
                         int16_t(coordinate(random)), int16_t(coordinate(random))});
    canvas->DrawStyledLine(coordinate(random), coordinate(random), coordinate(random), coordinate(random),
                           style(random), (i & 1) != 0, (i & 6) == 6 ? 50 : 0);
  }
  // Guards against a run that passes because nothing was drawn.
  EXPECT_GT(canvas.Count(kInk), 0);
  EXPECT_TRUE(canvas.GuardsIntact());
}

// The raster code walks lines with inlined steppers; they must visit exactly
// the points of the kernel's line steppers, which other code draws with.
TEST(LinesTest, InlinedSteppersVisitTheKernelSteppersPoints) {
  using tPoints = std::vector<std::array<int32_t, 3>>;
  std::mt19937 random(3);
  std::uniform_int_distribution<int32_t> coordinate(-40, 40), offset(-6, 6);
  for (int32_t i = 0; i < 3000; ++i) {
    // End points may coincide, so single-point lines are part of the comparison.
    const int32_t x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random),
                  y1 = coordinate(random);
    tPoints kernel, inlined;
    BresenhamLine(x0, y0, x1, y1, &kernel, [](void* context, int32_t x, int32_t y) {
      static_cast<tPoints*>(context)->push_back({x, y, 0});
      return int32_t(0);
    });
    graphics_detail::WalkLine(x0, y0, x1, y1, [&](int32_t x, int32_t y) { inlined.push_back({x, y, 0}); });
    ASSERT_EQ(kernel, inlined) << x0 << "," << y0 << " " << x1 << "," << y1;

    // A parallel edge starting level with the first or ahead of it along the walk.
    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    // The distance along the walk is made non-negative so the second edge does not start behind
    // the first. For a line from (0, 0) to (-20, 5) with 3 ahead and 2 across, the step is -1 and
    // the second edge starts at (-3, 2).
    const int32_t ahead = std::abs(offset(random)), across = offset(random);
    const int32_t step = xMajor ? (x1 < x0 ? -1 : 1) : (y1 < y0 ? -1 : 1);
    const int32_t x2 = xMajor ? x0 + ahead * step : x0 + across,
                  y2 = xMajor ? y0 + across : y0 + ahead * step;
    tPoints kernelSpans, inlinedSpans;
    BresenhamParallelLines(x0, y0, x1, y1, x2, y2, &kernelSpans,
                           [](void* context, int32_t x, int32_t y, int32_t w) {
                             static_cast<tPoints*>(context)->push_back({x, y, w});
                           });
    graphics_detail::WalkParallelLines(x0, y0, x1, y1, x2, y2, [&](int32_t x, int32_t y, int32_t w) {
      inlinedSpans.push_back({x, y, w});
    });
    ASSERT_EQ(kernelSpans, inlinedSpans)
        << x0 << "," << y0 << " " << x1 << "," << y1 << " from " << x2 << "," << y2;
  }
}
