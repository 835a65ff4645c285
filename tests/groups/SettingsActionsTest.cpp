// The settings menus' commands: unit choices and presets in record 4, the
// advanced-menus flag with its preset question, the simulator and sonar-log
// replay switch, the GPS power saving and source, and the time settings.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "gps/PackageGPS.h"
#include "groups/GroupManagerMessages.h"
#include "groups/MenuServer.h"
#include "groups/SettingsActions.h"
#include "groups/SettingsMenuCommands.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/UnitOptions.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kSourceSelection.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"
#include "windows/DefaultMenus.h"
#include "windows/PackageWindowFactory.h"
#include "windows/WindowFactory.h"
#include "windows/WindowTestSupport.h"
#include "windows/WndPopupBox.h"

namespace {

// Fixture for commands that write settings to the store and post messages to the group manager. A
// test runs a command, reads the settings back through the static helpers, and counts in inbox_
// what was posted. The helpers load afresh on each call, so after Restart() they show what was
// committed, not what was left in memory.
class SettingsActionsTest : public RunningStoreTest {
protected:
  void SetUp() override {
    RunningStoreTest::SetUp();
    // Started, so that commits reach the store file and a restart sees them.
    DataStorage.Start();
    // The folder has to be in slot 7 before the language is set, because the advanced-mode test
    // looks for the text of phrase 990 in the question it gets.
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    tWindowFactory::Global().ResetForTest();
    parent_ = tRef<tProbeWindow>::New(tProbeWindow::Record(parentId_, &lock_));
  }
  // Posted messages and the parent window are let go first, while the store and lock_ are still
  // there.
  void TearDown() override {
    inbox_.Clear();
    parent_ = tRef<tProbeWindow>();
    StoreTest::TearDown();
  }

  static tUnitOptions StoredUnits() {
    tUnitOptions options;
    LoadUnitOptions(options);
    return options;
  }
  // Loads the whole record and writes it back with only Flag0 changed, so the other window factory
  // settings keep their values.
  static void SetAdvanced(uint8_t on) {
    tWindowFactorySettings settings;
    tPackageWindowFactory::LoadSettings(settings);
    settings.Flag0 = on;
    tPackageWindowFactory::SaveSettings(settings);
  }
  static uint8_t Advanced() {
    tWindowFactorySettings settings;
    tPackageWindowFactory::LoadSettings(settings);
    return settings.Flag0;
  }

  // The first message of that number posted to the group manager.
  const tMessage* Posted(int16_t number) {
    // The pointer belongs to the inbox and is good only until inbox_.Clear(). Callers cast it to
    // the type that goes with the number, and assert the count first, since no match gives null.
    for (const tMessageRef& message : inbox_.Messages())
      if (message->number == number) return message.Get();
    return nullptr;
  }

  tInt32Pair parentId_{1, 7};
  // Declared before parent_, which is built with its address: members are destroyed in reverse
  // order, so the lock outlives the window.
  tCriticalSection lock_{4702, "ComponentServer"};
  tGroupManagerInbox inbox_;
  tRef<tProbeWindow> parent_;
};

// --- Units ---------------------------------------------------------------

struct tUnitCase {
  const char* Product;
  // Item is the settings line being chosen from, and Index the entry picked in its list.
  int32_t Item;
  int32_t Index;
  // Selector values expected afterwards, -1 for "as the preset left it".
  int32_t Expected[10];
};

// Runs the same test body once for each row of the table below, with the full settings fixture set
// up anew each time.
class UnitChoiceTest : public SettingsActionsTest, public ::testing::WithParamInterface<tUnitCase> {};

TEST_P(UnitChoiceTest, SetsItsSelectorsAndTheUserChoiceAndCommits) {
  const tUnitCase& c = GetParam();
  ResetProductForTest(c.Product);
  // Gives a known starting point: preset 0 clears the user choice flag, so finding it set at the
  // end is the work of ApplyUnitChoice alone.
  ApplyUnitPreset(0);
  const tUnitOptions before = StoredUnits();
  ASSERT_TRUE(ApplyUnitChoice(c.Item, c.Index));
  // Committed: a restart without a save keeps it.
  Restart();
  const tUnitOptions after = StoredUnits();
  // Selectors marked -1 are compared with the values read before the choice, so a command that
  // disturbs an unrelated unit fails too. Depth with index 2 on a Velto-5 must give selector 6 the
  // value 2 and selector 7 the value 1, and leave the other eight alone.
  for (int32_t s = 0; s < 10; ++s)
    EXPECT_EQ(after.S[s], c.Expected[s] < 0 ? before.S[s] : c.Expected[s]) << "selector " << s;
  EXPECT_TRUE(after.SecondFlag);
  // One message comes from the preset and one from the choice.
  EXPECT_EQ(inbox_.Count(kMsgGMOptionsChanged), 2);
}

// The coupling runs one way: distance moves selectors 0 and 1 and depth moves 6 and 7, while short
// distance moves only 1 and height only 7. Height follows depth as 1 for index 2 and 0 for index
// 1.
INSTANTIATE_TEST_SUITE_P(
    Items, UnitChoiceTest,
    ::testing::Values(
        // Distance sets the short distance with it: 2 with index 2, else 0.
        tUnitCase{"Velto-5", kItemDistanceUnits, 2, {2, 2, -1, -1, -1, -1, -1, -1, -1, -1}},
        tUnitCase{"Velto-5", kItemDistanceUnits, 1, {1, 0, -1, -1, -1, -1, -1, -1, -1, -1}},
        tUnitCase{"Velto-5", kItemSpeedUnits, 2, {-1, -1, 2, -1, -1, -1, -1, -1, -1, -1}},
        // Depth sets the height with it on units with charts only.
        tUnitCase{"Velto-5", kItemDepthUnits, 2, {-1, -1, -1, -1, -1, -1, 2, 1, -1, -1}},
        tUnitCase{"Velto-5", kItemDepthUnits, 1, {-1, -1, -1, -1, -1, -1, 1, 0, -1, -1}},
        tUnitCase{"Velto-5x", kItemDepthUnits, 2, {-1, -1, -1, -1, -1, -1, 2, -1, -1, -1}},
        tUnitCase{"Velto-5", kItemTemperatureUnits, 1, {-1, -1, -1, -1, 1, -1, -1, -1, -1, -1}},
        tUnitCase{"Velto-5", kItemHeadingReference, 1, {-1, -1, -1, -1, -1, -1, -1, -1, -1, 1}},
        tUnitCase{"Velto-5", kItemShortDistanceUnits, 2, {-1, 2, -1, -1, -1, -1, -1, -1, -1, -1}},
        tUnitCase{"Velto-5", kItemHeightUnits, 1, {-1, -1, -1, -1, -1, -1, -1, 1, -1, -1}}));

TEST_F(SettingsActionsTest, APresetReplacesTheUnitsAndClearsTheUserChoice) {
  ResetProductForTest("Velto-5");
  // Sets the user choice flag, so that the first preset has something to clear.
  ApplyUnitChoice(kItemSpeedUnits, 2);
  // List entries 1 and 2 are kinds 1 and 2; anything else is kind 0.
  for (const auto& [entry, kind] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 2}, {0, 0}, {5, 0}}) {
    ApplyUnitPreset(entry);
    Restart();
    tUnitOptions work = StoredUnits(), expected;
    // The expected selectors come from the preset function itself. What is tested is therefore
    // which kind an entry leads to and that it is stored whole, not the units a preset contains.
    GetUnitOptionsPreset(expected, kind, work);
    const tUnitOptions stored = StoredUnits();
    // V[4] remembers the kind, not the list entry: entry 5 is stored as 0. Leaving advanced mode
    // relies on it to know which preset to restore.
    EXPECT_EQ(stored.V[4], kind) << entry;
    EXPECT_FALSE(stored.SecondFlag) << entry;
    for (int32_t s = 0; s < 10; ++s) EXPECT_EQ(stored.S[s], expected.S[s]) << entry << " selector " << s;
  }
  // The preset line is not a single unit, so ApplyUnitChoice turns it down; presets go through
  // ApplyUnitPreset.
  EXPECT_FALSE(ApplyUnitChoice(kItemUnitsPreset, 1));
}

// --- Advanced mode -------------------------------------------------------

TEST_F(SettingsActionsTest, LeavingAdvancedModeAfterAUnitChoiceAsksAndRestoresThePreset) {
  ResetProductForTest("Velto-5");
  SetAdvanced(1);
  ApplyUnitPreset(2);
  // Speed 0 departs from the 2 that preset 2 gives, so the restored value can be told from the
  // chosen one below.
  ApplyUnitChoice(kItemSpeedUnits, 0);
  tMenuServer::OpenMenu(2);
  // Drops the messages of the preparation, so the counts at the end belong to the toggle alone.
  inbox_.Clear();

  tRef<tWndPopupBox> box = ToggleAdvancedMode(parent_.Get(), 0);

  ASSERT_TRUE(box);
  const std::string message(box->Message.ToUtf8().Get());
  EXPECT_NE(message.find(GetPhrase(990, 0).Get()), std::string::npos) << message;
  EXPECT_EQ(tMenuServer::OpenMenuCount(), 0);
  Restart();
  EXPECT_EQ(Advanced(), 0);
  const tUnitOptions stored = StoredUnits();
  EXPECT_FALSE(stored.SecondFlag);
  // The kind survived the single unit choice, which is how the toggle finds its way back to preset
  // 2 and not to preset 0.
  EXPECT_EQ(stored.V[4], 2);
  EXPECT_EQ(stored.S[kSpeedSelector], 2);  // the sailing preset's speed again
  EXPECT_EQ(inbox_.Count(kMsgGMOpenFirstGroup), 1);
  // Changing the flag and restoring the preset together announce the options once.
  EXPECT_EQ(inbox_.Count(kMsgGMOptionsChanged), 1);
}

TEST_F(SettingsActionsTest, LeavingAdvancedModeWithThePresetUntouchedAsksNothing) {
  ResetProductForTest("Velto-5");
  SetAdvanced(1);
  ApplyUnitPreset(1);
  // Applying a preset leaves the user choice flag clear, so there is nothing to restore: no box is
  // returned and no window is posted, yet the mode still changes.
  EXPECT_FALSE(ToggleAdvancedMode(parent_.Get(), 0));
  EXPECT_EQ(inbox_.Count(kMsgGMAddWindow), 0);
  EXPECT_EQ(Advanced(), 0);
}

TEST_F(SettingsActionsTest, EnteringAdvancedModeStoresTheMenusAndReopensTheFirstPage) {
  ResetProductForTest("Velto-5");
  ApplyUnitChoice(kItemSpeedUnits, 2);
  EXPECT_FALSE(ToggleAdvancedMode(parent_.Get(), 0));
  EXPECT_EQ(Advanced(), 1);
  // The unit choice stays while advanced.
  EXPECT_TRUE(StoredUnits().SecondFlag);
  tInterfaceDataStorage storage;
  int32_t mode = kMenuMode, entry = 18;
  int16_t count = 0;
  // The count starts at 0, so the 6 expected below can only come from the stored menu entry.
  storage.GetModeEntryWindowCount(mode, entry, count);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(inbox_.Count(kMsgGMOpenFirstGroup), 1);
}

// --- Simulator -----------------------------------------------------------

struct tFakeCard {
  // Static because the commands take a plain function pointer as their card listing. The list also
  // outlives a test, so a test that depends on the card's contents fills it first.
  static inline std::vector<tCardFile> Files;
  // A false return marks the end of the card; negative positions are refused as well, so a bad
  // index never reaches the vector.
  static bool List(int32_t position, tCardFile& file) {
    if (position < 0 || position >= int32_t(Files.size())) return false;
    file = Files[position];
    return true;
  }
};

tSimulatorSettings StoredSimulator() {
  tSimulatorSettings settings;
  tPackageGPS().ReadSimulatorSettings(settings);
  return settings;
}

tSonarChartSource StoredChartSource() {
  tSonarChartSource source;
  tPackageSonar().ReadSetting8(source);
  return source;
}

TEST_F(SettingsActionsTest, WithoutSonarTheSimulatorStartsAndStops) {
  ResetProductForTest("Velto-5m");
  tFakeCard::Files = {{12, 2}};
  tSonarChartSource source = StoredChartSource();
  source.ReplayFileId = 44;
  // Both flags are set beforehand, so that finding them false after the start shows the simulator
  // cleared them. The file id 44 must survive both toggles.
  source.Replay = source.GpsFlag = true;
  tPackageSonar().WriteSetting8(source);

  EXPECT_EQ(ToggleSimulator(&tFakeCard::List), kSimulatorStarted);
  tSimulatorSettings simulator = StoredSimulator();
  EXPECT_TRUE(simulator.Simulate);
  EXPECT_FALSE(simulator.FreeRun);
  EXPECT_EQ(simulator.PageValue1, 1);
  EXPECT_EQ(simulator.Altitude, 0.0);
  source = StoredChartSource();
  EXPECT_FALSE(source.Replay);
  EXPECT_FALSE(source.GpsFlag);
  EXPECT_EQ(source.ReplayFileId, 44u);

  EXPECT_EQ(ToggleSimulator(&tFakeCard::List), kSimulatorStopped);
  simulator = StoredSimulator();
  EXPECT_FALSE(simulator.Simulate);
  EXPECT_FALSE(simulator.FreeRun);
  EXPECT_EQ(StoredChartSource().ReplayFileId, 44u);
  // The two toggles, and the replay turning record 8 off at the start: file
  // 44 is no log on the card.
  EXPECT_EQ(inbox_.Count(kMsgGMOptionsChanged), 3);
}

// The trail editor's simulator replays a trail into the simulator: the
// simulator switched off ends the replay, which would switch it on again.
TEST_F(SettingsActionsTest, StoppingTheSimulatorEndsTheTrailReplay) {
  ResetProductForTest("Velto-5m");
  tSimulatorSettings simulator = StoredSimulator();
  simulator.Simulate = true;
  tPackageGPS().WriteSimulatorSettings(simulator);
  // Any slot other than -1 will do here: the test only needs one set, to see the stop put it back
  // to -1.
  tPackageEventGenerator().SetTrailPageSlot(2);
  EXPECT_EQ(ToggleSimulator(&tFakeCard::List), kSimulatorStopped);
  // The navigation state is shared with the event generator, so it is read under that object's
  // lock.
  tLockScope lock(EventGenerator().Lock);
  EXPECT_EQ(EventGenerator().Navigation.TrailPageSlot, -1);
}

TEST_F(SettingsActionsTest, WithSonarAndChartTheReplayTakesTheLogAtTheStoredPosition) {
  ResetProductForTest("Velto-5");  // sonar, chart, no imaging sonar
  tFakeCard::Files = {{10, 7}, {11, 15}, {12, 47}, {13, 2}, {14, 38}};
  tSimulatorSettings simulator = StoredSimulator();
  // The position counts qualifying logs only, from 0: of 11, 13 and 14, position 1 is file 13,
  // although it stands fourth on the card.
  simulator.PageValue2 = 1;
  tPackageGPS().WriteSimulatorSettings(simulator);

  EXPECT_EQ(ToggleSimulator(&tFakeCard::List), kSonarReplayStarted);
  const tSonarChartSource source = StoredChartSource();
  // The fake card's file 13 is no log the replay can open: it turns record
  // 8 off again, keeping the file chosen.
  EXPECT_FALSE(source.Replay);
  EXPECT_TRUE(source.GpsFlag);
  EXPECT_EQ(source.ReplayFileId, 13u);  // qualifying: 11, 13, 14
  simulator = StoredSimulator();
  EXPECT_FALSE(simulator.Simulate);  // the box stays unticked
  EXPECT_TRUE(simulator.FreeRun);
  EXPECT_EQ(simulator.PageValue1, 0);
  // The position is used up by the start and goes back to 0.
  EXPECT_EQ(simulator.PageValue2, 0);

  // Again while it runs: the same file, whatever the card now holds.
  tFakeCard::Files = {{20, 2}};
  EXPECT_EQ(ToggleSimulator(&tFakeCard::List), kSonarReplayStarted);
  EXPECT_EQ(StoredChartSource().ReplayFileId, 13u);
}

TEST_F(SettingsActionsTest, WithoutAQualifyingLogTheReplayFlagIsSetWithNoFile) {
  ResetProductForTest("Velto-5");
  // Neither file qualifies on a unit with charts and no imaging sonar.
  tFakeCard::Files = {{10, 7}, {11, 47}};
  EXPECT_EQ(ToggleSimulator(&tFakeCard::List), kSonarReplayStarted);
  const tSonarChartSource source = StoredChartSource();
  // The flag stays on here, unlike in the test above, where a file was chosen but could not be
  // opened.
  EXPECT_TRUE(source.Replay);
  EXPECT_EQ(source.ReplayFileId, kNoSonarLog);
}

TEST_F(SettingsActionsTest, WithSonarTheSimulatorStartsOnceTheFirstValueIsOne) {
  ResetProductForTest("Velto-5");
  tSimulatorSettings simulator = StoredSimulator();
  simulator.PageValue1 = 1;
  tPackageGPS().WriteSimulatorSettings(simulator);
  // A qualifying log is on the card, so it is the stored PageValue1 of 1 that leads to the
  // simulator, not the lack of something to replay.
  tFakeCard::Files = {{13, 2}};
  EXPECT_EQ(ToggleSimulator(&tFakeCard::List), kSimulatorStarted);
  EXPECT_FALSE(StoredChartSource().Replay);
}

struct tPickCase {
  const char* Product;
  // Position among the qualifying logs, not on the card.
  int32_t Position;
  uint32_t Expected;
};

class SonarLogPickTest : public SettingsActionsTest, public ::testing::WithParamInterface<tPickCase> {};

TEST_P(SonarLogPickTest, PicksByTheUnitsSonarAndCharts) {
  ResetProductForTest(GetParam().Product);
  // The same five files serve every product, so the differences come from the unit alone: position
  // 2 gives 14 on a Velto-5 but 12 on a Velto-5x, which ignores the position. A position past the
  // last qualifying log gives kNoSonarLog.
  tFakeCard::Files = {{10, 7}, {11, 47}, {12, 15}, {13, 50}, {14, 38}};
  EXPECT_EQ(PickSonarLog(&tFakeCard::List, GetParam().Position), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Products, SonarLogPickTest,
                         ::testing::Values(
                             // Chart, no imaging: 12, 13, 14 qualify; by position.
                             tPickCase{"Velto-5", 0, 12u}, tPickCase{"Velto-5", 2, 14u},
                             tPickCase{"Velto-5", 3, kNoSonarLog},
                             // Chart and imaging: 11, 13 qualify.
                             tPickCase{"Velto-5-ZQD", 1, 13u},
                             // No chart: always the first qualifying one.
                             tPickCase{"Velto-5x", 2, 12u}, tPickCase{"Velto-5x-ZQD", 1, 11u}));

// --- GPS -----------------------------------------------------------------

TEST_F(SettingsActionsTest, PowerSavingFlipsTheFlagAndTheReceiverSettings) {
  tPackageGPS gps;
  bool on = false;
  gps.ReadOption68(on);
  const bool initially = on;
  // Two rounds go there and back, so the test holds whichever way the option is set at first. The
  // restart in each round shows that both the flag and the values were committed.
  for (int32_t round = 0; round < 2; ++round) {
    TogglePowerSaving();
    Restart();
    gps.ReadOption68(on);
    EXPECT_EQ(on, round == 0 ? !initially : initially);
    int32_t values[kPowerSavingValueCount] = {};
    gps.ReadPowerSavingOptions(values);
    // Only the first two values depend on the flag; the other four are the same either way.
    const std::vector<int32_t> expected = on ? std::vector<int32_t>{0, 400, 1000, 1000, 2000000000, 10}
                                             : std::vector<int32_t>{2, 1000, 1000, 1000, 2000000000, 10};
    EXPECT_EQ(std::vector<int32_t>(values, values + kPowerSavingValueCount), expected);
  }
}

TEST_F(SettingsActionsTest, AnExternalGpsSourceRebuildsTheSourceSelection) {
  // The selection exists while the node runs.
  tInProcessBus::Get().Reset();
  tInProcessBus::Attach(tN2kStack::Process());
  GetVekt2kHost().Start();
  ASSERT_NE(GetNmea2000SourceSelection(), nullptr);
  tPackageGPS gps;
  // Taken as a baseline, because starting the host may already have counted passes.
  const int32_t resets = GetNmea2000SourceSelection()->ResetCount();
  SetGpsSource(1);
  GetNmea2000Node()->Step();  // the node's step starts the asked-for pass
  Restart();
  bool external = false;
  gps.ReadOption79(external);
  EXPECT_TRUE(external);
  EXPECT_EQ(GetNmea2000SourceSelection()->ResetCount(), resets + 1);
  SetGpsSource(0);
  // Stepped again so that a pass, had one been asked for, would have started and been counted.
  // Going back to source 0 leaves the count where it was.
  GetNmea2000Node()->Step();
  gps.ReadOption79(external);
  EXPECT_FALSE(external);
  EXPECT_EQ(GetNmea2000SourceSelection()->ResetCount(), resets + 1);
}

TEST_F(SettingsActionsTest, TheTimeSettingsNeedAFix) {
  // Nothing in this fixture supplies a fix, so the command answers with a message box and posts no
  // request to open a window.
  tRef<tWndPopupBox> box = OpenTimeSettings(parent_.Get(), 0);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Icon, 73);
  EXPECT_EQ(inbox_.Count(kMsgGMOpenWindow), 0);
}

// --- Menu lines ----------------------------------------------------------

TEST_F(SettingsActionsTest, WindowLinesCloseTheMenusAndOpenTheirWindows) {
  // Walks the command table itself, so a line added to it is tested without a change here. The
  // menu is opened again for each line, since the command before it closed the menus.
  for (const tSettingsWindowItem& entry : kSettingsWindowItems) {
    tMenuServer::OpenMenu(2);
    inbox_.Clear();
    ASSERT_TRUE(RunSettingsCommand(entry.Item, parent_.Get(), 0)) << entry.Item;
    ASSERT_EQ(inbox_.Count(kMsgGMOpenWindow), 1) << entry.Item;
    const auto* open = static_cast<const tMsgGMOpenWindow*>(Posted(kMsgGMOpenWindow));
    EXPECT_EQ(open->Group, 1) << entry.Item;
    EXPECT_EQ(open->WindowId, entry.WindowId) << entry.Item;
    EXPECT_EQ(tMenuServer::OpenMenuCount(), 0) << entry.Item;
  }
  // An item no settings command handles returns false.
  EXPECT_FALSE(RunSettingsCommand(3, parent_.Get(), 0));
}

TEST_F(SettingsActionsTest, NetworkLinesBuildTheirPagesDirectly) {
  for (const auto& [item, id] : std::vector<std::pair<int32_t, int32_t>>{{56, 26}, {57, 2117}}) {
    tMenuServer::OpenMenu(27);
    inbox_.Clear();
    ASSERT_TRUE(RunSettingsCommand(item, parent_.Get(), 0));
    // These lines post an add-window message, where the lines of the table above post an
    // open-window one.
    ASSERT_EQ(inbox_.Count(kMsgGMAddWindow), 1) << item;
    const auto* add = static_cast<const tMsgGMAddWindow*>(Posted(kMsgGMAddWindow));
    EXPECT_EQ(add->Group, 1) << item;
    EXPECT_EQ(add->WindowId, id) << item;
    EXPECT_EQ(tMenuServer::OpenMenuCount(), 0);
  }
}

TEST_F(SettingsActionsTest, OnlyAYesToTheQuestionResetsTheUnit) {
  ResetProductForTest("Velto-5");
  // The user choice flag serves as the marker: set here, it must survive answer 2 and be gone
  // after answer 1.
  ApplyUnitChoice(kItemSpeedUnits, 2);
  OnFactoryResetAnswer(2);
  EXPECT_TRUE(StoredUnits().SecondFlag);
  OnFactoryResetAnswer(1);
  EXPECT_FALSE(StoredUnits().SecondFlag);
}

TEST_F(SettingsActionsTest, CheckBoxesShowTheirSettings) {
  ResetProductForTest("Velto-5m");
  // Starts as true, so the false expected first must have been written by SettingsCheckState.
  bool checked = true;
  for (int32_t item : {42, 43}) {
    ASSERT_TRUE(SettingsCheckState(item, checked));
    EXPECT_FALSE(checked) << item;
    ASSERT_TRUE(RunSettingsCheckAction(item, parent_.Get(), 0));
    ASSERT_TRUE(SettingsCheckState(item, checked));
    EXPECT_TRUE(checked) << item;
  }
  bool saving = false;
  // The initial state of this box is not assumed; the test only asks that the action flips it.
  ASSERT_TRUE(SettingsCheckState(2029, saving));
  RunSettingsCheckAction(2029, parent_.Get(), 0);
  SettingsCheckState(2029, checked);
  EXPECT_NE(checked, saving);
  // An item without a check box returns false.
  EXPECT_FALSE(SettingsCheckState(45, checked));
}

}  // namespace
