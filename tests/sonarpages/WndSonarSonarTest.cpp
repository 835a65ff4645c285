// The sonar chart page against a recording engine: the views each window
// id asks for, the zoom and arrow keys with and without option 8 and
// automatic range, the cursor, the waypoint at the cursor, the range
// change, the automatic-range question and the context menu.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SonarPageFixture.h"
#include "events/EventGenerator.h"
#include "gps/Positions.h"
#include "groups/MenuServer.h"
#include "sonarpages/SonarPageMath.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

using tCalls = std::vector<std::string>;

class WndSonarSonarTest : public SonarPageTest {
public:
  // Object 14 of the slot with the level and offsets.
  static void StoreView(int32_t slot, int16_t level, int16_t o0, int16_t o1, int16_t o2) {
    tSonarViewSettings view;
    view.ZoomLevel = level;
    view.ZoomOffsets[0] = o0;
    view.ZoomOffsets[1] = o1;
    view.ZoomOffsets[2] = o2;
    WriteSonarViewSettings(slot, view);
  }
  static tSonarViewSettings StoredView(int32_t slot) {
    tSonarViewSettings view;
    ReadSonarViewSettings(slot, view);
    return view;
  }
  static int16_t WaypointCount() {
    int16_t count = 0;
    tInterfaceDataStorage().GetWaypointCount(count);
    return count;
  }
};

TEST_F(WndSonarSonarTest, EachWindowIdAsksForItsViews) {
  struct tCase {
    int32_t Window;
    int32_t First, Second;  // the conventional block's channels
    tCalls Creates;
  };
  const tCase cases[] = {
      // The change of window id sets the level to 0.
      {1000, 0, 1, {"Create 797x478 L0 o0 k0 c0 d0"}},
      {1001, 2, 1, {"Create 797x478 L0 o0 k0 c2 d0"}},
      // Split zoom: the zoomed pane at least 2x (the stored level 2 here),
      // the full range beside it, one channel.
      {1003, 0, 1, {"Create 397x478 L2 o90 k0 c0 d0", "Create 397x478 L0 o0 k0 c0 d0"}},
      // Dual channel: the second channel on the left, at the stored level
      // (reset to 0 by the change of window id).
      {1004, 0, 1, {"Create 397x478 L0 o0 k1 c1 d0", "Create 397x478 L0 o0 k0 c0 d0"}},
      {1004, 0, 4, {"Create 397x478 L0 o0 k2 c4 d0", "Create 397x478 L0 o0 k0 c0 d0"}},
      {1004, 3, 4, {"Create 397x478 L0 o0 k3 c4 d0", "Create 397x478 L0 o0 k2 c3 d0"}},
      // The down-looking pages take the imaging block (channels 3, 3).
      {1008, 0, 1, {"Create 797x478 L0 o0 k2 c3 d1"}},
      {1010, 0, 1, {"Create 397x478 L2 o90 k2 c3 d1", "Create 397x478 L0 o0 k2 c3 d1"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Window);
    Script() = tEngineScript();
    WriteChannels(c.First, c.Second);
    const int32_t slot = c.Window >= 1008 ? 1 : 0;
    StoreView(slot, 2, 0, 30, 90);
    tWndSonarSonar& page = Open(c.Window);
    EXPECT_EQ(Script().Of("Create"), c.Creates);
    EXPECT_TRUE(page.ChartReady);
    EXPECT_EQ(page.HighestCursorColumn, IsTwoPaneWindow(c.Window) ? 397 : 797);
    // Each new view starts at the newest columns with its zoom window.
    EXPECT_EQ(Script().Of("Newest").size(), c.Creates.size());
    EXPECT_EQ(Script().Of("Draw").size(), c.Creates.size());
  }
}

TEST_F(WndSonarSonarTest, ZoomAndArrowKeysByWindowOptionAndAutomaticRange) {
  struct tCase {
    const char* Name;
    int32_t Window;
    bool FullRangeOnly;
    bool Automatic;
    int16_t Level;  // stored before the keys (after the page opened)
    std::vector<int32_t> Keys;
    int16_t LevelAfter;
    std::vector<int16_t> OffsetsAfter;
    int32_t Flutters;
    tCalls Calls;  // the Create and Draw calls the keys made
  };
  const tCase cases[] = {
      {"zoom in to 4x, then no further",
       1000,
       false,
       false,
       0,
       {kCommandZoomInPress, kCommandZoomInPress, kCommandZoomInPress},
       2,
       {0, 0, 0},
       1,
       {"Create 797x478 L1 o0 k0 c0 d0", "Draw v2 0", "Create 797x478 L2 o0 k0 c0 d0", "Draw v3 0"}},
      {"zoom out at 1x", 1000, false, false, 0, {kCommandZoomOutPress}, 0, {0, 0, 0}, 1, {}},
      {"split zoom never below 2x", 1003, false, false, 0, {kCommandZoomOutPress}, 0, {0, 0, 0}, 1, {}},
      {"split zoom from a stored 0 straight to 4x",
       1003,
       false,
       false,
       0,
       {kCommandZoomInPress},
       2,
       {0, 0, 0},
       0,
       {"Create 397x478 L2 o0 k0 c0 d0", "Create 397x478 L0 o0 k0 c0 d0", "Draw v3 0", "Draw v4 0"}},
      {"option 8: zoom out refused", 1000, true, false, 1, {kCommandZoomOutPress}, 1, {0, 0, 0}, 1, {}},
      {"option 8: zoom in raises the stored level only",
       1000,
       true,
       false,
       1,
       {kCommandZoomInPress},
       2,
       {0, 0, 0},
       0,
       {"Create 797x478 L0 o0 k0 c0 d0", "Draw v2 0"}},
      {"down at 2x moves every level's window",
       1000,
       false,
       false,
       1,
       {kCommandDownPress, kCommandDownPress},
       1,
       {0, 2, 4},
       0,
       {"Draw v1 1", "Draw v1 2"}},
      {"up at the top", 1000, false, false, 1, {kCommandUpPress}, 1, {0, 0, 0}, 1, {}},
      {"down at 1x", 1000, false, false, 0, {kCommandDownPress}, 0, {0, 0, 0}, 1, {}},
      {"dual channel moves both views",
       1004,
       false,
       false,
       1,
       {kCommandDownPress},
       1,
       {0, 1, 2},
       0,
       {"Draw v1 1", "Draw v2 1"}},
      {"imaging page", 1008, false, false, 2, {kCommandDownPress}, 2, {0, 0, 1}, 0, {"Draw v1 1"}},
      {"automatic range asks instead", 1000, false, true, 1, {kCommandDownPress}, 1, {0, 0, 0}, 0, {}},
      {"automatic range at 1x", 1000, false, true, 0, {kCommandDownPress}, 0, {0, 0, 0}, 1, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Inbox.Clear();
    Script() = tEngineScript();
    WriteRange(0.0f, 101.91083f, c.Automatic);
    const int32_t slot = c.Window >= 1008 ? 1 : 0;
    WritePageOptions(slot, c.FullRangeOnly);
    tWndSonarSonar& page = Open(c.Window);
    page.View.ZoomLevel = c.Level;
    Script().Calls.clear();
    for (int32_t key : c.Keys) Tap(page, key);
    std::vector<std::string> made;
    for (const std::string& call : Script().Calls)
      if (call.rfind("Create", 0) == 0 || call.rfind("Draw", 0) == 0) made.push_back(call);
    EXPECT_EQ(made, c.Calls);
    EXPECT_EQ(Flutters(), c.Flutters);
    const tSonarViewSettings stored = StoredView(slot);
    if (!c.Keys.empty() && (c.Flutters == 0 || !made.empty())) {
      EXPECT_EQ(stored.ZoomLevel, c.LevelAfter) << "object 14 written";
      EXPECT_EQ(std::vector<int16_t>(stored.ZoomOffsets, stored.ZoomOffsets + 3), c.OffsetsAfter);
    }
    EXPECT_EQ(page.View.ZoomLevel, c.LevelAfter);
    EXPECT_EQ(bool(page.Question), c.Automatic && c.Level > 0) << "the automatic-range question";
    page.Deactivate();
    Pages.clear();
    WriteSonarViewSettings(slot, tSonarViewSettings());
  }
}

TEST_F(WndSonarSonarTest, TheCursorFreezesTheChartAndWalksBackThroughIt) {
  WriteRange(0.0f, 101.91083f, false);
  tWndSonarSonar& page = Open(1003);
  Script().Calls.clear();
  Press(page, kCommandLeftPress);
  EXPECT_TRUE(page.View.CursorMode);
  EXPECT_EQ(Script().Calls, (tCalls{"Newest v1", "Newest v2", "Freeze 0 1"}));
  EXPECT_EQ(page.View.CursorColumn, page.ChartWidths[0] / 2);
  EXPECT_TRUE(StoredView(0).CursorMode);
  Release(page, kCommandLeftPress);
  Paint(page);

  // LEFT walks back; at the oldest stored column it sounds the flutter.
  Script().ScrollState = -1;
  page.View.CursorColumn = page.HighestCursorColumn - 1;
  Paint(page);
  Tap(page, kCommandLeftPress);
  EXPECT_EQ(Flutters(), 0);
  Tap(page, kCommandLeftPress);
  EXPECT_EQ(page.View.CursorColumn, page.HighestCursorColumn);
  EXPECT_EQ(Flutters(), 1);
  EXPECT_EQ(page.View.PendingScroll, 2);
  Paint(page);
  EXPECT_EQ(Script().Of("Scroll"), (tCalls{"Scroll v1 2", "Scroll v2 2"})) << "the views scroll at the edge";

  // RIGHT back at the newest column leaves the cursor mode.
  Script().ScrollState = 1;
  page.View.CursorColumn = 1;
  Paint(page);
  Script().Calls.clear();
  Tap(page, kCommandRightPress);
  EXPECT_TRUE(page.View.CursorMode);
  Tap(page, kCommandRightPress);
  EXPECT_FALSE(page.View.CursorMode);
  EXPECT_EQ(Flutters(), 2);
  EXPECT_EQ(Script().Of("Freeze"), (tCalls{"Freeze 0 0"}));
  EXPECT_FALSE(StoredView(0).CursorMode);
  // While the views show the newest columns RIGHT does not enter it again.
  Tap(page, kCommandRightPress);
  EXPECT_FALSE(page.View.CursorMode);

  // EXIT leaves the cursor mode LEFT entered.
  Tap(page, kCommandLeftPress);
  ASSERT_TRUE(page.View.CursorMode);
  // Views made again while the chart stands keep the columns they showed.
  Script().Calls.clear();
  Tap(page, kCommandZoomInPress);
  EXPECT_EQ(Script().Of("Window"), (tCalls{"Window v3 100", "Window v4 100"}));
  EXPECT_TRUE(Script().Of("Newest").empty());
  Tap(page, kCommandExitPress);
  EXPECT_FALSE(page.View.CursorMode);
}

TEST_F(WndSonarSonarTest, UpAndDownMoveTheCursorRowThenTheZoomWindow) {
  WriteRange(0.0f, 101.91083f, false);
  tWndSonarSonar& page = Open(1000);
  page.View.ZoomLevel = 1;
  Tap(page, kCommandLeftPress);
  page.View.CursorRow = 1;
  Tap(page, kCommandUpPress);
  EXPECT_EQ(page.View.CursorRow, 0);
  EXPECT_EQ(page.View.ZoomOffsets[1], 0) << "the row moved, not the window";
  // The bottom row (the scroll bar takes 20 while the chart scrolls).
  const int16_t last = int16_t(page.ChartRows - 20 - 1);
  page.View.CursorRow = last;
  Tap(page, kCommandDownPress);
  EXPECT_EQ(page.View.CursorRow, last);
  EXPECT_EQ(page.View.ZoomOffsets[1], 1) << "past the bottom row the window moves";
}

TEST_F(WndSonarSonarTest, EnterStoresAWaypointAtTheCursorAndMarksIt) {
  WriteRange(0.0f, 101.91083f, false);
  tWndSonarSonar& page = Open(1000);
  Script().Column.Flag = 1;
  Script().Column.Y = 3000000;
  Script().Column.X = -9000000;
  Tap(page, kCommandLeftPress);
  page.View.CursorColumn = 40;
  page.View.CursorRow = int16_t((page.ChartRows - 1) / 2);
  Script().Calls.clear();
  Press(page, kCommandEnterPress);
  EXPECT_EQ(WaypointCount(), 0) << "the press does nothing";
  Release(page, kCommandEnterPress);
  ASSERT_EQ(WaypointCount(), 1);
  int16_t slot = -1;
  tInterfaceDataStorage().GetWaypointSlot(0, slot);
  tWaypointRecord stored;
  ASSERT_EQ(tInterfaceDataStorage().GetWaypoint(slot, stored), 0);
  EXPECT_EQ(stored.Position.y, 3000000);
  EXPECT_EQ(stored.Position.x, -9000000);
  // Half-way down the 0..50 ft chart.
  EXPECT_NEAR(stored.Depth, page.Span / 2.0f, 0.1f);
  EXPECT_EQ(Script().Of("Mark"), (tCalls{"Mark v1 40 " + std::to_string(slot)})) << "marked at the cursor";
  EXPECT_EQ(page.DrawCount, 0);

  // A column without a position gives the message box and no waypoint.
  Script().Column.Flag = 0;
  Inbox.Clear();
  Tap(page, kCommandEnterPress);
  EXPECT_EQ(WaypointCount(), 1);
  EXPECT_EQ(Inbox.Count(kMsgGMAddWindow), 1);
}

// The menu's "Go to" reaches the page as event 11: navigation starts to
// the position the chart recorded at the cursor's column.
TEST_F(WndSonarSonarTest, GoToNavigatesToTheCursorColumnsPosition) {
  WriteRange(0.0f, 101.91083f, false);
  tWndSonarSonar& page = Open(1000);
  tGPSKV& navigation = EventGenerator().Navigation;
  navigation.CancelNavigation();
  Tap(page, kCommandLeftPress);
  page.View.CursorColumn = 40;
  // A column the chart holds nothing for: nowhere to go.
  Script().Column.Flag = 0;
  tWindow::NotifyEvent(&page, 11);
  EXPECT_FALSE(navigation.RouteNavigator.IsNavigating());

  const tMercatorPoint recorded{3000000, -9000000};
  Script().Column.Flag = 1;
  Script().Column.Y = recorded.y;
  Script().Column.X = recorded.x;
  tWindow::NotifyEvent(&page, 11);
  ASSERT_TRUE(navigation.RouteNavigator.IsNavigating());
  const tMercatorPoint destination = LatLonToMercator(navigation.RouteNavigator.GetDestination());
  EXPECT_NEAR(destination.y, recorded.y, 1);
  EXPECT_NEAR(destination.x, recorded.x, 1);
  navigation.CancelNavigation();
}

TEST_F(WndSonarSonarTest, AUnitWithoutAChartStoresNoWaypoint) {
  ResetProductForTest("Velto-7x-ZQM");
  tWndSonarSonar& page = Open(1000);
  Script().Column.Flag = 1;
  Tap(page, kCommandEnterPress);
  EXPECT_EQ(WaypointCount(), 0);
}

TEST_F(WndSonarSonarTest, ARangeChangeRescalesTheZoomWindows) {
  WriteRange(0.0f, 100.0f, false);  // 0..50 ft shown
  StoreView(0, 2, 0, 300, 900);
  tWndSonarSonar& page = Open(1000);
  ASSERT_FLOAT_EQ(page.MidLimit, 50.0f);
  WriteRange(0.0f, 200.0f, false);  // 0..100 ft
  Script().Calls.clear();
  tWindow::NotifyEvent(&page, kSonarEventRangeChanged);
  EXPECT_EQ(std::vector<int16_t>(page.View.ZoomOffsets, page.View.ZoomOffsets + 3),
            (std::vector<int16_t>{0, 150, 450}));
  EXPECT_FLOAT_EQ(page.MidLimit, 100.0f);
  EXPECT_EQ(Script().Of("Create").size(), 1u) << "new views";
  // A smaller range doubles them, each held inside its level's chart
  // (2x: 471 rows at most, 4x: 1413).
  WriteRange(0.0f, 50.0f, false);
  tWindow::NotifyEvent(&page, kSonarEventRangeChanged);
  EXPECT_EQ(std::vector<int16_t>(page.View.ZoomOffsets, page.View.ZoomOffsets + 3),
            (std::vector<int16_t>{0, 471, 1413}));
  EXPECT_FLOAT_EQ(page.MidLimit, 25.0f);
  // A mid limit of 0 (or one not finite) leaves the windows alone.
  WriteRange(0.0f, 0.0f, false);
  tWindow::NotifyEvent(&page, kSonarEventRangeChanged);
  EXPECT_EQ(page.View.ZoomOffsets[2], 1413);
  EXPECT_FLOAT_EQ(page.MidLimit, 25.0f);
}

TEST_F(WndSonarSonarTest, AnsweringYesSwitchesAutomaticRangeOffInRecordsFiveAndSeven) {
  struct tCase {
    int32_t Window;
    int32_t Answer;
    bool ConventionalAfter, ImagingAfter, RangeAfter;
  };
  // The refusal first: the later cases commit.
  for (const tCase& c : {tCase{1000, 2, true, true, true}, tCase{1000, 1, false, true, false},
                         tCase{1008, 1, true, false, false}}) {
    SCOPED_TRACE(std::to_string(c.Window) + " answer " + std::to_string(c.Answer));
    Restart();
    Inbox.Clear();
    WriteChannels(0, 0, true);
    WriteRange(0.0f, 101.91083f, true);
    tWndSonarSonar& page = Open(c.Window);
    page.View.ZoomLevel = 1;
    Tap(page, kCommandDownPress);
    ASSERT_TRUE(page.Question);
    tSonarChannelBlock before, unused;
    tPackageSonar().ReadSetting5(0, before, unused);
    page.OnPopupResult(int16_t(c.Answer));
    EXPECT_FALSE(page.Question);
    Restart();  // what was committed
    tPackageSonar sonar;
    tSonarChannelBlock conventional, imaging;
    sonar.ReadSetting5(0, conventional, imaging);
    tSonarChartSettings range;
    sonar.ReadSetting7(0, range);
    EXPECT_EQ(conventional.AutoRange, c.ConventionalAfter);
    EXPECT_EQ(imaging.AutoRange, c.ImagingAfter);
    EXPECT_EQ(range.AutoRange, c.RangeAfter);
    if (c.Answer == 1) {
      EXPECT_EQ(conventional.FishSymbols, before.FishSymbols) << "fish symbols stay";
    }
    EXPECT_EQ(Inbox.Count(kMsgGMOptionsChanged), c.Answer == 1 ? 1 : 0);
    page.Deactivate();
    Pages.clear();
  }
}

// Only Yes on the automatic-range question switches it off: the OK of the
// box that tells a column has no position answers 1 as well.
TEST_F(WndSonarSonarTest, TheNoPositionBoxsOkLeavesAutomaticRangeOn) {
  WriteChannels(0, 0, true);
  WriteRange(0.0f, 101.91083f, true);
  tWndSonarSonar& page = Open(1000);
  Script().Column.Flag = 0;
  Inbox.Clear();
  Tap(page, kCommandEnterPress);
  tRef<tWndPopupBox> box = NewestAdded<tWndPopupBox>(Inbox);
  ASSERT_TRUE(box);
  ASSERT_TRUE(AnswerPopup(box.Get(), 1));
  EXPECT_EQ(Inbox.Count(kMsgGMOptionsChanged), 0);
  Restart();  // what was committed
  tPackageSonar sonar;
  tSonarChannelBlock conventional, imaging;
  sonar.ReadSetting5(0, conventional, imaging);
  tSonarChartSettings range;
  sonar.ReadSetting7(0, range);
  EXPECT_TRUE(conventional.AutoRange);
  EXPECT_TRUE(range.AutoRange);
}

TEST_F(WndSonarSonarTest, TwoPagesOfOneKindShareTheirViewSettings) {
  tWndSonarSonar& first = Open(1000);
  tWndSonarSonar& second = Open(1001, 800, 240);
  Tap(first, kCommandZoomInPress);
  second.HandleCommand(kCommandOptionsChanged, 0, 0);
  EXPECT_EQ(second.View.ZoomLevel, 1);
}

TEST_F(WndSonarSonarTest, RefusedViewsKeepTheChartDownUntilEventEighteen) {
  Script().RefuseViews = true;
  WriteRange(0.0f, 101.91083f, false);
  tWndSonarSonar& page = Open(1000);
  EXPECT_FALSE(page.ChartReady);
  Tap(page, kCommandDownPress);
  EXPECT_EQ(Flutters(), 1);
  Script().RefuseViews = false;
  tWindow::NotifyEvent(&page, kSonarEventCreateViews);
  EXPECT_TRUE(page.ChartReady);
  EXPECT_EQ(tWndSonarSonar::SonarPageEventList[0], kSonarEventChartUpdate) << "pages now hear new columns";
}

TEST_F(WndSonarSonarTest, TheHiddenPageOpensAfterFiveExits) {
  tWndSonarSonar& page = Open(1000);
  for (int i = 0; i < 4; ++i) Tap(page, kCommandExitPress);
  EXPECT_EQ(Inbox.Count(kMsgGMOpenGroup), 0);
  Tap(page, kCommandExitPress);
  EXPECT_EQ(Inbox.Count(kMsgGMOpenGroup), 1);
  Tap(page, kCommandUpPress);  // UP starts the count again
  EXPECT_EQ(page.ExitCount, 0);
}

TEST_F(WndSonarSonarTest, TheContextMenuFollowsThePageKindAndTheCursor) {
  struct tCase {
    int32_t Window;
    bool Cursor;
    std::vector<std::pair<int32_t, int16_t>> Lines;
  };
  const tCase cases[] = {
      {1000,
       true,
       {{10328, 200},
        {35, 220},
        {10334, 230},
        {10335, 240},
        {35, 250},
        {10308, 260},
        {10300, 270},
        {10301, 280},
        {10309, 290},
        {10307, 300},
        {10310, 310},
        {10302, 320},
        {10303, 330},
        {35, 350},
        {36, 360},
        {35, 370},
        {38, 390}}},
      {1008,
       false,
       {{10334, 230},
        {35, 250},
        {10338, 260},
        {10343, 275},
        {10301, 280},
        {10339, 290},
        {10307, 300},
        {10311, 319},
        {10302, 320},
        {10303, 330},
        {35, 350},
        {36, 360},
        {35, 370},
        {38, 390}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Window);
    Script().Column.Flag = 1;
    tWndSonarSonar& page = Open(c.Window);
    if (c.Cursor) Tap(page, kCommandLeftPress);
    page.HandleCommand(kCommandContextMenu, 0, 0);
    tMenuLine lines[40];
    const int32_t n = tMenuServer::CopyLines(kContextLines, lines, 40);
    std::vector<std::pair<int32_t, int16_t>> got;
    for (int32_t i = 0; i < n; ++i) got.push_back({lines[i].ItemId, lines[i].Order});
    EXPECT_EQ(got, c.Lines);
  }
}

}  // namespace
