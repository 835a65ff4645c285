// ZOOM IN in the power dialog, with the group manager composing the screen
// and the window factory building the dialog: the hidden dialog still gets
// its draws for three frames and only then closes, committing the display
// settings.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TreePaths.h"
#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupTestSupport.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "settings/SettingsPages.h"
#include "settings/WndPower.h"
#include "windows/WindowFactory.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr tInt32Pair kHatchPage{kGroupPages, 0};

class PowerDialogComposerTest : public GroupManagerTest {
protected:
  void SetUp() override {
    GroupManagerTest::SetUp();
    // A started store, which writes its file.
    Restart();
    fonttest::UseDemoFonts();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    tGroupWindowFactory::Install(nullptr);
    tWindowFactory::Global().RegisterWindowImages();
    RegisterWindowFrameworkClasses();
    RegisterSettingsPages();
    tWndPower::ResetLastAppliedThemeForTest();
    StoreSettledOptions();
    StoreLayout(2, 0, {{kHatchPage}});
    SetCurrentGroup(2, 0);
    OpenFirstPage();
    ServeOwnMessages();
  }
  tWndPower* PowerDialog() {
    for (int32_t i = 0; i < Manager().OverlayCount(); ++i)
      if (auto* power = dynamic_cast<tWndPower*>(Manager().OverlaySlot(i).Window().Object())) return power;
    return nullptr;
  }
  // The backlight the store file holds, as the next run reads it.
  int16_t CommittedBacklight() {
    Restart();
    tDisplaySettings display;
    tInterfaceGraphics().LoadDisplaySettings(display);
    return display.Brightness;
  }
};

TEST_F(PowerDialogComposerTest, ZoomInHidesTheDialogForThreeFramesThenClosesAndCommits) {
  Manager().OpenOverlayDefault(kPowerWindow, nullptr);
  ServeOwnMessages();
  tWndPower* power = PowerDialog();
  ASSERT_NE(power, nullptr);
  EXPECT_EQ((std::vector<int>{power->X, power->Y, power->Width, power->Height}),
            (std::vector<int>{280, 256, 240, 224}));
  // A step of the backlight leaves the record to be committed on close.
  power->HandleCommand(kCommandPowerPress, 0, 0);
  power->HandleCommand(kCommandPowerPress + 1, 0, 0);
  ServeOwnMessages();
  ASSERT_EQ(power->Display.Brightness, 6);

  const uint32_t before = Manager().CompositionCount();
  power->HandleCommand(kCommandZoomInPress + 1, 0, 0);
  EXPECT_EQ(power->Hidden, 1);
  // Each frame composed draws the hidden dialog, which asks for the next.
  for (int32_t frame = 1; frame < tWndPower::kHiddenFrames; ++frame) {
    ServeOwnMessages();
    ASSERT_EQ(PowerDialog(), power) << frame;
    EXPECT_EQ(power->CloseDrawCount, frame);
    EXPECT_EQ(Manager().CompositionCount() - before, uint32_t(frame));
  }
  // The third asks for the close, which the group manager then carries out.
  for (int32_t turn = 0; turn < 3 && PowerDialog(); ++turn) ServeOwnMessages();
  EXPECT_EQ(PowerDialog(), nullptr);
  // Three frames with the dialog hidden, then the screen without it.
  EXPECT_EQ(Manager().CompositionCount() - before, uint32_t(tWndPower::kHiddenFrames + 1));
  EXPECT_EQ(CommittedBacklight(), 6);
}

}  // namespace
