// The card's windows as the unit runs them: built by their opener, shown
// and closed by the group manager through the window factory, again and
// again. Each gives its place in the event generator's listener table back
// when it closes, though its opener still holds it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DemoFilesFixture.h"
#include "SettingsDialogFixture.h"
#include "TreePaths.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "groups/GroupManager.h"
#include "groups/GroupManagerMessages.h"
#include "settings/CardFilePages.h"
#include "storage/flash/PackageFlash.h"
#include "windows/ListView.h"
#include "windows/WndPopupBox.h"

namespace {

class CardFileListenersTest : public SettingsDialogTest {
public:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    ResetProductForTest("Quillonex7");
    tGroupManager::Global().ResetForTest();
    card_ = files_.Demo.substr(0, files_.Demo.size() - 5) + "/card";
    std::error_code ignored;
    std::filesystem::create_directories(card_, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(card_, ignored))
      std::filesystem::remove_all(entry.path(), ignored);
  }
  void TearDown() override {
    tGroupManager::Global().OnCloseAllWindows();
    tGroupManager::Global().ResetForTest();
    SettingsDialogTest::TearDown();
  }

  // What the group manager's task would do with the windows' posts: adds
  // and closes reach it, the rest is dropped (with the ids it carried).
  void RunGroupManager() {
    const std::vector<tMessageRef> posted = Inbox.Messages();
    Inbox.Clear();
    for (const tMessageRef& message : posted)
      if (message->number == kMsgGMAddWindow || message->number == kMsgGMCloseWindow)
        tGroupManager::Global().Dispatch(message);
  }
  // The top window the group manager shows.
  static tWindow* Top() {
    tGroupManager& manager = tGroupManager::Global();
    if (manager.OverlayCount() == 0) return nullptr;
    return dynamic_cast<tWindow*>(manager.OverlaySlot(manager.OverlayCount() - 1).Window().Object());
  }
  // A key pressed and released on the top window, and what it posted done.
  void KeyOnTop(int32_t press) {
    tWindow* top = Top();
    ASSERT_NE(top, nullptr);
    Key(*top, press);
    RunGroupManager();
  }
  static int32_t Listeners() { return EventGenerator().ListenerCount(); }

  tDemoFiles files_;
  std::string card_;
};

// Browse, ENTER on the picture, "Slide show", EXIT from the viewer, the
// erase question answered with EXIT, EXIT from the file window: a hundred
// times, and every window that listened while it showed leaves the table.
TEST_F(CardFileListenersTest, EveryCardWindowLeavesTheListenerTableWhenItCloses) {
  std::filesystem::copy_file(FwSourceDir() + "/data/demo/card/Harbour.jpg", card_ + "/Harbour.jpg");
  tDemoFiles::List();
  tRef<tWndBrowseFiles> page = tRef<tWndBrowseFiles>::New(Record(kBrowseFilesWindow));
  ASSERT_EQ(tGroupManager::Global().AddBuiltWindow(tRef<tWindow>(page), false), kWindowTaken);
  ASSERT_EQ(page->RowMap.size(), 1u);
  const int32_t atStart = Listeners();

  for (int cycle = 0; cycle < 100; ++cycle) {
    SCOPED_TRACE(cycle);
    page->OnEditEnter(0);
    RunGroupManager();
    auto* file = dynamic_cast<tWndFile*>(Top());
    ASSERT_NE(file, nullptr) << "the file window opens over the browser";
    EXPECT_EQ(Listeners(), atStart + 1);

    tGroupManager::Global().CallAsManagerForTest([&] { file->OnControlSelected(tWndFile::kActionButton); });
    RunGroupManager();
    auto* viewer = dynamic_cast<tWndGraphicView*>(Top());
    ASSERT_NE(viewer, nullptr) << "the slide show opens";
    EXPECT_EQ(viewer->Picture.GetWidth(), 1600);
    EXPECT_EQ(Listeners(), atStart + 2);
    KeyOnTop(kCommandExitPress);
    EXPECT_EQ(Top(), file);
    EXPECT_EQ(Listeners(), atStart + 1) << "the viewer left, its file window still holds it";
    EXPECT_EQ(viewer->Picture.GetWidth(), 0) << "and it holds no picture any more";

    tGroupManager::Global().CallAsManagerForTest([&] { file->OnControlSelected(tWndFile::kEraseButton); });
    RunGroupManager();
    ASSERT_NE(dynamic_cast<tWndPopupBox*>(Top()), nullptr) << "the erase question";
    EXPECT_EQ(Listeners(), atStart + 2);
    KeyOnTop(kCommandExitPress);
    EXPECT_EQ(Top(), file) << "the question closes";
    EXPECT_EQ(Listeners(), atStart + 1);

    KeyOnTop(kCommandExitPress);
    EXPECT_EQ(Top(), page.Get());
    ASSERT_EQ(Listeners(), atStart);
  }
  EXPECT_TRUE(std::filesystem::exists(card_ + "/Harbour.jpg")) << "EXIT erased nothing";
}

}  // namespace
