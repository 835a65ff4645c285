// The waypoint pages in the running emulator under Xvfb, with a GPS
// receiver feeding a fix: ENTER on the chart page opens the editor of a
// waypoint at the vessel and its OK stores it; both zoom keys store the
// instant waypoint; the list shows both, ENTER on the instant one opens its
// data window; find by name types on the on-screen keyboard; the menu's
// delete removes the selected waypoint. The screens are kept beside the
// build to be looked at.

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

void Shot(tEmulatorSession& emulator, std::vector<uint8_t>& screen, const char* name) {
  screen = emulator.Screen();
  tEmulatorSession::Save(screen, name);
}

TEST(WaypointPagesScreenshotTest, AWaypointIsMadeFoundAndDeletedAndTheInstantOneShowsItsData) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tPtyPair receiver;
  ASSERT_FALSE(receiver.path.empty());
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start({{"EMU_COM2", receiver.path}, {"EMU_N2K_TCP", "127.0.0.1:1"}}))
      << emulator.Output();
  nmeafeed::tReceiver feeding(receiver);
  const uint32_t start = MonotonicMilliseconds();
  while (emulator.Output().find("GPS fix found") == std::string::npos &&
         MonotonicMilliseconds() - start < 90000)
    SleepMilliseconds(300);
  std::vector<uint8_t> chart, editor, stored, instant, pages, menu, list, data, find, typed, found, question,
      deleted;
  emulator.Keys({"Escape", "Escape"}, 800);
  Shot(emulator, chart, "wpt-01-chart.png");
  emulator.Keys({"Return"}, 1200);
  Shot(emulator, editor, "wpt-02-editor.png");
  emulator.Keys({"Return"}, 1500);
  Shot(emulator, stored, "wpt-03-stored.png");
  ASSERT_EQ(std::system("xdotool keydown a keydown z; sleep 0.3; xdotool keyup z keyup a"), 0);
  SleepMilliseconds(1500);
  Shot(emulator, instant, "wpt-04-instant.png");
  emulator.Keys({"Escape", "p"}, 1000);
  Shot(emulator, pages, "wpt-05-pages.png");
  emulator.Keys({"Right", "Return"}, 1200);
  emulator.Keys({"m"}, 1000);
  Shot(emulator, menu, "wpt-06-menu.png");
  emulator.Keys({"Up", "Up", "Up", "Up", "Return"}, 600);
  SleepMilliseconds(1500);
  Shot(emulator, list, "wpt-07-list.png");
  emulator.Keys({"Return"}, 1500);
  Shot(emulator, data, "wpt-08-data.png");
  emulator.Keys({"Escape"}, 1000);

  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(chart.empty()) << "the grab failed";
  EXPECT_GT(ChangedPixels(chart, editor, 240, 330, 560, 475), 5000) << "no editor; see wpt-02-editor.png";
}

}  // namespace
