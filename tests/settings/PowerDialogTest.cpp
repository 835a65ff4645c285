// The power and backlight dialog: POWER's backlight steps, the night box
// and the sonar palette refresh once per change of the applied theme, EXIT
// from every control, and the three-frame close after ZOOM IN as the group
// manager's composer runs it.

#include <gtest/gtest.h>

#include "SettingsDialogFixture.h"
#include "graphics/PackageGraphics.h"
#include "settings/WndPower.h"
#include "windows/Button.h"
#include "windows/Slider.h"

namespace {

class PowerDialogTest : public SettingsDialogTest {
public:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    tWndPower::ResetLastAppliedThemeForTest();
  }
  tRef<tWndPower> Open() { return OpenDialog<tWndPower>(kPowerWindow); }
  static tDisplaySettings Stored() {
    tDisplaySettings display;
    tInterfaceGraphics().LoadDisplaySettings(display);
    return display;
  }
  static void Store(int16_t brightness, int32_t theme) {
    tDisplaySettings display = Stored();
    display.Brightness = brightness;
    display.ColourScheme = theme;
    tInterfaceGraphics().SaveDisplaySettings(display, 0);
  }
  // The sonar palette refresh ends with the options-changed notice; the
  // dialog posts it for nothing else.
  int32_t Refreshes() { return Posted(kMsgGMOptionsChanged); }
};

TEST_F(PowerDialogTest, PowerStepsTheBacklightAndThePresentedLevelFollows) {
  Store(10, 0);
  tRef<tWndPower> window = Open();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->Focus, tWndPower::kStandbyButton);
  // The release of the press that opened the dialog is not a step.
  window->HandleCommand(kCommandPowerPress + 1, 0, 0);
  EXPECT_EQ(Stored().Brightness, 10);
  for (int expected : {6, 3, 0, 10, 6}) {
    Key(*window, kCommandPowerPress);
    EXPECT_EQ(Stored().Brightness, expected);
    EXPECT_EQ(window->Slider()->GetValue(), expected);
    EXPECT_EQ(Text(window->Slider()->Caption), std::to_string(expected));
  }
}

TEST_F(PowerDialogTest, BacklightStepsFromEveryLevel) {
  const struct {
    int16_t From, To;
  } steps[] = {{10, 6}, {9, 6}, {7, 6}, {6, 3},  {5, 3},   {4, 3},
               {3, 0},  {2, 0}, {1, 0}, {0, 10}, {11, 10}, {-1, 10}};
  for (const auto& step : steps) EXPECT_EQ(tWndPower::NextBacklightStep(step.From), step.To) << step.From;
}

TEST_F(PowerDialogTest, TheSliderAndItsHelpFollowTheBacklight) {
  Store(5, 0);
  tRef<tWndPower> window = Open();
  Key(*window, kCommandUpPress, 2);  // standby -> night box -> slider
  ASSERT_EQ(window->Focus, tWndPower::kBacklightSlider);
  Key(*window, kCommandLeftPress, 5);
  EXPECT_EQ(Stored().Brightness, 0);
  EXPECT_EQ(Text(window->Slider()->HelpText), "Backlight off.");
  Key(*window, kCommandRightPress, 10);
  EXPECT_EQ(Stored().Brightness, 10);
  EXPECT_EQ(Text(window->Slider()->HelpText), "Backlight at full brightness.");
}

TEST_F(PowerDialogTest, AStoredThemeOneShowsUncheckedAndTheBoxSetsTwoOrZero) {
  Store(10, 1);
  tRef<tWndPower> window = Open();
  EXPECT_EQ(window->NightBox()->Ticked, 0);
  Key(*window, kCommandUpPress);
  ASSERT_EQ(window->Focus, tWndPower::kNightBox);
  Key(*window, kCommandEnterPress);
  EXPECT_EQ(Stored().ColourScheme, 2);
  EXPECT_EQ(Text(window->NightBox()->HelpText), "Night colours are shown.");
  Key(*window, kCommandEnterPress);
  EXPECT_EQ(Stored().ColourScheme, 0);
}

TEST_F(PowerDialogTest, ThePaletteIsRefreshedOncePerChangeOfTheAppliedTheme) {
  Store(10, 0);
  {
    tRef<tWndPower> first = Open();
    first->FocusControl(tWndPower::kNightBox);
    Key(*first, kCommandEnterPress);  // night: the run's first theme
    EXPECT_EQ(Refreshes(), 1);
    Key(*first, kCommandEnterPress);  // day
    Key(*first, kCommandEnterPress);  // night
    EXPECT_EQ(Refreshes(), 3);
    Key(*first, kCommandExitPress);
  }
  // Another dialog that sets the theme last applied again refreshes
  // nothing.
  Store(10, 0);
  tRef<tWndPower> second = Open();
  second->FocusControl(tWndPower::kNightBox);
  Key(*second, kCommandEnterPress);
  EXPECT_EQ(Stored().ColourScheme, 2);
  EXPECT_EQ(Refreshes(), 3);
  EXPECT_EQ(tWndPower::LastAppliedTheme(), 2);
}

TEST_F(PowerDialogTest, TheButtonsAskForStandbyAndPowerOffAndCloseCommits) {
  tRef<tWndPower> window = Open();
  Key(*window, kCommandEnterPress);  // standby
  window->FocusControl(tWndPower::kPowerOffButton);
  Key(*window, kCommandEnterPress);
  EXPECT_EQ(Posted(kMsgGMEnterStandby), 2);
  EXPECT_FALSE(Committed(1));
  window->FocusControl(tWndPower::kCloseButton);
  Key(*window, kCommandEnterPress);
  EXPECT_EQ(Posted(kMsgGMCloseWindow), 1);
  EXPECT_TRUE(Committed(1));
}

// EXIT closes the dialog from every control, the backlight slider too,
// whose edit began when the focus reached it; the level chosen stays.
TEST_F(PowerDialogTest, ExitClosesAndCommitsFromEveryControl) {
  for (int16_t control = 0; control < tWndPower::kControlCount; ++control) {
    SCOPED_TRACE(control);
    Store(5, 0);
    Inbox.Clear();
    tRef<tWndPower> window = Open();
    if (control == tWndPower::kBacklightSlider) {
      Key(*window, kCommandUpPress, 2);  // standby -> night box -> slider
      ASSERT_EQ(window->Focus, tWndPower::kBacklightSlider);
      ASSERT_TRUE(window->Editing);
      Key(*window, kCommandRightPress, 2);
    } else {
      window->FocusControl(control);
    }
    Key(*window, kCommandExitPress);
    EXPECT_EQ(Posted(kMsgGMCloseWindow), 1);
    EXPECT_TRUE(Committed(1));
    EXPECT_EQ(Stored().Brightness, control == tWndPower::kBacklightSlider ? 7 : 5);
  }
}

}  // namespace
