#include "graphics/CardAccessImage.h"

#include <gtest/gtest.h>

#include "graphics/CardAccessScreen.h"
#include "storage/flash/PackageFlash.h"

namespace {

struct CardAccessImageTest : tCardAccessScreen {};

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
