// The window keys on the emulator's screen: a dialog built by the factory
// on the screen canvas, driven by the group manager's key commands through
// CallWindowMethod, painted and presented in the skin window on a real X
// display (the test script runs the tests under Xvfb; without a display the
// test skips). The screenshot is kept in the build folder for a look by eye.

#include <gtest/gtest.h>

#include "KeysDialog.h"
#include "ScreenDialog.h"
#include "device/ScreenPresent.h"
#include "graphics/FontTestSupport.h"
#include "graphics/SkinScreenshot.h"
#include "graphics/TestCard.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

// The video library's bus buffer is suppressed for the whole program in
// WindowScreenshotTest.cpp.

TEST(WindowKeysScreenshotTest, ArrowsAndEnterMoveTheFocusAndTickABoxOnTheScreen) {
  fonttest::UseDemoFonts();
  tSkinScreenshot shot;
  if (const std::string why = shot.Open("keys"); !why.empty()) GTEST_SKIP() << why;
  tScreenDialog<tKeysDialog> screen;
  if (const std::string why = screen.Create({150, 60}, {500, 330}); !why.empty()) FAIL() << why;
  tKeysDialog* const dialog = screen.Dialog;
  tPackageGraphics* const screenGraphics = screen.Graphics;
  auto key_ = [&](int32_t press) {
    screen.Press(press);
    screen.Paint();
  };
  screen.Paint();
  // DOWN to "Key beeps", ENTER ticks it; DOWN, RIGHT to "Night", ENTER
  // chooses it; RIGHT towards the progress bar, which never takes the focus.
  key_(kCommandDownPress);
  key_(kCommandEnterPress);
  key_(kCommandDownPress);
  key_(kCommandRightPress);
  key_(kCommandEnterPress);
  key_(kCommandUpPress);
  EXPECT_EQ(dialog->Focus, 1);
  auto* beeps = static_cast<tCheckBox*>(dialog->controls_[1].Get());
  auto* day = static_cast<tRadioButton*>(dialog->controls_[2].Get());
  auto* night = static_cast<tRadioButton*>(dialog->controls_[3].Get());
  EXPECT_EQ(beeps->Ticked, 1);
  EXPECT_EQ(beeps->Focused, 1);
  EXPECT_EQ(night->Selected, 1);
  EXPECT_EQ(day->Selected, 0);
  // The focus frame is drawn around the focused box and nowhere else.
  const tCanvas* canvas = screenGraphics->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  const uint16_t frame = canvas->ReadPixel(beeps->X1 - 1, (beeps->Y1 + beeps->Y2) / 2);
  auto* alarm = static_cast<tCheckBox*>(dialog->controls_[0].Get());
  EXPECT_NE(canvas->ReadPixel(alarm->X1 - 1, (alarm->Y1 + alarm->Y2) / 2), frame);

  ASSERT_TRUE(shot.Capture());
  shot.Save("window_keys_screenshot.png");
  // The skin's screen shows what the canvas holds: the dialog as the keys
  // left it.
  EXPECT_EQ(shot.CountDiffering(*canvas, 3, 3), 0);
  screen.Command(kCommandExitPress + 1);
}
