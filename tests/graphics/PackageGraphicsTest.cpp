/*
 * Drives tPackageGraphics, which passes drawing calls on to a canvas it is given directly or finds
 * through a resource ID. The tests check what the layer adds: colours by number, status codes,
 * calls without a canvas, the enabled switch and ownership. A resource canvas has to be created
 * and made the target before calls reach it. The built-in image set is process-wide, so its test
 * depends on nothing having filled it earlier.
 */
#include "graphics/PackageGraphics.h"

#include <gtest/gtest.h>

#include "graphics/GraphicsState.h"
#include "graphics/ImageStore.h"

namespace {
tPixelBuffer Image() {
  // 3 x 2: 1 255 254 / 4 253 6
  tPixelBuffer image(PackSize(3, 2), 0);
  const uint16_t values[6] = {1, 255, 254, 4, 253, 6};
  for (int i = 0; i < 6; ++i) image.Pixels16()[i] = values[i];
  return image;
}
}  // namespace

// The image is drawn at (1, 1) first, so its six pixels land in columns 1 to 3 of rows 1 and 2.
// With transparency on, 253 at (2, 2) leaves the background in place as well as 254 and 255.
TEST(PackageGraphicsTest, DrawBitmapCopiesClippedAndSkipsTransparentPixels) {
  tRef<tCanvas> canvas = tRef<tCanvas>::New(PackSize(6, 4), 0, 0, 0);
  ASSERT_TRUE(canvas);
  canvas->FillRect(0, 0, 5, 3, 0x0700);
  tPackageGraphics graphics(canvas);
  graphics.DrawBitmap(1, 1, Image(), true, 0);
  EXPECT_EQ(canvas->ReadPixel(1, 1), 1);
  EXPECT_EQ(canvas->ReadPixel(2, 1), 0x0700);  // 255 skipped
  EXPECT_EQ(canvas->ReadPixel(3, 1), 0x0700);  // 254 becomes 255, skipped too
  EXPECT_EQ(canvas->ReadPixel(2, 2), 0x0700);
  EXPECT_EQ(canvas->ReadPixel(3, 2), 6);

  graphics.DrawBitmap(4, 3, Image(), false, 0);  // cut to the canvas
  EXPECT_EQ(canvas->ReadPixel(4, 3), 1);
  EXPECT_EQ(canvas->ReadPixel(5, 3), 255);
  // Offset by (-2, -1), the image has just its last pixel, value 6, on the canvas.
  graphics.DrawBitmap(-2, -1, Image(), false, 0);
  EXPECT_EQ(canvas->ReadPixel(0, 0), 6);

  // A disabled canvas ignores the bitmap; had it been drawn, (0, 0) would now hold 1.
  canvas->Enabled = 0;
  graphics.DrawBitmap(0, 0, Image(), false, 0);
  EXPECT_EQ(canvas->ReadPixel(0, 0), 6);
}

// Reserving 76 entries makes 0 to 75 valid. Index 76 is refused on writing and gives an entry
// without pixels on reading. The copy points at the same pixel array as the original, so changing
// pixels through one would show in the other.
TEST(PackageGraphicsTest, BuiltInImageSetEntriesShareTheirPixels) {
  // Needs an untouched set: a test that reserved entries earlier in the same process would break
  // this line.
  EXPECT_EQ(BuiltInImageSet().EntryCount(), 0);
  BuiltInImageSet().Reserve(76);
  tImageEntry entry;
  entry.Pixels = Image();
  EXPECT_TRUE(BuiltInImageSet().SetEntry(75, entry));
  EXPECT_FALSE(BuiltInImageSet().SetEntry(76, entry));
  const tImageEntry copy = BuiltInImageSet().EntryAt(75);
  EXPECT_EQ(copy.Pixels.Pixels16(), entry.Pixels.Pixels16());
  EXPECT_EQ(copy.Transparent, 254);
  EXPECT_FALSE(BuiltInImageSet().EntryAt(76).Pixels.HasPixels());
  EXPECT_EQ(ScreenGraphics, nullptr);
}

TEST(PackageGraphicsTest, WithoutACanvasEveryCallDoesNothing) {
  tPackageGraphics graphics;
  graphics.SetColour(0, 1);
  graphics.SelectFont(3);
  EXPECT_EQ(graphics.GetFont(), 0);
  EXPECT_EQ(graphics.DrawImage(1, 1, 0), (tRect{}));
  // Starts non-zero to show that a failing size query clears its output and does not leave the
  // caller's old value.
  tShortPair size{5, 5};
  EXPECT_EQ(graphics.GetTargetSize(size), 2);
  EXPECT_EQ(size, (tShortPair{0, 0}));
  EXPECT_EQ(graphics.Present(), 0);
  graphics.DrawBox(0, 0, 10, 10, 4);
  graphics.DrawCircle(5, 5, 3, 4);
  graphics.BeginPolygon();
  graphics.PolygonLineTo(1, 1);
  graphics.FillPolygon();
  graphics.ZoomRect(0, 0, 5, 5, 1, 2, 1, 2);
  // A target without a canvas behaves the same.
  tResourceID none;
  EXPECT_EQ(graphics.SetTarget(none), 1);
  EXPECT_EQ(graphics.GetCanvas(), nullptr);
  EXPECT_EQ(graphics.GetCanvasSize(none, size), 1);
  EXPECT_EQ(size, (tShortPair{0, 0}));
}

// The enabled switch stops lines, bitmaps and zooms, while spans and boxes go through. Row 5 would
// show the image's 1 at its left end if the bitmap had been drawn.
TEST(PackageGraphicsTest, DisabledCanvasGatesOnlyTheMarkedOperations) {
  tPackageGraphics graphics;
  tResourceID id;
  int32_t mode = 0;
  ASSERT_EQ(graphics.CreateCanvas({20, 20}, 0, mode, 0, id), 0);
  ASSERT_EQ(graphics.SetTarget(id), 0);
  tShortPair size;
  EXPECT_EQ(graphics.GetTargetSize(size), 0);
  EXPECT_EQ(size, (tShortPair{20, 20}));
  tCanvas& canvas = *graphics.GetCanvas();
  canvas.FillRect(0, 0, 19, 19, 0);
  graphics.SetColourDirect(0, 15 + 256);  // taken modulo 256: white
  // Slot 5 is the fill colour that the box below uses for its inside, read back as 0x7C00.
  graphics.SetColourDirect(5, 12);
  graphics.SetCanvasEnabled(0);
  graphics.DrawLine(0, 3, 19, 3, 0, true);
  graphics.DrawBitmap(0, 5, Image(), false, 0);
  graphics.ZoomRect(0, 0, 19, 19, 1, 1, 2, 1);
  EXPECT_EQ(canvas.ReadPixel(5, 3), 0);
  EXPECT_EQ(canvas.ReadPixel(0, 5), 0);
  EXPECT_EQ(canvas.ReadPixel(0, 15), 0);
  // Spans, boxes and shapes still draw.
  graphics.DrawHorizontalSpan(0, 19, 1);
  graphics.DrawBox(0, 10, 19, 19, 0);
  EXPECT_EQ(canvas.ReadPixel(5, 1), 0x7FFF);
  EXPECT_EQ(canvas.ReadPixel(5, 15), 0x7C00);
  graphics.SetCanvasEnabled(1);
  graphics.DrawLine(0, 3, 19, 3, 0, true);  // (a line on the clip edge itself is rejected)
  EXPECT_EQ(canvas.ReadPixel(5, 3), 0x7FFF);

  // Copies from another resource's canvas, under the canvas-copy lock.
  tResourceID other;
  ASSERT_EQ(graphics.CreateCanvas({4, 4}, 0, mode, 0, other), 0);
  tPackageGraphics second;
  // A second interface is pointed at the other canvas to paint it, so the first keeps its own
  // target.
  second.SetTarget(other);
  second.GetCanvas()->FillRect(0, 0, 3, 3, 0x1111);
  // The 4 x 4 block lands on (2, 2) to (5, 5), so the pixel read next is its last corner.
  graphics.CopyFromCanvas({2, 2}, other, {0, 0}, {4, 4}, false);
  EXPECT_EQ(canvas.ReadPixel(5, 5), 0x1111);
  graphics.CopyFromCanvas({8, 8}, tResourceID(), {0, 0}, {4, 4}, false);  // no canvas: nothing
  EXPECT_EQ(canvas.ReadPixel(9, 9), 0);
  // SelectImageSet above 99 keeps the selection.
  graphics.SelectImageSet(3);
  // 100 is out of range, so set 3 stays selected.
  graphics.SelectImageSet(100);
  EXPECT_EQ(canvas.GetState().ImageSet, GetImageSet(3));
}

TEST(PackageGraphicsTest, ReleasingTheInterfaceReleasesTheCanvasThenTheTarget) {
  const int32_t before = GraphicsState.CanvasTotal;
  {
    tPackageGraphics graphics;
    tResourceID id;
    int32_t mode = 0;
    ASSERT_EQ(graphics.CreateCanvas({10, 10}, 0, mode, 0, id), 0);
    graphics.SetTarget(id);
    // Gives up the test's own ID, leaving the interface as the holder. The total stays 200 higher,
    // 10 x 10 pixels of two bytes, until the interface is destroyed at the end of the block.
    id = tResourceID();
    EXPECT_EQ(GraphicsState.CanvasTotal, before + 200);  // the interface still holds it
  }
  EXPECT_EQ(GraphicsState.CanvasTotal, before);
}

// The third corner (0, 5) turns to (-5, 0), so the filled triangle has corners (20, 20), (20, 30)
// and (15, 20) and contains (19, 22). Turning the other way would give (20, 10) and (25, 20) and
// cover (22, 19), which must stay empty.
TEST(PackageGraphicsTest, TriangleArgumentsReachTheCanvasInItsOrder) {
  tRef<tCanvas> canvas = tRef<tCanvas>::New(PackSize(40, 40), 0, 0, 0);
  canvas->FillRect(0, 0, 39, 39, 0);
  tPackageGraphics graphics(canvas);
  graphics.SetColourDirect(5, 12);
  // Angle 90, style 2 (fill only), scale 1, about (20, 20): (10, 0) turns to (0, 10).
  graphics.DrawTriangle(PackSize(0, 0), PackSize(10, 0), PackSize(0, 5), 90, 2, 1, PackSize(20, 20));
  EXPECT_EQ(canvas->ReadPixel(19, 22), 0x7C00);
  EXPECT_EQ(canvas->ReadPixel(22, 19), 0);
}
