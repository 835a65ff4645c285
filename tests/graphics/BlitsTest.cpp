/*
 * Checks that wrapped, scaled, transparent and tiled pixel copies land where they should, by
 * drawing small sources whose pixel values encode their coordinates and reading the canvas back. A
 * wrong offset then shows up as a wrong number. Image tests reserve a set, store images in its
 * slots, select the set on the canvas and only then draw by number. The set functions are free
 * functions with no store object to reset, so each test that uses them takes a set number of its
 * own.
 */
#include <gtest/gtest.h>

#include <string>

#include "CanvasFixture.h"
#include "graphics/ImageStore.h"

namespace {

// A 16-bit image whose pixel (x, y) is 1000 + 10 y + x, except the given
// transparent markers.
tBitmap16 Numbered(int16_t width, int16_t height) {
  tBitmap16 bitmap;
  bitmap.SetSize(PackSize(width, height));
  // Starting at 1000 keeps the values clear of 253, 254 and 255, which the drawing calls treat
  // specially. Values stay unique only while width is at most 10, since each row adds 10.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) bitmap.GetPixels()[y * width + x] = uint16_t(1000 + 10 * y + x);
  return bitmap;
}

// Copies with one flat index, so it relies on both layouts packing their rows without padding.
tPixelBuffer Buffer(const tBitmap16& bitmap) {
  tPixelBuffer buffer(bitmap.GetSize(), 0);
  for (int32_t i = 0; i < bitmap.GetWidth() * bitmap.GetHeight(); ++i)
    buffer.Pixels16()[i] = bitmap.GetPixels()[i];
  return buffer;
}

}  // namespace

TEST(BlitsTest, SplitWrappedRectGivesOneTwoOrFourPieces) {
  tWrapPiece pieces[4];
  EXPECT_EQ(SplitWrappedRect(10, 10, 5, 5, 100, 50, pieces), 1);
  // Column -2 wraps to 98, where two columns fit before the edge at 100; the remaining 5 - 2 = 3
  // continue at column 0.
  EXPECT_EQ(SplitWrappedRect(-2, 10, 5, 5, 100, 50, pieces), 2);
  EXPECT_EQ(pieces[0].x, 98);
  EXPECT_EQ(pieces[0].width, 2);
  EXPECT_EQ(pieces[1].x, 0);
  EXPECT_EQ(pieces[1].width, 3);
  // Both axes cross an edge here, and the last piece is the corner past both: 3 x 3 at the origin.
  EXPECT_EQ(SplitWrappedRect(98, 48, 5, 5, 100, 50, pieces), 4);
  EXPECT_EQ(pieces[3].x, 0);
  EXPECT_EQ(pieces[3].y, 0);
  EXPECT_EQ(pieces[3].width, 3);
  EXPECT_EQ(pieces[3].height, 3);
  // -1000003 + 1000100 = 97, and 97 + 5 passes 100, hence two pieces.
  EXPECT_EQ(SplitWrappedRect(-1000003, 0, 5, 5, 100, 50, pieces), 2);  // far away still wraps
  EXPECT_EQ(pieces[0].x, 97);
}

TEST(BlitsTest, WrappedImageContinuesAtTheOtherEdge) {
  tTestCanvas canvas(800, 20);
  ReserveImageSet(20, 1, 0);
  tBitmap16 image = Numbered(5, 3);
  // Indices 4, 5 and 6 are image pixels (4, 0), (0, 1) and (1, 1), which the draw at (-2, 18) puts
  // at canvas (2, 18), (798, 19) and (799, 19).
  image.GetPixels()[4] = 254;  // becomes slot 0
  image.GetPixels()[5] = 253;  // becomes slot 5
  image.GetPixels()[6] = 255;  // skipped
  ASSERT_EQ(SetImage16(20, 0, image, 0), 0);
  canvas->SelectImageSet(20);
  canvas->SetColour(0, 0x7777);
  canvas->SetColour(5, 0x5555);
  canvas->DrawImageWrapped(-2, 18, 0);
  EXPECT_EQ(canvas.At(798, 18), 1000);
  EXPECT_EQ(canvas.At(799, 18), 1001);
  EXPECT_EQ(canvas.At(0, 18), 1002);
  EXPECT_EQ(canvas.At(2, 18), 0x7777);
  EXPECT_EQ(canvas.At(798, 19), 0x5555);
  // The canvas starts at 0, so 0 here means the 255 pixel was not written.
  EXPECT_EQ(canvas.At(799, 19), 0);
  EXPECT_EQ(canvas.At(798, 0), 1020);  // the third row wrapped to the top
  EXPECT_EQ(canvas.At(2, 0), 1024);
}

TEST(BlitsTest, ScaledCopyRepeatsSourcePixelsAndStaysInside) {
  tTestCanvas canvas(10, 10);
  const tPixelBuffer source = Buffer(Numbered(4, 4));
  // Rectangle corners are inclusive: 4 source pixels spread over 8, so each is repeated twice per
  // axis and destination 7 reads source 3.
  canvas->DrawBitmapScaled({0, 0, 3, 3}, {0, 0, 7, 7}, source);
  EXPECT_EQ(canvas.At(0, 0), 1000);
  EXPECT_EQ(canvas.At(1, 1), 1000);
  EXPECT_EQ(canvas.At(2, 1), 1001);
  EXPECT_EQ(canvas.At(7, 7), 1033);
  EXPECT_EQ(canvas.At(8, 8), 0);
  // Shrinking, and a destination reaching past the canvas.
  canvas.Clear();
  canvas->DrawBitmapScaled({0, 0, 3, 3}, {8, 8, 9, 9}, source);
  EXPECT_EQ(canvas.At(8, 8), 1000);
  // Going from 4 pixels to 2 takes every second one, so the second destination pixel reads source
  // (2, 2).
  EXPECT_EQ(canvas.At(9, 9), 1022);
  canvas->DrawBitmapScaled({0, 0, 3, 3}, {-20, -20, 300, 300}, source);  // ASan: stays in the array
  // Canvas pixel 0 is 20 pixels into a destination 321 wide, and 20 * 4 / 321 rounds down to
  // source pixel 0.
  EXPECT_EQ(canvas.At(0, 0), 1000);
}

TEST(BlitsTest, ImagesDrawByNumberWithHotSpotAndHalo) {
  tTestCanvas canvas(20, 20);
  ReserveImageSet(21, 2, 1);
  tBitmap16 icon;
  icon.SetSize(PackSize(3, 3));
  for (int32_t i = 0; i < 9; ++i) icon.GetPixels()[i] = 0x001F;
  ASSERT_EQ(SetImage16(21, 1, icon, PackSize(1, 1)), 0);
  SetImageAlias(21, 1, 10000);
  EXPECT_EQ(canvas->DrawImage(5, 5, 1, false, false), (tRect{}));  // no set selected
  canvas->SelectImageSet(21);
  EXPECT_EQ(canvas->DrawImage(5, 5, 20000, false, false), (tRect{}));
  EXPECT_EQ(canvas->DrawImage(5, 5, 0, false, false), (tRect{}));  // empty slot
  // All 20 x 20 pixels are still 0: the three refused draws returned an empty rectangle and wrote
  // nothing.
  EXPECT_EQ(canvas.Count(0), 400);

  canvas->SetColour(16, 0x7C00);
  // The alias 10000 reaches slot 1. Its hot spot (1, 1) is taken off (10, 10), so the icon covers
  // 9 to 11, and the returned rectangle leaves out the halo, whose colour comes from slot 16.
  EXPECT_EQ(canvas->DrawImage(10, 10, 10000, true, true), (tRect{9, 9, 11, 11}));
  EXPECT_EQ(canvas.Count(0x001F), 9);
  // The halo spreads two pixels on each axis: a 7 x 7 area less its corners.
  int32_t minX = 99, maxX = -1, minY = 99, maxY = -1;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x)
      if (canvas.At(x, y) == 0x7C00)
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
        maxY = std::max(maxY, y);
  // If no halo pixel were found, the starting values would give -1 - 99 + 1 = -99, so this also
  // fails when the halo is missing.
  EXPECT_EQ(maxX - minX + 1, 7);
  EXPECT_EQ(maxY - minY + 1, 7);
  EXPECT_EQ(canvas.At(7, 7), 0);
}

TEST(BlitsTest, ImagesSkipTheirTransparentValueAndDrawEveryOtherValue) {
  tTestCanvas canvas(12, 12);
  ReserveImageSet(22, 3, 0);
  tBitmap16 row;
  row.SetSize(PackSize(4, 1));
  const uint16_t values[4] = {100, 253, 254, 255};
  for (int32_t i = 0; i < 4; ++i) row.GetPixels()[i] = values[i];
  ASSERT_EQ(SetImage16(22, 0, row, 0), 0);
  tBitmap16 single;
  single.SetSize(PackSize(1, 1));
  single.GetPixels()[0] = 254;
  ASSERT_EQ(SetImage16(22, 1, single, 0), 0);
  tBitmap16 other;
  other.SetSize(PackSize(1, 1));
  other.GetPixels()[0] = 253;
  ASSERT_EQ(SetImage16(22, 2, other, 0), 0);
  canvas->SelectImageSet(22);
  // A background of 7 tells a skipped pixel from one drawn as 0.
  canvas->FillRect(0, 0, 11, 11, 7);
  canvas->DrawImage(0, 0, 0, false, false);
  EXPECT_EQ(canvas.At(0, 0), 100);
  // Unlike DrawImageWrapped, DrawImage paints 253 as it stands and leaves the background under
  // 254.
  EXPECT_EQ(canvas.At(1, 0), 253);
  EXPECT_EQ(canvas.At(2, 0), 7);
  EXPECT_EQ(canvas.At(3, 0), 7);
  // The halo surrounds what is drawn: nothing for an all-transparent image.
  canvas->SetColour(16, 0x7C00);
  canvas->DrawImage(5, 5, 1, false, true);
  EXPECT_EQ(canvas.Count(0x7C00), 0);
  canvas->DrawImage(5, 5, 2, false, true);
  EXPECT_EQ(canvas.At(5, 5), 253);
  // One pixel has 4 neighbours beside it, 4 diagonal ones and 4 two steps away along the axes; at
  // (5, 5) all 12 fit on the canvas.
  EXPECT_EQ(canvas.Count(0x7C00), 12);
}

TEST(BlitsTest, TransparentCopiesSubstituteWhateverTheDepths) {
  // Source row {10, 253, 254, 255} onto a destination of 7s, for each pair of
  // depths: DrawBitmap gives 253 and 254 its substitution colour, a copy
  // between canvases slot 5 and slot 0; 255 is skipped by both.
  for (bool targetEight : {false, true})
    for (bool sourceEight : {false, true}) {
      // The trace shows the target depth first: "10" is an 8-bit target with a 16-bit source.
      SCOPED_TRACE(std::to_string(targetEight) + std::to_string(sourceEight));
      tPixelBuffer bitmap;
      bitmap.SetSize(PackSize(4, 1), 0, sourceEight ? 1 : 0);
      tTestCanvas source(4, 1, sourceEight), target(6, 1, targetEight);
      // Every value and colour in this test fits in a byte, so the same expectations hold at both
      // depths.
      const uint16_t values[4] = {10, 253, 254, 255};
      for (int32_t i = 0; i < 4; ++i) {
        if (sourceEight)
          bitmap.Pixels8()[i] = uint8_t(values[i]);
        else
          bitmap.Pixels16()[i] = values[i];
        source->FillRect(i, 0, i, 0, values[i]);
      }
      target->FillRect(0, 0, 5, 0, 7);
      target->DrawBitmap(1, 0, bitmap, 0x21, true);
      EXPECT_EQ(target.Row(0, 0, 5, 0x21), "??##??");
      EXPECT_EQ(target.At(1, 0), 10);
      EXPECT_EQ(target.At(4, 0), 7);
      // Without transparency the values are copied raw, 255 included.
      target->DrawBitmap(1, 0, bitmap, 0x21, false);
      EXPECT_EQ(target.At(3, 0), 254);
      EXPECT_EQ(target.At(4, 0), 255);

      // The raw copy left 255 at column 4, so the background must be restored before a skipped
      // pixel can be recognised again.
      target->FillRect(0, 0, 5, 0, 7);
      target->SetColour(0, 0x31);
      target->SetColour(5, 0x35);
      target->CopyFromCanvas(4, 1, *source, 0, 0, 1, 0, true);
      EXPECT_EQ(target.At(1, 0), 10);
      EXPECT_EQ(target.At(2, 0), 0x35);
      EXPECT_EQ(target.At(3, 0), 0x31);
      EXPECT_EQ(target.At(4, 0), 7);
      EXPECT_TRUE(target.GuardsIntact());
    }
}

TEST(BlitsTest, CopyFromCanvasFillsWhatTheSourceLacks) {
  tTestCanvas source(4, 4), target(8, 8);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) source->FillRect(x, y, x, y, uint16_t(100 + 10 * y + x));
  target->SetColour(5, 0x0F0F);
  // Six columns starting at source column -1 read -1 to 4, of which only 0 to 3 exist; the outer
  // two take slot 5.
  target->CopyFromCanvas(6, 6, *source, -1, 1, 1, 1, false);
  EXPECT_EQ(target.Row(1, 0, 7, 0x0F0F),
            ".#????#.");  // a filled column, source columns 0..3, a filled column
  EXPECT_EQ(target.At(2, 1), 110);
  EXPECT_EQ(target.At(5, 3), 133);
  EXPECT_EQ(target.At(6, 1), 0x0F0F);
  EXPECT_EQ(target.At(3, 4), 0x0F0F);  // rows below source row 3
  target->SetClipRect({0, 0, 2, 2});
  target.Clear();
  target->CopyFromCanvas(4, 4, *source, 0, 0, 1, 1, false);
  EXPECT_EQ(target.At(2, 2), 111);
  // Without the clip rectangle this pixel would receive source (2, 2), which is 122.
  EXPECT_EQ(target.At(3, 3), 0);  // cut to the clip rectangle
}

TEST(BlitsTest, TiledCopyWrapsSourceAndDestination) {
  tTestCanvas source(4, 4), target(6, 3);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) source->FillRect(x, y, x, y, uint16_t(100 + 10 * y + x));
  // Destination columns run 5, 0, 1 and rows 2, 0, while source columns run 3, 0, 1 and rows 3, 0;
  // each side wraps at its own size.
  target->CopyFromTiled(5, 2, 3, 2, *source, 3, 3, 0);
  EXPECT_EQ(target.At(5, 2), 133);
  EXPECT_EQ(target.At(0, 2), 130);
  EXPECT_EQ(target.At(1, 2), 131);
  EXPECT_EQ(target.At(5, 0), 103);
  EXPECT_EQ(target.At(1, 0), 101);
  target.Clear();
  // Row shift 1: every second source row.
  target->CopyFromTiled(0, 0, 2, 2, *source, 0, 0, 1);
  EXPECT_EQ(target.At(0, 0), 100);
  // Destination row 1 reads source row 1 << 1 = 2, while columns are not shifted.
  EXPECT_EQ(target.At(0, 1), 120);
}
