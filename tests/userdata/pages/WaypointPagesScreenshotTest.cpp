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
#include "kernel/PtyPair.h"
#include "platform/Clock.h"

namespace {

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

void Shot(tEmulatorSession& emulator, std::vector<uint8_t>& screen, const char* name) {
  screen = emulator.Screen();
  tEmulatorSession::Save(screen, name);
}

TEST(WaypointPagesScreenshotTest, TheEditorsWaypointAndTheInstantOneAreListedAndTheInstantOneShowsItsData) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tPtyPair receiver;
  ASSERT_FALSE(receiver.path.empty());
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start({{"EMU_COM2", receiver.path}, {"EMU_N2K_TCP", "127.0.0.1:1"}}))
      << emulator.Output();
  nmeafeed::tReceiver feeding(receiver);
  emulator.WaitForOutput("GPS fix found", 90000);
  emulator.Settle();
  std::vector<uint8_t> chart, editor, stored, instant, list, data;
  emulator.Keys({"Escape", "Escape"}, 800);
  Shot(emulator, chart, "wpt-chart.png");
  // ENTER on the chart page without the cursor: the editor of a waypoint
  // at the vessel. The time window of the first fix, or a start notice, may
  // take the first ENTER.
  ASSERT_FALSE(EditorShown(chart)) << "an editor before ENTER";
  for (int attempt = 0; attempt < 6 && !EditorShown(editor); ++attempt) {
    emulator.Keys({"Return"}, 300);
    editor = emulator.ScreenWhen(EditorShown, 4000);
  }
  tEmulatorSession::Save(editor, "wpt-editor.png");
  ASSERT_TRUE(EditorShown(editor)) << "no waypoint editor; see wpt-editor.png";
  // OK stores it.
  emulator.Keys({"Return"}, 300);
  stored = emulator.ScreenWhen([&](const std::vector<uint8_t>& s) { return !EditorShown(s); }, 20000);
  tEmulatorSession::Save(stored, "wpt-stored.png");
  // Both zoom keys: the instant waypoint at the vessel, navigation to it
  // and the navigation page with its notice.
  ASSERT_EQ(std::system("xdotool keydown a keydown z; sleep 0.3; xdotool keyup z keyup a"), 0);
  SleepMilliseconds(1500);
  Shot(emulator, instant, "wpt-instant.png");
  SleepMilliseconds(3000);
  // PAGES, the chart and sonar page left of it, and its menu's "Waypoints,
  // routes and trails..." (fourth from the end): both waypoints listed.
  emulator.Keys({"p"}, 1000);
  emulator.Keys({"Left", "Return"}, 1500);
  emulator.Keys({"m"}, 1000);
  emulator.Keys({"Up", "Up", "Up", "Up", "Return"}, 500);
  // The rows come once the data search has sorted the waypoints, which a
  // loaded machine takes its time over.
  list = emulator.ScreenWhen([](const std::vector<uint8_t>& s) { return RowText(s, 1) > 100; }, 30000);
  tEmulatorSession::Save(list, "wpt-list.png");
  // ENTER on the instant waypoint (the second row): its data window.
  emulator.Keys({"Down", "Return"}, 800);
  data = emulator.ScreenWhen([&](const std::vector<uint8_t>& s) { return ChangedPixels(list, s) > 50000; },
                             15000);
  tEmulatorSession::Save(data, "wpt-instant-data.png");
  emulator.Keys({"Escape"}, 1000);
  EXPECT_TRUE(emulator.Stop()) << emulator.Output();
  ASSERT_FALSE(chart.empty()) << "the grab failed";
  EXPECT_FALSE(EditorShown(stored)) << "OK left the editor; see wpt-stored.png";
  // Both waypoints listed: text in the first two rows.
  EXPECT_GT(RowText(list, 0), 100) << "see wpt-list.png";
  EXPECT_GT(RowText(list, 1), 100) << "see wpt-list.png";
  EXPECT_GT(ChangedPixels(chart, instant), 50000) << "no navigation page; see wpt-instant.png";
  // The data window covers the whole list.
  EXPECT_GT(ChangedPixels(list, data), 50000) << "no data window; see wpt-instant-data.png";
}

}  // namespace
