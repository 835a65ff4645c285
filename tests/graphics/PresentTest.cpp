/*
 * Checks how canvas pixels reach the screen buffer, either copied by Present or drawn there
 * directly by a frame-buffer canvas. CreateScreenBuffer has to run before either route works, and
 * each test releases the buffer at its end.
 */
#include <gtest/gtest.h>

#include "device/ScreenPresent.h"
#include "graphics/Canvas.h"

namespace {
uint16_t ScreenPixel(int32_t x, int32_t y) {
  uint16_t value = 0;
  struct tRead {
    int32_t index;
    uint16_t* out;
  } read{x + y * FrameWidth, &value};
  // The callback captures nothing, so the index and the place for the result travel through the
  // context pointer.
  UseScreenPixels(
      [](const uint16_t* pixels, void* context) {
        auto* r = static_cast<tRead*>(context);
        *r->out = pixels[r->index];
      },
      &read);
  return value;
}
}  // namespace

TEST(PresentTest, ScreenCanvasReachesTheShellsScreen) {
  CreateScreenBuffer();
  tCanvas screen(PackSize(800, 480), 0, 0, 0);
  screen.FillRect(0, 0, 799, 479, 0x1234);
  // Marks the last pixel, so a copy that stops short of the final row or column fails.
  screen.FillRect(799, 479, 799, 479, 0x4321);
  screen.Present();
  EXPECT_EQ(ScreenPixel(0, 0), 0x1234);
  EXPECT_EQ(ScreenPixel(799, 479), 0x4321);
  ReleaseScreenBuffer();
}

TEST(PresentTest, CanvasSmallerThanTheScreenIsNotPresented) {
  CreateScreenBuffer();
  tCanvas small(PackSize(100, 100), 0, 0, 0);
  small.FillRect(0, 0, 99, 99, 0x1234);
  small.Present();  // the shell would read a whole screen from it
  EXPECT_EQ(ScreenPixel(0, 0), 0);
  ReleaseScreenBuffer();
}

// This canvas needs an existing screen buffer and must fit in it: 801 columns is one too many. Its
// accounted size is 0, and a pixel drawn shows on the screen without a call to Present.
TEST(PresentTest, FrameBufferCanvasDrawsStraightIntoTheScreen) {
  {
    tCanvas none(PackSize(800, 480), 0, kCanvasFrameBuffer, 0);
    EXPECT_TRUE(none.IsUnusable());  // no screen bitmap yet
  }
  CreateScreenBuffer();
  tCanvas direct(PackSize(800, 480), 0, kCanvasFrameBuffer, 0);
  ASSERT_FALSE(direct.IsUnusable());
  EXPECT_EQ(direct.GetAccountedSize(), 0);
  direct.SetColour(0, 0x0F0F);
  direct.PutPixel(10, 20);
  EXPECT_EQ(ScreenPixel(10, 20), 0x0F0F);
  tCanvas tooBig(PackSize(801, 480), 0, kCanvasFrameBuffer, 0);
  EXPECT_TRUE(tooBig.IsUnusable());
  ReleaseScreenBuffer();
}
