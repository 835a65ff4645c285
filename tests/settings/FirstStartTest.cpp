// A first start: the language list the installed pack offers and what
// closing it stores and opens, and the start-up wizard's questions by
// model, language and answers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DemoFilesFixture.h"
#include "SettingsDialogFixture.h"
#include "device/ModelTable.h"
#include "events/DemoMode.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "events/SonarLogSettings.h"
#include "format/Units.h"
#include "groups/FactoryReset.h"
#include "groups/InterfaceGroupManager.h"
#include "settings/LanguagePacks.h"
#include "settings/WndLanguage.h"
#include "settings/WndStartupWizard.h"
#include "sonar/PackageSonar.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/flash/PackageFlash.h"
#include "windows/ListBox.h"
#include "windows/PackageWindowFactory.h"
#include "windows/WndPopupBox.h"

namespace {

TEST(LanguagePackTest, TheFirstLineNamesThePack) {
  tFlashTestFolder folder;
  struct tCase {
    const char* text;  // null: no file
    bool chart;
    int32_t count;
    int32_t first;
  } cases[] = {
      {nullptr, true, 33, 32},
      {"Standard", true, 13, 6},
      {"Standard\r\nAsian", true, 13, 6},
      {"Asian\n", true, 8, 0},
      {"Eastern European", true, 16, 20},
      {"Middle Eastern\nStandard", false, 8, 32},
      {"Sonar Only", false, 33, 32},
      {"Sonar Only", true, 13, 6},
      {"Asian ", true, 13, 6},
      {"asian", true, 13, 6},
      {"", true, 13, 6},
      {"\nAsian", true, 13, 6},
  };
  int n = 0;
  for (const tCase& c : cases) {
    const std::string path = folder.Root + "/pack" + std::to_string(n++);
    if (c.text) tFlashTestFolder::WriteFile(path, c.text);
    const tLanguageList list = LanguageListOfPackFile(path.c_str(), c.chart);
    EXPECT_EQ(list.Count, c.count) << (c.text ? c.text : "(no file)");
    EXPECT_EQ(list.Ids[0], c.first) << (c.text ? c.text : "(no file)");
  }
  // Only the first 64 bytes are read: a pack name behind a long first line
  // is never reached, and the line itself names nothing.
  const std::string longLine = folder.Root + "/long";
  tFlashTestFolder::WriteFile(longLine, std::string(70, 'x') + "\nAsian\n");
  EXPECT_EQ(LanguageListOfPackFile(longLine.c_str(), true).Count, 13);
  const std::string padded = folder.Root + "/padded";
  tFlashTestFolder::WriteFile(padded, std::string("Asian") + std::string(64, ' '));
  EXPECT_EQ(LanguageListOfPackFile(padded.c_str(), true).Count, 13);
}

class FirstStartTest : public SettingsDialogTest {
public:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    ResetProductForTest("Quillonex7");
    tPackageGroupManager::ClearStartupWizardGuard();
  }
  void TearDown() override {
    tPackageGroupManager::ClearStartupWizardGuard();
    SettingsDialogTest::TearDown();
  }
  int32_t WizardOpenings() {
    int32_t count = 0;
    for (const auto& pair : Opened())
      if (pair == std::pair<int32_t, int32_t>{kGroupDialogs, 60}) ++count;
    return count;
  }
  static int32_t StoredLanguage() {
    int32_t language = 0;
    tInterfaceGroupManager().GetLanguage(language);
    return language;
  }
  static void StoreLanguage(int32_t language) { tInterfaceGroupManager().SetLanguage(language); }
  static bool SetupComplete() {
    uint8_t complete = 0;
    tInterfaceGroupManager().GetInitialSetupComplete(complete);
    return complete != 0;
  }
  // The case's own translations folder: a pack file naming pack (none when
  // null) and a translation file for each language of files.
  static void UseTranslations(const tFlashTestFolder& folder, const char* pack, std::vector<int32_t> files) {
    if (pack) tFlashTestFolder::WriteFile(folder.Root + "/language_pack", pack);
    for (int32_t id : files)
      tFlashTestFolder::WriteFile(folder.Root + "/" + TranslationFileName(id).Get(),
                                  "1\r\n0\r\n" + std::to_string(id) + "\r\n");
    tFlashTestFolder::SetSlot(kTranslationsSlot, folder.Root + "/");
  }
  static constexpr int kTranslationsSlot = 7;
  static std::vector<int32_t> EveryLanguage() {
    std::vector<int32_t> ids;
    for (int32_t id = 0; id < kLanguageCount; ++id) ids.push_back(id);
    return ids;
  }
};

TEST_F(FirstStartTest, ANeverChosenLanguageHighlightsTheFirstAndStoresItWhenClosed) {
  ASSERT_EQ(StoredLanguage(), kLanguageNotChosen);
  tFlashTestFolder folder;
  UseTranslations(folder, nullptr, EveryLanguage());
  tRef<tWndLanguage> page = OpenDialog<tWndLanguage>(kLanguageWindow);
  ASSERT_TRUE(page && page->List());
  EXPECT_EQ(page->X, 263);
  EXPECT_EQ(page->Y, 99);
  // No pack file beside the translations: every language.
  ASSERT_EQ(page->List()->GetItemCount(), 33);
  EXPECT_EQ(page->List()->GetSelectedIndex(), 6);  // language 0's row
  EXPECT_EQ(Text(page->List()->GetItemText(6)), Text(tString(PhraseOfLanguageName(0))));
  Inbox.Clear();
  Key(*page, kCommandExitPress);
  EXPECT_EQ(StoredLanguage(), 0);
  EXPECT_TRUE(Committed(kLanguageOptionId));
  EXPECT_EQ(Posted(kMsgGMSetLanguage), 1);
  EXPECT_EQ(WizardOpenings(), 1);
  // A second language page in the same run asks again; the wizard does not
  // open twice.
  tRef<tWndLanguage> again = OpenDialog<tWndLanguage>(kLanguageWindow);
  again->List()->SetSelectedIndex(4, false);  // language 4
  Inbox.Clear();
  Key(*again, kCommandEnterPress);
  EXPECT_EQ(StoredLanguage(), 4);
  EXPECT_EQ(WizardOpenings(), 0);
}

// ENTER applies the highlighted language; EXIT keeps the one the screen
// shows, whether the list was opened from the menu or is the first start's
// question, which EXIT still answers (English, before any was chosen) so
// that the wizard follows.
TEST_F(FirstStartTest, ExitKeepsTheLanguageAndEnterAppliesTheHighlightedOne) {
  const struct {
    const char* way;
    int32_t stored;
    bool firstStart;
    int32_t key;
    bool applies;
  } cases[] = {
      {"EXIT, opened from the menu", 4, false, kCommandExitPress, false},
      {"ENTER, opened from the menu", 4, false, kCommandEnterPress, true},
      {"EXIT on a first start", kLanguageNotChosen, true, kCommandExitPress, false},
      {"ENTER on a first start", kLanguageNotChosen, true, kCommandEnterPress, true},
  };
  tFlashTestFolder folder;
  UseTranslations(folder, "Standard", EveryLanguage());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    tPackageGroupManager::ClearStartupWizardGuard();
    StoreLanguage(c.stored);
    tInterfaceGroupManager().SetInitialSetupComplete(c.firstStart ? 0 : 1);
    tRef<tWndLanguage> page = OpenDialog<tWndLanguage>(kLanguageWindow);
    ASSERT_TRUE(page && page->List());
    const int32_t shown = c.stored == kLanguageNotChosen ? 0 : c.stored;
    Key(*page, kCommandDownPress, 2);
    const int32_t highlighted = page->Languages.Ids[page->List()->GetSelectedIndex()];
    ASSERT_NE(highlighted, shown);
    Inbox.Clear();
    Key(*page, c.key);
    const int32_t expected = c.applies ? highlighted : shown;
    EXPECT_EQ(StoredLanguage(), expected);
    EXPECT_EQ(Posted(kMsgGMSetLanguage), expected != c.stored ? 1 : 0);
    EXPECT_EQ(Posted(kMsgGMCloseWindow), 1);
    EXPECT_EQ(WizardOpenings(), c.firstStart ? 1 : 0);
  }
}

TEST_F(FirstStartTest, TheSameLanguageCommitsNothingAndACompleteSetUpOpensNoWizard) {
  StoreLanguage(4);
  tInterfaceGroupManager().SetInitialSetupComplete(1);
  tRef<tWndLanguage> page = OpenDialog<tWndLanguage>(kLanguageWindow);
  ASSERT_TRUE(page && page->List());
  EXPECT_EQ(page->Languages.Ids[page->List()->GetSelectedIndex()], 4);
  Inbox.Clear();
  Key(*page, kCommandExitPress);
  EXPECT_EQ(Posted(kMsgGMSetLanguage), 0);
  EXPECT_FALSE(Committed(kLanguageOptionId));
  EXPECT_EQ(Posted(kMsgGMCloseWindow), 1);
  EXPECT_EQ(WizardOpenings(), 0);
}

// Only the languages the unit has a translation file for are offered, in
// the pack's order; English stands without its file, since every text
// falls back to it.
TEST_F(FirstStartTest, TheListOffersThePacksLanguagesThatHaveAFile) {
  const struct {
    const char* pack;  // null: no pack file
    std::vector<int32_t> files;
    std::vector<int32_t> listed;
  } cases[] = {
      {"Standard", {4, 21, 7}, {4, 21, 0, 7}},
      {"Standard", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 21}, {6, 4, 21, 0, 1, 3, 9, 2, 5, 8, 11, 12, 7}},
      {"Asian", {0, 24, 22, 10}, {0, 24, 22}},  // Polish is not of the pack
      {nullptr, {2, 4}, {4, 0, 2}},             // no pack: every language with a file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pack ? c.pack : "(no pack file)");
    tFlashTestFolder folder;
    UseTranslations(folder, c.pack, c.files);
    tRef<tWndLanguage> page = OpenDialog<tWndLanguage>(kLanguageWindow);
    ASSERT_TRUE(page && page->List());
    EXPECT_EQ(std::vector<int32_t>(page->Languages.Ids, page->Languages.Ids + page->Languages.Count),
              c.listed);
    ASSERT_EQ(page->List()->GetItemCount(), int32_t(c.listed.size()));
    for (size_t row = 0; row < c.listed.size(); ++row)
      EXPECT_EQ(Text(page->List()->GetItemText(int16_t(row))),
                Text(tString(PhraseOfLanguageName(c.listed[row]))));
  }
}

// With nothing to choose the list closes at once and applies nothing; a
// first start still goes on to the wizard.
TEST_F(FirstStartTest, AListOfOneRowClosesAtOnceWithoutApplyingAndTheWizardFollows) {
  tFlashTestFolder folder;
  UseTranslations(folder, "Standard", {0, 10});
  tRef<tWndLanguage> page = tRef<tWndLanguage>::New(Record(kLanguageWindow));
  ASSERT_EQ(page->Languages.Count, 1);
  Inbox.Clear();
  page->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(Posted(kMsgGMCloseWindow), 1);
  EXPECT_FALSE(page->List()->Visible);
  EXPECT_EQ(StoredLanguage(), kLanguageNotChosen);
  EXPECT_EQ(WizardOpenings(), 1);
}

// The wizard driven answer by answer: the steps it passes and what it
// stores.
struct tWizardCase {
  const char* model;
  int32_t language;
  std::vector<int32_t> answers;
  std::vector<int32_t> steps;  // after each answer
  int32_t preset;              // stored unit preset, -1 none
  int32_t sonarSetup;          // record 108, -1 untouched
  int32_t advancedMenus;       // record 26's first flag, -1 untouched
  bool complete;
};

class WizardPathTest : public FirstStartTest, public testing::WithParamInterface<tWizardCase> {};

TEST_P(WizardPathTest, LeadsThroughItsQuestions) {
  const tWizardCase& c = GetParam();
  ResetProductForTest(c.model);
  StoreLanguage(c.language);
  tWindowFactorySettings factory;
  tPackageWindowFactory::LoadSettings(factory);
  factory.Flag0 = 7;
  tPackageWindowFactory::SaveSettings(factory);
  tPackageSonar().WriteSetting108(5, false);
  tRef<tWndStartupWizard> wizard = OpenDialog<tWndStartupWizard>(kStartupWizardWindow);
  ASSERT_TRUE(wizard);
  EXPECT_TRUE(wizard->Hidden);
  ASSERT_EQ(wizard->Step, 0);
  ASSERT_TRUE(wizard->Question);
  EXPECT_EQ(wizard->Question->Timeout, tWndStartupWizard::kFirstQuestionTimeoutMs);
  std::vector<int32_t> steps;
  for (int32_t answer : c.answers) {
    wizard->OnDialogResult(answer);
    steps.push_back(wizard->Step);
    // Only the first question times out.
    if (wizard->Question) {
      EXPECT_EQ(wizard->Question->Timeout, 0);
    }
  }
  EXPECT_EQ(steps, c.steps);
  tUnitOptions units;
  LoadUnitOptions(units);
  if (c.preset >= 0) {
    EXPECT_EQ(units.V[4], c.preset);
    EXPECT_TRUE(Committed(4));
  }
  int32_t setup = 0;
  tPackageSonar().ReadSetting108(setup);
  EXPECT_EQ(setup, c.sonarSetup < 0 ? 5 : c.sonarSetup);
  tPackageWindowFactory::LoadSettings(factory);
  EXPECT_EQ(factory.Flag0, c.advancedMenus < 0 ? 7 : c.advancedMenus);
  EXPECT_EQ(SetupComplete(), c.complete);
  wizard->Close();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WizardPathTest,
    testing::Values(
        // Transducer, statute units, sonar set-up 8, advanced menus.
        tWizardCase{"Quillonex7", 0, {2, 1, 1, 1, 1, 1}, {2, 10, 4, 5, 8, 12}, 0, 8, 1, true},
        // Nautical units lead past set-up 8 to the sonar set-up question.
        tWizardCase{"Quillonex7", 0, {2, 1, 1, 2, 2, 2}, {2, 10, 4, 7, 8, 12}, 1, 2, 0, true},
        // Another language asks for metric units.
        tWizardCase{"Quillonex7", 4, {2, 1, 1, 2, 1, 1, 2}, {2, 10, 4, 6, 7, 8, 12}, 2, 1, 0, true},
        tWizardCase{"Quillonex7", 4, {2, 1, 1, 1, 2}, {2, 10, 4, 5, 6}, 0, -1, -1, false},
        // Not now: the set-up is complete at once.
        tWizardCase{"Quillonex7", 0, {2, 2}, {2, 12}, -1, -1, -1, true},
        tWizardCase{"Velto-7m", 4, {2, 1, 2, 1, 2}, {2, 3, 6, 9, 12}, 2, -1, 0, true},
        tWizardCase{"Velto-7m", 0, {2, 1, 1, 1}, {2, 3, 9, 12}, 0, -1, 1, true},
        // A dismissed question ends the wizard with what was answered kept.
        tWizardCase{"Velto-7m", 4, {2, 1, 2, 0}, {2, 3, 6, 6}, 1, -1, -1, false}));

TEST_F(FirstStartTest, TheMetricQuestionIsPreselectedOnlyAfterAStatuteOrNauticalChoice) {
  ResetProductForTest("Velto-7m");
  StoreLanguage(4);
  tRef<tWndStartupWizard> wizard = OpenDialog<tWndStartupWizard>(kStartupWizardWindow);
  ASSERT_EQ(wizard->Question->DefaultButton, 2);
  wizard->OnDialogResult(2);
  wizard->OnDialogResult(1);
  ASSERT_EQ(wizard->Step, 3);
  EXPECT_EQ(Text(wizard->Question->Message).empty(), false);
  wizard->OnDialogResult(2);
  ASSERT_EQ(wizard->Step, 6);
  EXPECT_EQ(wizard->Question->DefaultButton, 1);
  wizard->Close();
}

class WizardDemonstrationTest : public FirstStartTest {
public:
  static void StartFlash() { tDemoFiles::List(); }
  static tSonarChartSource Source() {
    tSonarChartSource source;
    tPackageSonar().ReadSetting8(source);
    return source;
  }
  tDemoFiles files_;
};

TEST_F(WizardDemonstrationTest, TheFirstQuestionsTimeOutStartsTheDemonstrationWithTheFirstSonarFile) {
  files_.Write("Notes.txt", "x");
  files_.Write("Ice.ice", "x");  // a chart of the other imaging kind
  files_.WriteLog("Reef.sl2");
  StartFlash();
  uint32_t reefId = 0xFFFFFFFFu;
  {
    tInterfaceFlash flash;
    int16_t count = 0;
    flash.GetFileCount(&count);
    for (int32_t i = 0; i < count; ++i) {
      tFlashFileInfo info;
      if (flash.GetFileInfo(i, info) == 0 && Text(info.Name).find("Reef.sl2") != std::string::npos)
        reefId = info.FileId;
    }
  }
  ASSERT_NE(reefId, 0xFFFFFFFFu);
  tRef<tWndStartupWizard> wizard = OpenDialog<tWndStartupWizard>(kStartupWizardWindow);
  Inbox.Clear();
  wizard->OnDialogResult(0);
  EXPECT_EQ(wizard->Step, kWizardDemonstrationStep);
  EXPECT_EQ(Source().Replay, true);
  EXPECT_EQ(Source().ReplayFileId, reefId);
  bool demo = false;
  tPackageEventGenerator().LoadDemoMode(demo);
  EXPECT_TRUE(demo);
  EXPECT_FALSE(SetupComplete());
  EXPECT_GE(Posted(kMsgGMCloseWindow), 1);
}

TEST_F(WizardDemonstrationTest, WithoutASonarFileTheDemonstrationLeavesRecord8Alone) {
  files_.Write("Ice.dwn", "x");  // the imaging kind this model does not use
  ResetProductForTest("Velto-7m");
  StartFlash();
  tFlashFileInfo info;
  EXPECT_FALSE(FindDemonstrationFile(false, info));
  tRef<tWndStartupWizard> wizard = OpenDialog<tWndStartupWizard>(kStartupWizardWindow);
  wizard->OnDialogResult(1);
  EXPECT_EQ(wizard->Step, kWizardDemonstrationStep);
  EXPECT_FALSE(Source().Replay);
  bool demo = false;
  tPackageEventGenerator().LoadDemoMode(demo);
  EXPECT_TRUE(demo);
  EXPECT_FALSE(SetupComplete());
}

// The first start offers the demonstration right after the language list:
// the factory reset that starts it (and the one that ends it) keeps the
// language just chosen and resets everything else but the wizard's guard.
TEST_F(WizardDemonstrationTest, TheDemonstrationKeepsTheLanguageJustChosen) {
  SetFactoryResetHook(&ResetToFactoryDefaults);
  StartFlash();
  for (const int32_t answer : {1, 0}) {  // yes, and the first question's time-out
    StoreLanguage(4);
    tWindowFactorySettings settings;
    tPackageWindowFactory::LoadSettings(settings);
    settings.Flag0 = 1;
    tPackageWindowFactory::SaveSettings(settings);
    tPackageGroupManager::ClearStartupWizardGuard();
    Inbox.Clear();
    tPackageGroupManager::OpenStartupWizardOnce();  // as the language list does
    tRef<tWndStartupWizard> wizard = OpenDialog<tWndStartupWizard>(kStartupWizardWindow);
    ASSERT_EQ(wizard->Step, 0);
    wizard->OnDialogResult(answer);
    EXPECT_EQ(wizard->Step, kWizardDemonstrationStep) << answer;
    EXPECT_EQ(StoredLanguage(), 4) << answer;
    EXPECT_EQ(Posted(kMsgGMSetLanguage), 0) << answer;
    tPackageWindowFactory::LoadSettings(settings);
    EXPECT_EQ(settings.Flag0, 0) << answer;  // the rest of the reset ran
    // The set-up is left for the next start: reloading the options (which
    // offers the wizard) does not bring it back over the demonstration.
    tPackageGroupManager::OpenStartupWizardOnce();
    EXPECT_EQ(WizardOpenings(), 1) << answer;
    EventGenerator().SetDemoMode(false);
    EXPECT_EQ(StoredLanguage(), 4) << answer;
  }
  // The system menu's factory reset still forgets the language.
  ResetToFactoryDefaults();
  EXPECT_EQ(StoredLanguage(), kLanguageNotChosen);
  SetFactoryResetHook(nullptr);
}

TEST(SimulatorFileKindTest, FilesOfTheUnitsImagingKindOnly) {
  struct {
    int32_t kind;
    bool plain, imaging;
  } cases[] = {{2, true, true},   {50, true, true},   {15, true, false}, {38, true, false},
               {47, false, true}, {10, false, false}, {0, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsSimulatorSonarFile(c.kind, false), c.plain) << c.kind;
    EXPECT_EQ(IsSimulatorSonarFile(c.kind, true), c.imaging) << c.kind;
  }
}

}  // namespace
