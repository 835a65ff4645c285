// The start-up test card in the skin window on a real X display (the test
// script runs the tests under Xvfb; without a display the test skips).

#include <gtest/gtest.h>

#include "device/ScreenPresent.h"
#include "graphics/PackageGraphics.h"
#include "graphics/SkinScreenshot.h"
#include "graphics/TestCard.h"

// The video library opens the session bus at start; the bus library keeps a
// read buffer of its own to the end of the process, which is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

TEST(TestCardScreenshotTest, ComposedFrameShowsInTheSkinScreen) {
  tSkinScreenshot shot;
  if (const std::string why = shot.Open("testcard"); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(PresentGraphicsTestCard());
  ASSERT_NE(TestCardGraphics(), nullptr);
  const tCanvas* canvas = TestCardGraphics()->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  ASSERT_TRUE(shot.Capture());
  // The red disc at the centre, the ring segments around it and the panels:
  // every sampled pixel of the screen shows what the canvas holds.
  EXPECT_EQ(shot.ScreenPixel(400, 240), 0xFF0000u);
  EXPECT_EQ(shot.CountDiffering(*canvas, 5, 7), 0);
}
