// The simulator keys window {3, 0} follows the simulate flag of GPS option
// 23: opened when the flag turns on, closed when it turns off, there when
// the first page opens with the simulator running and back after a page
// change closed every window; not while a replay feeds the simulator.

#include <gtest/gtest.h>

#include <vector>

#include "GroupTestSupport.h"
#include "gps/PackageGPS.h"

namespace {

using tPairs = std::vector<std::pair<int32_t, int32_t>>;

constexpr tInt32Pair kChart{0, 3002};

class SimulatorKeysOverlayTest : public GroupManagerTest {
protected:
  void SetUp() override {
    GroupManagerTest::SetUp();
    StoreSettledOptions();
    StoreLayout(2, 0, {{kChart, 0, 0, 800, 480}});
    SetCurrentGroup(2, 0);
  }
  static void Simulate(bool on, bool onItsOwn = true) {
    tPackageGPS gps;
    tSimulatorSettings settings;
    gps.ReadSimulatorSettings(settings);
    settings.Simulate = on;
    settings.FreeRun = onItsOwn;
    gps.WriteSimulatorSettings(settings);
  }
  void OptionsChanged() {
    Deliver(tMessageRef(tRef<tMsgGMOptionsChanged>::New()));
    ServeOwnMessages();
  }
  tPairs Keys() {
    tPairs keys;
    for (const auto& pair : OverlayPairs())
      if (pair.first == kGroupSimulatorKeys) keys.push_back(pair);
    return keys;
  }
};

TEST_F(SimulatorKeysOverlayTest, TheWindowFollowsTheSimulateFlag) {
  OpenFirstPage();
  ServeOwnMessages();
  EXPECT_TRUE(Keys().empty());
  Simulate(true);
  OptionsChanged();
  EXPECT_EQ(Keys(), (tPairs{{3, 0}}));
  // Another option changing while simulating opens no second window, and
  // one the user closed stays closed until the flag turns on again.
  OptionsChanged();
  EXPECT_EQ(Keys().size(), 1u);
  Manager().OnCloseWindow({kGroupSimulatorKeys, 0});
  OptionsChanged();
  EXPECT_TRUE(Keys().empty());
  Simulate(false);
  OptionsChanged();
  Simulate(true);
  OptionsChanged();
  EXPECT_EQ(Keys().size(), 1u);
  Simulate(false);
  OptionsChanged();
  EXPECT_TRUE(Keys().empty());
}

// A sonar log's replay feeds the simulator (free-run clear): the keys
// would not steer it, and the window covered the top of a sonar page's
// depth scale through the whole demonstration.
TEST_F(SimulatorKeysOverlayTest, ASimulatorTheReplayFeedsShowsNoKeys) {
  OpenFirstPage();
  ServeOwnMessages();
  Simulate(true, false);
  OptionsChanged();
  EXPECT_TRUE(Keys().empty());
  Deliver(tMessageRef(tRef<tMsgGMCloseAllWindows>::New()));
  EXPECT_TRUE(OverlayPairs().empty());
  // Running on its own again, it takes its keys.
  Simulate(true, true);
  OptionsChanged();
  EXPECT_EQ(Keys(), (tPairs{{3, 0}}));
  Simulate(true, false);
  OptionsChanged();
  EXPECT_TRUE(Keys().empty());
}

TEST_F(SimulatorKeysOverlayTest, ARunningSimulatorShowsItsKeysWithTheFirstPageAndAfterAPageChange) {
  Simulate(true);
  // The flag is read when data storage registers, before there is a screen.
  OptionsChanged();
  EXPECT_TRUE(Keys().empty());
  OpenFirstPage();
  ServeOwnMessages();
  EXPECT_EQ(Keys(), (tPairs{{3, 0}}));
  Deliver(tMessageRef(tRef<tMsgGMCloseAllWindows>::New()));
  EXPECT_EQ(OverlayPairs(), (tPairs{{3, 0}}));
  Simulate(false);
  OptionsChanged();
  Deliver(tMessageRef(tRef<tMsgGMCloseAllWindows>::New()));
  EXPECT_TRUE(OverlayPairs().empty());
}

}  // namespace
