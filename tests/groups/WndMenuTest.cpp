// The menu window over fake lines: which lines a menu gets, the merged
// separators, the 30-line cut, the selection's wrap, the placement of
// sub-menus and the keys it forwards.

#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "groups/WndMenuItem.h"
#include "storage/values/DataIdent.h"

namespace {

using tItems = std::vector<int32_t>;

// Nothing is stored or added for menu 0 here, so opening it brings up the lines stored for menu 1.
// The top of the menu stack is then 1, not 0, which shows that the main menu itself was opened and
// not just its lines borrowed.
TEST_F(MenuWindowTest, AnEmptyContextMenuShowsTheMainMenuAndLeavesItOnTop) {
  StoreMenu(1, {3, 39, 40});
  Open(0);
  EXPECT_EQ(Lines.Items(), (tItems{3, 39, 40}));
  EXPECT_EQ(tMenuServer::GetTopMenu(), 1);
  EXPECT_EQ(Menu->X, 0);
  EXPECT_EQ(Menu->Y, 0);
}

// No lines are stored for menu 0, so its content comes from the added entries alone. The second
// argument decides the order: 2003 with 100 comes before 2014 with 200, although it was added
// later. Having entries also keeps menu 0 on top, unlike in the test before.
TEST_F(MenuWindowTest, TheContextMenuFollowsItsStoredLinesWithTheContextList) {
  tMenuServer::AddEntry({4, 2014}, 200);
  tMenuServer::AddEntry({4, 2003}, 100);
  Open(0);
  EXPECT_EQ(Lines.Items(), (tItems{2003, 2014}));
  EXPECT_EQ(tMenuServer::GetTopMenu(), 0);
}

// Six stored numbers give five lines because the two neighbouring 35s in the middle become one.
// The 35s at the start and at the end have no separator beside them and are kept.
TEST_F(MenuWindowTest, SeparatorsInARowMergeAndALeadingOneStays) {
  StoreMenu(2, {35, 5, 35, 35, 2001, 35});
  Open(2);
  EXPECT_EQ(Lines.Items(), (tItems{35, 5, 35, 2001, 35}));
  // Heights: 3 per separator, 32 per line, from the top margin 2.
  ASSERT_EQ(Lines.Lines.size(), 5u);
  EXPECT_EQ(Lines.Lines[0].Size.second, 3);
  EXPECT_EQ(Lines.Lines[1].Position.second, 2 + 3);
  EXPECT_EQ(Lines.Lines[3].Position.second, 2 + 3 + 32 + 3);
  // Two lines and three separators: 64 + 9, plus the top margin 2 and 1 more below, make 76.
  EXPECT_EQ(Menu->Height, 2 * 32 + 3 * 3 + 2 + 1);
  // The selection starts past the leading separator.
  EXPECT_EQ(Menu->Selection, 1);
}

TEST_F(MenuWindowTest, AThirtyOneLineMenuShowsThirty) {
  // The list holds 31 numbers. The cut drops the last one, 2007, so 2006 has to be the last line
  // made.
  StoreMenu(5,
            {2040, 2041, 2043, 2044, 2045, 2046, 2047, 2048, 2049, 2050, 2051, 2052, 2053, 2054, 2055, 2056,
             2057, 2058, 2059, 2060, 2062, 2063, 2064, 2065, 2001, 2002, 2003, 2004, 2005, 2006, 2007});
  Open(5);
  EXPECT_EQ(Menu->LineCount, 30);
  EXPECT_EQ(Lines.Lines.size(), 30u);
  EXPECT_EQ(Lines.Lines.back().Pair.Second, 2006);
  // Thirty lines of 32 would need 960 pixels, so the height is held at 480.
  EXPECT_EQ(Menu->Height, 480);
}

TEST_F(MenuWindowTest, TheSelectionWrapsAndSkipsSeparators) {
  // The indices are 0 for 5, 1 for the separator, 2 for 15, 3 for 2001 and 4 for the trailing
  // separator. Going up from 0 wraps to 4, which cannot be selected, and so ends on 3. Two more
  // steps up go to 2 and then over 1 to 0.
  StoreMenu(2, {5, 35, 15, 2001, 35});
  Open(2);
  ASSERT_EQ(Menu->LineCount, 5);
  Menu->Selection = 3;
  Menu->HandleCommand(kCommandDownPress, 0, 0);  // past the trailing separator to the first line
  EXPECT_EQ(Menu->Selection, 0);
  Menu->HandleCommand(kCommandUpPress, 0, 0);
  EXPECT_EQ(Menu->Selection, 3);
  Menu->HandleCommand(kCommandUpPress, 0, 0);
  Menu->HandleCommand(kCommandUpPress, 0, 0);  // over the separator
  EXPECT_EQ(Menu->Selection, 0);
}

TEST_F(MenuWindowTest, WhileALineEditsTheArrowsReachItAndTheSelectionStays) {
  StoreMenu(2, {5, 15});
  Open(2);
  tMenuServer::SetEditing(1);
  Menu->HandleCommand(kCommandDownPress, 0, 0);
  Menu->HandleCommand(kCommandDownPress + 1, 0, 0);
  EXPECT_EQ(Menu->Selection, 0);
  // The fake lines also record calls such as the move and the width setting, so the filter keeps
  // just the numbers 1 to 12 before the order is compared.
  std::vector<int32_t> commands;
  for (const auto& call : Lines.CallsTo(5))
    if (call.Command >= 1 && call.Command <= 12) commands.push_back(call.Command);
  EXPECT_EQ(commands, (std::vector<int32_t>{3, 4}));
}

// The numbers run against the arrows' pattern: a down arrow's press and release arrive as 3 and 4,
// but Enter's press is the higher number, 10, and its release 9.
TEST_F(MenuWindowTest, EnterReachesTheLineAsTenOnTheWayDownAndNineOnTheWayUp) {
  StoreMenu(2, {5});
  Open(2);
  Menu->HandleCommand(kCommandEnterPress, 0, 0);
  Menu->HandleCommand(kCommandEnterPress + 1, 0, 0);
  std::vector<int32_t> commands;
  for (const auto& call : Lines.CallsTo(5))
    if (call.Command == 9 || call.Command == 10) commands.push_back(call.Command);
  EXPECT_EQ(commands, (std::vector<int32_t>{10, 9}));
}

TEST_F(MenuWindowTest, ASubMenuOpensBesideItsLineAndIsPushedLeftAtTheEdge) {
  StoreMenu(15, {2021, 2022});
  struct tCase {
    int16_t LineRight, LineTop;
    int32_t Widest;
    int16_t X, Y;
  };
  // In the first case the window is 187 wide and fits at 300. In the second it is 237 wide and
  // would end at 937, so it moves left to 563 and also one line height down, from 96 to 128.
  for (const tCase& c : {tCase{300, 64, 150, 300, 64}, tCase{700, 96, 200, 800 - 237, 96 + 32}}) {
    SCOPED_TRACE(c.LineRight);
    // Both cases share the menu stack and the fake lines. Without this reset the calls of the
    // first case would still stand in front, and the indices 1 and 2 checked below would name the
    // wrong calls.
    tMenuServer::ResetForTest();
    Lines.Lines.clear();
    Lines.Calls.clear();
    Lines.LineWidth = c.Widest;
    // Menu 1 has to be on the stack first, so that menu 15 opens as a sub-menu and takes its place
    // from the X and Y set here.
    tMenuServer::OpenMenu(1);
    tMenuServer::SetMenuX(c.LineRight);
    tMenuServer::SetMenuY(c.LineTop);
    Open(15);
    EXPECT_EQ(Menu->Width, c.Widest + 37);
    EXPECT_EQ(Menu->X, c.X);
    EXPECT_EQ(Menu->Y, c.Y);
    EXPECT_EQ(Menu->Right, std::min(799, c.X + c.Widest + 36));
    // The lines were made at (2, 2) and follow the window, then take its
    // width less 3.
    const auto calls = Lines.CallsTo(2021);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1].Command, kLineCommandMove);
    EXPECT_EQ(calls[1].A, c.X);
    EXPECT_EQ(calls[1].B, c.Y);
    EXPECT_EQ(calls[2].Command, kLineCommandSetWidth);
    EXPECT_EQ(calls[2].A, c.Widest + 34);
  }
}

// The group manager offers every overlay the whole screen: the factory's
// constructor must still give the menu its own size, else the sub-menu
// counts as covering the screen, takes its full height and ends at the top.
TEST_F(MenuWindowTest, ASubMenuOfferedTheWholeScreenStillOpensBesideItsLine) {
  StoreMenu(15, {2021, 2022});
  tResourceID screen;
  int32_t mode = kCanvasOwnPixels;
  ASSERT_EQ(tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, screen), 0);
  tRef<tPackageGraphics> graphics = tRef<tPackageGraphics>::New();
  graphics->SetTarget(screen);
  tMenuServer::OpenMenu(1);
  tMenuServer::SetMenuX(161);
  tMenuServer::SetMenuY(130);
  // The stack is filled by hand because the window is made through the factory below, not through
  // the fixture's Open.
  tMenuServer::OpenMenu(15);
  tCriticalSection lock{4702, "ComponentServer"};
  tWindowCreationRecord offered;
  offered.ResourceId = &kMenuWindow;
  offered.Width = 800;
  offered.Height = 480;
  offered.WindowLock = &lock;
  offered.Graphics = graphics;
  const tRef<tWindow> window = tWndMenu::Create(offered, tDeviceDataIdent());
  ASSERT_TRUE(window);
  window->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(window->CoversScreen, 0);
  EXPECT_EQ(window->X, 161);
  EXPECT_EQ(window->Y, 130);
  // Two lines and the margins give 67, far from the 480 that was offered.
  EXPECT_EQ(window->Height, 2 * 32 + 2 + 1);
}

TEST_F(MenuWindowTest, AMenuWithoutLinesClosesItself) {
  // The only line of menu 2 is refused, so the menu ends up empty and has to take itself off the
  // stack.
  Lines.Refuse({4, 5});
  StoreMenu(2, {5});
  Open(2);
  EXPECT_EQ(Menu->LineCount, 0);
  EXPECT_EQ(tMenuServer::GetDepth(), 0);
}

TEST_F(MenuWindowTest, HeldArrowsRepeatEveryTwoHundredMilliseconds) {
  StoreMenu(2, {5, 15});
  // Throws away what was posted before, so the loop sees just the messages of this opening.
  Posted();
  Open(2);
  std::vector<int32_t> keys;
  for (const tMessageRef& message : Posted()) {
    if (message->number != kMsgGMSetKeyRepeat) continue;
    const auto* repeat = static_cast<const tMsgGMSetKeyRepeat*>(message.Get());
    EXPECT_EQ(repeat->Pair().First, 1);
    EXPECT_EQ(repeat->Pair().Second, 0);
    EXPECT_EQ(repeat->On, 1);
    EXPECT_EQ(repeat->IntervalMs, 200);
    keys.push_back(repeat->KeyCode);
  }
  EXPECT_EQ(keys, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(MenuWindowTest, PagesClosesEveryMenuAndPassesAWholePressToThePage) {
  StoreMenu(2, {5});
  tMenuServer::OpenMenu(1);
  Open(2);
  Posted();
  Menu->HandleCommand(kCommandPagesPress, 0, 0);
  // The press alone leaves both menus open. They go away with the release, one close message for
  // each of the two.
  EXPECT_EQ(tMenuServer::GetDepth(), 2);
  Menu->HandleCommand(kCommandPagesPress + 1, 0, 0);
  EXPECT_EQ(tMenuServer::GetDepth(), 0);
  std::vector<int32_t> commands;
  int32_t closes = 0;
  for (const tMessageRef& message : Posted()) {
    if (message->number == kMsgGMCloseWindow) ++closes;
    if (message->number == kMsgGMProcessKeyCommand)
      commands.push_back(static_cast<const tMsgGMProcessKeyCommand*>(message.Get())->Command);
  }
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(commands, (std::vector<int32_t>{15, 16}));
}

}  // namespace
