// Find in the running emulator under Xvfb, at the range the chart page
// starts with (300 mi, where the demo chart draws nothing): the demo's tide
// and current stations near the vessel are listed all the same. The unit
// has no fix: the page says so over itself when it opens, and not again
// when it is left.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chartpages/EmulatorSession.h"
#include "chartpages/ScreenText.h"

namespace find_screenshot_test {

// Pixels of the screen's rectangle for which bright() holds.
template <class tTest>
int32_t CountPixels(const std::vector<uint8_t>& screen, int x0, int y0, int x1, int y1, tTest bright) {
  if (screen.size() != size_t(800 * 480 * 3)) return -1;
  int32_t n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &screen[(size_t(y) * 800 + size_t(x)) * 3];
      n += bright(p[0], p[1], p[2]) ? 1 : 0;
    }
  return n;
}

bool White(uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g > 200 && b > 200; }
bool Selection(uint8_t r, uint8_t g, uint8_t b) { return r < 60 && g > 70 && g < 140 && b > 200; }

TEST(FindScreenshotTest, FindListsTheStationsAtTheStartUpRange) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  fonttest::UseDemoFonts();
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start()) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  // The notice away, MENU, the second line ("Find..."): the tide station is
  // listed; then the category "Tides and currents" from the page's own menu
  // (its third line once a station is listed).
  // Each key waits for the screen the one before opens: on a loaded machine
  // the Find page may open seconds after its ENTER, and keys sent before
  // that reach the chart page (its menu's third line measures).
  const auto chartMenu = [](const std::vector<uint8_t>& s) {
    return tEmulatorSession::PixelsNear(s, 40, 6, 200, 28, 0x00, 0x63, 0xF7) > 1500;
  };
  const auto findPage = [](const std::vector<uint8_t>& s) {
    return tEmulatorSession::PixelsNear(s, 200, 4, 790, 20, 0x52, 0x5A, 0x73) > 5000 &&
           tEmulatorSession::PixelsNear(s, 10, 120, 790, 470, 0, 0, 0) > 200000;
  };
  emulator.Keys({"Escape", "m"}, 1000);
  ASSERT_TRUE(chartMenu(emulator.ScreenWhen(chartMenu, 20000))) << "no chart menu";
  emulator.Keys({"Down", "Return"}, 1000);
  ASSERT_TRUE(findPage(emulator.ScreenWhen(findPage, 30000))) << "no Find page";
  // No vessel position: said over the page, and OK leaves the page.
  const screentext::tTextInk notAvailable =
      screentext::InkOfText(screentext::kMenuFont, "The data is not available.");
  const std::vector<uint8_t> told = screentext::ScreenWithText(emulator, notAvailable);
  tEmulatorSession::Save(told, "find-no-position.png");
  ASSERT_TRUE(screentext::ScreenShows(told, notAvailable))
      << "no notice over the Find page; see find-no-position.png";
  emulator.Keys({"Return"}, 0);
  ASSERT_FALSE(screentext::ScreenShows(screentext::ScreenWithoutText(emulator, notAvailable), notAvailable));
  ASSERT_TRUE(findPage(emulator.ScreenWhen(findPage, 30000))) << "the Find page went with the notice";
  emulator.Keys({"m"}, 1200);
  emulator.Keys({"Down", "Down", "Return"}, 1200);
  emulator.Keys({"Down", "Down", "Return"}, 600);
  // The first row selected, the second in white on black below it.
  const auto listed = [](const std::vector<uint8_t>& s) {
    return CountPixels(s, 5, 64, 400, 80, Selection) > 2000 && CountPixels(s, 5, 84, 400, 102, White) > 100;
  };
  const std::vector<uint8_t> found = emulator.ScreenWhen(listed, 20000);
  tEmulatorSession::Save(found, "find-start-up-range.png");
  // EXIT leaves for the chart, and nothing is said on the way.
  emulator.Keys({"Escape"}, 0);
  emulator.ScreenWhen([&](const std::vector<uint8_t>& s) { return !findPage(s); }, 30000);
  const std::vector<uint8_t> left = emulator.ScreenAtRest();
  tEmulatorSession::Save(left, "find-left.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(found.empty()) << "the grab failed";
  EXPECT_TRUE(listed(found)) << "no two stations; see find-start-up-range.png";
  EXPECT_FALSE(findPage(left)) << "EXIT did not leave the page; see find-left.png";
  EXPECT_FALSE(screentext::ScreenShows(left, notAvailable)) << "a notice after EXIT; see find-left.png";
}

}  // namespace find_screenshot_test
