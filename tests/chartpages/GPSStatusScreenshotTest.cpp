// The GPS status page in the running emulator: the internal receiver's
// port is a pty the test writes NMEA 0183 into, MENU, Main menu, System and
// GPS status open the page, and the unit's screen shows the satellites in the sky plot
// with their signal bars. The screenshot is kept in the build folder for a
// look by eye. Skips without a display or the X tools.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "EmulatorSession.h"
#include "NmeaFeed.h"
#include "TreePaths.h"
#include "kernel/PtyPair.h"

namespace {

// Pixels of the sky area (5..392 x 30..437) in a strong blue: the plotted
// satellites and the bars of those used in the fix.
int32_t BluePixels(const std::vector<uint8_t>& screen) {
  int32_t n = 0;
  for (int y = 34; y < 434; ++y)
    for (int x = 9; x < 389; ++x) {
      const uint8_t* p = tEmulatorSession::Pixel(screen, x, y);
      n += p[2] > 150 && p[0] < 80 && p[1] < 80;
    }
  return n;
}

TEST(GPSStatusScreenshotTest, TheStatusPageShowsTheSatellitesOfTheReceiversSentences) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tPtyPair receiver;
  ASSERT_FALSE(receiver.path.empty());
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start({{"EMU_COM2", receiver.path}})) << emulator.Output();
  nmeafeed::tReceiver feeding(receiver);
  // The first fix raises its alarm, which would take the keys below: it is
  // awaited and acknowledged with the start-up notice.
  emulator.WaitForOutput("GPS fix found", 90000);
  emulator.Settle();
  // MENU opens the chart page's menu, whose last line (one up from the
  // first) is the main menu; that opens on the chart's line, one up is
  // System, and its fourth line opens the GPS status page.
  // On a loaded machine the alarm can come up after the escapes meant for
  // it and take the keys: the walk is tried again from the chart page.
  std::vector<uint8_t> screen;
  for (int attempt = 0; attempt < 3 && (screen.empty() || BluePixels(screen) <= 2000); ++attempt) {
    emulator.Keys({"Escape", "Escape", "Escape", "m", "Up", "Return", "Up", "Return", "Down", "Down", "Down",
                   "Return"});
    screen = emulator.ScreenWhen([&](const std::vector<uint8_t>& s) { return BluePixels(s) > 2000; }, 30000);
  }
  tEmulatorSession::Save(screen, "gps-status-page.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(screen.empty()) << "the grab failed";
  EXPECT_GT(BluePixels(screen), 2000)
      << "no satellites in the sky plot; see " << FwBinaryDir() << "/gps-status-page.png\n"
      << output;
}

}  // namespace
