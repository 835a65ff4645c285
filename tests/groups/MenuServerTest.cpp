// The menu server: the stack of open menus with the window requests it posts
// to the group manager, the ordered line lists and the saved positions.

#include <gtest/gtest.h>

#include <vector>

#include "GroupTestSupport.h"
#include "groups/MenuServer.h"

namespace {

// Drives the static menu server directly and watches it from two sides: its getters, and the open
// and close requests it leaves in the group manager's mailbox. The server's state outlives a test,
// so SetUp and TearDown both reset it, inside the base fixture's own set-up and tear-down. Tests
// open menus, add lines or set positions, then compare what the server kept. TakePosts empties the
// mailbox as it reads, so a second call returns just what was posted since the first.
class MenuServerTest : public GroupManagerTest {
protected:
  void SetUp() override {
    GroupManagerTest::SetUp();
    tMenuServer::ResetForTest();
  }
  void TearDown() override {
    tMenuServer::ResetForTest();
    GroupManagerTest::TearDown();
  }

  // The numbers of the messages posted to the group manager, oldest first;
  // each must name the menu window.
  std::vector<int16_t> TakePosts() {
    std::vector<int16_t> numbers;
    while (Mailbox.QueueCount() > 0) {
      tMessageRef message;
      if (Mailbox.Receive(&message) != kMailOk) break;
      numbers.push_back(message->number);
      // Stays {-1, -1} for a message that neither opens nor closes a window, so a stray kind of
      // post fails the two checks below.
      tInt32Pair pair{-1, -1};
      if (message->number == kMsgGMOpenWindow)
        pair = static_cast<const tMsgGMOpenWindow*>(message.Get())->Pair();
      if (message->number == kMsgGMCloseWindow)
        pair = static_cast<const tMsgGMCloseWindow*>(message.Get())->Pair();
      EXPECT_EQ(pair.First, 1);
      EXPECT_EQ(pair.Second, 0);
    }
    return numbers;
  }

  // Returns item and order pairs in the server's own sequence, without sorting, so a comparison
  // also proves where each line was inserted.
  static std::vector<std::pair<int32_t, int16_t>> ContextLines() {
    tMenuLine lines[32];
    const int32_t n = tMenuServer::CopyLines(kContextLines, lines, 32);
    std::vector<std::pair<int32_t, int16_t>> out;
    for (int32_t i = 0; i < n; ++i) out.push_back({lines[i].ItemId, lines[i].Order});
    return out;
  }
};

using tLines = std::vector<std::pair<int32_t, int16_t>>;

TEST_F(MenuServerTest, TwentyMenusOpenAndTheTwentyFirstIsRefused) {
  EXPECT_EQ(tMenuServer::GetTopMenu(), kNoMenu);
  // Asks for menus 2 to 22. The stack is full after menu 21, so 22 neither becomes the top nor
  // posts a request: 20 posts, not 21.
  for (int32_t i = 0; i < 21; ++i) tMenuServer::OpenMenu(2 + i);
  EXPECT_EQ(tMenuServer::GetDepth(), 20);
  EXPECT_EQ(tMenuServer::GetTopMenu(), 21);
  EXPECT_EQ(TakePosts(), std::vector<int16_t>(20, kMsgGMOpenWindow));
}

TEST_F(MenuServerTest, CloseAllMenusPostsOneClosePerLevelAndKeepsTheLists) {
  tMenuServer::AddEntry({4, 2013}, 100);
  for (int32_t menu : {1, 2, 3}) tMenuServer::OpenMenu(menu);
  // Drops the three open requests, leaving the close requests alone for the later check.
  TakePosts();
  EXPECT_EQ(tMenuServer::CloseAllMenus(), 0);
  EXPECT_EQ(tMenuServer::GetDepth(), 0);
  EXPECT_EQ(tMenuServer::GetTopMenu(), kNoMenu);
  EXPECT_EQ(TakePosts(), std::vector<int16_t>(3, kMsgGMCloseWindow));
  // The context line added before the menus opened survives here, whereas CloseMenu on an empty
  // stack clears it, as a later test shows.
  EXPECT_EQ(tMenuServer::LineCount(kContextLines), 1);
}

// Eight adds leave six lines. The first 2013 stands at 200, so the repeats at 200 and 300 are both
// refused: the walk towards 300 passes it first. Item 35 is the separator and is taken twice, at
// 125 and 175. 2015 ties with 2014 at 100 and goes in front of it.
TEST_F(MenuServerTest, LinesAreOrderedAndDuplicatesRefusedButSeparatorsRepeat) {
  tMenuServer::AddEntry({4, 2013}, 200);
  tMenuServer::AddEntry({4, 2014}, 100);
  tMenuServer::AddEntry({4, 35}, 125);
  tMenuServer::AddEntry({4, 35}, 175);
  tMenuServer::AddEntry({4, 2013}, 200);  // the same line at its own order
  tMenuServer::AddEntry({4, 2013}, 300);  // met earlier in the walk
  tMenuServer::AddEntry({4, 2015}, 100);  // equal order: in front
  tMenuServer::AddEntry({4, 2016}, 400);  // appended
  EXPECT_EQ(ContextLines(),
            (tLines{{2015, 100}, {2014, 100}, {35, 125}, {35, 175}, {2013, 200}, {2016, 400}}));
  EXPECT_EQ(tMenuServer::LineCount(kContextLines), 6);
  tMenuServer::ClearEntries();
  EXPECT_EQ(tMenuServer::LineCount(kContextLines), 0);
  // 2014 was in the list before the clearing; that it is accepted again shows that cleared lines
  // no longer count as duplicates.
  tMenuServer::AddEntry({4, 2014}, 100);
  EXPECT_EQ(ContextLines(), (tLines{{2014, 100}}));
}

TEST_F(MenuServerTest, ClosingAMenuBringsBackThePositionOfTheLevelBelow) {
  tMenuServer::SetMenuX(7);  // no menu open: only the current value
  EXPECT_EQ(tMenuServer::GetMenuX(), 7);
  tMenuServer::OpenMenu(1);
  tMenuServer::SetMenuX(120);
  tMenuServer::SetMenuY(64);
  tMenuServer::OpenMenu(2);
  tMenuServer::SetMenuX(300);
  tMenuServer::SetMenuY(96);
  tMenuServer::OpenMenu(15);  // the new level starts at (0, 0)
  // Closing 15 brings back (300, 96), the values set while menu 2 was on top.
  tMenuServer::CloseMenu();
  EXPECT_EQ(tMenuServer::GetMenuX(), 300);
  EXPECT_EQ(tMenuServer::GetMenuY(), 96);
  tMenuServer::CloseMenu();
  EXPECT_EQ(tMenuServer::GetMenuX(), 120);
  EXPECT_EQ(tMenuServer::GetMenuY(), 64);
  tMenuServer::CloseMenu();
  // With the last menu closed the position is (0, 0); the 7 set before the first menu opened does
  // not come back.
  EXPECT_EQ(tMenuServer::GetMenuX(), 0);
  EXPECT_EQ(tMenuServer::GetMenuY(), 0);
  EXPECT_EQ(TakePosts(), (std::vector<int16_t>{kMsgGMOpenWindow, kMsgGMOpenWindow, kMsgGMOpenWindow,
                                               kMsgGMCloseWindow, kMsgGMCloseWindow, kMsgGMCloseWindow}));
}

TEST_F(MenuServerTest, CloseMenuWithNoneOpenStillClearsTheListsAndTheOwner) {
  tMenuServer::AddEntry({4, 2013}, 100);
  tMenuServer::AddPopupItem({4, 5000}, 0);
  int32_t items[5] = {};
  tMenuServer::SetPopupOwner(items, tRef<tWindow>());
  tMenuServer::SetTopMenu(5);  // nothing open: nothing to replace
  tMenuServer::CloseMenu();
  EXPECT_EQ(tMenuServer::LineCount(kContextLines), 0);
  EXPECT_EQ(tMenuServer::LineCount(kPopupLines), 0);
  // Still no menu on top, so SetTopMenu(5) did not push one.
  EXPECT_EQ(tMenuServer::GetTopMenu(), kNoMenu);
  EXPECT_TRUE(TakePosts().empty());
}

// 27 is the last menu number with a stored width. Widths set for 28 or kNoMenu are dropped, and
// asking for them gives 0.
TEST_F(MenuServerTest, WidestLineIsKeptOnlyForMenusZeroToTwentySeven) {
  tMenuServer::SetWidestLine(27, 210);
  tMenuServer::SetWidestLine(28, 300);
  tMenuServer::SetWidestLine(kNoMenu, 300);
  EXPECT_EQ(tMenuServer::GetWidestLine(27), 210);
  EXPECT_EQ(tMenuServer::GetWidestLine(28), 0);
  EXPECT_EQ(tMenuServer::GetWidestLine(kNoMenu), 0);
}

}  // namespace
