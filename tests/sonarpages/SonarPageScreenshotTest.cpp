// The sonar page in the running emulator under Xvfb, with a GPS receiver
// feeding a fix and the sonar module's recording of our own scene on the
// card: PAGES to the sonar page, which scrolls; LEFT freezes the chart
// under a cursor; ENTER opens the waypoint editor there, whose OK (a
// second ENTER) stores the waypoint, which the page marks; ZOOM IN
// doubles the picture; MENU opens the sonar menu, whose second line opens
// the adjustment window, where the sensitivity and the contrast recolour
// the chart at once. The screens are kept beside the build to be looked
// at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "SonarStreamWriter.h"
#include "TreePaths.h"
#include "chartpages/EmulatorSession.h"
#include "chartpages/NmeaFeed.h"
#include "kernel/PtyPair.h"
#include "platform/Clock.h"

namespace {

// The pings come from the module's replay at its own pace, and a sanitizer
// build draws too few columns in the test's time for the picture checks of
// the cursor and the zoom: the optimised build alone runs this test.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

// Pixels that differ between two grabs inside the rectangle.
int32_t ChangedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0 = 0, int y0 = 0,
                      int x1 = tEmulatorSession::kWidth, int y1 = tEmulatorSession::kHeight) {
  if (a.size() != b.size() || a.empty()) return -1;
  int32_t n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const size_t i = (size_t(y) * tEmulatorSession::kWidth + x) * 3;
      n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    }
  return n;
}

// Waypoint marks on the chart carry a red flag; the chart's palette has no
// red.
int32_t MarkPixels(const std::vector<uint8_t>& screen) {
  int32_t n = 0;
  for (size_t i = 0; i + 2 < screen.size(); i += 3)
    n += screen[i] > 200 && screen[i + 1] < 60 && screen[i + 2] < 60;
  return n;
}

// Taps that bring the cursor from half the pane (394 columns back) to 28.
constexpr int kCursorSteps = 366;

// The chart right of and below the data boxes in the top left corner.
int32_t ChartChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return ChangedPixels(a, b, 300, 220, 795, 475);
}

// Whether the chart, which fills from the right edge as pings come, has
// reached the column this many pixels back: the sonar's colours there, which
// the white page behind the chart does not have.
bool ChartReaches(const std::vector<uint8_t>& screen, int back) {
  const int x = 795 - back;
  for (int y = 250; y < 470; ++y) {
    const size_t i = (size_t(y) * tEmulatorSession::kWidth + x) * 3;
    if (i + 2 < screen.size() && screen[i + 2] > screen[i] + 40) return true;
  }
  return false;
}

TEST(SonarPageScreenshotTest, TheSonarPageScrollsFreezesUnderTheCursorStoresAWaypointAndZooms) {
  if (kSanitizedBuild) GTEST_SKIP() << "too few pings in a sanitizer build for the picture checks";
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tPtyPair receiver;
  ASSERT_FALSE(receiver.path.empty());
  tEmulatorSession emulator("Quillonex7");
  // The demo configuration with the module's recording on the card.
  const std::filesystem::path demo = emulator.Folder() / "demo";
  std::filesystem::copy(FwSourceDir() + "/data/demo", demo, std::filesystem::copy_options::recursive);
  ASSERT_TRUE(WriteSonarFile((demo / "card" / "data_sonar2.bin").string(), WriteSonarStream(tSonarScene())));
  emulator.RunIn(demo);
  ASSERT_TRUE(emulator.Start({{"EMU_COM2", receiver.path}, {"EMU_N2K_TCP", "127.0.0.1:1"}}))
      << emulator.Output();
  nmeafeed::tReceiver feeding(receiver);
  emulator.WaitForOutput("GPS fix found", 90000);
  emulator.Settle();
  // PAGES; one page to the left of the chart is the full sonar page.
  emulator.Keys({"Escape", "Escape", "p", "Left", "Return"}, 600);
  // The waypoint below goes 28 columns back: wait until the chart reaches
  // well past them (a sanitizer build on a loaded machine pings slowly).
  const std::vector<uint8_t> page =
      emulator.ScreenWhen([](const std::vector<uint8_t>& s) { return ChartReaches(s, 48); }, 120000);
  tEmulatorSession::Save(page, "sonar-page.png");
  const std::vector<uint8_t> scrolled =
      emulator.ScreenWhen([&](const std::vector<uint8_t>& s) { return ChartChanges(page, s) > 500; }, 20000);

  // ENTER without the cursor: the editor of a waypoint at the vessel at
  // the bottom of the screen, nothing marked yet; its OK stores the
  // waypoint, marked on the newest column.
  emulator.Keys({"Return"}, 1000);
  const std::vector<uint8_t> editing = emulator.Screen();
  tEmulatorSession::Save(editing, "sonar-page-waypoint-editor.png");
  emulator.Keys({"Return"}, 1000);
  const std::vector<uint8_t> marked = emulator.Screen();
  tEmulatorSession::Save(marked, "sonar-page-waypoint.png");

  emulator.Keys({"Left"});
  const std::vector<uint8_t> cursor = emulator.Screen();
  SleepMilliseconds(1500);
  const std::vector<uint8_t> stillCursor = emulator.Screen();
  tEmulatorSession::Save(stillCursor, "sonar-page-cursor.png");

  // The cursor starts half a pane back; RIGHT brings it near the newest
  // columns, where the chart has positions, and ENTER marks a waypoint
  // under it.
  std::string rights = "xdotool key --delay 15";
  for (int i = 0; i < kCursorSteps; ++i) rights += " Right";
  ASSERT_EQ(std::system(rights.c_str()), 0);
  // A loaded machine takes the taps late: wait until the cursor stops.
  std::vector<uint8_t> moved = emulator.Screen();
  for (const uint32_t start = MonotonicMilliseconds(); MonotonicMilliseconds() - start < 30000;) {
    SleepMilliseconds(500);
    std::vector<uint8_t> next = emulator.Screen();
    const bool still = ChartChanges(moved, next) == 0;
    moved = std::move(next);
    if (still) break;
  }
  emulator.Keys({"Return"}, 1000);
  const std::vector<uint8_t> cursorEditing = emulator.Screen();
  emulator.Keys({"Return"}, 1000);
  // The editor closes and the new mark is drawn on the next frame.
  const std::vector<uint8_t> cursorMarked = emulator.ScreenWhen(
      [&](const std::vector<uint8_t>& s) {
        return ChangedPixels(cursorEditing, s, 240, 330, 560, 475) > 5000 &&
               ChangedPixels(moved, s, 600, 222, 735, 380) > 20;
      },
      10000);
  tEmulatorSession::Save(cursorMarked, "sonar-page-cursor-waypoint.png");

  emulator.Keys({"Escape", "z"}, 1000);
  const std::vector<uint8_t> zoomed = emulator.Screen();
  tEmulatorSession::Save(zoomed, "sonar-page-zoom.png");

  emulator.Keys({"m"}, 1000);
  const std::vector<uint8_t> menu = emulator.Screen();
  tEmulatorSession::Save(menu, "sonar-page-menu.png");

  // The adjustment window over a chart frozen under the cursor: the
  // sensitivity up, then the contrast; the chart beside the window takes
  // the new colours at once.
  emulator.Keys({"Escape", "Left"}, 1000);
  // In cursor mode the menu's first line goes back to the live view.
  emulator.Keys({"m", "Down", "Down", "Return"}, 800);
  SleepMilliseconds(1000);
  const std::vector<uint8_t> adjust = emulator.Screen();
  tEmulatorSession::Save(adjust, "sonar-adjust.png");
  std::string raise = "xdotool key --delay 40";
  for (int i = 0; i < 25; ++i) raise += " Right";
  raise += " Down";
  for (int i = 0; i < 15; ++i) raise += " Right";
  ASSERT_EQ(std::system(raise.c_str()), 0);
  SleepMilliseconds(1500);
  const std::vector<uint8_t> adjusted = emulator.Screen();
  tEmulatorSession::Save(adjusted, "sonar-adjusted.png");

  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(page.empty()) << "the grab failed";
  EXPECT_NE(output.find("page 3/0 opened"), std::string::npos) << output;
  EXPECT_GT(ChartChanges(page, scrolled), 500) << "the chart does not scroll; see sonar-page.png";
  EXPECT_EQ(MarkPixels(scrolled), 0);
  // The editor stands over the bottom middle of the page (x 235..564) and
  // stores nothing until OK.
  EXPECT_GT(ChangedPixels(scrolled, editing, 240, 330, 560, 475), 5000)
      << "no waypoint editor; see sonar-page-waypoint-editor.png";
  EXPECT_EQ(MarkPixels(editing), 0) << "marked before OK; see sonar-page-waypoint-editor.png";
  EXPECT_GT(MarkPixels(marked), 20) << "no waypoint mark; see sonar-page-waypoint.png";
  EXPECT_GT(ChangedPixels(cursorEditing, cursorMarked, 240, 330, 560, 475), 5000)
      << "the editor under the cursor did not open or close; see sonar-page-cursor-waypoint.png";
  EXPECT_GT(ChangedPixels(scrolled, cursor), 500) << "no cursor; see sonar-page-cursor.png";
  // Above the scroll bar, whose thumb follows the history as it grows.
  EXPECT_EQ(ChangedPixels(cursor, stillCursor, 300, 220, 795, 450), 0) << "the chart moves under the cursor";
  // The new mark's flag sits under the cursor's depth box at the right edge;
  // its number shows left of it, above the cursor's position box.
  EXPECT_GT(ChangedPixels(moved, cursorMarked, 600, 222, 735, 380), 20)
      << "no mark under the cursor; see sonar-page-cursor-waypoint.png";
  EXPECT_GT(ChartChanges(cursorMarked, zoomed), 2000) << "no zoom; see sonar-page-zoom.png";
  EXPECT_GT(ChangedPixels(zoomed, menu), 2000) << "no menu; see sonar-page-menu.png";
  // Right of the window, where the newest columns stand, left of the scale.
  EXPECT_GT(ChangedPixels(adjust, adjusted, 600, 40, 750, 440), 500)
      << "the chart keeps its colours; see sonar-adjust.png and sonar-adjusted.png";
}

}  // namespace
