// The menus as the screen shows them: the main menu, and the alarms
// sub-menu opened beside its line, drawn by real menu lines on a headless
// canvas and compared with their golden pictures.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>

#include "GroupTestSupport.h"
#include "MenuLineFactory.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/PackageGraphics.h"
#include "groups/MenuServer.h"
#include "groups/WndMenu.h"
#include "groups/WndMenuItem.h"
#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "windows/WindowFactory.h"

namespace {

class MenuPictureTest : public GroupManagerTest {
protected:
  void SetUp() override {
    GroupManagerTest::SetUp();
    fonttest::UseDemoFonts();
    const std::string folder = std::string(FW_SOURCE_DIR) + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    tWindowFactory::Global().RegisterWindowImages();
    Lines.Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*Canvas));
    Lines.Graphics->SelectImageSet(0);
    Lines.Lock = &lock_;
    tGroupWindowFactory::Install(&Lines);
    tMenuServer::ResetForTest();
    StoreDefaultMenusForTest();
  }
  void TearDown() override {
    menus_.clear();
    Lines.Windows.clear();
    Lines.Graphics = nullptr;
    tMenuServer::ResetForTest();
    tGroupWindowFactory::Install(nullptr);
    GroupManagerTest::TearDown();
  }

  // Opens menu on the stack, builds its window and draws it as the focused
  // overlay.
  tWndMenu& OpenAndDraw(int32_t menu) {
    tMenuServer::OpenMenu(menu);
    tWindowCreationRecord record;
    record.ResourceId = &kMenuWindow;
    record.Width = 1;
    record.Height = 1;
    record.WindowLock = &lock_;
    record.Graphics = Lines.Graphics;
    menus_.push_back(tRef<tWndMenu>::New(record));
    tWndMenu& window = *menus_.back();
    window.HandleCommand(kCommandOpen, 0, 0);
    window.HandleCommand(kCommandPaintFocused, 0, 0);
    return window;
  }

  tTestCanvas Canvas{800, 480};
  tRealLineFactory Lines;

private:
  tCriticalSection lock_{4702, "ComponentServer"};
  std::vector<tRef<tWndMenu>> menus_;
};

TEST_F(MenuPictureTest, TheMainMenuAndAnOpenSubMenuMatchTheirPictures) {
  tWndMenu& main = OpenAndDraw(kMainMenuNumber);
  ASSERT_GT(main.LineCount, 0);
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "menu_main", fonttest::DemoFontFingerprint());

  // Down to the first sub-menu line, then the menu it opens, beside it.
  int32_t index = main.Selection;
  for (int32_t i = 0; i < main.LineCount; ++i)
    if (main.Lines[i].Pair.Second == 2018 || main.Lines[i].Pair.Second == 39) {
      index = i;
      break;
    }
  main.Selection = int16_t(index);
  main.HandleCommand(kCommandPaintFocused, 0, 0);
  const int16_t lineRight = tMenuServer::GetMenuX();
  const int32_t item = main.Lines[index].Pair.Second;
  tWndMenu& sub = OpenAndDraw(item == 2018 ? 14 : 3);
  EXPECT_EQ(sub.X, lineRight);
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "menu_sub_open", fonttest::DemoFontFingerprint());
}

}  // namespace
