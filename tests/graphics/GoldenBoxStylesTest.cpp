// Every box style on a grey canvas, once inside the canvas and once reaching
// past its edges, compared with a checked-in PNG (see GoldenImage.h).

#include <gtest/gtest.h>

#include "GoldenImage.h"
#include "graphics/GraphicsState.h"
#include "graphics/ImageStore.h"

namespace {

constexpr int32_t kCellWidth = 64, kCellHeight = 40, kColumns = 8, kRows = 5;

void SetBevelColours(tCanvas& canvas) {
  const uint16_t slots[18] = {0x7FFF, 0x0000, 0,      0, 0,      0x4210, 0x1084, 0x6318, 0x2108,
                              0x7BDE, 0,      0x03E0, 0, 0x001F, 0,      0,      0x7C00, 0};
  for (int32_t slot = 0; slot < 18; ++slot) canvas.SetColour(slot, slots[slot]);
}

}  // namespace

TEST(GoldenBoxStylesTest, EveryStyleMatchesTheCheckedInPicture) {
  tTestCanvas canvas(kCellWidth * kColumns, kCellHeight * kRows);
  canvas->FillRect(0, 0, canvas.Width() - 1, canvas.Height() - 1, 0x0C63);
  SetBevelColours(*canvas);
  // A 3 x 3 checked pattern in image set 30 for style 13.
  ReserveImageSet(30, 1, 0);
  tBitmap16 pattern;
  pattern.SetSize(PackSize(3, 3));
  for (int32_t i = 0; i < 9; ++i) pattern.GetPixels()[i] = i % 2 ? 0x7E00 : 0x01FF;
  SetImage16(30, 0, pattern, 0);
  canvas->SelectImageSet(30);
  canvas->SetFillPattern(0);
  for (int32_t style = 0; style <= 39; ++style) {
    const int32_t x = (style % kColumns) * kCellWidth, y = (style / kColumns) * kCellHeight;
    canvas->DrawBox(x + 4, y + 4, x + kCellWidth - 5, y + kCellHeight - 5, style);
  }
  EXPECT_EQ(canvas->GetColour(0), 0x7FFF);  // the state is as before
  golden::ExpectMatchesGolden(canvas, "BoxStyles");
}

TEST(GoldenBoxStylesTest, FramesAtTheCanvasEdgeStayInside) {
  // Focus frames are drawn two pixels outside their control; with the
  // control at the canvas edge they reach past it (ASan checks the array).
  tTestCanvas canvas(40, 30);
  SetBevelColours(*canvas);
  for (int32_t style = 0; style <= 39; ++style) {
    canvas->DrawBox(-2, -2, 41, 31, style);
    canvas->DrawBox(-30000, -30000, 30000, 30000, style);
  }
  canvas->SetClipRect({10, 10, 20, 20});
  canvas.Clear();
  canvas->DrawBox(0, 0, 39, 29, 4);
  EXPECT_EQ(canvas.At(9, 9), 0);
  EXPECT_EQ(canvas.At(10, 10), 0x4210);  // the fill, cut to the clip rectangle
  EXPECT_EQ(canvas.At(21, 21), 0);
}

TEST(GoldenBoxStylesTest, StyleDetails) {
  tTestCanvas canvas(40, 40);
  SetBevelColours(*canvas);
  canvas->DrawBox(0, 0, 9, 2, 5);  // below the minimum height of 4
  EXPECT_EQ(canvas.Count(0), 1600);
  canvas->DrawBox(0, 0, 4, 4, 38);
  EXPECT_EQ(canvas.Count(0x7FFF), 4);
  EXPECT_EQ(canvas.At(0, 0), 0x7FFF);
  EXPECT_EQ(canvas.At(2, 0), 0x7FFF);
  EXPECT_EQ(canvas.At(1, 2), 0x7FFF);
  EXPECT_EQ(canvas.At(3, 2), 0x7FFF);
  canvas.Clear();
  // Style 13 without a fill pattern: nothing at all.
  canvas->DrawBox(0, 0, 39, 39, 13);
  EXPECT_EQ(canvas.Count(0), 1600);
  // Style 28 on 30 rows: 11 gradient rows, the middle block from row 11 to
  // y2 - 4, three bottom rows; side lines in 117 down to row 11, 143 below.
  canvas->DrawBox(0, 0, 20, 29, 28);
  const uint16_t index138 = GraphicsState.ResolveColourIndex(138);
  EXPECT_EQ(canvas.At(5, 10), GraphicsState.ResolveColourIndex(137));
  EXPECT_EQ(canvas.At(5, 11), index138);
  EXPECT_EQ(canvas.At(5, 25), index138);
  EXPECT_EQ(canvas.At(5, 26), GraphicsState.ResolveColourIndex(139));
  EXPECT_EQ(canvas.At(5, 28), GraphicsState.ResolveColourIndex(141));
  EXPECT_EQ(canvas.At(0, 10), GraphicsState.ResolveColourIndex(117));
  EXPECT_EQ(canvas.At(0, 11), GraphicsState.ResolveColourIndex(143));  // the lower side starts at row u
  EXPECT_EQ(canvas.At(0, 0), GraphicsState.ResolveColourIndex(145));   // corner
}

// Style 13 tiles its pattern from the box's corner: every pixel inside the
// box, the clip and the canvas takes the pattern pixel of its place in its
// tile, on 16-bit and 8-bit canvases, whatever the box's phase against the
// clip and the canvas edges.
TEST(GoldenBoxStylesTest, PatternFillTakesEachPixelsPlaceInItsTile) {
  constexpr int32_t kPw = 5, kPh = 3;
  ReserveImageSet(31, 1, 0);
  tBitmap16 pattern;
  pattern.SetSize(PackSize(kPw, kPh));
  for (int32_t i = 0; i < kPw * kPh; ++i) pattern.GetPixels()[i] = uint16_t(0x40 + i);
  SetImage16(31, 0, pattern, 0);
  struct tCase {
    bool eightBit;
    int32_t x1, y1, x2, y2;  // the box
    tRect clip;
  };
  const tCase cases[] = {
      {false, 2, 3, 40, 20, {0, 0, 63, 31}},    // inside
      {false, -7, -4, 70, 40, {0, 0, 63, 31}},  // past every edge of the canvas
      {false, 1, 1, 60, 30, {13, 9, 14, 29}},   // a clip narrower than a period
      {false, 4, 2, 5, 2, {0, 0, 63, 31}},      // two pixels
      {true, -3, 5, 61, 31, {6, 7, 63, 31}},    // 8-bit, clipped on the left and top
      {false, 10, 10, 5, 20, {0, 0, 63, 31}},   // reversed: nothing
  };
  for (const tCase& c : cases) {
    tTestCanvas canvas(64, 32, c.eightBit);
    canvas->SelectImageSet(31);
    canvas->SetFillPattern(0);
    canvas->SetClipRect(c.clip);
    canvas->DrawBox(c.x1, c.y1, c.x2, c.y2, 13);
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        const bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2 && x >= c.clip.x1 &&
                            x <= c.clip.x2 && y >= c.clip.y1 && y <= c.clip.y2;
        const uint16_t expected = inside ? uint16_t(0x40 + (y - c.y1) % kPh * kPw + (x - c.x1) % kPw) : 0;
        ASSERT_EQ(canvas.At(x, y), expected) << "box " << c.x1 << "," << c.y1 << " at " << x << "," << y;
      }
    EXPECT_TRUE(canvas.GuardsIntact());
  }
}
