// Tab windows: adding pages through the group manager, switching with
// wrapping, choosing by id, the visible headers and their arrows, the keys
// forwarded to the page, and the strip of a window with controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "groups/GroupManager.h"
#include "groups/InterfaceGroupManager.h"
#include "windows/TabWindow.h"
#include "windows/WindowFactory.h"

namespace {

// A window with controls whose strip is control 0: control 1 lies under
// the strip, control 2 beside control 1.
class tStripWindow : public tTabWinWithControls {
public:
  tStripWindow(const tWindowCreationRecord& record, int16_t stripIndex)
      : tTabWinWithControls(record, stripIndex) {
    Navigation = navigation_;
    Controls = controls_;
  }
  void CreateControls() override {
    for (int32_t i = 0; i < 3; ++i)
      controls_[i] = tRef<tControl>(tRef<tProbeControl>::New(20 + 60 * i, 300, 50, 20, Graphics, false));
    ControlCount = 3;
    Focus = 1;
  }

private:
  tRef<tControl> controls_[3];
  // {up, down, left, right}
  int16_t navigation_[3][4] = {{0, 1, 0, 0}, {0, 1, 1, 2}, {2, 2, 1, 2}};
};

class TabWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    fonttest::UseDemoFonts();
    tWindowFactory::Global().ResetForTest();
  }
  // The group manager holds the pages it was given until it closes them.
  void TearDown() override {
    tGroupManager::Global().OnCloseAllWindows();
    tGroupManager::Global().ResetForTest();
    pages_.clear();
    inbox_.Clear();
  }

  tWindowCreationRecord Record(const tInt32Pair& id, int16_t width = 400, int16_t height = 300) {
    tWindowCreationRecord record = tProbeWindow::Record(id, &lock_, width, height);
    if (canvas_) record.Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&**canvas_));
    return record;
  }
  // A page of the tab window, titled.
  tRef<tProbeWindow> NewPage(int32_t windowId, const char* title, int16_t width = 400) {
    ids_.push_back(std::make_unique<tInt32Pair>(tInt32Pair{kGroupDialogs, windowId}));
    tRef<tProbeWindow> page = tRef<tProbeWindow>::New(Record(*ids_.back(), width, 250));
    page->Title = tString(title);
    return page;
  }
  template <class T>
  void AddPages(T& window, const std::vector<const char*>& titles, int16_t width = 400) {
    int32_t id = 2100;
    for (const char* title : titles) {
      tRef<tProbeWindow> page = NewPage(id++, title, width);
      ASSERT_EQ(window.AddTab(tRef<tWindow>(page)), kWindowTaken);
      pages_.push_back(page);
    }
  }

  static void Press(tWindow& window, int32_t command) {
    window.HandleCommand(command, 0, 0);
    window.HandleCommand(command + 1, 0, 0);
  }

  tCriticalSection lock_{4702, "ComponentServer"};
  tGroupManagerInbox inbox_;
  std::vector<std::unique_ptr<tInt32Pair>> ids_;
  std::vector<tRef<tProbeWindow>> pages_;
  tTestCanvas* canvas_ = nullptr;
  const tInt32Pair tabId_{kGroupDialogs, 2055};
};

TEST_F(TabWindowTest, AddedPagesAreRegisteredHiddenAndMovedUnderTheStrip) {
  tRef<tTabWindow> tabs = tRef<tTabWindow>::New(Record(tabId_));
  AddPages(*tabs, {"Waypoints", "Routes"});
  ASSERT_EQ(tabs->PageCount(), 2);
  for (const tRef<tProbeWindow>& page : pages_) {
    EXPECT_EQ(page->Y, 20 + 5);  // no title: the margin only
    EXPECT_EQ(page->DrawingSuppressed, 1);
    EXPECT_EQ(page->Parent, tabs.Get());
    EXPECT_TRUE(page->Recorded("OnOpen"));  // the group manager opened it
  }
  tRef<tTabWindow> titled = tRef<tTabWindow>::New(Record(tabId_));
  titled->Title = tString("Lists");
  tRef<tProbeWindow> page = NewPage(2200, "Trails");
  titled->AddTab(tRef<tWindow>(page));
  EXPECT_EQ(page->Y, 20 + 5 + 25);
}

TEST_F(TabWindowTest, LeftAndRightWrapAroundTheTabs) {
  tRef<tTabWindow> tabs = tRef<tTabWindow>::New(Record(tabId_));
  AddPages(*tabs, {"Waypoints", "Routes", "Trails"});
  tabs->Open();
  EXPECT_EQ(tabs->CurrentTab, 0);
  tabs->HandleCommand(kCommandLeftPress, 0, 0);
  EXPECT_EQ(tabs->CurrentTab, 2);
  EXPECT_EQ(pages_[2]->Editing, 1);
  EXPECT_EQ(pages_[0]->Editing, 0);
  EXPECT_TRUE(pages_[2]->Recorded("PreparePaint"));
  tabs->HandleCommand(kCommandLeftPress + 1, 0, 0);  // the release switches nothing
  EXPECT_EQ(tabs->CurrentTab, 2);
  tabs->HandleCommand(kCommandRightPress, 0, 0);
  EXPECT_EQ(tabs->CurrentTab, 0);
  tabs->HandleCommand(kCommandRightPress, 0, 0);
  EXPECT_EQ(tabs->CurrentTab, 1);
}

TEST_F(TabWindowTest, SelectTabByIdTakesTheLastPageWithThatId) {
  tRef<tTabWindow> tabs = tRef<tTabWindow>::New(Record(tabId_));
  AddPages(*tabs, {"A", "B", "C"});
  tabs->SelectTabById(4711);
  EXPECT_EQ(tabs->CurrentTab, 0);
  tabs->SelectTabById(2101);
  EXPECT_EQ(tabs->CurrentTab, 1);
  pages_[2]->ResourceId.Second = 2101;
  tabs->SelectTabById(2101);
  EXPECT_EQ(tabs->CurrentTab, 2);
}

TEST_F(TabWindowTest, KeysGoToTheCurrentPage) {
  tRef<tTabWindow> tabs = tRef<tTabWindow>::New(Record(tabId_));
  AddPages(*tabs, {"A", "B"});
  tabs->Open();
  tabs->SwitchToTab(1);
  for (int32_t command : {kCommandUpPress, kCommandDownPress, kCommandEnterPress, kCommandAuxPress,
                          kCommandZoomOutPress, kCommandPowerPress})
    tabs->HandleCommand(command, 0, 0);
  std::vector<std::string> calls = pages_[1]->Calls;
  calls.erase(calls.begin(), std::find(calls.begin(), calls.end(), "PreparePaint"));
  EXPECT_EQ(calls, (std::vector<std::string>{"PreparePaint", "Up+", "Down+", "Enter+", "Aux+", "ZoomOut+",
                                             "Power+"}));
  EXPECT_EQ(tabs->HandleCommand(kCommandEnterPress, 0, 0), 1);
  tabs->HandleCommand(kCommandOptionsChanged, 0, 0);
  EXPECT_TRUE(pages_[0]->Recorded("OnOptionsChanged"));
  EXPECT_TRUE(pages_[1]->Recorded("OnOptionsChanged"));
}

TEST_F(TabWindowTest, HeadersThatDoNotFitScrollAndKeepRoomForTheArrow) {
  tRef<tTabWindow> tabs = tRef<tTabWindow>::New(Record(tabId_, 300));
  AddPages(*tabs, {"Waypoints", "Routes", "Trails", "Tracks", "Marks", "Areas"}, 300);
  tabs->Open();
  EXPECT_EQ(tabs->FirstVisibleTab, 0);
  EXPECT_LT(tabs->LastVisibleTab, 5);
  for (int32_t i = 0; i < 5; ++i) tabs->OnRightKey(true);
  EXPECT_EQ(tabs->CurrentTab, 5);
  EXPECT_EQ(tabs->LastVisibleTab, 5);
  EXPECT_GT(tabs->FirstVisibleTab, 0);
  EXPECT_GE(tabs->HeaderOrigin(), tTabWindow::kArrowRoom);
  // Every visible header, with the arrow's room, fits the page.
  int32_t total = tTabWindow::kArrowRoom;
  for (int32_t tab = tabs->FirstVisibleTab; tab <= tabs->LastVisibleTab; ++tab)
    total += tabs->TabExtents[size_t(tab)].Right - tabs->TabExtents[size_t(tab)].Left;
  EXPECT_LT(total, 300);
  tabs->OnRightKey(true);  // back to the first
  EXPECT_EQ(tabs->FirstVisibleTab, 0);
}

TEST_F(TabWindowTest, AStripWithHiddenHeadersMatchesItsPicture) {
  tWindowFactory::Global().RegisterWindowImages();
  tTestCanvas canvas(320, 320);
  canvas_ = &canvas;
  {
    tRef<tTabWindow> tabs = tRef<tTabWindow>::New(Record(tabId_, 300, 290));
    AddPages(*tabs, {"Waypoints", "Routes", "Trails", "Tracks", "Marks", "Areas"}, 300);
    tabs->Open();
    tabs->SwitchToTab(3);
    tabs->Draw();
    // Every window lets go of the canvas before it goes.
    TearDown();
  }
  canvas_ = nullptr;
  EXPECT_TRUE(canvas.GuardsIntact());
  golden::ExpectMatchesGolden(canvas, "window_tab_strip", fonttest::DemoFontFingerprint());
}

TEST_F(TabWindowTest, AStripAtIndexZeroHasTheFocusAtOpen) {
  tRef<tStripWindow> window = tRef<tStripWindow>::New(Record(tabId_), 0);
  AddPages(*window, {"A", "B"});
  window->Open();
  EXPECT_EQ(window->StripFocused, 1);
  EXPECT_EQ(window->Focus, -1);
  EXPECT_FALSE(window->Controls[0]->IsVisible());
  // In the strip, LEFT and RIGHT switch tabs.
  window->HandleCommand(kCommandRightPress, 0, 0);
  window->HandleCommand(kCommandRightPress + 1, 0, 0);
  EXPECT_EQ(window->CurrentTab, 1);
}

TEST_F(TabWindowTest, ArrowsEnterAndLeaveTheStrip) {
  tRef<tStripWindow> window = tRef<tStripWindow>::New(Record(tabId_), 0);
  AddPages(*window, {"A", "B", "C"});
  window->Open();
  window->StripFocused = 0;
  window->Focus = 1;
  // UP from control 1, whose UP neighbour is the strip.
  Press(*window, kCommandUpPress);
  EXPECT_EQ(window->StripFocused, 1);
  EXPECT_EQ(window->EntryDirection, tTabWinWithControls::kFromUp);
  EXPECT_EQ(window->KeyMode, tTabWinWithControls::kIdle);
  // UP in the strip goes to the page.
  Press(*window, kCommandUpPress);
  EXPECT_EQ(window->StripFocused, 1);
  EXPECT_TRUE(pages_[0]->Recorded("Up+"));
  // DOWN back out: the page's focus has no DOWN neighbour.
  Press(*window, kCommandDownPress);
  EXPECT_EQ(window->StripFocused, 0);
  EXPECT_EQ(window->Focus, 1);
  // Among the controls the base navigation runs: RIGHT moves to control 2.
  Press(*window, kCommandRightPress);
  EXPECT_EQ(window->StripFocused, 0);
  EXPECT_EQ(window->Focus, 2);
  EXPECT_EQ(window->CurrentTab, 0);
}

}  // namespace
