/*
 * Checks the basic pixel, span, rectangle and blend writers of the canvas, each with its own
 * limits. The clipped calls obey the clip rectangle, while the plain ones and FillRect are held to
 * the canvas bounds alone. An 8-bit canvas goes through the same calls and must get bytes. The
 * last test runs extreme coordinates through these writers and checks the fixture's guards.
 */
#include <gtest/gtest.h>

#include <climits>

#include "CanvasFixture.h"

namespace {
constexpr uint16_t kRasterInk = 0x7C1F;
}

// The clip includes its corner (5, 2) but not column 4.
TEST(RasterTest, PutPixelHonoursTheClipAndUnclippedTheCanvasOnly) {
  tTestCanvas canvas(20, 10);
  canvas->SetColour(0, kRasterInk);
  canvas->SetClipRect({5, 2, 10, 6});
  canvas->PutPixel(4, 3);
  canvas->PutPixel(5, 2);
  canvas->PutPixelUnclipped(0, 0);
  // Columns 20 and -1 would fall on a pixel of a neighbouring row if the index were computed
  // unchecked: (20, 0) is index 20, the start of row 1. The count of 2 at the end catches such a
  // wrap.
  canvas->PutPixelUnclipped(20, 0);
  canvas->PutPixelUnclipped(-1, 5);
  EXPECT_EQ(canvas.At(4, 3), 0);
  EXPECT_EQ(canvas.At(5, 2), kRasterInk);
  EXPECT_EQ(canvas.At(0, 0), kRasterInk);
  EXPECT_EQ(canvas.Count(kRasterInk), 2);
}

// Horizontal spans take x, row, x, while vertical ones take x, row, row. The clipped versions sort
// their ends, so 12 to 0 on row 3 becomes columns 5 to 10 after clipping.
TEST(RasterTest, SpansClipAndAcceptEitherOrder) {
  tTestCanvas canvas(20, 10);
  canvas->SetColour(0, kRasterInk);
  canvas->SetClipRect({5, 2, 10, 6});
  canvas->DrawHorizontalSpanClipped(12, 3, 0);
  EXPECT_EQ(canvas.Row(3, 0, 19, kRasterInk), ".....######.........");
  canvas->DrawHorizontalSpanClipped(0, 1, 19);  // row outside the clip
  EXPECT_EQ(canvas.Row(1, 0, 19, kRasterInk), "....................");
  canvas->DrawVerticalSpanClipped(7, 9, 0);
  for (int32_t y = 0; y < 10; ++y) EXPECT_EQ(canvas.At(7, y) == kRasterInk, y >= 2 && y <= 6) << y;
  // The plain spans skip the clip but not a reversed pair.
  canvas->DrawHorizontalSpan(3, 8, 1);
  EXPECT_EQ(canvas.Row(8, 0, 19, kRasterInk), "....................");
  canvas->DrawHorizontalSpan(1, 8, 3);
  EXPECT_EQ(canvas.Row(8, 0, 19, kRasterInk), ".###................");
}

TEST(RasterTest, SpanColourLeavesSlotZero) {
  tTestCanvas canvas(10, 4);
  canvas->SetColour(0, kRasterInk);
  canvas->DrawHorizontalSpanColour(2, 1, 4, 0x0123);
  EXPECT_EQ(canvas.Row(1, 0, 9, 0x0123), "..###.....");
  EXPECT_EQ(canvas->GetColour(0), kRasterInk);
}

TEST(RasterTest, FillRectIsLimitedToTheCanvasNotTheClip) {
  tTestCanvas canvas(10, 6);
  canvas->SetClipRect({4, 4, 5, 5});
  // Cut to the canvas this is columns 0 to 2 and rows 2 to 5, or 12 pixels, although the clip
  // rectangle lies elsewhere.
  canvas->FillRect(-100, 2, 2, 100, kRasterInk);
  EXPECT_EQ(canvas.Count(kRasterInk), 3 * 4);
  EXPECT_EQ(canvas.At(0, 5), kRasterInk);
  canvas->FillRect(5, 5, 4, 4, 1);  // reversed: nothing
  EXPECT_EQ(canvas.Count(1), 0);
}

// Rows of three bytes follow one another without padding, so row 1 starts at byte 3. A 16-bit
// write anywhere would spill into the next pixel.
TEST(RasterTest, EightBitCanvasWritesBytesRowByRow) {
  tTestCanvas canvas(3, 3, true);
  canvas->FillRect(0, 0, 2, 2, 0x0011);
  canvas->FillRect(1, 1, 1, 1, 0x0122);  // the low byte only
  canvas->SetColour(0, 0x33);
  canvas->DrawHorizontalSpan(0, 2, 2);
  const uint8_t* bytes = canvas->GetPixels().Pixels8();
  const uint8_t expected[9] = {0x11, 0x11, 0x11, 0x11, 0x22, 0x11, 0x33, 0x33, 0x33};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
  // Lines in an 8-bit canvas write bytes too, never 16-bit words.
  canvas->SetColour(0, 0x44);
  canvas->DrawStyledLine(0, 0, 2, 2, 3, true);
  canvas->DrawStyledLine(-50, -50, 50, 50, 0, false);
  EXPECT_EQ(canvas.At(1, 1), 0x44);
}

// The weight is the share of the background out of 128: 0 replaces it, 128 keeps it, and 64 halves
// white's 31 to 15, rounded down.
TEST(RasterTest, BlendMixesEachChannelByWeight) {
  tTestCanvas canvas(3, 8);
  canvas->FillRect(0, 0, 2, 7, 0x7FFF);  // white
  canvas->BlendVerticalSpan(0, 0, 7, 0x0000, 0);
  canvas->BlendVerticalSpan(1, 7, 0, 0x0000, 128);
  canvas->BlendVerticalSpan(2, 0, 7, 0x0000, 64);
  EXPECT_EQ(canvas.At(0, 3), 0x0000);
  EXPECT_EQ(canvas.At(1, 3), 0x7FFF);
  EXPECT_EQ(canvas.At(2, 3), (15 << 10) | (15 << 5) | 15);
}

TEST(RasterTest, BlendIsClipped) {
  tTestCanvas canvas(3, 8);
  canvas->SetClipRect({0, 2, 2, 4});
  // Rows 2 to 4 remain of the long span, hence three pixels.
  canvas->BlendVerticalSpan(1, -100, 100, 0x7FFF, 0);
  EXPECT_EQ(canvas.Count(0x7FFF), 3);
  canvas->BlendVerticalSpan(INT_MAX, INT_MIN, INT_MAX, 0x7FFF, 0);
  EXPECT_EQ(canvas.Count(0x7FFF), 3);
}

TEST(RasterTest, ExtremeCoordinatesNeverWriteOutsideThePixels) {
  tTestCanvas canvas(16, 8);
  canvas->SetColour(0, kRasterInk);
  // 15 and 7 are the last column and row of the 16 x 8 canvas and 16 is the first column outside;
  // the large values test for overflow in index and length arithmetic.
  const int32_t values[] = {INT_MIN, -100000, -1, 0, 7, 15, 16, 100000, INT_MAX};
  for (int32_t a : values)
    for (int32_t b : values)
      for (int32_t c : values) {
        canvas->PutPixelUnclipped(a, b);
        canvas->DrawHorizontalSpan(a, b, c);
        canvas->DrawVerticalSpan(a, b, c);
        canvas->DrawHorizontalSpanClipped(a, b, c);
        canvas->DrawVerticalSpanClipped(a, b, c);
        canvas->FillRect(a, b, c, a, kRasterInk);
        canvas->FillRect(a, b, c, c, kRasterInk);
      }
  EXPECT_GT(canvas.Count(kRasterInk), 0);
  EXPECT_TRUE(canvas.GuardsIntact());
}
