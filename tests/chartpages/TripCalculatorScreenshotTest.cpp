// The trip calculator in the running emulator: the internal receiver's port
// is a pty the test writes NMEA 0183 into (a moving boat), MENU, Main menu,
// System and Trip calculator open the page, and it counts while the boat moves. The
// screenshot is kept in the build folder for a look by eye. Skips without a
// display or the X tools.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "EmulatorSession.h"
#include "NmeaFeed.h"
#include "TreePaths.h"
#include "kernel/PtyPair.h"

namespace {

// The value boxes right of the reset buttons (x 402..662): the page's slate
// ground with the values' white texts, where the chart page that was there
// before is white.
bool TripPageShown(const std::vector<uint8_t>& screen) {
  constexpr int kX1 = 405, kY1 = 40, kX2 = 659, kY2 = 379;
  const int32_t area = (kX2 - kX1 + 1) * (kY2 - kY1 + 1);
  return tEmulatorSession::PixelsNear(screen, kX1, kY1, kX2, kY2, 0x39, 0x42, 0x4A) > area / 2 &&
         tEmulatorSession::WhitePixels(screen, kX1, kY1, kX2, kY2) > 500;
}

// The trip time's box (the fourth), which counts the seconds under way.
std::vector<uint8_t> TripTime(const std::vector<uint8_t>& screen) {
  return tEmulatorSession::Region(screen, 405, 272, 659, 314);
}

TEST(TripCalculatorScreenshotTest, MenuSystemTripCalculatorShowsTheTrip) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tPtyPair receiver;
  ASSERT_FALSE(receiver.path.empty());
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start({{"EMU_COM2", receiver.path}})) << emulator.Output();
  nmeafeed::tReceiver feeding(receiver);
  emulator.WaitForOutput("GPS fix found", 90000);
  emulator.Settle();
  // MENU, its last line the main menu; one up is System, whose fifth line
  // is the trip calculator.
  emulator.Keys({"Escape", "Escape", "Escape", "m", "Up", "Return", "Up", "Return", "Down", "Down", "Down",
                 "Down", "Return"});
  std::vector<uint8_t> screen = emulator.ScreenWhen(TripPageShown, 60000);
  tEmulatorSession::Save(screen, "trip-calculator-page.png");
  // The boat moves: the trip time goes on.
  const std::vector<uint8_t> later = emulator.ScreenWhen(
      [&](const std::vector<uint8_t>& s) { return TripPageShown(s) && TripTime(s) != TripTime(screen); },
      20000);
  tEmulatorSession::Save(later, "trip-calculator-page-later.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(screen.empty()) << "the grab failed";
  EXPECT_TRUE(TripPageShown(screen)) << "see " << FwBinaryDir() << "/trip-calculator-page.png\n" << output;
  EXPECT_NE(TripTime(screen), TripTime(later))
      << "the trip time stands still; see " << FwBinaryDir() << "/trip-calculator-page-later.png";
}

}  // namespace
