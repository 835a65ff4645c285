#pragma once
// The page menus' tests: menu lines and menu windows built and opened as the
// menus build them, with the real line factory, over the GPS page fixture.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "chartpages/GPSPageFixture.h"
#include "groups/MenuLineFactory.h"
#include "groups/MenuServer.h"
#include "groups/WndMenu.h"
#include "groups/WndMenuItem.h"
#include "windows/DropDown.h"

class MenuLinesTest : public GPSPageTest {
protected:
  // The real line factory and the stored menus, once the test has chosen
  // its model (the menus depend on it).
  void InstallMenuLines() {
    lines_.Graphics = Graphics;
    lines_.Lock = &WindowLock;
    tGroupWindowFactory::Install(&lines_);
    tMenuServer::ResetForTest();
    StoreDefaultMenusForTest();
  }
  void TearDown() override {
    menus_.clear();
    lines_.Windows.clear();
    standalone_.clear();
    tMenuServer::ResetForTest();
    tGroupWindowFactory::Install(nullptr);
    GPSPageTest::TearDown();
  }

  // A line of the item, built and opened as a menu builds it.
  tWndMenuItem& Line(int32_t item) {
    pairs_.push_back({4, item});
    tWindowCreationRecord record;
    record.ResourceId = &pairs_.back();
    record.X = 2;
    record.Y = 34;
    record.Width = 300;
    record.Height = 32;
    record.WindowLock = &WindowLock;
    record.Graphics = Graphics;
    standalone_.push_back(tRef<tWndMenuItem>::New(record));
    standalone_.back()->HandleCommand(kCommandOpen, 0, 0);
    return *standalone_.back();
  }

  // The menu window of a menu number, opened on the stack and built.
  tWndMenu& OpenMenuWindow(int32_t menu) {
    tMenuServer::OpenMenu(menu);
    tWindowCreationRecord record;
    record.ResourceId = &kMenuWindow;
    record.Width = 1;
    record.Height = 1;
    record.WindowLock = &WindowLock;
    record.Graphics = Graphics;
    menus_.push_back(tRef<tWndMenu>::New(record));
    menus_.back()->HandleCommand(kCommandOpen, 0, 0);
    return *menus_.back();
  }
  static std::vector<int32_t> Items(const tWndMenu& menu) {
    std::vector<int32_t> items;
    for (int32_t i = 0; i < menu.LineCount; ++i) items.push_back(menu.Lines[i].Pair.Second);
    return items;
  }

  // ENTER pressed and released on a line.
  static void Enter(tWndMenuItem& line) {
    line.HandleCommand(kCommandEnterPress, 0, 0);
    line.HandleCommand(kCommandEnterPress + 1, 0, 0);
  }
  // A list line: ENTER opens the list, the entry is highlighted, ENTER
  // takes it.
  static void Choose(tWndMenuItem& line, int16_t entry) {
    Enter(line);
    ASSERT_TRUE(line.List && line.List->Editing);
    line.List->SelectItem(entry);
    Enter(line);
  }
  static std::vector<std::string> ListTexts(const tWndMenuItem& line) {
    std::vector<std::string> texts;
    for (int16_t i = 0; line.List && i < line.List->GetItemCount(); ++i)
      texts.push_back(Text(line.List->List.GetItemText(i)));
    return texts;
  }

  std::deque<tInt32Pair> pairs_;
  std::vector<tRef<tWndMenuItem>> standalone_;
  std::vector<tRef<tWndMenu>> menus_;
  tRealLineFactory lines_;
};
