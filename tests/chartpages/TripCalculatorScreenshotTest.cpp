// The trip calculator in the running emulator: the internal receiver's port
// is a pty the test writes NMEA 0183 into (a moving boat), MENU, Main menu,
// System and Trip calculator open the page, and it counts while the boat moves. The
// screenshot is kept in the build folder for a look by eye. Skips without a
// display or the X tools.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "EmulatorSession.h"
#include "NmeaFeed.h"
#include "kernel/PtyPair.h"

namespace {

// The page's frame-caption band (the value labels at x 402..662) differs
// from the chart page that was there before.
int32_t TripLabelPixels(const std::vector<uint8_t>& screen) {
  return tEmulatorSession::WhitePixels(screen, 405, 40, 659, 379);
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
  std::vector<uint8_t> screen =
      emulator.ScreenWhen([](const std::vector<uint8_t>& s) { return TripLabelPixels(s) > 500; }, 60000);
  tEmulatorSession::Save(screen, "trip-calculator-page.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(screen.empty()) << "the grab failed";
  EXPECT_GT(TripLabelPixels(screen), 500) << "see " FW_BINARY_DIR "/trip-calculator-page.png\n" << output;
}

}  // namespace
