/*
 * Follows a 16-bit frame from the caller's buffer into the screen bitmap and on to the clipboard
 * as a PNG, and checks the status lines and the emulated LCD colours. A present copies nothing
 * until CreateScreenBuffer has run, and it reports each change through the invalidate hook, which
 * the fixture counts. LcdContrast and LcdBrightness are globals that outlive a test, so the
 * emulation tests set them before they rely on them.
 */
#include "device/ScreenPresent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "device/Clipboard.h"
#include "device/DisplayEmulation.h"
#include "platform/PngImage.h"

namespace {

int Invalidations = 0;
void CountInvalidation() { ++Invalidations; }

std::vector<uint16_t> Frame(uint16_t colour) { return std::vector<uint16_t>(kFramePixelCount, colour); }

class ScreenPresentTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetScreenPresentForTest();
    // Zeroed after the reset, so a hook call made during the reset would not count.
    Invalidations = 0;
    SetScreenInvalidateHook(CountInvalidation);
  }
};

TEST_F(ScreenPresentTest, WithoutAScreenBitmapNothingIsCopied) {
  std::vector<uint16_t> frame = Frame(0x7C00);
  const uint16_t* pixels = frame.data();
  EXPECT_EQ(PresentFrame(&pixels), 0);
  // Starts as a non-null value that is never dereferenced, so the null seen below must have been
  // written by the call.
  uint16_t* out = reinterpret_cast<uint16_t*>(&out);
  EXPECT_EQ(GetFrameBufferPixels(&out), nullptr);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Invalidations, 0);
}

TEST_F(ScreenPresentTest, ScreenStartsBlackAndTakesPresentedFrames) {
  CreateScreenBuffer();
  uint16_t* screen = GetFrameBufferPixels(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen[0], 0);
  EXPECT_EQ(screen[kFramePixelCount - 1], 0);

  std::vector<uint16_t> frame = Frame(0x03E0);
  // The last pixel differs from the rest, so a copy that stops short is noticed.
  frame[kFramePixelCount - 1] = 0x001F;
  const uint16_t* pixels = frame.data();
  // Taken after the buffer was created, so only the presents below are counted.
  int before = Invalidations;
  EXPECT_NE(PresentFrame(&pixels), 0);
  EXPECT_EQ(pixels, frame.data());  // the caller's pointer stays
  EXPECT_EQ(screen[0], 0x03E0);
  EXPECT_EQ(screen[kFramePixelCount - 1], 0x001F);
  EXPECT_EQ(Invalidations, before + 1);

  // A canvas drawn straight into the screen bitmap presents without a copy.
  screen[5] = 0x1234;
  const uint16_t* own = screen;
  EXPECT_NE(PresentFrame(&own), 0);
  EXPECT_EQ(screen[5], 0x1234);
  EXPECT_EQ(Invalidations, before + 2);

  ReleaseScreenBuffer();
  EXPECT_EQ(GetFrameBufferPixels(nullptr), nullptr);
  // The frame is still valid here; the 0 comes from the released screen bitmap alone.
  EXPECT_EQ(PresentFrame(&pixels), 0);
}

TEST_F(ScreenPresentTest, StatusLinesKeepTenDistinctLinesOldestFirst) {
  char lines[kStatusLineCount][kStatusLineSize];
  ShowStatusLine("same");
  ShowStatusLine("same");
  // A line equal to the newest one is not added again.
  EXPECT_EQ(GetStatusLines(lines), 1);
  for (int i = 1; i <= 10; ++i) ShowStatusLine(("line " + std::to_string(i)).c_str());
  ASSERT_EQ(GetStatusLines(lines), 10);
  EXPECT_STREQ(lines[0], "line 1");  // "same" was the oldest and went first
  EXPECT_STREQ(lines[9], "line 10");

  std::string longText(150, 'x');
  ShowStatusLine(longText.c_str());
  GetStatusLines(lines);
  // The text of 150 characters is cut to 92 and, being the newest, stands last.
  EXPECT_EQ(std::strlen(lines[9]), 92u);
  ShowStatusLine(nullptr);
  EXPECT_EQ(GetStatusLines(lines), 10);
}

TEST(DisplayEmulationTest, ContrastAndBrightnessFollowTheController) {
  struct tCase {
    int32_t Contrast;
    int16_t Brightness;
    uint8_t In;
    uint8_t ContrastOut;
    uint8_t BrightnessOut;
  };
  // Contrast stretches the distance from 128, and 10 is neutral. At 20 the factor is 1.5: 200 lies
  // 72 above and becomes 128 + 108 = 236; at 0 it is 0.5, giving 164. 240 would reach 296 and
  // stops at 255, 16 would reach -40 and stops at 0, yet the darker 10 passes unchanged.
  // Brightness 20 adds 128 and 0 subtracts it, with the same limits, so 100 becomes 228 or 0.
  const tCase cases[] = {
      {10, 10, 200, 200, 200}, {20, 10, 200, 236, 200}, {20, 10, 10, 10, 10},
      {0, 10, 200, 164, 200},  {20, 10, 240, 255, 240}, {20, 10, 16, 0, 16},
      {10, 0, 100, 100, 0},    {10, 20, 100, 100, 228}, {10, 20, 200, 200, 255},
  };
  for (const tCase& c : cases) {
    LcdContrast = c.Contrast;
    LcdBrightness = c.Brightness;
    uint8_t v = c.In;
    ApplyLcdContrast(&v);
    EXPECT_EQ(v, c.ContrastOut) << "contrast " << c.Contrast << " of " << int(c.In);
    // Reloaded, so that the brightness works on the raw input and not on the contrast's result.
    v = c.In;
    ApplyLcdBrightness(&v);
    EXPECT_EQ(v, c.BrightnessOut) << "brightness " << c.Brightness << " of " << int(c.In);
  }
  LcdContrast = 20;
  uint8_t r = 200, g = 10, b = 128;
  // The brightness is still 20 from the last case, yet 200 gives 236 and not 255: this call
  // applies the contrast alone, to each channel separately.
  AdjustRgbForDisplay(&r, &g, &b);
  EXPECT_EQ(r, 236);
  EXPECT_EQ(g, 10);
  EXPECT_EQ(b, 128);
}

TEST(DisplayEmulationTest, GradientFillsTheLcdTableWithRoundedSteps) {
  LcdContrast = kDefaultLcdContrast;
  LcdBrightness = kDefaultLcdBrightness;
  // Both end indices belong to the gradient, so 10 to 13 makes three steps, of 85 in red. Colours
  // are 0x00RRGGBB.
  SetPaletteGradient(10, 13, 0x000000, 0x00FF0A05);
  uint8_t r, g, b;
  const uint8_t expectedRed[] = {0, 85, 170, 255};
  const uint8_t expectedGreen[] = {0, 3, 7, 10};  // 3.33 and 6.67 round to the nearest
  for (int i = 0; i < 4; ++i) {
    GetPaletteEntryRgb(10 + i, &r, &g, &b);
    EXPECT_EQ(r, expectedRed[i]);
    EXPECT_EQ(g, expectedGreen[i]);
  }
  // The pointer is read again after the brightness changes, so a rebuild must write into the same
  // table.
  const uint8_t* table = LcdColourTable();
  EXPECT_EQ(table[13 * 4 + 2], 255);  // {blue, green, red, 0}
  EXPECT_EQ(table[13 * 4 + 0], 5);

  // A range of one entry has no steps to divide by and takes the first colour.
  SetPaletteGradient(20, 20, 0x00123456, 0x00FFFFFF);
  GetPaletteEntryRgb(20, &r, &g, &b);
  EXPECT_EQ((int(r) << 16) | (int(g) << 8) | b, 0x123456);

  SetLcdBrightness(0);
  SetDisplayMode(1);
  EXPECT_EQ(LcdDisplayMode.load(), 1);
  EXPECT_EQ(table[13 * 4 + 2], 127);  // 255 - 128 through the brightness
  // Indices outside the table are refused rather than written beside it.
  SetPaletteGradient(250, 300, 0, 0x00FFFFFF);
  SetPaletteGradient(-3, 2, 0, 0x00FFFFFF);
  // The range is refused whole, not clipped: entry 0 lies three fifths of the way from -3 to 2 and
  // would have become 153.
  GetPaletteEntryRgb(0, &r, &g, &b);
  EXPECT_EQ(r, 0);
}

// The shell's thread creates the screen buffer (a rebuild of the LCD table)
// while the graphics package changes the mode and the group manager the
// brightness: the table always ends as one rebuild from the last values.
TEST(DisplayEmulationTest, RebuildsFromTwoThreadsLeaveAWholeTable) {
  LcdContrast = kDefaultLcdContrast;
  LcdBrightness = kDefaultLcdBrightness;
  SetPaletteGradient(0, 255, 0x00000000, 0x00FFFFFF);
  std::thread shell([] {
    for (int i = 0; i < 200; ++i) {
      CreateScreenBuffer();
      ReleaseScreenBuffer();
    }
  });
  for (int i = 0; i < 200; ++i) {
    SetLcdBrightness(int16_t(i % 2 ? 20 : 5));
    SetDisplayMode(uint8_t(i % 2));
    SetPaletteGradient(0, 255, i % 2 ? 0x00000000 : 0x00FFFFFF, i % 2 ? 0x00FFFFFF : 0x00000000);
  }
  // The table may be read only once the other thread can no longer rebuild it. The loop's last
  // pass, 199, is odd, which selects brightness 20 and the rising gradient.
  shell.join();
  // The last gradient runs from black to white at brightness 20.
  const uint8_t* table = LcdColourTable();
  for (int i = 0; i < 256; ++i) {
    uint8_t r, g, b;
    GetPaletteEntryRgb(i, &r, &g, &b);
    // 256 entries from 0 to 255 rise by one each, so the level equals the index.
    ASSERT_EQ(r, i);
    uint8_t expected = r;
    // Contrast goes first, as in the table; both clamp, so the other order could give different
    // values.
    ApplyLcdContrast(&expected);
    ApplyLcdBrightness(&expected);
    ASSERT_EQ(table[i * 4 + 2], expected) << i;
    ASSERT_EQ(table[i * 4 + 0], expected) << i;
  }
}

TEST(ClipboardTest, FramePngKeepsFullIntensity) {
  // Five set bits a channel must widen to 255; a plain shift by three would stop at 248.
  std::vector<uint16_t> frame = Frame(0x7FFF);
  frame[1] = 0x7C00;
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodeFramePng(frame.data(), png));
  std::vector<uint8_t> rgba;
  int w, h;
  ASSERT_TRUE(platform::DecodePngRgba(png.data(), png.size(), rgba, w, h));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(rgba[0], 255);
  // Four bytes a pixel, so byte 4 is the red of frame[1].
  EXPECT_EQ(rgba[4], 255);  // pure red
  EXPECT_EQ(rgba[5], 0);
  EXPECT_FALSE(EncodeFramePng(nullptr, png));
}

// Returns all that the command writes to its standard output, or an empty string if it can't be
// started. Blocks are appended by length, so zero bytes in a PNG survive.
std::string RunCommand(const char* command) {
  std::string out;
  FILE* pipe = popen(command, "r");
  if (!pipe) return out;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Under Xvfb (the test script's display): the Screen Copy request is served
// by the next present with the frame shown at that moment, and other programs
// read it from the CLIPBOARD as image/png.
TEST_F(ScreenPresentTest, ScreenCopyReachesTheClipboardAsPng) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip is not installed";
  CreateScreenBuffer();
  std::vector<uint16_t> shown = Frame(0x001F);  // blue
  // One red pixel at column 20 of row 10 shows a swapped red and blue or a wrong row stride.
  shown[800 * 10 + 20] = 0x7C00;
  const uint16_t* pixels = shown.data();
  PresentFrame(&pixels);
  RequestScreenCopy();
  EXPECT_TRUE(ScreenCopyPending());
  std::vector<uint16_t> next = Frame(0x03E0);  // green
  pixels = next.data();
  PresentFrame(&pixels);
  EXPECT_FALSE(ScreenCopyPending());

  // The selection's owner hands over the data on request, while this thread is blocked on the
  // pipe, so the request must be answered elsewhere. The timeout ends a wait that gets no answer.
  std::string targets = RunCommand("timeout 10 xclip -selection clipboard -t TARGETS -o 2>/dev/null");
  EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
  std::string png = RunCommand("timeout 10 xclip -selection clipboard -t image/png -o 2>/dev/null");
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::DecodePngRgba(reinterpret_cast<const uint8_t*>(png.data()), png.size(), rgba, w, h))
      << "read " << png.size() << " bytes";
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 480);
  const uint8_t* p = &rgba[0];
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[2], 255);  // the blue frame, not the green one presented after
  p = &rgba[(size_t(800) * 10 + 20) * 4];
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[2], 0);
}

}  // namespace
