// A chart cursor cleared with EXIT in the running emulator under Xvfb stays
// cleared through a menu change (the chart view) and a further EXIT: its
// position box in the lower left corner does not come back. The screens are
// kept beside the build to be looked at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmulatorSession.h"

namespace cleared_cursor_screenshot_test {

// The cursor's position box: black, with three lines of white text, in the
// lower left corner, where the chart page shows nothing else.
bool CursorBoxShown(const std::vector<uint8_t>& s) {
  return tEmulatorSession::PixelsNear(s, 4, 430, 120, 470, 0, 0, 0, 30) > 2000;
}

TEST(ClearedCursorScreenshotTest, ACursorClearedWithExitStaysClearedAfterAMenuChange) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Velto-7m");
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  emulator.Keys({"Escape", "Right", "Right", "Right", "Right", "Up", "Up", "Up"}, 300);
  const std::vector<uint8_t> moved = emulator.ScreenWhen(CursorBoxShown, 20000);
  tEmulatorSession::Save(moved, "cleared-cursor-moved.png");
  emulator.Keys({"Escape"});
  const std::vector<uint8_t> cleared =
      emulator.ScreenWhen([](const auto& s) { return !CursorBoxShown(s); }, 20000);
  // The page menu's chart view line, its list, "Course up"; the menu
  // closed, and one EXIT on the page (a second would clear a cursor that
  // came back).
  emulator.Keys({"m", "Down", "Down", "Down", "Down", "Return", "Down", "Return"}, 600);
  emulator.Keys({"Escape", "Escape"}, 800);
  // Given time to come back, as it did after the page read the stored
  // cursor again.
  const std::vector<uint8_t> after = emulator.ScreenWhen(CursorBoxShown, 5000);
  tEmulatorSession::Save(after, "cleared-cursor-after-menu.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(after.empty()) << "the grab failed";
  ASSERT_TRUE(CursorBoxShown(moved)) << "no cursor; see cleared-cursor-moved.png\n" << output;
  EXPECT_FALSE(CursorBoxShown(cleared)) << "EXIT did not clear the cursor";
  EXPECT_FALSE(CursorBoxShown(after)) << "the cursor came back; see cleared-cursor-after-menu.png\n"
                                      << output;
}

}  // namespace cleared_cursor_screenshot_test
