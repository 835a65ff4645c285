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
    menus_.push_back(tRef<tWndMenu>::New(record));
    tWndMenu& window = *menus_.back();
    window.HandleCommand(kCommandOpen, 0, 0);
    window.HandleCommand(kCommandPaintFocused, 0, 0);
    return window;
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

private:
  tCriticalSection lock_{4702, "ComponentServer"};
  tResourceID canvasId_;
  std::vector<tRef<tWndMenu>> menus_;
  tRef<tWndHatch> page_;
};
