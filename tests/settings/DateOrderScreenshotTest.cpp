// The date order chosen in the time dialog of the running emulator under
// Xvfb, as the GPS status page then writes the date. A receiver on the
// internal port's pty gives a fix on 1 December 2026, a date whose orders
// read apart ("12/01/2026" and "01/12/2026"). For each line of the dialog's
// date list, the closed list shows the line whole and the page writes the
// date in the order the line names. The texts are found on the screen as
// the unit's own fonts draw them here. The screens are kept beside the
// build to be looked at.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "chartpages/EmulatorSession.h"
#include "chartpages/NmeaFeed.h"
#include "chartpages/ScreenText.h"
#include "graphics/FontTestSupport.h"
#include "kernel/PtyPair.h"
#include "kernel/String.h"

namespace date_order_screenshot_test {

// The fonts the texts are drawn in: the lists' standard font and the status
// page's block font.
constexpr int32_t kListFont = 7, kStatusBlockFont = 15;

// A receiver with a fix on 1 December 2026, its clock running from 10:00.
class tDecemberReceiver {
public:
  explicit tDecemberReceiver(const tPtyPair& pty)
      : thread_([this, &pty] {
          for (int32_t half = 0; running_; ++half) {
            char clock[16];
            std::snprintf(clock, sizeof clock, "10%02d%02d.%s", half / 120 % 60, half / 2 % 60,
                          half % 2 ? "50" : "00");
            const std::string time(clock);
            const std::string second =
                nmeafeed::WithChecksum("GPGGA," + time +
                                       ",5030.1234,N,00115.5678,W,1,08,1.2,20.0,M,47.0,M,,") +
                nmeafeed::WithChecksum("GPGSA,A,3,02,05,09,15,21,29,07,24,,,,,1.8,1.2,1.4") +
                nmeafeed::WithChecksum("GPRMC," + time + ",A,5030.1234,N,00115.5678,W,5.2,45.0,011226,,,A");
            [[maybe_unused]] ssize_t written = write(pty.master, second.data(), second.size());
            pty.Read(4096, 10);
            usleep(500 * 1000);
          }
        }) {}
  ~tDecemberReceiver() {
    running_ = false;
    thread_.join();
  }

private:
  std::atomic<bool> running_{true};
  std::thread thread_;
};

using screentext::InkOfText;
using screentext::ScreenShows;
using screentext::tTextInk;

TEST(DateOrderScreenshotTest, EachLineOfTheDateListIsTheOrderThePageWritesDatesIn) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  fonttest::UseDemoFonts();
  tPtyPair receiver;
  ASSERT_FALSE(receiver.path.empty());
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start({{"EMU_COM2", receiver.path}, {"EMU_N2K_TCP", "127.0.0.1:1"}}))
      << emulator.Output();
  tDecemberReceiver feeding(receiver);
  emulator.WaitForOutput("GPS fix found", 90000);
  emulator.Settle();
  // Day first, away from the unit's first order, then back.
  const struct {
    const char* Line;
    std::vector<std::string> Choose;
    const char* Date;
  } orders[] = {{"DD/MM/YYYY", {"Down"}, "01/12/2026"}, {"MM/DD/YYYY", {"Up"}, "12/01/2026"}};
  for (const auto& order : orders) {
    const auto& other = orders[&order == &orders[0] ? 1 : 0];
    SCOPED_TRACE(order.Line);
    const std::string name =
        std::string("date-order-") + (order.Date[0] == '1' ? "month-first" : "day-first");
    // The GPS status page (MENU, Main menu, System, its fourth line). The
    // first fix opens the time dialog by itself, which may come up late on
    // a loaded machine and take the keys: the walk is then tried again.
    const tTextInk caption = InkOfText(kStatusBlockFont, "Date:");
    bool onThePage = false;
    for (int attempt = 0; attempt < 3 && !onThePage; ++attempt) {
      emulator.Keys({"Escape", "Escape", "Escape", "m", "Up", "Return", "Up", "Return", "Down", "Down",
                     "Down", "Return"});
      onThePage = ScreenShows(
          emulator.ScreenWhen([&](const auto& s) { return ScreenShows(s, caption); }, 20000), caption);
    }
    ASSERT_TRUE(onThePage) << emulator.Output();
    // Its Time button, left of OK where the focus starts, opens the dialog;
    // from the dialog's OK button, up to the date list, which ENTER opens
    // and the arrow key moves to the line.
    emulator.Keys({"Left", "Return"}, 800);
    emulator.Keys({"Up", "Return"});
    emulator.Keys(order.Choose);
    emulator.Keys({"Return"});
    const tTextInk line = InkOfText(kListFont, order.Line);
    const std::vector<uint8_t> dialog =
        emulator.ScreenWhen([&](const auto& s) { return ScreenShows(s, line); }, 20000);
    tEmulatorSession::Save(dialog, name + "-dialog.png");
    EXPECT_TRUE(ScreenShows(dialog, line)) << "the line is not shown whole; see " << name << "-dialog.png";
    EXPECT_FALSE(ScreenShows(dialog, InkOfText(kListFont, other.Line)));
    // OK stores the order and closes the dialog over the page.
    emulator.Keys({"Down", "Return"}, 800);
    const tTextInk date = InkOfText(kStatusBlockFont, std::string("Date: ") + order.Date);
    const std::vector<uint8_t> page =
        emulator.ScreenWhen([&](const auto& s) { return ScreenShows(s, date); }, 20000);
    tEmulatorSession::Save(page, name + "-page.png");
    EXPECT_TRUE(ScreenShows(page, date)) << "no date " << order.Date << "; see " << name << "-page.png";
    EXPECT_FALSE(ScreenShows(page, InkOfText(kStatusBlockFont, std::string("Date: ") + other.Date)));
  }
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
}

}  // namespace date_order_screenshot_test
