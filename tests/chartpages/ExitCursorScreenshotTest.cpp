// A highway exit of the demo chart under the cursor of the running
// emulator under Xvfb: zoomed in to the approach, the cursor moved onto the
// exit north-east of the harbour tap by tap (each release starts a search and
// cancels the one before), the exit box comes up beside it. The screen is
// kept beside the build to be looked at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmulatorSession.h"

namespace exit_cursor_screenshot_test {

// From the start-up scale to the approach's closer ranges (8 mi, where the
// exits are drawn), and from the boat to the exit on the shore road, a
// pixel a tap.
constexpr int kZoomSteps = 17, kRightTaps = 221, kUpTaps = 125;

std::string Taps(const char* key, int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += std::string(i ? " " : "") + key;
  return keys;
}

TEST(ExitCursorScreenshotTest, TheExitUnderTheCursorShowsItsBox) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Velto-7m");
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  emulator.Keys({"Escape"});
  const int32_t steps = emulator.KeyStepByStep("KP_Add", kZoomSteps);
  ASSERT_EQ(steps, kZoomSteps) << "a zoom step left the screen as it was";
  emulator.Keys({Taps("Right", kRightTaps), Taps("Up", kUpTaps)}, 300);
  // The search under the cursor runs on each release and the exit's data
  // follow: the box comes up below and right of the cursor (at 621, 115)
  // once the last search has answered, for some seconds. Its black fill
  // covers most of a band there that the chart alone leaves light.
  constexpr int kCursorX = 400 + kRightTaps, kCursorY = 240 - kUpTaps;
  constexpr int kBandX1 = kCursorX + 20, kBandY1 = kCursorY + 18, kBandX2 = kCursorX + 135,
                kBandY2 = kCursorY + 58;
  constexpr int32_t kBand = (kBandX2 - kBandX1 + 1) * (kBandY2 - kBandY1 + 1);
  auto boxShown = [&](const std::vector<uint8_t>& s) {
    return tEmulatorSession::PixelsNear(s, kBandX1, kBandY1, kBandX2, kBandY2, 0, 0, 0, 15) > kBand / 2;
  };
  const std::vector<uint8_t> shown = emulator.ScreenAfterNudges(boxShown, "Left", "Right");
  tEmulatorSession::Save(shown, "chart-page-exit-cursor.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(shown.empty()) << "the grab failed";
  EXPECT_TRUE(boxShown(shown)) << "no exit box; see chart-page-exit-cursor.png\n" << output;
}

}  // namespace exit_cursor_screenshot_test
