// The group manager's task side: readiness and the first page, start modes,
// the language window and the start-up wizard, options and language
// changes, the deferred timers and the loop at shutdown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GroupTestSupport.h"
#include "chartlib/NavSettings.h"
#include "diagnostics/PackageTests.h"
#include "events/Messages.h"
#include "gps/PackageSerialServer.h"
#include "graphics/PackageGraphics.h"
#include "kernel/StartupFlags.h"

namespace {

constexpr tInt32Pair kChart{0, 3002};
constexpr tInt32Pair kSonar{0, 1000};

class FirstPageTest : public GroupManagerTest {
protected:
  void SetUp() override {
    GroupManagerTest::SetUp();
    StoreLayout(2, 0, {{kChart}});
    SetCurrentGroup(2, 0);
  }
  // How many times the page has been opened.
  int32_t Openings() { return Factory.CreatedOf(kChart); }
};

// Readiness: the page opens once the data storage's and the flash notice
// and a request have come, however they interleave, and once per request.
// Before the data storage's notice its records may not be loaded yet: an
// option read then would store its default over the user's.
TEST_F(FirstPageTest, OpensOnceEveryNoticeHasComeInAnyOrder) {
  StoreSettledOptions();
  enum tEvent { kStorage, kFlash, kRequest };
  const struct {
    const char* Name;
    std::vector<tEvent> Events;
    int32_t Openings;
  } cases[] = {
      {"requests only", {kStorage, kRequest, kRequest, kRequest}, 0},
      {"flash only", {kStorage, kFlash, kFlash}, 0},
      {"request then flash", {kStorage, kRequest, kFlash}, 1},
      {"flash then request", {kStorage, kFlash, kRequest}, 1},
      {"two requests before readiness", {kStorage, kRequest, kRequest, kFlash}, 1},
      {"a second flash notice opens nothing more", {kStorage, kRequest, kFlash, kFlash}, 1},
      {"a later request opens again", {kStorage, kRequest, kFlash, kRequest}, 2},
      {"no data storage notice yet", {kFlash, kRequest}, 0},
      {"the data storage's notice last", {kRequest, kFlash, kStorage}, 1},
      {"the data storage's notice between", {kFlash, kStorage, kRequest}, 1},
  };
  for (const auto& c : cases) {
    Manager().ResetForTest();
    Manager().SetAddress(Mailbox.Address());
    Factory.ClearRecords();
    for (tEvent event : c.Events) {
      if (event == kStorage) DataStorageNotice();
      if (event == kFlash) FlashNotice();
      if (event == kRequest) OpenFirstGroupMessage();
    }
    EXPECT_EQ(Openings(), c.Openings) << c.Name;
    EXPECT_EQ(Manager().Started(), c.Openings > 0) << c.Name;
  }
}

// The stored language is read only once the data storage has told it is
// ready: a first page asked for before that neither opens the language
// list nor stores "no language" over the user's choice.
TEST_F(FirstPageTest, TheFirstPageWaitsForTheDataStoragesNoticeBeforeReadingTheLanguage) {
  StoreSettledOptions();
  StoreLanguage(4);
  FlashNotice();
  OpenFirstGroupMessage();
  EXPECT_EQ(Openings(), 0);
  EXPECT_FALSE(Manager().Started());
  DataStorageNotice();
  EXPECT_EQ(Openings(), 1);
  EXPECT_EQ(Manager().CurrentLanguage(), 4);
  EXPECT_TRUE(OverlayPairs().empty());
}

TEST_F(FirstPageTest, TheFirstComponentNoticeTellsTheFactoryOnce) {
  StoreSettledOptions();
  ComponentNotice(12);
  ComponentNotice(11);
  ComponentNotice(6);
  EXPECT_EQ(Factory.PackageEvents, (std::vector<int32_t>{9, 6, 10}));
  // A notice is also a readiness change: a waiting request opens the page.
  OpenFirstGroupMessage();
  EXPECT_EQ(Openings(), 0);
  FlashNotice();
  ComponentNotice(13);
  EXPECT_EQ(Openings(), 1);
}

TEST_F(FirstPageTest, NormalStartOpensTheStoredPageAndAllowsAlarms) {
  StoreSettledOptions();
  EXPECT_EQ(Manager().AlarmsAllowed(), 0);
  OpenFirstPage();
  EXPECT_EQ(Manager().CurrentMode(), 2);
  EXPECT_EQ(Manager().CurrentEntry(), 0);
  EXPECT_EQ(Manager().GroupWindowCount(), 1);
  EXPECT_EQ(Manager().AlarmsAllowed(), 1);
  EXPECT_TRUE(Manager().Screen().IsSet());
  EXPECT_EQ(Factory.CommandsTo(kChart), (std::vector<int32_t>{kCommandOpen, kCommandContextMenu}));
  EXPECT_EQ(Manager().OverlayCount(), 0);
}

// Start modes 2 and 3 open their test window over the stored page; a stored
// start option turns any start into the factory test.
TEST_F(FirstPageTest, TestStartModesOpenTheirWindowOverThePage) {
  StoreSettledOptions();
  const struct {
    int32_t StartMode;
    std::vector<std::pair<int32_t, int32_t>> Overlays;
  } cases[] = {{2, {{1, 13}}}, {3, {{1, 1005}}}, {0, {}}};
  for (const auto& c : cases) {
    Manager().ResetForTest();
    tGroupManager::SetStartMode(c.StartMode);
    OpenFirstPage();
    EXPECT_EQ(Manager().CurrentMode(), 2) << c.StartMode;
    EXPECT_EQ(OverlayPairs(), c.Overlays) << c.StartMode;
    EXPECT_EQ(Manager().AlarmsAllowed(), c.StartMode == 0) << c.StartMode;
  }
}

TEST_F(FirstPageTest, FactoryTestOpensModeFourteenAndKeepsTheStoredPage) {
  StoreSettledOptions();
  StoreLayout(14, 0, {{tInt32Pair{0, 1}}});
  StoreByteOption(kTestsStartOptionId, 1);
  tDisplaySettings display;
  tInterfaceGraphics().LoadDisplaySettings(display);
  display.Brightness = 3;
  tInterfaceGraphics().SaveDisplaySettings(display, 0);
  OpenFirstPage();
  EXPECT_EQ(tGroupManager::StartMode(), 1);
  EXPECT_EQ(Manager().CurrentMode(), 14);
  EXPECT_EQ(Factory.CreatedOf(tInt32Pair{0, 1}), 1);
  EXPECT_EQ(Manager().AlarmsAllowed(), 0);
  // The next normal start opens the user's page again.
  tInterfaceDataStorage storage;
  int32_t mode = -1, entry = -1;
  storage.GetCurrentMode(mode);
  storage.GetModeCurrentEntry(mode, entry);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(entry, 0);
  // The start option is used up; burn-in, the output mask and the burn-in
  // port settings are stored.
  uint8_t option = 9, burnIn = 0;
  tPackageTests::ReadSetting154(option);
  tPackageTests::ReadBurnInMode(burnIn);
  EXPECT_EQ(option, 0);
  EXPECT_EQ(burnIn, 1);
  tPackageSerialServer serial;
  tSerialPortSettings ports;
  serial.ReadPortSettings(ports);
  EXPECT_EQ(ports.Port0Baud, 6);
  EXPECT_EQ(ports.NmeaInputOn, 1);
  tNmeaOutputSettings output;
  serial.ReadNMEAOutputSettings(output);
  EXPECT_EQ(output.SentenceMask, 0u);
  tInterfaceGraphics().LoadDisplaySettings(display);
  EXPECT_EQ(display.Brightness, 10);
  EXPECT_EQ(Factory.DefaultMenuStores, 1);
}

TEST_F(FirstPageTest, BurnInOpensTheBurnInPage) {
  StoreSettledOptions();
  StoreLayout(1, 2, {{tInt32Pair{0, 4}}});
  tPackageTests::WriteBurnInMode(1);
  OpenFirstPage();
  EXPECT_EQ(Manager().CurrentMode(), 1);
  EXPECT_EQ(Manager().CurrentEntry(), 2);
}

// Language 34 (never chosen) opens the language window once per run, only
// in a normal start without burn-in; a chosen language with an unfinished
// set-up opens the start-up wizard once per run.
TEST_F(FirstPageTest, LanguageWindowAndWizardOpenOncePerRun) {
  const struct {
    const char* Name;
    int32_t StoredLanguage;  // -1: none stored
    uint8_t SetupComplete;
    int32_t StartMode;
    uint8_t BurnIn;
    std::vector<std::pair<int32_t, int32_t>> Overlays;
  } cases[] = {
      {"fresh store", -1, 0, 0, 0, {{1, 10}}},
      {"never chosen", 34, 0, 0, 0, {{1, 10}}},
      {"never chosen, display test", 34, 0, 2, 0, {{1, 13}}},
      {"never chosen, burn-in", 34, 0, 0, 1, {}},
      {"chosen, set-up unfinished", 3, 0, 0, 0, {{1, 60}}},
      {"chosen, set-up done", 3, 1, 0, 0, {}},
  };
  for (const auto& c : cases) {
    Manager().ResetForTest();
    Manager().SetAddress(Mailbox.Address());
    DataStorage.ResetForTest();
    StoreLayout(2, 0, {{kChart}});
    StoreLayout(1, 2, {{kChart}});
    SetCurrentGroup(2, 0);
    if (c.StoredLanguage >= 0) StoreLanguage(c.StoredLanguage);
    StoreByteOption(kSetupCompleteOptionId, c.SetupComplete);
    tPackageTests::WriteBurnInMode(c.BurnIn);
    tGroupManager::SetStartMode(c.StartMode);
    tPackageGroupManager::ClearStartupWizardGuard();  // a new run
    OpenFirstPage();
    ServeOwnMessages();  // the wizard is asked for by a posted request
    EXPECT_EQ(OverlayPairs(), c.Overlays) << c.Name;
    // A second opening in the same run does not open them again.
    Manager().OnCloseAllWindows();
    OpenFirstGroupMessage();
    ServeOwnMessages();
    const bool testWindowAgain = c.StartMode == 2;
    EXPECT_EQ(Manager().OverlayCount(), testWindowAgain ? 1 : 0) << c.Name;
  }
  tGroupManager::SetStartMode(0);
  int32_t language = 0;
  tInterfaceGroupManager().GetLanguage(language);
  EXPECT_EQ(language, 3);
  EXPECT_EQ(Manager().CurrentLanguage(), 3);
  EXPECT_EQ(Manager().WindowLanguage(), 3);
}

// A first start with a fix already coming in: the start-up alarm, the
// language list, the start-up wizard and the time settings the fix offers
// come on screen one at a time, in that order, and the keys the alarm does
// not take never reach a window it hides.
TEST_F(FirstPageTest, TheFirstStartsWindowsComeOneAtATimeInTheirOrder) {
  constexpr tInt32Pair kLanguage{1, 10}, kWizard{1, 60}, kTime{1, 2057}, kStartupAlarm{2, 0};
  using tPairs = std::vector<std::pair<int32_t, int32_t>>;
  auto painted = [&](const tInt32Pair& pair) {
    for (int32_t command : Factory.CommandsTo(pair))
      if (command >= kCommandPaintPlain && command <= kCommandPaintSelectionOff) return true;
    return false;
  };
  // What the screen shows once every posted request has been handled.
  auto shown = [&] {
    Factory.ClearRecords();
    Manager().OnRequestRedraw(2);
    ServeOwnMessages();
    tPairs pairs;
    for (const tInt32Pair& pair : {kLanguage, kWizard, kTime, kStartupAlarm})
      if (painted(pair)) pairs.push_back({pair.First, pair.Second});
    return pairs;
  };
  // The time settings asked for before there is a page wait too.
  tInterfaceGroupManager().OpenWindow(kTime);
  ServeOwnMessages();
  OpenFirstPage();
  // The start-up alarm comes above the language list.
  tInterfaceGroupManager().OpenWindow(kStartupAlarm);
  EXPECT_EQ(shown(), (tPairs{{2, 0}}));
  EXPECT_EQ(OverlayPairs(), (tPairs{{1, 10}, {2, 0}}));
  // The arrows, which the alarm leaves, go to the page, not to the list
  // behind it.
  Factory.ClearRecords();
  Manager().ProcessKeyCommand(kCommandUpPress);
  EXPECT_TRUE(Factory.CommandsTo(kLanguage).empty());
  EXPECT_EQ(Factory.CommandsTo(kChart), std::vector<int32_t>{kCommandUpPress});

  tInterfaceGroupManager().CloseWindow(kStartupAlarm);
  EXPECT_EQ(shown(), (tPairs{{1, 10}}));
  Factory.ClearRecords();
  Manager().ProcessKeyCommand(kCommandUpPress);
  EXPECT_EQ(Factory.CommandsTo(kLanguage), std::vector<int32_t>{kCommandUpPress});
  // The list closes and asks for the wizard; the time settings still wait.
  tInterfaceGroupManager().CloseWindow(kLanguage);
  tInterfaceGroupManager().OpenWindow(kWizard);
  EXPECT_EQ(shown(), (tPairs{{1, 60}}));
  EXPECT_EQ(OverlayPairs(), (tPairs{{1, 60}}));
  // Asked for again meanwhile, they still open once.
  tInterfaceGroupManager().OpenWindow(kTime);
  tInterfaceGroupManager().CloseWindow(kWizard);
  EXPECT_EQ(shown(), (tPairs{{1, 2057}}));
  EXPECT_EQ(OverlayPairs(), (tPairs{{1, 2057}}));
  EXPECT_EQ(Manager().HeldStartupWindows(), 0);
}

TEST_F(FirstPageTest, SettingTheSameLanguageDoesNothingAndANewOneReopensThePage) {
  StoreLanguage(4);
  StoreByteOption(kSetupCompleteOptionId, 1);
  OpenFirstPage();
  ASSERT_EQ(Openings(), 1);
  const int32_t stores = Factory.DefaultMenuStores;

  tRef<tMsgGMSetLanguage> same = tRef<tMsgGMSetLanguage>::New();
  same->Language = 4;
  Deliver(tMessageRef(same));
  ServeOwnMessages();
  EXPECT_EQ(Openings(), 1);
  EXPECT_EQ(Factory.DefaultMenuStores, stores);

  StoreLanguage(7);  // the proxy's write, which comes before its message
  tRef<tMsgGMSetLanguage> other = tRef<tMsgGMSetLanguage>::New();
  other->Language = 7;
  Deliver(tMessageRef(other));
  EXPECT_EQ(Manager().CurrentLanguage(), 7);
  EXPECT_EQ(Factory.DefaultMenuStores, stores + 1);
  ServeOwnMessages();
  EXPECT_EQ(Openings(), 2);
  EXPECT_EQ(Manager().WindowLanguage(), 7);
}

// The chart library describes chart objects in the unit's language where
// it has it (French, Spanish, German, Italian; English), else in English:
// at start from the stored setting, then at every change of it.
TEST_F(FirstPageTest, TheUnitsLanguageIsTheChartLibrarysLanguage) {
  Orvane::NavSettings& chart = GetOrvaneSettings();
  struct tCase {
    int32_t language;  // the unit's
    const char* code;  // the chart library's
    int32_t texts;     // the library's text language (0 English)
  } cases[] = {{2, "FR", 1}, {3, "ES", 2}, {4, "DE", 3},  {5, "IT", 4}, {0, "EN", 0},
               {1, "EN", 0}, {6, "DA", 5}, {10, "EN", 0}, {24, "EN", 0}};
  StoreLanguage(5);
  StoreByteOption(kSetupCompleteOptionId, 1);
  OpenFirstPage();
  EXPECT_EQ(chart.GetLanguageCode(), "IT") << "the stored setting at start";
  for (const tCase& c : cases) {
    StoreLanguage(c.language);
    tRef<tMsgGMSetLanguage> message = tRef<tMsgGMSetLanguage>::New();
    message->Language = c.language;
    Deliver(tMessageRef(message));
    EXPECT_EQ(chart.GetLanguageCode(), c.code) << c.language;
    EXPECT_EQ(chart.GetTextLanguage(), c.texts) << c.language;
  }
  chart.SetLanguageCode("EN");
}

TEST_F(FirstPageTest, OptionsChangedMarksAFullRedrawAndReloadsAtTheNextComposition) {
  StoreSettledOptions();
  OpenFirstPage();
  ASSERT_TRUE(Manager().IdleStep());  // composes the opening's redraw
  Factory.ClearRecords();
  Deliver(tMessageRef(tRef<tMsgGMOptionsChanged>::New()));
  EXPECT_EQ(Manager().RedrawLevel(), 2);
  EXPECT_EQ(Manager().RedrawPending(), 1);
  EXPECT_EQ(Manager().ReloadOptionsPending(), 1);
  Manager().IdleStep();
  EXPECT_EQ(Manager().ReloadOptionsPending(), 0);
  EXPECT_EQ(Manager().RedrawPending(), 0);
  // Every window hears of the change, the focused one builds its menu, then
  // it is drawn alone: nothing else changed.
  EXPECT_EQ(Factory.CommandsTo(kChart), (std::vector<int32_t>{kCommandOptionsChanged, kCommandContextMenu,
                                                              kCommandPaintFocusedPainting}));
}

// A delayed callback waits in the deferred queue until the mailbox is
// empty: the messages before it are all handled first.
TEST_F(FirstPageTest, DelayedCallbacksWaitUntilTheMailboxIsEmpty) {
  StoreSettledOptions();
  StoreLayout(2, 0, {{kSonar, 400, 0, 400, 480}});
  OpenFirstPage();
  Deliver(tMessageRef(tRef<tMsgGMSelectFocusedWindow>::New()));
  ASSERT_EQ(Manager().FocusSelection(), 1);
  const int16_t blink = Manager().TimerKey(kTimerSelectionBlink);
  ASSERT_GE(blink, 0);

  MailboxTable.Send(Mailbox.Address(), tMessageRef(tRef<tMsgEGDelayedCallback>::New(uint16_t(blink))));
  MailboxTable.Send(Mailbox.Address(), tMessageRef(tRef<tMsgGMCycleFocusedWindow>::New()));
  tMessageRef first;
  ASSERT_EQ(Mailbox.Receive(&first), kMailOk);
  Deliver(first);
  EXPECT_EQ(Manager().BlinkPhase(), 1);  // queued, not handled
  ServeOwnMessages();
  EXPECT_EQ(Manager().GroupSlot(1).Focusable, 1);
  EXPECT_EQ(Manager().GetFocusedWindowIndex(), 1);  // the cycle came first
  EXPECT_EQ(Manager().BlinkPhase(), 0);
  EXPECT_NE(Manager().TimerKey(kTimerSelectionBlink), blink);  // re-armed
  // A callback whose key is no longer expected changes nothing.
  Deliver(tMessageRef(tRef<tMsgEGDelayedCallback>::New(uint16_t(blink))));
  ServeOwnMessages();
  EXPECT_EQ(Manager().BlinkPhase(), 0);
}

TEST_F(FirstPageTest, SetupCompleteIsCommittedOnlyWhenItChanged) {
  const struct {
    uint8_t Sent;
    bool Stored;  // the record survives a restart
  } cases[] = {{0, false}, {1, true}};
  for (const auto& c : cases) {
    Restart();
    Manager().ResetForTest();
    // The proxy writes the record uncommitted, then posts.
    tInterfaceGroupManager().SetInitialSetupComplete(c.Sent);
    tRef<tMsgGMSetInitialSetupComplete> message = tRef<tMsgGMSetInitialSetupComplete>::New();
    message->Complete = c.Sent;
    Deliver(tMessageRef(message));
    Restart();
    tPackedOptions record;
    int32_t id = kSetupCompleteOptionId;
    EXPECT_EQ(tInterfaceDataStorage().ReadObject(id, 0, record) == 0, c.Stored) << int(c.Sent);
  }
}

TEST(GroupManagerLoop, ServesNothingOnceShutdownHasBegun) {
  tMailbox mailbox;
  MailboxTable.Send(mailbox.Address(), tMessageRef(tRef<tMsgGMCycleGroup>::New()));
  SetShuttingDown();
  ServeGroupManagerMailbox(mailbox);  // returns at once instead of spinning
  EXPECT_EQ(mailbox.QueueCount(), 1);
}

}  // namespace
