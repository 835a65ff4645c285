// An alarm raised over an open menu in the running emulator under Xvfb: the
// shallow-water alarm, switched on from its own line of the alarms menu
// with a limit deeper than the demo log's bottom, comes up over that menu.
// ENTER and EXIT answer the alarm alone: the line behind keeps its tick and
// the menu stays open. The screens are kept beside the build to be looked
// at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartpages/EmulatorSession.h"

namespace alarm_over_menu_screenshot_test {

// The alarm box's warning sign: yellow, left in the box below the menus.
bool AlarmShown(const std::vector<uint8_t>& s) {
  return tEmulatorSession::PixelsNear(s, 285, 215, 345, 280, 255, 255, 0, 30) > 300;
}

// The black tick inside the white box of the shallow-water alarm's line.
bool LineTicked(const std::vector<uint8_t>& s) {
  return tEmulatorSession::PixelsNear(s, 551, 108, 570, 128, 0, 0, 0, 40) > 15;
}

// The third menu (the shallow-water alarm's "Alarm" and "Depth..." lines):
// its slate lines stand where the page shows white chart when it is closed.
bool ThirdMenuOpen(const std::vector<uint8_t>& s) {
  return tEmulatorSession::PixelsNear(s, 366, 136, 530, 164, 82, 90, 115, 30) +
             tEmulatorSession::PixelsNear(s, 366, 136, 530, 164, 57, 66, 82, 30) >
         2500;
}

TEST(AlarmOverMenuScreenshotTest, EnterAndExitAnswerTheAlarmAloneAndLeaveTheMenuBehindAsItWas) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start({{"EMU_N2K_TCP", "127.0.0.1:1"}})) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  // The main menu's Alarms, Sonar alarms, "Depth...": the limit's first digit
  // up (6 ft becomes 106 ft), deeper than anywhere in the demo log.
  const std::vector<std::string> toTheAlarmLine{"Escape", "Escape", "m",     "m",
                                                "Down",   "Down",   "Right", "Right"};
  emulator.Keys(toTheAlarmLine);
  emulator.Keys({"Down", "Return", "Up", "Return"}, 600);
  emulator.Keys(toTheAlarmLine);
  emulator.Keys({"Return"});
  const std::vector<uint8_t> raised = emulator.ScreenWhen(AlarmShown, 30000);
  tEmulatorSession::Save(raised, "alarm-over-menu-raised.png");
  emulator.Keys({"Return"}, 800);
  const std::vector<uint8_t> entered =
      emulator.ScreenWhen([](const auto& s) { return !AlarmShown(s); }, 20000);
  tEmulatorSession::Save(entered, "alarm-over-menu-after-enter.png");
  // Off and on again from the line raises the alarm once more.
  emulator.Keys({"Return", "Return"}, 800);
  const std::vector<uint8_t> again = emulator.ScreenWhen(AlarmShown, 30000);
  emulator.Keys({"Escape"}, 800);
  const std::vector<uint8_t> exited =
      emulator.ScreenWhen([](const auto& s) { return !AlarmShown(s); }, 20000);
  tEmulatorSession::Save(exited, "alarm-over-menu-after-exit.png");
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
  ASSERT_FALSE(exited.empty()) << "the grab failed";
  ASSERT_TRUE(AlarmShown(raised)) << "no alarm; see alarm-over-menu-raised.png\n" << output;
  EXPECT_TRUE(ThirdMenuOpen(raised)) << "the alarm did not come up over the menu";
  EXPECT_FALSE(AlarmShown(entered)) << "ENTER did not answer the alarm";
  EXPECT_TRUE(LineTicked(entered))
      << "ENTER also switched the alarm off; see alarm-over-menu-after-enter.png";
  EXPECT_TRUE(ThirdMenuOpen(entered));
  ASSERT_TRUE(AlarmShown(again)) << "no second alarm\n" << output;
  EXPECT_FALSE(AlarmShown(exited)) << "EXIT did not answer the alarm";
  EXPECT_TRUE(ThirdMenuOpen(exited)) << "EXIT also closed the menu; see alarm-over-menu-after-exit.png";
  EXPECT_TRUE(LineTicked(exited));
}

}  // namespace alarm_over_menu_screenshot_test
