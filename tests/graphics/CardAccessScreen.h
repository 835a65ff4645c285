#pragma once
// The screen the card-access symbol tests draw on: an 800 x 480 canvas in
// one known colour, the symbol as image 75 of the built-in set (a red pixel
// and a transparent one beside it), and the card byte cleared. The test
// sets ScreenGraphics itself; the fixture clears it afterwards.

#include <gtest/gtest.h>

#include "graphics/Canvas.h"
#include "graphics/ImageStore.h"
#include "graphics/PackageGraphics.h"
#include "storage/flash/PackageFlash.h"

struct tCardAccessScreen : ::testing::Test {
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
