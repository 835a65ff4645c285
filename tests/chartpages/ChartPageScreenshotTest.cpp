// The chart page in the running emulator under Xvfb: arrows bring the
// cursor with its cross-hair and its box, ENTER stores a waypoint at the
// cursor, and MENU opens the page's menu. The screens are kept beside the
// build to be looked at.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EmulatorSession.h"
#include "platform/Clock.h"

namespace {

// The cursor's cross-hair: a grey line across the whole screen at some row
// and down the whole screen at some column, which nothing else on the chart
// page at its start-up range draws; and the cursor's black position box in
// the bottom left corner.
bool CrossHairShown(const std::vector<uint8_t>& s) {
  constexpr int kGrey = 0xC6;
  int widest = 0, tallest = 0;
  for (int y = 0; y < tEmulatorSession::kHeight; ++y)
    widest = std::max(widest, int(tEmulatorSession::PixelsNear(s, 0, y, tEmulatorSession::kWidth - 1, y,
                                                               kGrey, kGrey, kGrey)));
  for (int x = 0; x < tEmulatorSession::kWidth; ++x)
    tallest = std::max(tallest, int(tEmulatorSession::PixelsNear(s, x, 0, x, tEmulatorSession::kHeight - 1,
                                                                 kGrey, kGrey, kGrey)));
  const int32_t box = tEmulatorSession::PixelsNear(s, 4, 420, 130, 476, 0, 0, 0);
  return widest > 600 && tallest > 360 && box > 127 * 57 / 2;
}

// The page's menu at the top left: its slate fill covers most of a band
// right of the menu's strip, where the chart page is white.
bool MenuShown(const std::vector<uint8_t>& s) {
  constexpr int kX1 = 40, kY1 = 40, kX2 = 340, kY2 = 260;
  return tEmulatorSession::PixelsNear(s, kX1, kY1, kX2, kY2, 0x39, 0x42, 0x52) >
         (kX2 - kX1 + 1) * (kY2 - kY1 + 1) / 2;
}

TEST(ChartPageScreenshotTest, ArrowsBringTheCursorAndMenuOpensThePagesMenu) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Velto-7m");
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  emulator.Keys({"Escape"});
  const std::vector<uint8_t> before = emulator.Screen();
  emulator.Keys({"Left", "Left", "Left", "Up", "Up"}, 200);
  const std::vector<uint8_t> cursor = emulator.ScreenWhen(CrossHairShown, 20000);
  tEmulatorSession::Save(cursor, "chart-page-cursor.png");
  emulator.Keys({"m"});
  const std::vector<uint8_t> menu = emulator.ScreenWhen(MenuShown, 20000);
  tEmulatorSession::Save(menu, "chart-page-menu.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(before.empty()) << "the grab failed";
  EXPECT_FALSE(CrossHairShown(before)) << "a cross-hair before the arrows";
  EXPECT_TRUE(CrossHairShown(cursor)) << "no cursor; see chart-page-cursor.png\n" << output;
  EXPECT_FALSE(MenuShown(cursor)) << "a menu before MENU; see chart-page-cursor.png";
  EXPECT_TRUE(MenuShown(menu)) << "no menu; see chart-page-menu.png\n" << output;
}

}  // namespace
