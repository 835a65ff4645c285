// The waypoint pages in the running emulator under Xvfb, with a GPS
// receiver feeding a fix: ENTER on the chart page opens the editor of a
// waypoint at the vessel and its OK stores it; both zoom keys store the
// instant waypoint; the list shows them, ENTER on the instant one opens its
// data window. The screens are kept beside the build to be looked at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chartpages/EmulatorSession.h"
#include "chartpages/NmeaFeed.h"
#include "chartpages/ScreenText.h"
#include "kernel/PtyPair.h"

namespace {

using screentext::InkOfText;
using screentext::ScreenShows;

// The font of the navigation page's "To MOB" under its compass.
constexpr int32_t kMobFont = 7;

// The white text of the list's row `row` (0 the first below its column
// titles, rows 50 pixels high).
int32_t RowText(const std::vector<uint8_t>& screen, int row) {
  const int y = 132 + 50 * row;
  return tEmulatorSession::PixelsNear(screen, 10, y + 4, 790, y + 44, 255, 255, 255, 40);
}

// The editor's box at the bottom (x 236..564): its slate title bar, its grey
// body and its black name field, which the time window the first fix opens
// in the same place has not.
bool EditorShown(const std::vector<uint8_t>& s) {
  return tEmulatorSession::PixelsNear(s, 238, 318, 562, 336, 0x52, 0x5A, 0x73) > 3000 &&
         tEmulatorSession::PixelsNear(s, 238, 340, 562, 476, 0x39, 0x42, 0x4A) > 6000 &&
         tEmulatorSession::PixelsNear(s, 244, 373, 470, 393, 0, 0, 0) > 3000;
}

TEST(WaypointPagesScreenshotTest, TheEditorsWaypointAndTheInstantOneAreListedAndTheInstantOneShowsItsData) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  fonttest::UseDemoFonts();
  tPtyPair receiver;
  ASSERT_FALSE(receiver.path.empty());
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start({{"EMU_COM2", receiver.path}, {"EMU_N2K_TCP", "127.0.0.1:1"}}))
      << emulator.Output();
  nmeafeed::tReceiver feeding(receiver);
  emulator.WaitForOutput("GPS fix found", 90000);
  emulator.Settle();
  std::vector<uint8_t> chart, editor, stored, instant, list, data;
  // ENTER on the chart page without the cursor: the editor of a waypoint
  // at the vessel. The time window of the first fix, or a start notice, may
  // take the first ENTER; the chart's depth box changes all the time, the
  // rest of the page not.
  for (int attempt = 0; attempt < 6 && !EditorShown(editor); ++attempt) {
    emulator.Keys({"Escape", "Escape"}, 0);
    chart = emulator.ScreenAtRest(tEmulatorSession::kRestMs, 20000, 200, 160, 800, 480);
    if (attempt == 0) tEmulatorSession::Save(chart, "wpt-chart.png");
    ASSERT_FALSE(EditorShown(chart)) << "an editor before ENTER";
    emulator.Keys({"Return"}, 0);
    editor = emulator.ScreenWhen(
        [&](const std::vector<uint8_t>& s) {
          return tEmulatorSession::ChangedPixels(chart, s, 200, 160, 800, 480) > 0;
        },
        tEmulatorSession::kAnswerDeadlineMs);
    editor = emulator.ScreenAtRest(tEmulatorSession::kRestMs, 20000, 200, 160, 800, 480);
  }
  tEmulatorSession::Save(editor, "wpt-editor.png");
  ASSERT_TRUE(EditorShown(editor)) << "no waypoint editor; see wpt-editor.png";
  // OK stores it.
  emulator.Keys({"Return"}, 0);
  stored = emulator.ScreenWhen([&](const std::vector<uint8_t>& s) { return !EditorShown(s); },
                               tEmulatorSession::kAnswerDeadlineMs);
  tEmulatorSession::Save(stored, "wpt-stored.png");
  // Both zoom keys, held until the unit has taken them (it opens the
  // navigation page): the instant waypoint at the vessel, navigation to it
  // and the navigation page with its notice.
  const screentext::tTextInk toMob = InkOfText(kMobFont, "To MOB");
  EXPECT_TRUE(emulator.HoldKeysUntilOutput({"a", "z"}, "page 13/0 opened")) << "no navigation page";
  instant = screentext::ScreenWithText(emulator, toMob);
  tEmulatorSession::Save(instant, "wpt-instant.png");
  // PAGES, the chart and sonar page left of it, and its menu's "Waypoints,
  // routes and trails..." (fourth from the end): both waypoints listed.
  const screentext::tTextInk userDataLine =
      InkOfText(screentext::kMenuFont, "Waypoints, routes and trails...");
  std::vector<uint8_t> menu;
  for (int attempt = 0; attempt < 3 && !ScreenShows(menu, userDataLine); ++attempt) {
    emulator.Keys({"Escape", "p"}, 0);
    emulator.ScreenWhen(
        [&](const std::vector<uint8_t>& s) { return tEmulatorSession::ChangedPixels(instant, s) > 50000; },
        tEmulatorSession::kAnswerDeadlineMs);
    emulator.ScreenAtRest(tEmulatorSession::kRestMs, 20000, 0, 300, 800, 480);
    emulator.Keys({"Left", "Return"}, 0);
    emulator.ScreenAtRest(tEmulatorSession::kRestMs, 20000, 200, 160, 800, 480);
    emulator.Keys({"m"}, 0);
    menu = screentext::ScreenWithText(emulator, userDataLine);
  }
  ASSERT_TRUE(ScreenShows(menu, userDataLine)) << "no page menu";
  emulator.KeysEachChanging({"Up", "Up", "Up", "Up"}, 0, 0, 400, 480);
  emulator.Keys({"Return"}, 0);
  // The rows come once the data search has sorted the waypoints, which a
  // loaded machine takes its time over.
  list = emulator.ScreenWhen([](const std::vector<uint8_t>& s) { return RowText(s, 1) > 100; },
                             tEmulatorSession::kAnswerDeadlineMs);
  list = emulator.ScreenAtRest();
  tEmulatorSession::Save(list, "wpt-list.png");
  // ENTER on the instant waypoint (the second row): its data window.
  emulator.Step("Down");
  emulator.Keys({"Return"}, 0);
  data = emulator.ScreenWhen(
      [&](const std::vector<uint8_t>& s) { return tEmulatorSession::ChangedPixels(list, s) > 50000; },
      tEmulatorSession::kAnswerDeadlineMs);
  tEmulatorSession::Save(data, "wpt-instant-data.png");
  EXPECT_TRUE(emulator.Stop()) << emulator.Output();
  ASSERT_FALSE(chart.empty()) << "the grab failed";
  EXPECT_FALSE(EditorShown(stored)) << "OK left the editor; see wpt-stored.png";
  // Both waypoints listed: text in the first two rows.
  EXPECT_GT(RowText(list, 0), 100) << "see wpt-list.png";
  EXPECT_GT(RowText(list, 1), 100) << "see wpt-list.png";
  EXPECT_GT(tEmulatorSession::ChangedPixels(chart, instant), 50000)
      << "no navigation page; see wpt-instant.png";
  EXPECT_TRUE(ScreenShows(instant, toMob)) << "see wpt-instant.png";
  // The data window covers the whole list.
  EXPECT_GT(tEmulatorSession::ChangedPixels(list, data), 50000) << "no data window; see wpt-instant-data.png";
}

}  // namespace
