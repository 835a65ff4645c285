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

#include <cmath>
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

// The waypoint editor's frame over the bottom middle: its symbol box shows
// the new point's red flag.
constexpr int kEditorLeft = 235, kEditorTop = 315, kEditorRight = 565;

// Waypoint marks on the chart carry a red flag; the chart's palette has no
// red. Left out: the waypoint editor's frame, whose symbol box shows one.
int32_t MarkPixels(const std::vector<uint8_t>& screen) {
  int32_t n = 0;
  for (size_t i = 0; i + 2 < screen.size(); i += 3) {
    const int x = int(i / 3 % tEmulatorSession::kWidth), y = int(i / 3 / tEmulatorSession::kWidth);
    if (x >= kEditorLeft && x <= kEditorRight && y >= kEditorTop) continue;
    n += screen[i] > 200 && screen[i + 1] < 60 && screen[i + 2] < 60;
  }
  return n;
}

// Taps that bring the cursor from half the pane (394 columns back) to 28:
// its line moves from column 399 to 765.
constexpr int kCursorSteps = 366;
constexpr int kCursorEndColumn = 765;

// The chart right of and below the data boxes in the top left corner.
int32_t ChartChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return tEmulatorSession::ChangedPixels(a, b, 300, 220, 795, 475);
}

// The depth readout of the data box in the top left corner, which each
// ping may change.
int32_t DepthChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return tEmulatorSession::ChangedPixels(a, b, 40, 25, 280, 105);
}

// The box at the right edge with the depth at the cursor's row.
std::vector<uint8_t> CursorDepth(const std::vector<uint8_t>& screen) {
  return tEmulatorSession::Region(screen, 730, 220, 797, 258);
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

// The title bars of the waypoint editor (over the bottom middle) and of
// the adjustment window (over the middle).
bool EditorShown(const std::vector<uint8_t>& s) {
  return tEmulatorSession::PixelsNear(s, 240, 318, 560, 330, 82, 90, 115) > 2000;
}
bool AdjustmentShown(const std::vector<uint8_t>& s) {
  return tEmulatorSession::PixelsNear(s, 225, 154, 575, 168, 82, 90, 115) > 3000;
}

// The sonar menu's fill in the top left corner.
bool MenuShown(const std::vector<uint8_t>& s) {
  return tEmulatorSession::PixelsNear(s, 40, 40, 340, 260, 57, 66, 82) > 30000;
}

// The cursor's scroll bar along the bottom edge, black or its blue thumb,
// where the page without the cursor is white.
bool ScrollBarShown(const std::vector<uint8_t>& s) {
  constexpr int x1 = 10, y1 = 459, x2 = 330, y2 = 465;
  const int32_t area = (x2 - x1 + 1) * (y2 - y1 + 1);
  return s.size() == size_t(tEmulatorSession::kWidth) * tEmulatorSession::kHeight * 3 &&
         area - tEmulatorSession::WhitePixels(s, x1, y1, x2, y2) > area * 85 / 100;
}

// The cursor's black line down the chart at this column.
bool CursorLineAt(const std::vector<uint8_t>& s, int x) {
  if (s.size() != size_t(tEmulatorSession::kWidth) * tEmulatorSession::kHeight * 3) return false;
  int32_t black = 0;
  for (int y = 260; y < 440; ++y) {
    const uint8_t* p = tEmulatorSession::Pixel(s, x, y);
    black += p[0] < 60 && p[1] < 60 && p[2] < 60;
  }
  return black > 100;
}

// Where the menu ends: its left strip, separators, border and highlight run down from
// the top; the chart below is another colour.
int MenuBottom(const std::vector<uint8_t>& s) {
  if (s.size() != size_t(tEmulatorSession::kWidth) * tEmulatorSession::kHeight * 3) return 0;
  constexpr uint8_t kMenuColours[][3] = {{99, 107, 132}, {107, 107, 123}, {140, 148, 165}, {0, 99, 247}};
  for (int y = 40; y < tEmulatorSession::kHeight; ++y) {
    const uint8_t* p = tEmulatorSession::Pixel(s, 15, y);
    bool menu = false;
    for (const auto& c : kMenuColours)
      menu |= std::abs(p[0] - c[0]) < 20 && std::abs(p[1] - c[1]) < 20 && std::abs(p[2] - c[2]) < 20;
    if (!menu) return y;
  }
  return tEmulatorSession::kHeight;
}

// The cursor within a few columns of x: taps that a loaded machine takes
// late repeat, and the cursor stops at the newest column just right of it.
bool CursorLineNear(const std::vector<uint8_t>& s, int x) {
  for (int dx = -6; dx <= 6; ++dx)
    if (CursorLineAt(s, x + dx)) return true;
  return false;
}

// The "2X zoom" label in the bottom left corner, without the scroll bar
// there.
bool ZoomLabelShown(const std::vector<uint8_t>& s) {
  return tEmulatorSession::PixelsNear(s, 10, 450, 110, 472, 0, 0, 0, 30) > 200 && !ScrollBarShown(s);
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
  // Each step below waits for the screen the step before brings: a loaded
  // machine draws it seconds late, and a grab or a key sent on a clock
  // finds the screen before it.
  constexpr uint32_t kDeadline = tEmulatorSession::kAnswerDeadlineMs;
  const auto when = [&](auto accept) { return emulator.ScreenWhen(accept, kDeadline); };
  // PAGES; one page to the left of the chart is the full sonar page.
  emulator.Keys({"Escape", "Escape", "p", "Left", "Return"}, 600);
  // The waypoint below goes 28 columns back: wait until the chart reaches
  // well past them (a sanitizer build on a loaded machine pings slowly).
  const std::vector<uint8_t> page =
      emulator.ScreenWhen([](const std::vector<uint8_t>& s) { return ChartReaches(s, 48); }, 120000);
  tEmulatorSession::Save(page, "sonar-page.png");
  const std::vector<uint8_t> scrolled =
      when([&](const std::vector<uint8_t>& s) { return ChartChanges(page, s) > 500; });

  // ENTER without the cursor: the editor of a waypoint at the vessel at
  // the bottom of the screen, nothing marked yet; its OK stores the
  // waypoint, marked on the newest column.
  emulator.Keys({"Return"}, 0);
  const std::vector<uint8_t> editing = when(EditorShown);
  tEmulatorSession::Save(editing, "sonar-page-waypoint-editor.png");
  emulator.Keys({"Return"}, 0);
  const std::vector<uint8_t> marked =
      when([](const std::vector<uint8_t>& s) { return !EditorShown(s) && MarkPixels(s) > 20; });
  tEmulatorSession::Save(marked, "sonar-page-waypoint.png");

  // LEFT: the cursor, and the chart stands still under it while pings come
  // (the depth readout follows them). The automatic range may change
  // meanwhile: the sonar draws the frozen columns over the new span of
  // depths, and the page's scale and the depth at the cursor's row follow
  // a frame apart. A screen counts only when it is the third of three pings
  // in a row at one scale (the depth at the cursor's row reads alike on
  // all), and the chart must be the same on the last two.
  // Columns already on their way when the chart froze may still land: the
  // comparison starts after the first ping under the cursor.
  emulator.Keys({"Left"}, 0);
  const std::vector<uint8_t> cursorShown = when(ScrollBarShown);
  std::vector<uint8_t> ping = when(
      [&](const std::vector<uint8_t>& s) { return ScrollBarShown(s) && DepthChanges(cursorShown, s) > 0; });
  std::vector<uint8_t> cursor = ping;
  int32_t pingsAtOneScale = 1;
  const std::vector<uint8_t> stillCursor = when([&](const std::vector<uint8_t>& s) {
    if (DepthChanges(ping, s) == 0) return false;
    pingsAtOneScale = CursorDepth(s) == CursorDepth(ping) ? pingsAtOneScale + 1 : 1;
    if (pingsAtOneScale >= 3) {
      cursor = ping;
      if (tEmulatorSession::ChangedPixels(ping, s, 300, 220, 795, 450) == 0) return true;
    }
    ping = s;
    return false;
  });
  tEmulatorSession::Save(cursor, "sonar-page-cursor.png");
  tEmulatorSession::Save(stillCursor, "sonar-page-cursor-still.png");

  // The cursor starts half a pane back; RIGHT brings it near the newest
  // columns, where the chart has positions, and ENTER marks a waypoint
  // under it.
  std::string rights = "xdotool key --delay 15";
  for (int i = 0; i < kCursorSteps; ++i) rights += " Right";
  ASSERT_EQ(std::system(rights.c_str()), 0);
  // A loaded machine takes the taps late: wait until the cursor is there.
  const std::vector<uint8_t> moved =
      when([](const std::vector<uint8_t>& s) { return CursorLineNear(s, kCursorEndColumn); });
  emulator.Keys({"Return"}, 0);
  const std::vector<uint8_t> cursorEditing = when(EditorShown);
  emulator.Keys({"Return"}, 0);
  // The editor closes and the new mark is drawn on the next frame.
  const std::vector<uint8_t> cursorMarked = when([&](const std::vector<uint8_t>& s) {
    return !EditorShown(s) && tEmulatorSession::ChangedPixels(moved, s, 600, 222, 735, 380) > 20;
  });
  tEmulatorSession::Save(cursorMarked, "sonar-page-cursor-waypoint.png");

  // EXIT leaves the cursor; ZOOM IN doubles the picture.
  emulator.Keys({"Escape"}, 0);
  when([](const std::vector<uint8_t>& s) { return !ScrollBarShown(s); });
  emulator.Keys({"z"}, 0);
  const std::vector<uint8_t> zoomed = when(ZoomLabelShown);
  tEmulatorSession::Save(zoomed, "sonar-page-zoom.png");

  emulator.Keys({"m"}, 0);
  const std::vector<uint8_t> menu = when(MenuShown);
  tEmulatorSession::Save(menu, "sonar-page-menu.png");

  // The adjustment window over a chart frozen under the cursor: the
  // sensitivity up, then the contrast; the chart beside the window takes
  // the new colours at once.
  emulator.Keys({"Escape"}, 0);
  when([](const std::vector<uint8_t>& s) { return !MenuShown(s); });
  emulator.Keys({"Left"}, 0);
  when(ScrollBarShown);
  // In cursor mode the menu's first line goes back to the live view, and a
  // "Go to" line follows when the cursor's column has a position (how far
  // back the positions reach depends on how fast the machine pinged): the
  // adjustments line is as many lines further down as the menu is longer.
  emulator.Keys({"m"}, 0);
  const std::vector<uint8_t> cursorMenu = when(MenuShown);
  tEmulatorSession::Save(cursorMenu, "sonar-page-cursor-menu.png");
  const int extraLines = int(std::lround((MenuBottom(cursorMenu) - MenuBottom(menu)) / 32.0));
  ASSERT_TRUE(extraLines == 1 || extraLines == 2)
      << extraLines
      << " more lines in the cursor's menu; see sonar-page-menu.png and sonar-page-cursor-menu.png";
  std::vector<std::string> toAdjustments(size_t(1 + extraLines), "Down");
  toAdjustments.push_back("Return");
  emulator.Keys(toAdjustments, 400);
  const std::vector<uint8_t> adjust = when(AdjustmentShown);
  tEmulatorSession::Save(adjust, "sonar-adjust.png");
  std::string raise = "xdotool key --delay 40";
  for (int i = 0; i < 25; ++i) raise += " Right";
  raise += " Down";
  for (int i = 0; i < 15; ++i) raise += " Right";
  ASSERT_EQ(std::system(raise.c_str()), 0);
  const std::vector<uint8_t> adjusted = when([&](const std::vector<uint8_t>& s) {
    return tEmulatorSession::ChangedPixels(adjust, s, 600, 40, 750, 440) > 500;
  });
  tEmulatorSession::Save(adjusted, "sonar-adjusted.png");

  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(page.empty()) << "the grab failed";
  EXPECT_NE(output.find("page 3/0 opened"), std::string::npos) << output;
  EXPECT_GT(ChartChanges(page, scrolled), 500) << "the chart does not scroll; see sonar-page.png";
  EXPECT_EQ(MarkPixels(scrolled), 0);
  // The editor stands over the bottom middle of the page and stores
  // nothing until OK.
  EXPECT_TRUE(EditorShown(editing)) << "no waypoint editor; see sonar-page-waypoint-editor.png";
  EXPECT_EQ(MarkPixels(editing), 0) << "marked before OK; see sonar-page-waypoint-editor.png";
  EXPECT_GT(MarkPixels(marked), 20) << "no waypoint mark; see sonar-page-waypoint.png";
  EXPECT_TRUE(ScrollBarShown(cursor)) << "no cursor; see sonar-page-cursor.png";
  EXPECT_GT(DepthChanges(cursor, stillCursor), 0) << "no ping came under the cursor";
  // Above the scroll bar, whose thumb follows the history as it grows.
  EXPECT_EQ(tEmulatorSession::ChangedPixels(cursor, stillCursor, 300, 220, 795, 450), 0)
      << "the chart moves under the cursor";
  EXPECT_TRUE(CursorLineNear(moved, kCursorEndColumn)) << "the cursor did not come near the newest columns";
  EXPECT_TRUE(EditorShown(cursorEditing)) << "no editor under the cursor";
  EXPECT_FALSE(EditorShown(cursorMarked)) << "the editor under the cursor did not close";
  // The new mark's flag sits under the cursor's depth box at the right edge;
  // its number shows left of it, above the cursor's position box.
  EXPECT_GT(tEmulatorSession::ChangedPixels(moved, cursorMarked, 600, 222, 735, 380), 20)
      << "no mark under the cursor; see sonar-page-cursor-waypoint.png";
  EXPECT_TRUE(ZoomLabelShown(zoomed)) << "no zoom; see sonar-page-zoom.png";
  EXPECT_GT(ChartChanges(cursorMarked, zoomed), 2000) << "no zoom; see sonar-page-zoom.png";
  EXPECT_TRUE(MenuShown(menu)) << "no menu; see sonar-page-menu.png";
  EXPECT_TRUE(AdjustmentShown(adjust)) << "no adjustment window; see sonar-adjust.png";
  // Right of the window, where the newest columns stand, left of the scale.
  EXPECT_GT(tEmulatorSession::ChangedPixels(adjust, adjusted, 600, 40, 750, 440), 500)
      << "the chart keeps its colours; see sonar-adjust.png and sonar-adjusted.png";
}

}  // namespace
