#include <gtest/gtest.h>

#include "app/Startup.h"
#include "events/EventGenerator.h"
#include "graphics/Canvas.h"
#include "graphics/ImageStore.h"
#include "graphics/PackageGraphics.h"
#include "storage/flash/PackageFlash.h"

namespace {

// The card device's hook as the program installs it.
struct CardAccessHookTest : ::testing::Test {
  tRef<tCanvas> canvas = tRef<tCanvas>::New(PackSize(800, 480), 0, kCanvasOwnPixels, 0);
  tPackageGraphics screen{canvas};

  void SetUp() override {
    canvas->FillRect(0, 0, 799, 479, 0x1234);
    tPixelBuffer image(PackSize(1, 1), 0);
    *image.PixelAt(0) = 0x7C00;
    BuiltInImageSet().Reserve(76);
    tImageEntry entry;
    entry.Pixels = image;
    BuiltInImageSet().SetEntry(75, entry);
    tInterfaceFlash().ClearCardImageShown();
  }
  void TearDown() override { ScreenGraphics = nullptr; }
};

TEST_F(CardAccessHookTest, NeverInDemoMode) {
  ScreenGraphics = &screen;
  EventGenerator().DemoModeFlag = 1;
  ShowCardAccessUnlessDemo();
  EXPECT_EQ(tInterfaceFlash().SetCardImageShown(), 0) << "demo mode leaves the byte alone";
  EXPECT_EQ(canvas->ReadPixel(775, 447), 0x1234);
  tInterfaceFlash().ClearCardImageShown();
  EventGenerator().DemoModeFlag = 0;
  ShowCardAccessUnlessDemo();
  EXPECT_EQ(canvas->ReadPixel(775, 447), 0x7C00);
}

}  // namespace
