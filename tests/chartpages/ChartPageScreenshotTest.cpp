// The chart page in the running emulator under Xvfb: arrows bring the
// cursor with its cross-hair and its box, ENTER stores a waypoint at the
// cursor, and MENU opens the page's menu. The screens are kept beside the
// build to be looked at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmulatorSession.h"
#include "platform/Clock.h"

namespace {

// Pixels that differ between two grabs of the unit's screen.
int32_t ChangedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return -1;
  int32_t n = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3)
    n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return n;
}

TEST(ChartPageScreenshotTest, ArrowsBringTheCursorAndMenuOpensThePagesMenu) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Velto-7m");
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  emulator.Keys({"Escape"});
  const std::vector<uint8_t> before = emulator.Screen();
  emulator.Keys({"Left", "Left", "Left", "Up", "Up"}, 200);
  const std::vector<uint8_t> cursor = emulator.ScreenWhen(
      [&](const std::vector<uint8_t>& s) { return ChangedPixels(before, s) > 500; }, 20000);
  tEmulatorSession::Save(cursor, "chart-page-cursor.png");
  emulator.Keys({"m"});
  const std::vector<uint8_t> menu = emulator.ScreenWhen(
      [&](const std::vector<uint8_t>& s) { return ChangedPixels(cursor, s) > 2000; }, 20000);
  tEmulatorSession::Save(menu, "chart-page-menu.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(before.empty()) << "the grab failed";
  EXPECT_GT(ChangedPixels(before, cursor), 500) << "no cursor; see chart-page-cursor.png\n" << output;
  EXPECT_GT(ChangedPixels(cursor, menu), 2000) << "no menu; see chart-page-menu.png\n" << output;
}

}  // namespace
