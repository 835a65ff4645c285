#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "CanvasFixture.h"
#include "GoldenImage.h"
#include "graphics/GraphicsState.h"
#include "graphics/ImageStore.h"

namespace {
constexpr uint16_t kFill = 0x03E0, kDraw = 0x7FFF;

void Square(tCanvas& canvas) {
  canvas.BeginPolygon();
  canvas.SetFillMode(0);
  const int32_t points[5][2] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}};
  for (const auto& p : points) canvas.PolygonLineTo(p[0], p[1]);
  canvas.ClosePolygon();
  canvas.FillPolygon();
}
}  // namespace

TEST(ShapesTest, SquareFillsItsEdgeRowsButNotTheRightColumn) {
  tTestCanvas canvas(32, 32);
  canvas->SetColour(5, kFill);
  Square(*canvas);
  EXPECT_EQ(canvas.Row(10, 8, 22, kFill), "..###########..");  // horizontal edges: both ends
  EXPECT_EQ(canvas.Row(20, 8, 22, kFill), "..###########..");
  for (int32_t y = 11; y <= 19; ++y) EXPECT_EQ(canvas.Row(y, 8, 22, kFill), "..##########...") << y;
  EXPECT_EQ(canvas.Count(kFill), 2 * 11 + 9 * 10);
}

TEST(ShapesTest, VertexTurningBackTogglesItsRowAgain) {
  // A V: down to the vertex, then up; against a vertex where the edges go on
  // downwards. The fill must be the same inside either way.
  tTestCanvas canvas(40, 40);
  canvas->SetColour(5, kFill);
  canvas->BeginPolygon();
  canvas->SetFillMode(0);
  const int32_t v[4][2] = {{5, 5}, {15, 25}, {25, 5}, {5, 5}};
  for (const auto& p : v) canvas->PolygonLineTo(p[0], p[1]);
  canvas->ClosePolygon();
  const uint32_t vertexRow = canvas->MaskRow(25)[0];
  canvas->FillPolygon();
  EXPECT_EQ(vertexRow, 0u);  // toggled by both edges: nothing left open past the V
  EXPECT_EQ(canvas.At(15, 15), kFill);
  EXPECT_EQ(canvas.At(15, 4), 0);
  EXPECT_EQ(canvas.At(30, 15), 0);
  // Rows keep their parity whatever the vertex: no row is filled to the end.
  for (int32_t y = 0; y < 40; ++y) EXPECT_EQ(canvas.At(39, y), 0) << y;
}

TEST(ShapesTest, PolygonsFarPastTheCanvasFillOnlyWhatShows) {
  tTestCanvas canvas(50, 40);
  canvas->SetColour(5, kFill);
  canvas->SetClipRect({5, 5, 44, 34});
  canvas->BeginPolygon();
  canvas->SetFillMode(0);
  const int32_t points[5][2] = {{-100000000, -100000000},
                                {100000000, -90000000},
                                {100000000, 100000000},
                                {-100000000, 100000000},
                                {-100000000, -100000000}};
  for (const auto& p : points) canvas->PolygonLineTo(p[0], p[1]);
  canvas->ClosePolygon();
  canvas->FillPolygon();
  EXPECT_EQ(canvas.Count(kFill), 40 * 30);  // the whole clip rectangle, nothing beyond
  // No mask before BeginPolygon: nothing toggles or fills.
  tTestCanvas fresh(10, 10);
  fresh->PolygonLineTo(1, 1);
  fresh->PolygonLineTo(8, 8);
  fresh->FillPolygon();
  EXPECT_EQ(fresh.Count(0), 100);
}

TEST(ShapesTest, TwoByTwoPatternFillsWithItsAverage) {
  tTestCanvas canvas(8, 8);
  ReserveImageSet(40, 1, 0);
  tBitmap16 pattern;
  pattern.SetSize(PackSize(2, 2));
  const uint16_t red = 0x7C00, blue = 0x001F;
  pattern.GetPixels()[0] = red, pattern.GetPixels()[1] = blue, pattern.GetPixels()[2] = blue,
  pattern.GetPixels()[3] = red;
  SetImage16(40, 0, pattern, 0);
  canvas->SelectImageSet(40);
  canvas->SetFillPattern(0);
  canvas->SetFillMode(1);
  EXPECT_EQ(canvas->GetColour(5), uint16_t(15 << 10 | 15));
  EXPECT_EQ(canvas->GetState().FillMode, 0);
}

TEST(ShapesTest, RingSegmentsAndPieSlices) {
  tTestCanvas canvas(100, 100);
  canvas->SetColour(5, kFill);
  // A pie slice: inner radius 0 (a division by zero in the step rule).
  canvas->DrawArcSegment(50, 50, 0, 40, 0, 90);
  EXPECT_EQ(canvas.At(70, 30), kFill);  // inside the upper right quarter
  EXPECT_EQ(canvas.At(30, 30), 0);
  EXPECT_EQ(canvas.At(70, 70), 0);
  canvas.Clear();
  // Across 0 degrees, as a ring: the hole stays empty.
  canvas->DrawArcSegment(50, 50, 20, 40, 350, 10);
  EXPECT_EQ(canvas.At(50, 20), kFill);
  EXPECT_EQ(canvas.At(50, 40), 0);
  EXPECT_EQ(canvas.At(50, 80), 0);
  // Equal angles: a radial line in slot 0.
  canvas.Clear();
  canvas->SetColour(0, kDraw);
  canvas->DrawArcSegment(50, 50, 10, 30, 90, 90);
  EXPECT_EQ(canvas.Row(50, 58, 82, kDraw), "..#####################..");
}

TEST(ShapesTest, CirclesOfEveryStyleStayClipped) {
  tTestCanvas canvas(60, 60);
  canvas->SetColour(0, kDraw);
  canvas->SetColour(5, kFill);
  canvas->DrawCircle(30, 30, 10, 0);
  EXPECT_EQ(canvas.At(40, 30), kDraw);
  EXPECT_EQ(canvas.At(30, 20), kDraw);
  EXPECT_EQ(canvas.At(30, 30), 0);
  canvas.Clear();
  canvas->DrawCircle(30, 30, 10, 4);  // disc
  EXPECT_EQ(canvas.At(30, 30), kFill);
  EXPECT_EQ(canvas.At(40, 30), kFill);
  EXPECT_EQ(canvas.At(41, 30), 0);
  canvas.Clear();
  canvas->SetClipRect({10, 10, 49, 49});
  canvas->DrawCircle(500, 500, 20, 7);  // inverse, wholly off the clip: the clip is filled
  EXPECT_EQ(canvas.Count(kFill), 40 * 40);
  canvas.Clear();
  canvas->DrawCircle(500, 500, 20, 5);  // missed: nothing
  EXPECT_EQ(canvas.Count(0), 3600);
  canvas->DrawCircle(30, 30, 5, 8);
  EXPECT_EQ(canvas.At(30, 30), 0);
  EXPECT_EQ(canvas.At(10, 10), kFill);
  EXPECT_EQ(canvas.At(9, 9), 0);
  EXPECT_EQ(canvas.At(35, 30), kDraw);
  // Huge radii and far centres: every style, ASan keeps the writes honest.
  canvas.Clear();
  canvas->SetClipRect({0, 0, 59, 59});
  for (int32_t style = 0; style <= 8; ++style) {
    canvas->DrawCircle(30, 100030, 100000, style);
    canvas->DrawCircle(INT_MAX / 2, 0, 2000000000, style);
    canvas->DrawEllipse(30, 30, 900000, 5, style);
    canvas->DrawEllipse(-5, -5, 10, 20, style);
  }
  // An empty clip rectangle (set wholly outside the canvas) draws nothing.
  canvas->SetClipRect({100, 100, 120, 120});
  for (int32_t style = 0; style <= 8; ++style)
    canvas->DrawCircle(30, 30, 10, style), canvas->DrawEllipse(30, 30, 10, 5, style);
  canvas->SetClipRect({0, 0, 59, 59});
  canvas.Clear();
  canvas->DrawCircle(30, 100030, 100000, 0);  // the top of a huge circle: its apex, then a flat row
  EXPECT_EQ(canvas.Row(30, 28, 32, kDraw), "..#..");
  EXPECT_EQ(canvas.Count(kDraw), 60);  // row 31 joins the apex from x 29 and 31 outwards
}

TEST(ShapesTest, CirclesBeyondTheScreenSizeAreOutlinesOnly) {
  // The top of a circle of radius 1000: the canvas holds the apex, the
  // outline running down to both sides, and the inside below it.
  auto draw = [](int32_t style) {
    auto canvas = std::make_unique<tTestCanvas>(60, 60);
    (*canvas)->SetColour(0, kDraw);
    (*canvas)->SetColour(5, kFill);
    (*canvas)->DrawCircle(30, 1030, 1000, style);
    return canvas;
  };
  const auto oneWide = draw(0), twoWide = draw(2);
  EXPECT_EQ(oneWide->At(30, 30), kDraw);
  EXPECT_EQ(oneWide->At(30, 31), 0);
  EXPECT_EQ(twoWide->At(30, 31), kDraw);
  EXPECT_GT(twoWide->Count(kDraw), oneWide->Count(kDraw));
  for (int32_t style : {1, 3, 5, 6, 7, 8}) {
    SCOPED_TRACE(style);
    const auto canvas = draw(style);
    EXPECT_EQ(canvas->Count(kFill), 0) << "neither the inside nor the outside is filled";
    EXPECT_TRUE(canvas->SameAs(*oneWide));
  }
  // The plain disc is still a disc.
  const auto disc = draw(4);
  EXPECT_EQ(disc->At(30, 45), kFill);
  EXPECT_EQ(disc->At(30, 10), 0);
  EXPECT_EQ(disc->Count(kDraw), 0);
  // An inverse circle of that size that misses the clip draws nothing.
  tTestCanvas canvas(60, 60);
  canvas->SetColour(5, kFill);
  canvas->DrawCircle(30, 5000, 1000, 7);
  EXPECT_EQ(canvas.Count(0), 3600);
}

TEST(ShapesTest, ArcsWalkClockwiseAndAcrossZero) {
  tTestCanvas canvas(60, 60);
  canvas->SetColour(0, kDraw);
  // From the left (270 degrees) clockwise over the top to the right: the
  // upper half only.
  canvas->DrawArc(30, 30, 20, 30, 40, 30, 100, 0);
  EXPECT_EQ(canvas.At(30, 20), kDraw);
  EXPECT_EQ(canvas.At(30, 40), 0);
  canvas.Clear();
  // Start = end walks the whole circle once.
  canvas->DrawArc(30, 30, 30, 40, 30, 40, 100, 0);
  EXPECT_EQ(canvas.At(30, 20), kDraw);
  EXPECT_EQ(canvas.At(40, 30), kDraw);
  EXPECT_EQ(canvas.At(20, 30), kDraw);
  const int32_t full = canvas.Count(kDraw);
  EXPECT_GT(full, 50);
  EXPECT_LT(full, 70);
}

TEST(ShapesTest, TrianglesFillAndOutline) {
  tTestCanvas canvas(40, 40);
  canvas->SetColour(0, kDraw);
  canvas->SetColour(5, kFill);
  canvas->DrawTriangle({5, 5}, {30, 5}, {5, 30}, 2, 0, 0, {0, 0}, 0);  // fill only
  EXPECT_EQ(canvas.At(10, 10), kFill);
  EXPECT_EQ(canvas.At(25, 25), 0);
  EXPECT_EQ(canvas.At(5, 5), kFill);
  canvas.Clear();
  canvas->DrawTriangle({5, 5}, {30, 5}, {5, 30}, 0, 0, 0, {0, 0}, 0);  // outline only
  EXPECT_EQ(canvas.At(10, 10), 0);
  EXPECT_EQ(canvas.At(17, 5), kDraw);
  EXPECT_EQ(canvas.At(5, 17), kDraw);
  canvas.Clear();
  // Turned by 90 degrees about (20, 20) at scale 1: (10, 0) goes to (0, 10).
  canvas->DrawTriangle({0, 0}, {10, 0}, {0, 5}, 2, 90, 1, {20, 20}, 0);
  EXPECT_EQ(canvas.At(19, 22), kFill);
  EXPECT_EQ(canvas.At(22, 19), 0);
  canvas->DrawTriangle({-30000, -30000}, {30000, 0}, {0, 30000}, 3, 0, 0, {0, 0}, 0);  // far past: clipped
  EXPECT_EQ(canvas.At(39, 39), kFill);
}

TEST(ShapesTest, CentredRowAndZoom) {
  tTestCanvas canvas(12, 10);
  canvas->SetColour(0, kDraw);
  canvas->SetColour(5, kFill);
  canvas->FillRowCentred(0, 0, 4, 9);
  EXPECT_EQ(canvas.Row(0, 0, 11, kDraw), "??####????..");  // '?': the fill colour
  EXPECT_EQ(canvas.Row(0, 0, 11, kFill), "##????####..");
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 12; ++x) canvas->FillRect(x, y, x, y, uint16_t(100 * y + x));
  canvas->ZoomRect(0, 0, 11, 9, 1, 1, 1, 1);
  EXPECT_EQ(canvas.At(5, 5), 505);
  // Shrinking by 2: row k takes old row 2k, the lower half the fill colour.
  canvas->ZoomRect(0, 0, 11, 9, 1, 1, 2, 1);
  EXPECT_EQ(canvas.At(3, 1), 203);
  EXPECT_EQ(canvas.At(3, 4), 803);
  EXPECT_EQ(canvas.At(3, 5), kFill);
  // Growing by 3:2 over 10 rows takes rows 0, 1, 1, 2, 3, 3, 4, 5, 5, 6.
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 12; ++x) canvas->FillRect(x, y, x, y, uint16_t(100 * y + x));
  canvas->ZoomRect(0, 0, 11, 9, 1, 1, 2, 3);
  const int32_t expected[10] = {0, 1, 1, 2, 3, 3, 4, 5, 5, 6};
  for (int32_t y = 0; y < 10; ++y) EXPECT_EQ(canvas.At(0, y), 100 * expected[y]) << y;
}

TEST(ShapesTest, GoldenPrimitives) {
  tTestCanvas canvas(320, 200);
  canvas->FillRect(0, 0, 319, 199, 0x0421);
  canvas->SetColour(0, 0x7FFF);
  canvas->SetColour(5, 0x021F);
  canvas->SetLineStyle(0b0011111, 7);  // the dashes of style 1
  for (int32_t style = 0; style <= 8; ++style) {
    const int32_t x = 20 + (style % 5) * 60, y = 25 + (style / 5) * 55;
    canvas->SetClipRect({int16_t(x - 28), int16_t(y - 24), int16_t(x + 28), int16_t(y + 24)});
    canvas->DrawCircle(x, y, 16 + style % 3 * 4, style);
  }
  canvas->SetClipRect({0, 0, 319, 199});
  canvas->SetColour(5, 0x7E00);
  canvas->DrawArcSegment(270, 80, 0, 30, 300, 40);
  canvas->SetColour(5, 0x03E0);
  canvas->DrawArcSegment(270, 80, 34, 44, 60, 200);
  canvas->SetColour(5, 0x6318);
  canvas->SetColour(7, 0x7C00);
  canvas->DrawTriangle({20, 140}, {90, 190}, {10, 195}, 4, 0, 0, {0, 0}, 0);
  canvas->SetColour(5, 0x4010);
  canvas->DrawEllipse(150, 165, 45, 20, 5);
  canvas->SetColour(5, 0x0210);
  canvas->BeginPolygon();
  canvas->SetFillMode(0);
  const int32_t star[6][2] = {{230, 130}, {250, 195}, {200, 150}, {260, 150}, {210, 195}, {230, 130}};
  for (const auto& p : star) canvas->PolygonLineTo(p[0], p[1]);
  canvas->ClosePolygon();
  canvas->FillPolygon();
  canvas->DrawArc(290, 165, 270, 165, 290, 145, 400, 2);
  golden::ExpectMatchesGolden(canvas, "Primitives");
}

TEST(ShapesTest, EightBitCanvasesTakeEveryShapeInside) {
  // One byte a pixel: the writers must index bytes, not words.
  tTestCanvas canvas(33, 17, true);
  canvas->SetColour(0, 7);
  canvas->SetColour(5, 9);
  for (int32_t style = 0; style <= 39; ++style) canvas->DrawBox(-2, -2, 34, 18, style);
  for (int32_t style = 0; style <= 8; ++style) {
    canvas->DrawCircle(16, 8, 20, style);
    canvas->DrawEllipse(16, 8, 30, 6, style);
  }
  canvas->DrawArcSegment(16, 8, 0, 40, 10, 300);
  canvas->DrawTriangle({-10, -10}, {50, 0}, {0, 40}, 4, 0, 0, {0, 0}, 0);
  canvas->FillRowCentred(-5, 3, 10, 60);
  canvas->ZoomRect(-5, -5, 40, 40, 3, 2, 2, 3);
  EXPECT_TRUE(canvas.GuardsIntact());
  // And they land where they belong: a disc's middle row, byte by byte.
  canvas.Clear();
  canvas->DrawCircle(16, 8, 5, 4);
  EXPECT_EQ(canvas.Row(8, 9, 23, 9), "..###########..");
  EXPECT_EQ(canvas.Count(9), 97);
  EXPECT_TRUE(canvas.GuardsIntact());
}
