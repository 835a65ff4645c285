#pragma once
// Menus as the screen shows them: real menu windows and lines on a headless
// 800 x 480 canvas, in English with the demo fonts and the default menus
// stored, for the pictures and the measurements of the menus.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GroupTestSupport.h"
#include "MenuLineFactory.h"
#include "TreePaths.h"
#include "device/ModelTable.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "graphics/HelpTextBox.h"
#include "graphics/PackageGraphics.h"
#include "groups/MenuServer.h"
#include "groups/WndMenu.h"
#include "groups/WndMenuItem.h"
#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "sonar/Transducers.h"
#include "windows/DropDown.h"
#include "windows/Label.h"
#include "windows/PageSelectorCarousel.h"
#include "windows/WindowFactory.h"
#include "windows/WndPopupBox.h"

class RealMenuTest : public GroupManagerTest {
protected:
  void SetUp() override {
    GroupManagerTest::SetUp();
    fonttest::UseDemoFonts();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    ResetHelpTextStateForTest();
    tWindowFactory::Global().RegisterWindowImages();
    // The canvas is the lines' target, as the screen is on the unit: the help
    // boxes ask for its size.
    tResourceServer::Attach(tRef<tResourceObject>(tRef<tCanvas>(&*Canvas)), canvasId_);
    Lines.Graphics = tRef<tPackageGraphics>::New();
    Lines.Graphics->SetTarget(canvasId_);
    Lines.Graphics->SelectImageSet(0);
    Lines.Lock = &lock_;
    tGroupWindowFactory::Install(&Lines);
    tMenuServer::ResetForTest();
    StoreDefaultMenusForTest();
  }
  void TearDown() override {
    menus_.clear();
    carousel_ = nullptr;
    page_ = nullptr;
    Lines.Windows.clear();
    Lines.Graphics = nullptr;
    canvasId_ = tResourceID();
    tMenuServer::ResetForTest();
    tGroupWindowFactory::Install(nullptr);
    GroupManagerTest::TearDown();
  }

  // Makes the unit the model, every cached product answer looked up again;
  // false when the model's name does not survive as the product name.
  static bool UseModel(const char* model) {
    ResetProductForTest(model);
    // The fitted transducer's channels, worked out once from the product.
    ResetTransducerCapabilitiesForTest();
    return std::string(GetProductName()) == model;
  }

  // The empty page, hatched, over the whole screen.
  void DrawHatchedPage() {
    static const tInt32Pair kPage{0, 0};
    tWindowCreationRecord record;
    record.ResourceId = &kPage;
    record.Width = 800;
    record.Height = 480;
    record.WindowLock = &lock_;
    record.Graphics = Lines.Graphics;
    page_ = tRef<tWndHatch>::New(record);
    page_->Draw();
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
    record.Language = Language;
    menus_.push_back(tRef<tWndMenu>::New(record));
    tWndMenu& window = *menus_.back();
    window.HandleCommand(kCommandOpen, 0, 0);
    window.HandleCommand(kCommandPaintFocused, 0, 0);
    return window;
  }

  // The carousel on a split page with its menu open: the pop-up menu whose
  // list line chooses the page's layout (null when no line has a list).
  tWndMenuItem* OpenCarouselLayoutMenu() {
    tInterfaceDataStorage storage;
    for (int32_t mode = 2; mode <= 13; ++mode) {
      storage.SetMode(mode, tString("Page"), 0, 0, 0);
      for (int32_t e = 0; e < 6; ++e) storage.SetModeEntry(mode, e, tString("Layout"), 0, 0, 0, 0);
    }
    int32_t current = 5, entry = 0;
    storage.SetModeCurrentEntry(current, entry);
    storage.SetCurrentMode(current);
    DrawHatchedPage();

    tWindowCreationRecord record;
    record.ResourceId = &kPageCarouselWindow;
    record.X = 0;
    record.Y = kCarouselTop;
    record.Width = kCarouselWidth;
    record.Height = kCarouselHeight;
    record.Graphics = Lines.Graphics;
    record.WindowLock = &lock_;
    record.Language = Language;
    carousel_ = tRef<tPageSelectorCarousel>::New(record);
    carousel_->HandleCommand(kCommandOpen, 0, 0);
    carousel_->HandleCommand(kCommandPaintFocused, 0, 0);
    carousel_->HandleCommand(kCommandContextMenu, 0, 0);
    EXPECT_GT(carousel_->MenuEntryCount, 0);
    carousel_->HandleCommand(kCommandPaintUnfocused, 0, 0);

    tWndMenu& menu = OpenAndDraw(kPopupMenuNumber);
    for (int32_t i = 0; i < menu.LineCount; ++i)
      if (Line(menu, i)->List) return Line(menu, i);
    return nullptr;
  }

  // Closes every menu and lets its windows and lines go.
  void CloseMenus() {
    tMenuServer::CloseAllMenus();
    menus_.clear();
    Lines.Windows.clear();
  }

  // Selects the line of the item and draws the menu again.
  static void Select(tWndMenu& menu, int32_t item) {
    for (int32_t i = 0; i < menu.LineCount; ++i)
      if (menu.Lines[i].Pair.Second == item) menu.Selection = int16_t(i);
    menu.HandleCommand(kCommandPaintFocused, 0, 0);
  }

  static tWndMenuItem* Line(const tWndMenu& menu, int32_t index) {
    return dynamic_cast<tWndMenuItem*>(menu.Lines[index].Key.Window.Object());
  }
  static tWndMenuItem* LineOf(const tWndMenu& menu, int32_t item) {
    for (int32_t i = 0; i < menu.LineCount; ++i)
      if (menu.Lines[i].Pair.Second == item) return Line(menu, i);
    return nullptr;
  }

  tTestCanvas Canvas{800, 480};
  tRealLineFactory Lines;
  // The language of the menus opened (the current phrase table's when not 0).
  int32_t Language = 0;

private:
  tCriticalSection lock_{4702, "ComponentServer"};
  tResourceID canvasId_;
  std::vector<tRef<tWndMenu>> menus_;
  tRef<tWndHatch> page_;
  tRef<tPageSelectorCarousel> carousel_;
};
