// The group manager's keys as timelines on the test's clock: the key table,
// the target rules, keys held together, the zoom pair, repeat, the power
// key, the linked sonar panes, tool tips and standby.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KeyTimeline.h"
#include "diagnostics/PackageTests.h"
#include "graphics/PackageGraphics.h"
#include "groups/KeyServer.h"
#include "kernel/StartupFlags.h"

namespace {

constexpr tInt32Pair kKeyRoutingChart{0, 3002};
constexpr tInt32Pair kSonarA{0, 1000};
constexpr tInt32Pair kSonarB{0, 1001};
constexpr tInt32Pair kSonarC{0, 1002};
constexpr tInt32Pair kKeyRoutingDialog{1, 5};
constexpr tInt32Pair kAlarm{2, 1};
constexpr tInt32Pair kKeyRoutingSimulatorKeys{3, 1};
constexpr tInt32Pair kPowerWindow{1, 58};

// One step of a script: a key down or up, or the clock moving on.
struct tStep {
  enum { kDown, kUp, kWait } Kind;
  int32_t Value;
};
tStep Press(int32_t code) { return {tStep::kDown, code}; }
tStep Release(int32_t code) { return {tStep::kUp, code}; }
tStep Wait(int32_t ms) { return {tStep::kWait, ms}; }

class KeyRoutingTest : public KeyTimelineTest {
protected:
  void Run(const std::vector<tStep>& script) {
    for (const tStep& step : script) {
      if (step.Kind == tStep::kDown) KeyTimelineTest::Down(step.Value);
      if (step.Kind == tStep::kUp) KeyTimelineTest::Up(step.Value);
      if (step.Kind == tStep::kWait) Advance(uint32_t(step.Value));
    }
  }
  void OpenChartPage(bool diagonal, int32_t repeatKey = -1, int32_t repeatMs = 0) {
    StoreLayout(2, 0, {{kKeyRoutingChart}});
    OpenPage(2, 0);
    if (diagonal) Manager().AllowDiagonalKeys(kKeyRoutingChart, 1);
    if (repeatKey >= 0) Manager().SetKeyRepeat(kKeyRoutingChart, repeatKey, 1, repeatMs);
  }
};

struct tTimelineCase {
  const char* Name;
  bool Diagonal;
  int32_t RepeatKey;
  int32_t RepeatMs;
  std::vector<tStep> Script;
  std::vector<tTimedCommand> Expected;
};

// The chart page's timelines. Window 3002 is the chart.
TEST_F(KeyRoutingTest, ChartPageTimelines) {
  const int32_t w = kKeyRoutingChart.Second;
  const std::vector<tTimelineCase> cases = {
      {"diagonal keys allowed: both presses, RIGHT's release gives UP's press again",
       true,
       -1,
       0,
       {Press(kKeyUpArrow), Wait(100), Press(kKeyRightArrow), Wait(100), Release(kKeyRightArrow), Wait(100),
        Release(kKeyUpArrow)},
       {{0, w, 1}, {100, w, 7}, {200, w, 8}, {200, w, 1}, {300, w, 2}}},
      {"diagonal keys refused: RIGHT's press is not given",
       false,
       -1,
       0,
       {Press(kKeyUpArrow), Wait(100), Press(kKeyRightArrow), Wait(100), Release(kKeyRightArrow), Wait(100),
        Release(kKeyUpArrow)},
       {{0, w, 1}, {200, w, 8}, {300, w, 2}}},
      {"ZIN tapped 100 ms: press and release together at release",
       false,
       -1,
       0,
       {Press(kKeyZoomIn), Wait(100), Release(kKeyZoomIn), Wait(1000)},
       {{100, w, 21}, {100, w, 22}}},
      {"ZIN held 2 s: press at 300 ms, press and release at release",
       false,
       -1,
       0,
       {Press(kKeyZoomIn), Wait(2000), Release(kKeyZoomIn)},
       {{300, w, 21}, {2000, w, 21}, {2000, w, 22}}},
      {"ZIN and ZOUT 200 ms apart: the pair once, its release with the second key up",
       false,
       -1,
       0,
       {Press(kKeyZoomIn), Wait(200), Press(kKeyZoomOut), Wait(300), Release(kKeyZoomIn), Wait(200),
        Release(kKeyZoomOut), Wait(1000)},
       {{200, w, 25}, {700, w, 26}}},
      {"UP repeating at 200 ms: first repeat after 500 ms",
       false,
       kKeyUpArrow,
       200,
       {Press(kKeyUpArrow), Wait(1000), Release(kKeyUpArrow), Wait(1000)},
       {{0, w, 1}, {500, w, 1}, {700, w, 1}, {900, w, 1}, {1000, w, 2}}},
      {"a key without a repeat entry does not repeat",
       false,
       kKeyDownArrow,
       200,
       {Press(kKeyUpArrow), Wait(1000), Release(kKeyUpArrow)},
       {{0, w, 1}, {1000, w, 2}}},
      {"ENTER, EXIT, MENU, PAGES and WAYPOINT give their table's commands",
       false,
       -1,
       0,
       {Press(kKeyEnter), Release(kKeyEnter), Press(kKeyExit), Release(kKeyExit), Press(kKeyMenu),
        Release(kKeyMenu), Press(kKeyPages), Release(kKeyPages), Press(kKeyWaypoint), Release(kKeyWaypoint)},
       {{0, w, 9},
        {0, w, 10},
        {0, w, 11},
        {0, w, 12},
        {0, w, 17},
        {0, w, 18},
        {0, w, 15},
        {0, w, 16},
        {0, w, 13},
        {0, w, 14}}},
  };
  for (const tTimelineCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    OpenChartPage(c.Diagonal, c.RepeatKey, c.RepeatMs);
    Run(c.Script);
    EXPECT_EQ(Commands(), c.Expected);
  }
}

TEST_F(KeyRoutingTest, AnArrowMovesEveryLinkedPaneTheFocusedOneLast) {
  StoreLayout(2, 0, {{kSonarA, 0, 0, 266}, {kSonarB, 266, 0, 266}, {kSonarC, 532, 0, 268}});
  int32_t mode = 2, entry = 0;
  tInterfaceDataStorage().SetModeEntryFocus(mode, entry, 1);
  OpenPage(2, 0);
  ASSERT_EQ(Manager().GetFocusedWindowIndex(), 1);
  KeyTimelineTest::Down(kKeyUpArrow);
  KeyTimelineTest::Down(kKeyEnter);  // not an arrow: the focused pane alone
  EXPECT_EQ(Commands(), (std::vector<tTimedCommand>{{0, 1000, 1}, {0, 1002, 1}, {0, 1001, 1}}));
}

// Which window takes ENTER and UP with an overlay of each kind on top.
TEST_F(KeyRoutingTest, AlarmAndSimulatorKeysTakeOnlyTheirKeys) {
  struct tCase {
    const char* Name;
    std::vector<tInt32Pair> Overlays;
    int32_t EnterTo;
    int32_t UpTo;
    int32_t ExitTo;
  };
  const tCase cases[] = {
      {"alarm above a dialog: ENTER and EXIT to the alarm, UP to the dialog",
       {kKeyRoutingDialog, kAlarm},
       kAlarm.Second,
       kKeyRoutingDialog.Second,
       kAlarm.Second},
      {"alarm alone: UP to the focused page window",
       {kAlarm},
       kAlarm.Second,
       kKeyRoutingChart.Second,
       kAlarm.Second},
      {"simulator keys: ENTER to the page, UP and EXIT to the keys",
       {kKeyRoutingSimulatorKeys},
       kKeyRoutingChart.Second,
       kKeyRoutingSimulatorKeys.Second,
       kKeyRoutingSimulatorKeys.Second},
      {"simulator keys above a dialog: ENTER goes past both to the page",
       {kKeyRoutingDialog, kKeyRoutingSimulatorKeys},
       kKeyRoutingChart.Second,
       kKeyRoutingSimulatorKeys.Second,
       kKeyRoutingSimulatorKeys.Second},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    StoreLayout(2, 0, {{kKeyRoutingChart}});
    OpenPage(2, 0);
    for (const tInt32Pair& pair : c.Overlays) Manager().OpenOverlayDefault(pair, nullptr);
    Commands();
    for (int32_t key : {kKeyEnter, kKeyUpArrow, kKeyExit}) {
      KeyTimelineTest::Down(key);
      KeyTimelineTest::Up(key);
    }
    const std::vector<tTimedCommand> got = Commands();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].WindowId, c.EnterTo);
    EXPECT_EQ(got[2].WindowId, c.UpTo);
    EXPECT_EQ(got[4].WindowId, c.ExitTo);
  }
}

// An alarm acts on the press of ENTER or EXIT and is gone by the release:
// that release is the alarm's, not the dialog's below it. A pop-up still
// there at the release takes it as ever, and a page or dialog keeps both.
TEST_F(KeyRoutingTest, AReleaseWhosePopUpClosedOnThePressReachesNoWindow) {
  const int32_t dialog = kKeyRoutingDialog.Second, alarm = kAlarm.Second;
  struct tCase {
    const char* Name;
    int32_t Key;
    bool AlarmOnTop;
    bool AlarmClosesOnPress;
    std::vector<tTimedCommand> Expected;
  };
  const tCase cases[] = {
      {"ENTER acknowledges the alarm", kKeyEnter, true, true, {{0, alarm, 9}}},
      {"EXIT acknowledges the alarm", kKeyExit, true, true, {{0, alarm, 11}}},
      {"an alarm still shown takes its release", kKeyEnter, true, false, {{0, alarm, 9}, {0, alarm, 10}}},
      {"the dialog alone has both", kKeyEnter, false, false, {{0, dialog, 9}, {0, dialog, 10}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    StoreLayout(2, 0, {{kKeyRoutingChart}});
    OpenPage(2, 0);
    Manager().OpenOverlayDefault(kKeyRoutingDialog, nullptr);
    if (c.AlarmOnTop) Manager().OpenOverlayDefault(kAlarm, nullptr);
    Commands();
    KeyTimelineTest::Down(c.Key);
    if (c.AlarmClosesOnPress) Manager().OnCloseWindow(kAlarm);
    KeyTimelineTest::Up(c.Key);
    EXPECT_EQ(Commands(), c.Expected);
    // The next key is the dialog's whole.
    KeyTimelineTest::Down(kKeyEnter);
    KeyTimelineTest::Up(kKeyEnter);
    if (c.AlarmClosesOnPress || !c.AlarmOnTop) {
      EXPECT_EQ(Commands(), (std::vector<tTimedCommand>{{0, dialog, 9}, {0, dialog, 10}}));
    }
  }
}

TEST_F(KeyRoutingTest, PowerTappedOpensThePowerWindowOnce) {
  StoreLayout(2, 0, {{kKeyRoutingChart}});
  OpenPage(2, 0);
  for (int i = 0; i < 2; ++i) {
    KeyTimelineTest::Down(kKeyPower);
    Advance(200);
    KeyTimelineTest::Up(kKeyPower);
  }
  Advance(2000);
  EXPECT_EQ(OverlayPairs(), (std::vector<std::pair<int32_t, int32_t>>{{1, 58}}));
  EXPECT_FALSE(IsShuttingDown());
  // The first press reaches the page; the rest the power window on top.
  const std::vector<tTimedCommand> got = Commands();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), (tTimedCommand{0, kKeyRoutingChart.Second, 27}));
  EXPECT_EQ(got.back(), (tTimedCommand{400, kPowerWindow.Second, 28}));
}

TEST_F(KeyRoutingTest, PowerHeldOneSecondSavesAndShutsDown) {
  Restart();  // a store file to save into
  StoreLayout(2, 0, {{kKeyRoutingChart}});
  OpenPage(2, 0);
  // The settled options were written but not committed: the shutdown must
  // save them.
  KeyTimelineTest::Down(kKeyPower);
  Advance(999);
  EXPECT_FALSE(IsShuttingDown());
  Advance(1);
  EXPECT_TRUE(IsShuttingDown());
  EXPECT_EQ(Manager().PowerHoldFired(), 0);
  EXPECT_EQ(Manager().OverlayCount(), 0);
  // The next run reads what the shutdown saved.
  ShuttingDown.store(0);
  Restart();
  uint8_t complete = 0;
  tInterfaceGroupManager().GetInitialSetupComplete(complete);
  EXPECT_EQ(complete, 1);
}

// The factory key test: every key straight to the window, POWER held two
// seconds included, and two held keys both given without diagonal keys.
TEST_F(KeyRoutingTest, KeyTestModeGivesEveryKeyAndKeepsTheUnitOn) {
  StoreLayout(2, 0, {{kKeyRoutingChart}});
  OpenPage(2, 0);
  tInterfaceGroupManager::SetKeyTestMode(1);
  const int32_t w = kKeyRoutingChart.Second;
  Run({Press(kKeyPower), Wait(2000), Press(kKeyUpArrow), Wait(100), Release(kKeyUpArrow),
       Release(kKeyPower)});
  Advance(2000);
  tInterfaceGroupManager::SetKeyTestMode(0);
  EXPECT_FALSE(IsShuttingDown());
  EXPECT_EQ(Manager().OverlayCount(), 0) << "no power window";
  EXPECT_EQ(Commands(), (std::vector<tTimedCommand>{{0, w, 27}, {2000, w, 1}, {2100, w, 2}, {2100, w, 28}}));
}

TEST_F(KeyRoutingTest, FactoryTestPowerTapsStepTheBacklight) {
  StoreLayout(14, 0, {{kKeyRoutingChart}});
  tInterfaceGraphics graphics;
  tDisplaySettings display;
  graphics.LoadDisplaySettings(display);
  display.Brightness = 10;
  graphics.SaveDisplaySettings(display, 0);
  OpenPage(14, 0);
  graphics.SetDisplayEnabled(1, 1);
  std::vector<std::string> steps;
  for (int i = 0; i < 5; ++i) {
    KeyTimelineTest::Down(kKeyPower);
    Advance(100);
    KeyTimelineTest::Up(kKeyPower);
    uint8_t on = 0;
    graphics.GetDisplayEnabled(on);
    graphics.LoadDisplaySettings(display);
    steps.push_back(on ? std::to_string(display.Brightness) : "off");
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"5", "0", "off", "10", "5"}));
  EXPECT_EQ(Manager().OverlayCount(), 0);
}

TEST_F(KeyRoutingTest, FactoryTestZoomPairErasesTheStoreAndShutsDown) {
  Restart();
  StoreLayout(14, 0, {{kKeyRoutingChart}});
  OpenPage(14, 0);
  tInterfaceDataStorage().SaveAll();
  KeyTimelineTest::Down(kKeyZoomIn);
  KeyTimelineTest::Down(kKeyZoomOut);
  EXPECT_TRUE(IsShuttingDown());
  EXPECT_TRUE(Commands().empty());  // no zoom command reaches the page
  ShuttingDown.store(0);
  Restart();
  int32_t mode = 14, entry = 0;
  int16_t count = 0;
  tInterfaceDataStorage().GetModeEntryWindowCount(mode, entry, count);
  EXPECT_EQ(count, 0);
}

TEST_F(KeyRoutingTest, ToolTipShowsThreeSecondsAfterTheLastReleaseAndGoesWithTheNextPress) {
  StoreLayout(2, 0, {{kKeyRoutingChart}});
  OpenPage(2, 0);
  KeyTimelineTest::Down(kKeyUpArrow);
  Advance(2000);  // held keys start no tool tip
  KeyTimelineTest::Up(kKeyUpArrow);
  Advance(2999);
  EXPECT_EQ(Manager().ToolTipShown(), 0);
  Advance(1);
  EXPECT_EQ(Manager().ToolTipShown(), 1);
  KeyTimelineTest::Down(kKeyDownArrow);
  EXPECT_EQ(Manager().ToolTipShown(), 0);
  // A press before the time is up cancels it.
  KeyTimelineTest::Up(kKeyDownArrow);
  Advance(1000);
  KeyTimelineTest::Down(kKeyDownArrow);
  Advance(5000);
  EXPECT_EQ(Manager().ToolTipShown(), 0);
}

// Every release starts the tool tip's three seconds and every press on a
// repeating key the repeat's wait: a timer started again or stopped takes
// its last callback back, or quick taps would leave dozens waiting in the
// event generator's list of fifty, which then refuses the next ones.
TEST_F(KeyRoutingTest, QuickTapsLeaveOneCallbackPerTimerWaiting) {
  OpenChartPage(false, 0, 100);
  for (int i = 0; i < 80; ++i) {
    KeyTimelineTest::Down(kKeyUpArrow);
    Advance(20);
    KeyTimelineTest::Up(kKeyUpArrow);
    Advance(20);
  }
  EXPECT_LE(PendingCallbacks(), 2u);
  Advance(2979);  // 20 ms have passed since the last release
  EXPECT_EQ(Manager().ToolTipShown(), 0);
  Advance(1);
  EXPECT_EQ(Manager().ToolTipShown(), 1);
}

TEST_F(KeyRoutingTest, KeysAreDroppedInStandbyAndAReleaseWakesTheUnit) {
  StoreLayout(2, 0, {{kKeyRoutingChart}});
  OpenPage(2, 0);
  Manager().OnEnterStandby(0);
  EXPECT_EQ(Manager().RunState(), kStandbyDark);
  KeyTimelineTest::Down(kKeyEnter);
  EXPECT_TRUE(Commands().empty());
  KeyTimelineTest::Up(kKeyEnter);
  EXPECT_EQ(Manager().RunState(), kRunning);
  EXPECT_TRUE(Commands().empty());
  KeyTimelineTest::Down(kKeyEnter);
  EXPECT_EQ(Commands(), (std::vector<tTimedCommand>{{0, kKeyRoutingChart.Second, 9}}));
}

TEST_F(KeyRoutingTest, ProcessKeyCommandReachesTheTargetAsAKeyWould) {
  StoreLayout(2, 0, {{kKeyRoutingChart}});
  OpenPage(2, 0);
  tRef<tMsgGMProcessKeyCommand> message = tRef<tMsgGMProcessKeyCommand>::New();
  message->Command = 16;
  Deliver(tMessageRef(std::move(message)));
  EXPECT_EQ(Commands(), (std::vector<tTimedCommand>{{0, kKeyRoutingChart.Second, 16}}));
}

}  // namespace
