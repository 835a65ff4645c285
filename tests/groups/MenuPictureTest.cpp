// The menus as the screen shows them: the main menu, and the alarms
// sub-menu opened beside its line, drawn by real menu lines on a headless
// canvas and compared with their golden pictures.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>

#include "GroupTestSupport.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/PackageGraphics.h"
#include "groups/MenuServer.h"
#include "groups/WndMenu.h"
#include "groups/WndMenuItem.h"
#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "windows/DefaultMenus.h"
#include "windows/WindowFactory.h"

namespace {

// Builds real menu lines on the menu's canvas and runs the menu's commands
// on them directly.
class tRealLineFactory : public tGroupWindowFactory {
public:
  int32_t CreateWindow(const tResourceID&, const tInt32Pair& pair, tShortPair position, tShortPair size,
                       int32_t language, const tDeviceDataIdent& dataSource, tWindowKey& key, uint8_t&,
                       uint8_t&, uint8_t&, const tRef<tAdditionalWindowCreationParameters>&) override {
    pairs_.push_back(pair);
    tWindowCreationRecord record;
    record.ResourceId = &pairs_.back();
    record.X = position.first;
    record.Y = position.second;
    record.Width = size.first;
    record.Height = size.second;
    record.WindowLock = Lock;
    record.Graphics = Graphics;
    record.Language = language;
    tRef<tWindow> line = tWndMenuItem::Create(record, dataSource);
    if (!line || !line->Constructed) return 4;
    tResourceServer::Attach(tRef<tResourceObject>(line), key.Window);
    Windows.push_back(line);
    return 0;
  }
  void CallWindowMethod(const tResourceID& id, int32_t command, int32_t a, int32_t b) override {
    if (auto* window = dynamic_cast<tWindow*>(id.Object())) window->HandleCommand(command, a, b);
  }

  tRef<tPackageGraphics> Graphics;
  tCriticalSection* Lock = nullptr;
  std::vector<tRef<tWindow>> Windows;

private:
  std::deque<tInt32Pair> pairs_;
};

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
    StoreDefaultMenus();
  }
  void TearDown() override {
    menus_.clear();
    Lines.Windows.clear();
    Lines.Graphics = nullptr;
    tMenuServer::ResetForTest();
    tGroupWindowFactory::Install(nullptr);
    GroupManagerTest::TearDown();
  }

  static void StoreDefaultMenus() {
    tInterfaceDataStorage storage;
    for (const tDefaultMenu& menu : kDefaultMenus) {
      for (int32_t i = 0; i < menu.ItemCount; ++i) {
        int32_t mode = kMenuMode, entry = menu.Menu;
        int16_t index = 0;
        storage.AddModeEntryWindow(mode, entry, tInt32Pair{kMenuLineGroup, menu.Items[i]}, tShortPair{0, 0},
                                   tShortPair{0, 0}, tDeviceDataIdent(), index);
      }
      int32_t mode = kMenuMode, entry = menu.Menu;
      storage.SetModeEntry(mode, entry, tString("Menu"), 0, 0, 0, 0);
    }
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
