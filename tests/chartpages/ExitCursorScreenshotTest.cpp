// A highway exit of the demo chart under the cursor of the running
// emulator under Xvfb: zoomed in to the approach, the cursor moved onto the
// exit north-east of the harbour, the exit box comes up beside it. The
// screen is kept beside the build to be looked at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmulatorSession.h"
#include "platform/Clock.h"

namespace exit_cursor_screenshot_test {

int32_t ChangedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return -1;
  int32_t n = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3)
    n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return n;
}

// From the start-up scale to the approach's, and from the boat to the
// exit on the shore road.
constexpr int kZoomSteps = 15, kRightTaps = 65, kUpTaps = 68;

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
  for (int i = 0; i < kZoomSteps; ++i) emulator.Keys({"KP_Add"}, 350);
  SleepMilliseconds(3000);
  emulator.Keys({Taps("Right", kRightTaps), Taps("Up", kUpTaps)}, 300);
  const std::vector<uint8_t> moved = emulator.Screen();
  // The search under the cursor runs on the release and the exit's data
  // follow: the box comes up a moment later.
  const std::vector<uint8_t> shown = emulator.ScreenWhen(
      [&](const std::vector<uint8_t>& s) { return ChangedPixels(moved, s) > 400; }, 20000);
  tEmulatorSession::Save(shown, "chart-page-exit-cursor.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(moved.empty()) << "the grab failed";
  EXPECT_GT(ChangedPixels(moved, shown), 400) << "no exit box; see chart-page-exit-cursor.png\n" << output;
}

}  // namespace exit_cursor_screenshot_test
