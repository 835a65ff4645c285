// The MENU key on the emulator's screen: a page built by the window factory
// on the screen canvas gets a MENU press and release; the menu it asks for,
// {1, 0}, is opened as the group manager opens an overlay, painted and
// presented in the skin window on a real X display (the test script runs
// the tests under Xvfb; without a display the test skips). The screenshot
// is kept in the build folder for a look by eye.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GroupTestSupport.h"
#include "MenuLineFactory.h"
#include "TreePaths.h"
#include "device/ScreenPresent.h"
#include "graphics/FontTestSupport.h"
#include "graphics/SkinScreenshot.h"
#include "graphics/TestCard.h"
#include "groups/MenuServer.h"
#include "groups/WndMenu.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "windows/WindowCatalogue.h"
#include "windows/WndPopupBox.h"

namespace {

using MenuScreenshotTest = GroupManagerTest;

TEST_F(MenuScreenshotTest, MenuOnAPageOpensTheMainMenuAtTheLeftEdge) {
  tGroupWindowFactory::Install(nullptr);
  fonttest::UseDemoFonts();
  const std::string folder = FwSourceDir() + "/data/demo/translations/";
  std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
  SetLanguage(0);
  tSkinScreenshot shot;
  if (const std::string why = shot.Open("menu"); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(PresentGraphicsTestCard());
  tPackageGraphics* const screenGraphics = TestCardGraphics();
  ASSERT_NE(screenGraphics, nullptr);
  tResourceID screen;
  screenGraphics->GetTarget(screen);
  tMenuServer::ResetForTest();
  StoreDefaultMenusForTest();

  tWindowFactory& factory = tWindowFactory::Global();
  factory.RegisterWindowImages();
  RegisterWindowFrameworkClasses();
  RegisterMenuWindowClasses();
  const tInt32Pair pageId{0, 0};
  tWindowKey page;
  uint8_t focusable = 0, second = 0, covers = 0;
  ASSERT_EQ(
      factory.CreateWindow(screen, &pageId, {0, 0}, {800, 480}, 0, tDeviceDataIdent(kNoDataType, 0, true),
                           page, focusable, second, covers, nullptr),
      kCreateOk);
  factory.CallWindowMethod(page.Window, kCommandOpen, 0, 0);
  factory.CallWindowMethod(page.Window, kCommandPaintFocused, 0, 0);
  factory.CallWindowMethod(page.Window, kCommandMenuPress, 0, 0);
  factory.CallWindowMethod(page.Window, kCommandMenuPress + 1, 0, 0);
  ASSERT_EQ(tMenuServer::GetTopMenu(), kContextMenuNumber);

  // What the group manager does with the posted request.
  tWindowKey menuKey;
  ASSERT_EQ(
      factory.CreateWindow(screen, &kMenuWindow, {0, 0}, {1, 1}, 0, tDeviceDataIdent(kNoDataType, 0, true),
                           menuKey, focusable, second, covers, nullptr),
      kCreateOk);
  factory.CallWindowMethod(menuKey.Window, kCommandOpen, 0, 0);
  factory.CallWindowMethod(menuKey.Window, kCommandPaintFocused, 0, 0);
  tInterfaceGraphics().Present(screen);
  auto* menu = dynamic_cast<tWndMenu*>(menuKey.Window.Object());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(tMenuServer::GetTopMenu(), kMainMenuNumber);
  EXPECT_GT(menu->LineCount, 0);
  EXPECT_EQ(menu->X, 0);
  EXPECT_EQ(menu->Y, 0);
  EXPECT_GT(menu->Width, 100);

  ASSERT_TRUE(shot.Capture());
  shot.Save("menu_screenshot.png");
  const tCanvas* canvas = screenGraphics->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(shot.CountDiffering(*canvas, 3, 3), 0);
  factory.CallWindowMethod(menuKey.Window, kCommandExitPress + 1, 0, 0);
  EXPECT_EQ(tMenuServer::GetDepth(), 0);
}

}  // namespace
