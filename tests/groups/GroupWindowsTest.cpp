// Groups, windows and the overlay stack: pages from their stored layouts,
// windows the factory cannot make, the focus and its fallback, the
// alarm-on-top and once-only rules, mode 14's display switch, focus cycling
// and selection, built windows added directly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GroupTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Trace.h"
#include "windows/WindowTestSupport.h"

namespace {

using tPairs = std::vector<std::pair<int32_t, int32_t>>;

constexpr tInt32Pair kGroupWindowsChart{0, 3002};
constexpr tInt32Pair kGroupWindowsSonar{0, 1000};
constexpr tInt32Pair kEmpty{0, 0};
constexpr tInt32Pair kMenu{1, 0};
constexpr tInt32Pair kDisplayTest{1, 13};
constexpr tInt32Pair kPower{1, 58};
constexpr tInt32Pair kSimulatorKeys{3, 0};

class GroupWindowsTest : public GroupManagerTest {
protected:
  void SetUp() override {
    GroupManagerTest::SetUp();
    StoreSettledOptions();
    StoreLayout(2, 0, {{kGroupWindowsChart, 0, 0, 400, 480}, {kGroupWindowsSonar, 400, 0, 400, 480}});
    SetCurrentGroup(2, 0);
    OpenFirstPage();
    Factory.ClearRecords();
  }
  void Open(const tInt32Pair& pair) { Manager().OpenOverlayDefault(pair, nullptr); }
  // How many times the window the factory made of pair has gone from the
  // screen (its last id dropped).
  int32_t Released(const tInt32Pair& pair) {
    int32_t n = 0;
    for (const tRef<tFakeWindow>& window : Factory.Created)
      if (window->Pair.First == pair.First && window->Pair.Second == pair.Second) n += window->LastClients;
    return n;
  }
  static bool DisplayOn() {
    uint8_t on = 0;
    tInterfaceGraphics().GetDisplayEnabled(on);
    return on != 0;
  }
};

TEST_F(GroupWindowsTest, AnEntryOfThirtyOneWindowsOpensThirty) {
  tInterfaceDataStorage storage;
  int32_t mode = 5, entry = 1;
  for (int16_t i = 0; i < 31; ++i) {
    int16_t index = 0;
    storage.AddModeEntryWindow(mode, entry, tInt32Pair{0, 1000 + i % 5}, tShortPair{int16_t(i), 0},
                               tShortPair{10, 10}, tDeviceDataIdent(), index);
  }
  Manager().OpenGroupFromLayout(5, 1, 0);
  ASSERT_EQ(Manager().GroupWindowCount(), 30);
  for (int32_t i = 0; i < 30; ++i) {
    const tWindowSlot& slot = Manager().GroupSlot(i);
    EXPECT_EQ(slot.X, i);
    ASSERT_NE(WindowOf(slot), nullptr);
    EXPECT_EQ(WindowOf(slot)->Commands.front(), kCommandOpen) << i;
  }
  EXPECT_EQ(Manager().CurrentMode(), 5);
  int32_t stored = -1;
  storage.GetCurrentMode(stored);
  EXPECT_EQ(stored, 5);
}

TEST_F(GroupWindowsTest, AWindowTheFactoryCannotMakeLeavesAnEmptyWindow) {
  Factory.Refuse(kGroupWindowsSonar);
  Manager().OpenGroupFromLayout(2, 0, 7);
  ASSERT_EQ(Manager().GroupWindowCount(), 2);
  const tWindowSlot& refused = Manager().GroupSlot(1);
  EXPECT_EQ(refused.Empty, 1);
  ASSERT_NE(WindowOf(refused), nullptr);
  EXPECT_EQ(WindowOf(refused)->Pair.Second, 0);
  EXPECT_EQ(WindowOf(refused)->Commands, (std::vector<int32_t>{kCommandOpen}));
  EXPECT_EQ(refused.Width, 400);
  // Every tile of the page is given the parameter byte.
  auto* parameters =
      dynamic_cast<tFlutterSpecifiedAdditionalWindowParameters*>(Manager().GroupSlot(0).Parameters.Get());
  ASSERT_NE(parameters, nullptr);
  EXPECT_EQ(parameters->Parameter, 7);

  // Without even the empty window the tile stays without one.
  Factory.Refuse(kEmpty);
  Manager().OpenGroupFromLayout(2, 0, 0);
  EXPECT_FALSE(Manager().GroupSlot(1).WindowExists());
  EXPECT_TRUE(Manager().GroupSlot(0).WindowExists());
}

TEST_F(GroupWindowsTest, AnEntryWithoutWindowsStoresTheDefaultsAndElseKeepsThePage) {
  // The defaults are stored as the window factory stores them: the mode
  // tree cleared, the default pages written without a current entry.
  Factory.OnStoreDefaultMenus = [] {
    tInterfaceDataStorage().ClearModeTree();
    StoreLayout(2, 0, {{kGroupWindowsChart, 0, 0, 400, 480}, {kGroupWindowsSonar, 400, 0, 400, 480}});
  };
  Manager().OpenGroupFromLayout(9, 3, 0);
  EXPECT_EQ(Factory.DefaultMenuStores, 1);
  EXPECT_EQ(Manager().CurrentMode(), 2);
  EXPECT_EQ(Manager().GroupWindowCount(), 2);
  // The page on the screen is still the stored current page, which the pages
  // look themselves up by.
  tInterfaceDataStorage storage;
  int32_t mode = -1, entry = -1;
  EXPECT_EQ(storage.GetCurrentMode(mode), 0);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(storage.GetModeCurrentEntry(mode, entry), 0);
  EXPECT_EQ(entry, 0);
  // Stored again, the defaults hold the entry: it opens.
  Factory.OnStoreDefaultMenus = [] { StoreLayout(9, 3, {{kGroupWindowsChart}}); };
  Manager().OpenGroupFromLayout(9, 3, 0);
  EXPECT_EQ(Manager().CurrentMode(), 9);
  EXPECT_EQ(Manager().GroupWindowCount(), 1);
}

// The stored focus holds when it names a focusable tile; otherwise the first
// focusable tile takes the focus and becomes the stored one.
TEST_F(GroupWindowsTest, FocusComesFromTheEntryOrFallsBackAndIsWrittenBack) {
  const struct {
    const char* Name;
    uint8_t ChartFocusable, SonarFocusable;
    int16_t Stored;  // -1: none stored
    int16_t Focus;
    int16_t StoredAfter;  // -1: none stored
  } cases[] = {
      {"stored and focusable", 1, 1, 1, 1, 1}, {"stored, not focusable", 1, 0, 1, 0, 0},
      {"stored past the page", 0, 1, 5, 1, 1}, {"none stored", 0, 1, -1, 1, 1},
      {"nothing focusable", 0, 0, 1, -1, 1},
  };
  for (const auto& c : cases) {
    Factory.SetBytes(kGroupWindowsChart, {c.ChartFocusable, 0, 0});
    Factory.SetBytes(kGroupWindowsSonar, {c.SonarFocusable, 0, 0});
    tInterfaceDataStorage storage;
    int32_t mode = 2, entry = 0;
    storage.SetModeEntryFocus(mode, entry, c.Stored);
    Manager().OpenGroupFromLayout(2, 0, 0);
    EXPECT_EQ(Manager().GetFocusedWindowIndex(), c.Focus) << c.Name;
    int16_t stored = -1;
    if (storage.GetModeEntryFocus(mode, entry, stored) != 0) stored = -1;
    EXPECT_EQ(stored, c.StoredAfter) << c.Name;
  }
}

TEST_F(GroupWindowsTest, OpeningAPageBuildsTheFocusedWindowsMenuAndRequestsAFullRedraw) {
  Factory.SetBytes(kGroupWindowsChart, {0, 0, 0});
  Manager().OpenGroupFromLayout(2, 0, 0);
  EXPECT_EQ(Factory.CommandsTo(kGroupWindowsChart), (std::vector<int32_t>{kCommandOpen}));
  EXPECT_EQ(Factory.CommandsTo(kGroupWindowsSonar),
            (std::vector<int32_t>{kCommandOpen, kCommandContextMenu}));
  EXPECT_EQ(Manager().RedrawLevel(), 2);
  EXPECT_EQ(Manager().RedrawPending(), 1);
}

// The overlay stack: a script of openings and closings and the stack after.
TEST_F(GroupWindowsTest, OverlayStackRules) {
  enum tOp { kOpen, kClose, kAdd };
  struct tStep {
    tOp Op;
    tInt32Pair Pair;
  };
  const struct {
    const char* Name;
    std::vector<tStep> Steps;
    tPairs Stack;
  } cases[] = {
      {"power opens once", {{kOpen, kPower}, {kOpen, kPower}}, {{1, 58}}},
      {"a dialog goes below the alarm", {{kOpen, {2, 1}}, {kOpen, kDisplayTest}}, {{1, 13}, {2, 1}}},
      {"a built window goes below the alarm", {{kOpen, {2, 1}}, {kAdd, kMenu}}, {{1, 0}, {2, 1}}},
      {"a second alarm replaces the first",
       {{kOpen, kDisplayTest}, {kOpen, {2, 1}}, {kOpen, {2, 2}}},
       {{1, 13}, {2, 2}}},
      {"closing takes the topmost of the pair",
       {{kOpen, kMenu}, {kOpen, kDisplayTest}, {kOpen, kMenu}, {kClose, kMenu}},
       {{1, 0}, {1, 13}}},
      {"a group tile is not closed", {{kOpen, kMenu}, {kClose, kGroupWindowsChart}}, {{1, 0}}},
      {"a window the factory refuses leaves the stack", {{kOpen, {2, 1}}, {kOpen, {1, 99}}}, {{2, 1}}},
  };
  Factory.Refuse({1, 99});
  for (const auto& c : cases) {
    Manager().OnCloseAllWindows();
    for (const tStep& step : c.Steps) {
      if (step.Op == kOpen) Open(step.Pair);
      if (step.Op == kClose) Manager().OnCloseWindow(step.Pair);
      if (step.Op == kAdd) {
        tWindowKey key;
        uint8_t f = 0, r = 0, s = 0;
        Factory.CreateWindow(Manager().Screen(), step.Pair, {0, 0}, {800, 480}, 0, tDeviceDataIdent(), key, f,
                             r, s, nullptr);
        Manager().AddOverlay(step.Pair, key, 1);
      }
    }
    EXPECT_EQ(OverlayPairs(), c.Stack) << c.Name;
  }
  EXPECT_EQ(Manager().GroupWindowCount(), 2);
  // The replaced alarm and the closed menu went from the screen.
  EXPECT_EQ(Released({2, 1}), 3);  // every alarm of the script is gone but the last
}

TEST_F(GroupWindowsTest, ANewAlarmIsMadeBeforeTheOldGoesAndOneNotMadeKeepsIt) {
  Open({2, 1});
  int32_t releasedWhileMaking = -1;
  Factory.OnCreate = [&](const tInt32Pair&) { releasedWhileMaking = Released({2, 1}); };
  Open({2, 2});
  Factory.OnCreate = nullptr;
  EXPECT_EQ(releasedWhileMaking, 0) << "the old alarm was still on show";
  EXPECT_EQ(OverlayPairs(), (tPairs{{2, 2}}));
  EXPECT_EQ(Released({2, 1}), 1);

  // An alarm the factory cannot make, and one added by a key of no window,
  // leave the one on show in place.
  Factory.Refuse({2, 3});
  Open({2, 3});
  EXPECT_EQ(OverlayPairs(), (tPairs{{2, 2}}));
  Manager().AddOverlay({2, 4}, tWindowKey(), 1);
  EXPECT_EQ(OverlayPairs(), (tPairs{{2, 2}}));
  EXPECT_EQ(Released({2, 2}), 0);
  ASSERT_EQ(Manager().OverlayCount(), 1);
  EXPECT_TRUE(Manager().OverlaySlot(0).WindowExists());
}

TEST_F(GroupWindowsTest, FifteenOverlaysAreTheMost) {
  for (int32_t i = 0; i < 16; ++i) Open(tInt32Pair{1, 100 + i});
  EXPECT_EQ(Manager().OverlayCount(), 15);
  EXPECT_EQ(Factory.CreatedOf(tInt32Pair{1, 115}), 0);
  // A built window posted to a full stack is traced and not shown.
  const int32_t before = TraceRing.writeIndex;
  Manager().AddOverlay(kMenu, tWindowKey(), 0);
  EXPECT_EQ(Manager().OverlayCount(), 15);
  EXPECT_NE(TraceRing.writeIndex, before);
  EXPECT_EQ(std::string(TraceRing.lines[before]).find("Too many overlaid windows"), 0u);
}

TEST_F(GroupWindowsTest, InModeFourteenAnAlarmSwitchesTheDisplayOnUntilItCloses) {
  StoreLayout(14, 0, {{tInt32Pair{0, 1}}});
  Manager().OpenGroupFromLayout(14, 0, 0);
  tInterfaceGraphics().SetDisplayEnabled(0, 0);
  Open({2, 1});
  EXPECT_TRUE(DisplayOn());
  Open({2, 2});  // replaces the alarm; the saved state stays
  Manager().OnCloseWindow({2, 2});
  EXPECT_FALSE(DisplayOn());
  // An alarm added as a built window leaves the display alone.
  tWindowKey key;
  uint8_t f = 0, r = 0, s = 0;
  Factory.CreateWindow(Manager().Screen(), {2, 3}, {0, 0}, {800, 480}, 0, tDeviceDataIdent(), key, f, r, s,
                       nullptr);
  Manager().AddOverlay({2, 3}, key, 1);
  EXPECT_FALSE(DisplayOn());
  // Closing everything restores the state saved by the last switch.
  Manager().OnCloseAllWindows();
  tInterfaceGraphics().SetDisplayEnabled(1, 0);
  Open({2, 4});
  tInterfaceGraphics().SetDisplayEnabled(0, 0);
  Manager().OnCloseAllWindows();
  EXPECT_TRUE(DisplayOn());
  // Outside mode 14 an alarm does not touch the display.
  Manager().OpenGroupFromLayout(2, 0, 0);
  tInterfaceGraphics().SetDisplayEnabled(0, 0);
  Open({2, 5});
  EXPECT_FALSE(DisplayOn());
}

TEST_F(GroupWindowsTest, ModeFourteenRefusesTwoDialogs) {
  StoreLayout(14, 0, {{tInt32Pair{0, 1}}});
  Manager().OpenGroupFromLayout(14, 0, 0);
  Open({1, 11});
  Open({1, 2057});
  Open(kMenu);
  EXPECT_EQ(OverlayPairs(), (tPairs{{1, 0}}));
}

TEST_F(GroupWindowsTest, VisibilityOfOneOverlayAndOfAll) {
  Open(kMenu);
  Open(kDisplayTest);
  Open(kMenu);
  Manager().SetWindowVisible(kMenu, 0);
  EXPECT_EQ(Manager().OverlaySlot(0).Visible, 1);
  EXPECT_EQ(Manager().OverlaySlot(2).Visible, 0);
  Manager().SetAllWindowsVisible(0);
  Manager().SetAllWindowsVisible(1);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Manager().OverlaySlot(i).Visible, 1);
}

// AddWindowDirect: a built window joins the stack at once and is opened, or
// is refused with 5.
TEST_F(GroupWindowsTest, BuiltWindowsAreTakenOrRefused) {
  const struct {
    const char* Name;
    int32_t Mode;
    tInt32Pair Pair;
    int32_t Before;  // power windows already on the stack
    bool Full;
    bool RefuseShow;
    bool Hidden;
    int32_t Result;
  } cases[] = {
      {"a dialog", 2, kDisplayTest, 0, false, false, false, kWindowTaken},
      {"a hidden tab page", 2, kDisplayTest, 0, false, false, true, kWindowTaken},
      {"mode 14 refuses {1, 11}", 14, {1, 11}, 0, false, false, false, kWindowRefused},
      {"mode 14 refuses {1, 2057}", 14, {1, 2057}, 0, false, false, false, kWindowRefused},
      {"mode 14 takes others", 14, kDisplayTest, 0, false, false, false, kWindowTaken},
      {"a second power window", 2, kPower, 1, false, false, false, kWindowRefused},
      {"a full stack", 2, kDisplayTest, 0, true, false, false, kWindowRefused},
      {"registration fails", 2, kDisplayTest, 0, false, true, false, kWindowRefused},
  };
  StoreLayout(14, 0, {{tInt32Pair{0, 1}}});
  // Outlives the windows, which the group manager releases after the test.
  static tCriticalSection windowLock;
  for (const auto& c : cases) {
    Manager().OpenGroupFromLayout(c.Mode, 0, 0);
    Manager().OnCloseAllWindows();
    for (int32_t i = 0; i < c.Before; ++i) Open(kPower);
    if (c.Full)
      for (int32_t i = 0; i < 15; ++i) Open(tInt32Pair{1, 200 + i});
    Factory.RefuseShow(c.RefuseShow);
    const int16_t before = Manager().OverlayCount();
    const tInt32Pair pair = c.Pair;
    tRef<tWindow> window(tRef<tProbeWindow>::New(tProbeWindow::Record(pair, &windowLock, 100, 80)));
    window->InterestCount = 1;
    EXPECT_EQ(tInterfaceGroupManager().AddWindowDirect(window, c.Hidden), c.Result) << c.Name;
    if (c.Result == kWindowTaken) {
      ASSERT_EQ(Manager().OverlayCount(), before + 1) << c.Name;
      const tWindowSlot& slot = Manager().OverlaySlot(before);
      EXPECT_EQ(slot.Window().Object(), window.Get()) << c.Name;
      EXPECT_EQ(slot.X, 10);
      EXPECT_EQ(slot.Width, 100);
      EXPECT_EQ(slot.Height, 80);
      EXPECT_EQ(slot.Visible, !c.Hidden) << c.Name;
      EXPECT_EQ(slot.KeepHidden, c.Hidden) << c.Name;
      EXPECT_EQ(Factory.CommandsTo(pair).back(), kCommandOpen) << c.Name;
    } else {
      EXPECT_EQ(Manager().OverlayCount(), before) << c.Name;
    }
    if (c.RefuseShow) {
      EXPECT_EQ(window->InterestCount, 0);
    }
    Factory.RefuseShow(false);
  }
}

TEST_F(GroupWindowsTest, CyclingTheFocusMovesItOrRefusesWithOneFocusableWindow) {
  const struct {
    uint8_t SonarFocusable;
    int16_t FocusAfter;
    bool MenuBuilt;
  } cases[] = {{1, 1, true}, {0, 0, false}};
  for (const auto& c : cases) {
    Factory.SetBytes(kGroupWindowsSonar, {c.SonarFocusable, 0, 0});
    Manager().OpenGroupFromLayout(2, 0, 0);
    ASSERT_EQ(Manager().GetFocusedWindowIndex(), 0);
    Manager().IdleStep();  // composes: nothing is left to reload
    Factory.ClearRecords();
    Manager().CycleFocusedWindow();
    EXPECT_EQ(Manager().GetFocusedWindowIndex(), c.FocusAfter);
    EXPECT_EQ(Factory.CommandsTo(kGroupWindowsSonar).size(), c.MenuBuilt ? 1u : 0u);
    EXPECT_EQ(Manager().ReloadOptionsPending(), c.MenuBuilt);
    int32_t mode = 2, entry = 0;
    int16_t stored = -1;
    tInterfaceDataStorage().GetModeEntryFocus(mode, entry, stored);
    EXPECT_EQ(stored, c.FocusAfter);
  }
  // Around the end of the page back to the first tile.
  Manager().CycleFocusedWindow();
  Factory.SetBytes(kGroupWindowsSonar, {1, 0, 0});
  Manager().OpenGroupFromLayout(2, 0, 0);
  Manager().CycleFocusedWindow();
  Manager().CycleFocusedWindow();
  EXPECT_EQ(Manager().GetFocusedWindowIndex(), 0);
}

// Focus selection drops every overlay but the simulator keys, wherever they
// sit, and blinks only when two or more tiles qualify.
TEST_F(GroupWindowsTest, FocusSelectionKeepsTheSimulatorKeysAndBlinksWithTwoCandidates) {
  const struct {
    const char* Name;
    std::vector<tInt32Pair> Stack;
    uint8_t SonarFocusable;
    uint8_t Selecting;
  } cases[] = {
      {"keys at the bottom", {kSimulatorKeys, kMenu, kDisplayTest}, 1, 1},
      {"keys in the middle", {kMenu, kSimulatorKeys, kDisplayTest}, 1, 1},
      {"keys on top", {kMenu, kDisplayTest, kSimulatorKeys}, 1, 1},
      {"no keys", {kMenu}, 1, 1},
      {"one candidate", {kSimulatorKeys, kMenu}, 0, 0},
  };
  for (const auto& c : cases) {
    Manager().ResetForTest();
    Manager().SetAddress(Mailbox.Address());
    Factory.SetBytes(kGroupWindowsSonar, {c.SonarFocusable, 0, 0});
    OpenFirstPage();
    for (const tInt32Pair& pair : c.Stack) Open(pair);
    Manager().SelectFocusedWindow();
    const bool keys = c.Stack.size() != 1;
    const tPairs left = keys ? tPairs{{3, 0}} : tPairs{};
    EXPECT_EQ(OverlayPairs(), left) << c.Name;
    EXPECT_EQ(Manager().FocusSelection(), c.Selecting) << c.Name;
    EXPECT_EQ(Manager().BlinkPhase(), c.Selecting) << c.Name;
    EXPECT_EQ(Manager().TimerKey(kTimerSelectionBlink) >= 0, c.Selecting != 0) << c.Name;
    EXPECT_EQ(Manager().RedrawLevel(), 2) << c.Name;
  }
}

TEST_F(GroupWindowsTest, SelectionForReprogrammingFocusesTheTileAtThePosition) {
  Factory.SetBytes(kGroupWindowsChart, {1, 1, 0});
  Factory.SetBytes(kGroupWindowsSonar, {1, 1, 0});
  Manager().OpenGroupFromLayout(2, 0, 0);
  ASSERT_EQ(Manager().GetFocusedWindowIndex(), 0);
  Manager().SelectWindowForReprogram(400, 0);
  EXPECT_EQ(Manager().GetFocusedWindowIndex(), 1);
  EXPECT_EQ(Manager().FocusSelection(), 1);
  // No reprogrammable tile there: the first reprogrammable one.
  Manager().SelectWindowForReprogram(5, 5);
  EXPECT_EQ(Manager().GetFocusedWindowIndex(), 0);
}

TEST_F(GroupWindowsTest, KeyRepeatAndDiagonalKeysFindTheWindowByItsPair) {
  Open(kGroupWindowsSonar);  // an overlay of a pair that is also a tile: the tile wins
  Manager().SetKeyRepeat(kGroupWindowsSonar, 2, 1, 200);
  Manager().SetKeyRepeat(kGroupWindowsSonar, 3, 1, 200);
  Manager().SetKeyRepeat(kGroupWindowsSonar, 2, 1, 100);
  Manager().AllowDiagonalKeys(kGroupWindowsSonar, 1);
  const tWindowSlot& tile = Manager().GroupSlot(1);
  ASSERT_EQ(tile.KeyRepeatCount, 2);
  EXPECT_EQ(tile.FindKeyRepeat(2)->IntervalMs, 100);
  EXPECT_EQ(tile.DiagonalKeys, 1);
  EXPECT_EQ(Manager().OverlaySlot(0).KeyRepeatCount, 0);
  Manager().SetKeyRepeat(kGroupWindowsSonar, 2, 0, 0);
  EXPECT_EQ(tile.KeyRepeatCount, 1);
  EXPECT_EQ(tile.FindKeyRepeat(2), nullptr);
  // Overlays are searched from the top.
  Open(kMenu);
  Open(kMenu);
  Manager().AllowDiagonalKeys(kMenu, 1);
  EXPECT_EQ(Manager().OverlaySlot(2).DiagonalKeys, 1);
  EXPECT_EQ(Manager().OverlaySlot(1).DiagonalKeys, 0);
  // A new page starts without the old page's settings.
  Manager().OpenGroupFromLayout(2, 0, 0);
  EXPECT_EQ(Manager().GroupSlot(1).KeyRepeatCount, 0);
  EXPECT_EQ(Manager().GroupSlot(1).DiagonalKeys, 0);
}

}  // namespace
