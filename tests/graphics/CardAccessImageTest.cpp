#include "graphics/CardAccessImage.h"

#include <gtest/gtest.h>

#include "graphics/Canvas.h"
#include "graphics/ImageStore.h"
#include "graphics/PackageGraphics.h"
#include "storage/flash/PackageFlash.h"

namespace {

struct CardAccessImageTest : ::testing::Test {
  tRef<tCanvas> canvas = tRef<tCanvas>::New(PackSize(800, 480), 0, kCanvasOwnPixels, 0);
  tPackageGraphics screen{canvas};

  void SetUp() override {
    canvas->FillRect(0, 0, 799, 479, 0x1234);
    tPixelBuffer image(PackSize(2, 1), 0);
    *image.PixelAt(0) = 0x7C00;
    *image.PixelAt(1) = 255;  // transparent
    BuiltInImageSet().Reserve(76);
    tImageEntry entry;
    entry.Pixels = image;
    BuiltInImageSet().SetEntry(75, entry);
    tInterfaceFlash().ClearCardImageShown();
  }
  void TearDown() override { ScreenGraphics = nullptr; }
};

TEST_F(CardAccessImageTest, DrawnOncePerComposedScreen) {
  // No screen yet: nothing drawn, but the attempt counts.
  ShowCardAccessImage();
  EXPECT_EQ(tInterfaceFlash().SetCardImageShown(), 1);

  ScreenGraphics = &screen;
  ShowCardAccessImage();
  EXPECT_EQ(canvas->ReadPixel(775, 447), 0x1234) << "once per composed screen";

  tInterfaceFlash().ClearCardImageShown();  // the group manager composed the screen
  ShowCardAccessImage();
  EXPECT_EQ(canvas->ReadPixel(775, 447), 0x7C00);
  EXPECT_EQ(canvas->ReadPixel(776, 447), 0x1234) << "255 is transparent";
  EXPECT_EQ(tInterfaceFlash().SetCardImageShown(), 1);
}

}  // namespace
