// The demo's 455 kHz page in the running emulator under Xvfb: started from
// the bundled demo configuration, the unit feeds its sonar from its own
// demo log, and the full-screen down-looking page (two pages left of the
// chart in the page carousel) fills with the 455 kHz picture, not a white
// page. The screen is kept beside the build to be looked at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chartpages/EmulatorSession.h"

namespace {

// The pane right of the data boxes and left of the depth scale, above the
// frequency caption.
constexpr int kPaneLeft = 300, kPaneTop = 40, kPaneRight = 730, kPaneBottom = 440;
constexpr int32_t kEnoughReturns = 1200;

// Returns of the down-looking picture: its palette is grey, from white (no
// return) to black; the conventional palettes are blue and green.
int32_t ImagingReturns(const std::vector<uint8_t>& screen) {
  if (screen.size() != size_t(tEmulatorSession::kWidth) * tEmulatorSession::kHeight * 3) return 0;
  int32_t n = 0;
  for (int y = kPaneTop; y <= kPaneBottom; ++y)
    for (int x = kPaneLeft; x <= kPaneRight; ++x) {
      const uint8_t* p = tEmulatorSession::Pixel(screen, x, y);
      n += p[0] < 170 && std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12;
    }
  return n;
}

// The page carousel's dark blue band along the bottom edge.
bool CarouselShown(const std::vector<uint8_t>& screen) {
  return tEmulatorSession::PixelsNear(screen, 0, 465, 799, 475, 24, 57, 140) > 4000;
}

TEST(DemoSonarPageScreenshotTest, The455kHzPageShowsTheDemoLogsDownLookingPicture) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start({{"EMU_N2K_TCP", "127.0.0.1:1"}})) << emulator.Output();
  emulator.Settle();
  emulator.Keys({"Escape", "Escape", "p", "Left", "Left", "Return"}, 600);
  // A loaded machine may take ENTER while the carousel still slides to the
  // page and let it pass: ENTER again while the carousel stays.
  for (int i = 0; i < 3 && CarouselShown(emulator.ScreenWhen(
                               [](const std::vector<uint8_t>& s) { return !CarouselShown(s); }, 10000));
       ++i)
    emulator.Keys({"Return"}, 600);
  // Over a thousand returns: the bottom line and its layers over a stretch
  // of the log (a sanitizer build on a loaded machine replays slowly).
  const std::vector<uint8_t> page = emulator.ScreenWhen(
      [](const std::vector<uint8_t>& s) { return !CarouselShown(s) && ImagingReturns(s) > kEnoughReturns; },
      150000);
  tEmulatorSession::Save(page, "demo-sonar-455-page.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(page.empty()) << "the grab failed";
  EXPECT_GT(ImagingReturns(page), kEnoughReturns) << "see demo-sonar-455-page.png";
  // Still mostly water: the picture is the log's, not a filled pane.
  const int32_t area = (kPaneRight - kPaneLeft + 1) * (kPaneBottom - kPaneTop + 1);
  EXPECT_GT(tEmulatorSession::WhitePixels(page, kPaneLeft, kPaneTop, kPaneRight, kPaneBottom), area / 3);
}

}  // namespace
