// A first start with a fix already coming in on COM1, through the unit's
// own start-up on the X display: the start-up alarm, the language list, the
// start-up wizard and the time settings the fix offers come on screen one
// at a time, in that order. Each window is told by its title where it puts
// it. Skips without a display.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartpages/EmulatorSession.h"
#include "chartpages/NmeaFeed.h"
#include "chartpages/ScreenText.h"

namespace first_start_order_test {

// A window of the first start: its title and the area its title bar lies in
// (the alarm and the wizard's question are centred on their texts).
struct tFirstStartWindow {
  const char* Name;
  const char* Title;
  int32_t X1, Y1, X2, Y2;
};
constexpr tFirstStartWindow kAlarm{"the start-up alarm", "Alarm", 0, 0, 800, 480};
constexpr tFirstStartWindow kLanguage{"the language list", "Language", 263, 99, 536, 130};
constexpr tFirstStartWindow kWizard{"the wizard's question", "Set-up", 0, 0, 800, 480};
constexpr tFirstStartWindow kTime{"the time settings", "Time", 235, 314, 565, 345};
constexpr tFirstStartWindow kWindows[] = {kAlarm, kLanguage, kWizard, kTime};

class FirstStartOrder {
public:
  FirstStartOrder() {
    for (const tFirstStartWindow& window : kWindows)
      titles_.push_back(screentext::InkOfText(screentext::TitleFont(), window.Title));
  }
  bool Shows(const std::vector<uint8_t>& screen, const tFirstStartWindow& window) const {
    for (size_t i = 0; i < titles_.size(); ++i)
      if (std::string(kWindows[i].Name) == window.Name)
        return screentext::ScreenShows(screen, titles_[i], window.X1, window.Y1, window.X2, window.Y2);
    return false;
  }
  // The first-start windows the screen shows.
  std::vector<std::string> Shown(const std::vector<uint8_t>& screen) const {
    std::vector<std::string> names;
    for (const tFirstStartWindow& window : kWindows)
      if (Shows(screen, window)) names.push_back(window.Name);
    return names;
  }

private:
  std::vector<screentext::tTextInk> titles_;
};

TEST(FirstStartOrderScreenshotTest, TheFirstStartsWindowsComeOneAtATimeWithAFixOnCom1) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  fonttest::UseDemoFonts();
  const FirstStartOrder order;
  tPtyPair com1;
  ASSERT_FALSE(com1.path.empty());
  tEmulatorSession emulator("Quillonex7");
  emulator.KeepFirstStart();
  ASSERT_TRUE(emulator.Start({{"EMU_COM1", com1.path}})) << emulator.Output();
  nmeafeed::tReceiver feeding(com1);
  // The fix that offers the time settings.
  ASSERT_TRUE(emulator.WaitForOutput("GPS fix found", 90000)) << emulator.Output();
  auto alone = [&](const tFirstStartWindow& window) {
    return [&](const std::vector<uint8_t>& s) {
      return order.Shown(s) == std::vector<std::string>{window.Name};
    };
  };
  auto showing = [&](const tFirstStartWindow& window) {
    return [&](const std::vector<uint8_t>& s) { return order.Shows(s, window); };
  };

  std::vector<uint8_t> screen = emulator.ScreenWhen(showing(kAlarm), tEmulatorSession::kAnswerDeadlineMs);
  tEmulatorSession::Save(screen, "first-start-1.png");
  EXPECT_EQ(order.Shown(screen), std::vector<std::string>{kAlarm.Name}) << "see first-start-1.png";
  // EXIT acknowledges the alarm; another the fix raised may follow it.
  for (int alarms = 0; alarms < 3 && order.Shows(screen, kAlarm); ++alarms) {
    emulator.Keys({"Escape"}, 0);
    screen = emulator.ScreenWhen([&](const std::vector<uint8_t>& s) { return !order.Shows(s, kAlarm); },
                                 tEmulatorSession::kAnswerDeadlineMs);
    screen = emulator.ScreenAtRest(tEmulatorSession::kRestMs, tEmulatorSession::kAnswerDeadlineMs, 0, 99, 800,
                                   480);
  }
  tEmulatorSession::Save(screen, "first-start-2.png");
  EXPECT_EQ(order.Shown(screen), std::vector<std::string>{kLanguage.Name}) << "see first-start-2.png";
  // EXIT keeps the highlighted language and leads on to the wizard.
  emulator.Keys({"Escape"}, 0);
  screen = emulator.ScreenWhen(showing(kWizard), tEmulatorSession::kAnswerDeadlineMs);
  tEmulatorSession::Save(screen, "first-start-3.png");
  EXPECT_EQ(order.Shown(screen), std::vector<std::string>{kWizard.Name}) << "see first-start-3.png";
  // No demonstration, no set-up: the wizard ends and the time settings come.
  // (Its first question starts the demonstration by itself after 30 s; the
  // time settings come then too.)
  const screentext::tTextInk demoQuestion =
      screentext::InkOfText(screentext::kMenuFont, "Run the demonstration?");
  if (screentext::ScreenShows(screen, demoQuestion)) {
    emulator.Keys({"Return"}, 0);
    screen = emulator.ScreenWhen(
        [&](const std::vector<uint8_t>& s) { return !screentext::ScreenShows(s, demoQuestion); },
        tEmulatorSession::kAnswerDeadlineMs);
  }
  if (order.Shows(screen, kWizard)) emulator.Keys({"Return"}, 0);
  screen = emulator.ScreenWhen(alone(kTime), tEmulatorSession::kAnswerDeadlineMs);
  tEmulatorSession::Save(screen, "first-start-4.png");
  EXPECT_EQ(order.Shown(screen), std::vector<std::string>{kTime.Name}) << "see first-start-4.png";
  EXPECT_TRUE(emulator.Stop()) << emulator.Output();
}

}  // namespace first_start_order_test
