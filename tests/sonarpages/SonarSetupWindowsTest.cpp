// The sonar set-up dialogs against the real store: what they show on
// opening, what they write and what closing puts back.

#include <string>

#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "events/SonarLogger.h"
#include "format/Units.h"
#include "graphics/FontServices.h"
#include "kernel/CriticalSection.h"
#include "kernel/DateTime.h"
#include "kernel/Phrase.h"
#include "kernel/UnitFactors.h"
#include "sonar/Transducers.h"
#include "sonar/log/ReplayFixture.h"
#include "sonarpages/SonarPageFixture.h"
#include "sonarpages/SonarSetupDialogs.h"
#include "sonarpages/SonarSetupMath.h"
#include "sonarpages/WndLogSonar.h"
#include "sonarpages/WndPickTransducerGraphically.h"
#include "sonarpages/WndSonarInstallation.h"
#include "sonarpages/WndSonarLimits.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "support/Translations.h"
#include "windows/DropDown.h"
#include "windows/MaskEdit.h"
#include "windows/Slider.h"
#include "windows/TextEdit.h"

namespace {

// Opens the picker and counts the answers it gives.
class tPickerOpener : public tWindow {
public:
  using tWindow::tWindow;
  // Keeps the results in order of arrival, so a test can tell no answer, one answer and a repeated
  // answer apart.
  void OnDialogResult(int32_t result) override { Answers.push_back(result); }
  std::vector<int32_t> Answers;
};

// Opens the dialogs on the real store and keeps them alive in Opened until TearDown. Tests talk to
// a page in two ways: through its controls and handlers, and by reading the settings back from the
// store, which shows whether a change really left the page.
class SonarSetupTest : public SonarPageTest {
public:
  template <class T>
  tRef<T> OpenDialog(const tInt32Pair& id) {
    tRef<T> window = tRef<T>::New(Record(id));
    window->CanvasWidth = 800;
    window->CanvasHeight = 480;
    // Opening runs as the group manager's work, as do the closing and button calls in the tests
    // below that can change pages.
    tGroupManager::Global().CallAsManagerForTest([&] { window->HandleCommand(kCommandOpen, 0, 0); });
    Opened.push_back(tRef<tWindow>(window));
    return window;
  }
  void TearDown() override {
    for (tRef<tWindow>& window : Opened) window->Deactivate();
    Opened.clear();
    SonarPageTest::TearDown();
  }
  std::vector<tRef<tWindow>> Opened;
  // Reads the chart settings of slot 0 afresh at each call, so a copy taken earlier can be
  // compared with what the store holds now.
  static tSonarChartSettings Range() {
    tSonarChartSettings range;
    tPackageSonar().ReadSetting7(0, range);
    return range;
  }
  // Loads the whole unit record and changes three selectors in it. The temperature and speed
  // selectors are written too, so a call that names only the depth row sets them to 0 and 1. Depth
  // row 0 is feet and row 2 is metres. Call it before opening a page whose sliders or edits depend
  // on the units.
  static void SetDepthUnit(int32_t row, int32_t temperature = 0, int32_t speed = 1) {
    tUnitOptions units;
    LoadUnitOptions(units);
    units.S[kSpeedSelector] = speed;
    units.S[kDepthSelector] = row;
    units.S[kTemperatureSelector] = temperature;
    SaveUnitOptions(units);
  }
};

TEST_F(SonarSetupTest, LimitsShowDefaultsAndRefuseANarrowSpan) {
  tRef<tWndSonarLimits> limits = OpenDialog<tWndSonarLimits>(kSonarLimitsWindow);
  EXPECT_EQ(limits->Edit(tWndSonarLimits::kUpperEdit)->GetIntValue(), 0);
  EXPECT_EQ(limits->Edit(tWndSonarLimits::kLowerEdit)->GetIntValue(), 50);
  EXPECT_EQ(Text(limits->Title), "Range limits");

  const tSonarChartSettings before = Range();
  // 10 to 13 spans 3 feet, less than the smallest span of 5. The refusal has to name that minimum
  // with its unit and leave the stored record exactly as it was.
  limits->Edit(tWndSonarLimits::kUpperEdit)->SetValue(10);
  limits->Edit(tWndSonarLimits::kLowerEdit)->SetValue(13);
  tGroupManager::Global().CallAsManagerForTest([&] { limits->ApplyLimits(); });
  EXPECT_NE(Text(limits->ErrorMessage).find("5 ft"), std::string::npos) << Text(limits->ErrorMessage);
  EXPECT_EQ(Range(), before);
}

TEST_F(SonarSetupTest, LimitsAwayFromTheSurfaceSwitchAutomaticRangeOff) {
  tSonarChannelSelection before;
  tPackageSonar().ReadSetting5(0, before);
  // The test would prove nothing if automatic range were already off, so the starting state is
  // asserted first.
  ASSERT_TRUE(before.Conventional.AutoRange);
  tRef<tWndSonarLimits> limits = OpenDialog<tWndSonarLimits>(kSonarLimitsWindow);
  limits->Edit(tWndSonarLimits::kUpperEdit)->SetValue(10);
  limits->Edit(tWndSonarLimits::kLowerEdit)->SetValue(3000);  // the model's largest range is accepted
  tGroupManager::Global().CallAsManagerForTest([&] { limits->ApplyLimits(); });
  EXPECT_TRUE(limits->ErrorMessage.IsEmpty());
  const tSonarChartSettings range = Range();
  EXPECT_FLOAT_EQ(range.UpperLimit, 10.0f);
  EXPECT_FALSE(range.AutoRange);
  // Automatic range is kept in two records, the chart settings and the channel selection. Applying
  // an upper limit away from 0 must clear both, and must not disturb the neighbouring fields of
  // the selection, for which the fish symbols stand.
  tSonarChannelSelection channels;
  tPackageSonar().ReadSetting5(0, channels);
  EXPECT_FALSE(channels.Conventional.AutoRange);
  EXPECT_EQ(channels.Conventional.FishSymbols, before.Conventional.FishSymbols);  // byte 12 stays
}

TEST_F(SonarSetupTest, LimitsInMetresAddTheDepthOffsetInMetres) {
  SetDepthUnit(2);
  tSonarInstallationSettings installation;
  // The store keeps the offset in feet, so 10 m goes in as about 32.8. The default range of 0 to
  // 50 feet is 0 to 15.24 m; with the offset added it reads 10 to 25.24, shown as 10 and 25.
  installation.KeelOffset = float(MetresToFeet(10.0));  // 10 m
  tPackageEventGenerator().SaveSonarInstallation(installation);
  tRef<tWndSonarLimits> limits = OpenDialog<tWndSonarLimits>(kSonarLimitsWindow);
  EXPECT_EQ(limits->MinimumSpan, 2);
  EXPECT_EQ(limits->Edit(tWndSonarLimits::kUpperEdit)->GetIntValue(), 10);
  EXPECT_EQ(limits->Edit(tWndSonarLimits::kLowerEdit)->GetIntValue(), 25);
}

TEST_F(SonarSetupTest, InstallationShowsFeetAndInchesAndRestoresOnExit) {
  // Speed selector 2 gives the km/h in the reading below. Feet for the depth make the slider count
  // inches, so the stored -0.5 feet stands at -6 and the ends are 120 inches, or 10 feet, either
  // way.
  SetDepthUnit(0, 0, 2);
  tSonarInstallationSettings stored;
  stored.KeelOffset = -0.5f;
  stored.SpeedCalibration = 7;
  tPackageEventGenerator().SaveSonarInstallation(stored);
  tRef<tWndSonarInstallation> page = OpenDialog<tWndSonarInstallation>(kSonarInstallationWindow);
  tSlider* depth = page->Slider(tWndSonarInstallation::kDepthSlider);
  EXPECT_EQ(depth->GetValue(), -6);
  EXPECT_EQ(depth->Minimum, -120);
  EXPECT_EQ(Text(depth->Caption), "-0ft 6in");
  EXPECT_EQ(Text(page->TextOf(tWndSonarInstallation::kSpeedSlider)), "7%");
  // No speed has been fed in, so the page shows dashes with the unit and not a zero that could be
  // taken for a measurement.
  EXPECT_EQ(Text(page->TextOf(tWndSonarInstallation::kSpeedReading)), "-.- km/h");

  page->Slider(tWndSonarInstallation::kSpeedSlider)->SetValue(20);
  // The slider was moved from code, so the test calls the change handler itself. That handler
  // writes the store and the cached copy at once, which lets the rest of the unit follow the
  // slider while the page is still open.
  page->OnControlChanged(tWndSonarInstallation::kSpeedSlider);
  tSonarInstallationSettings now;
  tPackageEventGenerator().LoadSonarInstallation(now);
  EXPECT_EQ(now.SpeedCalibration, 20);  // stored at once
  EXPECT_EQ(CachedSonarInstallation().SpeedCalibration, 20);

  // Leaving without OK has to write back the whole record read on opening: the changed calibration
  // returns from 20 to 7 and the untouched offset is still -0.5.
  tGroupManager::Global().CallAsManagerForTest([&] { page->Close(); });  // EXIT, a page change
  tPackageEventGenerator().LoadSonarInstallation(now);
  EXPECT_EQ(now.SpeedCalibration, 7);
  EXPECT_FLOAT_EQ(now.KeelOffset, -0.5f);
}

TEST_F(SonarSetupTest, InstallationSlidersFollowTheUnits) {
  // Metres make the depth slider run 300 hundredths of a metre either way. Temperature selector 1
  // gives 55 steps, with ten steps stored as 1.8 because the store keeps one fixed unit whatever
  // the page shows.
  SetDepthUnit(2, 1);
  tRef<tWndSonarInstallation> page = OpenDialog<tWndSonarInstallation>(kSonarInstallationWindow);
  EXPECT_EQ(page->Slider(tWndSonarInstallation::kDepthSlider)->Minimum, -300);
  EXPECT_EQ(page->Slider(tWndSonarInstallation::kDepthSlider)->Maximum, 300);
  tSlider* temperature = page->Slider(tWndSonarInstallation::kTemperatureSlider);
  EXPECT_EQ(temperature->Maximum, 55);
  temperature->SetValue(10);
  page->OnControlChanged(tWndSonarInstallation::kTemperatureSlider);
  tSonarInstallationSettings now;
  tPackageEventGenerator().LoadSonarInstallation(now);
  EXPECT_NEAR(now.TemperatureOffset, 1.8f, 1e-5);
}

TEST_F(SonarSetupTest, InstallationOkWithANewTransducerOpensTheSonarGroup) {
  // Written before the page opens, so the page takes 1 as the kind to compare with, and to go back
  // to on cancel.
  tPackageSonar().WriteSetting72(1, false);
  tRef<tWndSonarInstallation> page = OpenDialog<tWndSonarInstallation>(kSonarInstallationWindow);
  tPackageSonar().WriteSetting72(27, false);  // as the picker does
  // A result of 1 is the picker's confirmation. The page then reads the store again, which is how
  // it learns of 27; the result itself does not carry the id.
  page->OnDialogResult(1);
  EXPECT_EQ(page->TransducerNow, 27);
  EXPECT_NE(Text(page->TextOf(tWndSonarInstallation::kTransducerButton)).find("ZQM 50/200"),
            std::string::npos);
  // Emptied here so that the count at the end holds only what the OK button posted.
  Inbox.Clear();
  tGroupManager::Global().CallAsManagerForTest(
      [&] { page->OnControlSelected(tWndSonarInstallation::kOkButton); });
  int32_t transducer = 0, chosen = 0;
  tPackageSonar().ReadSetting72(transducer);
  // OK has to leave the same id in setting 70 as in setting 72; the picker's own write, imitated
  // above, touched 72 alone.
  tPackageSonar().ReadSetting70(chosen);
  EXPECT_EQ(transducer, 27);
  EXPECT_EQ(chosen, 27);
  EXPECT_EQ(Posted(kMsgGMOpenGroup), 1);
}

TEST_F(SonarSetupTest, InstallationCancelPutsTheTransducerBack) {
  tPackageSonar().WriteSetting72(1, false);
  tRef<tWndSonarInstallation> page = OpenDialog<tWndSonarInstallation>(kSonarInstallationWindow);
  // The new kind is already in the store while the page is open, so cancelling must actively write
  // the old id 1 back and cannot simply close.
  tPackageSonar().WriteSetting72(27, false);
  page->OnDialogResult(1);
  tGroupManager::Global().CallAsManagerForTest(
      [&] { page->OnControlSelected(tWndSonarInstallation::kCancelButton); });
  int32_t transducer = 0;
  tPackageSonar().ReadSetting72(transducer);
  EXPECT_EQ(transducer, 1);
}

TEST_F(SonarSetupTest, PickerFocusWithOneAndTwoButtons) {
  tRef<tPickerOpener> opener = tRef<tPickerOpener>::New(Record(kSonarInstallationWindow));
  struct tCase {
    bool TwoButtons;
    int32_t From, Command, To;
  };
  // Without a second button, state 4 does not exist and the keys step over it: left from 3 goes to
  // 5 and right from 5 goes to 3. With two buttons both moves stop at 4. The other rows cover
  // moves between the pictures, the list and the buttons.
  const tCase cases[] = {
      {true, 3, kCommandLeftPress, 4},   {false, 3, kCommandLeftPress, 5}, {true, 5, kCommandRightPress, 4},
      {false, 5, kCommandRightPress, 3}, {true, 0, kCommandUpPress, 2},    {true, 4, kCommandDownPress, 1},
      {true, 2, kCommandLeftPress, 3},   {true, 1, kCommandRightPress, 0},
  };
  for (const tCase& c : cases) {
    // An empty second caption is what makes the picker a one-button dialog. A new picker for each
    // case keeps a focus move from leaking into the next one.
    tRef<tWndPickTransducerGraphically> picker = tRef<tWndPickTransducerGraphically>::New(
        opener.Get(), tString("OK"), c.TwoButtons ? tString("Cancel") : tString());
    tGroupManager::Global().CallAsManagerForTest([&] { picker->HandleCommand(kCommandOpen, 0, 0); });
    picker->FocusState = c.From;
    picker->HandleCommand(c.Command, 0, 0);
    // The release command is the press command plus one. Both are sent, as a real key would, so
    // the expected state also shows that the release does not move the focus a second time.
    picker->HandleCommand(c.Command + 1, 0, 0);
    EXPECT_EQ(picker->FocusState, c.To) << c.TwoButtons << " " << c.From << " " << c.Command;
    picker->Answered = true;
  }
}

TEST_F(SonarSetupTest, PickerHighlightsTheStoredKindAndAnswersOnce) {
  tPackageSonar().WriteSetting72(27, false);
  tRef<tPickerOpener> opener = tRef<tPickerOpener>::New(Record(kSonarInstallationWindow));
  tRef<tWndPickTransducerGraphically> picker =
      tRef<tWndPickTransducerGraphically>::New(opener.Get(), tString("OK"), tString("Cancel"));
  tGroupManager::Global().CallAsManagerForTest([&] { picker->HandleCommand(kCommandOpen, 0, 0); });
  // The stored kind 27 is the first entry of kPicturedTransducers, so the focus starts on picture
  // 0 while the list selects the same kind by its name.
  EXPECT_EQ(picker->FocusState, 0);
  EXPECT_EQ(Text(picker->ModelList()->GetSelectedText()), "ZQM 50/200 455/800kHz");
  // ENTER on the second picture chooses it without closing.
  picker->FocusState = 1;
  picker->HandleCommand(kCommandEnterPress, 0, 0);
  picker->HandleCommand(kCommandEnterPress + 1, 0, 0);
  EXPECT_EQ(picker->ChosenTransducer, 26);
  EXPECT_TRUE(opener->Answers.empty());
  // Two deactivations without a confirmed choice give a single 0. The opener would otherwise
  // handle the same dialog's result twice.
  picker->OnDeactivate();
  picker->OnDeactivate();
  EXPECT_EQ(opener->Answers, std::vector<int32_t>{0});
}

TEST_F(SonarSetupTest, PickerWithOneButtonCommitsAndClearsTheSplitView) {
  tPackageSonar().WriteSetting72(27, false);
  tSonarChartSettings range = Range();
  // Set beforehand so that the commit has something to clear: the kind chosen below cannot feed
  // this view, and a flag left on would ask for a channel that does not exist.
  range.LastFlag = true;
  tPackageSonar().WriteSetting7(0, range, false);
  tRef<tPickerOpener> opener = tRef<tPickerOpener>::New(Record(kSonarInstallationWindow));
  tRef<tWndPickTransducerGraphically> picker =
      tRef<tWndPickTransducerGraphically>::New(opener.Get(), tString("OK"), tString());
  tGroupManager::Global().CallAsManagerForTest([&] { picker->HandleCommand(kCommandOpen, 0, 0); });
  picker->ChosenTransducer = 1;  // 50/200 kHz: no down-looking channel
  picker->FocusState = tWndPickTransducerGraphically::kConfirm;
  // Press and release go in together under the group manager, because confirming closes the picker
  // and answers its opener within the call.
  tGroupManager::Global().CallAsManagerForTest([&] {
    picker->HandleCommand(kCommandEnterPress, 0, 0);
    picker->HandleCommand(kCommandEnterPress + 1, 0, 0);
  });
  EXPECT_EQ(opener->Answers, std::vector<int32_t>{1});
  EXPECT_FALSE(Range().LastFlag);
  Restart();  // committed: the choice survives
  int32_t transducer = 0, chosen = 0;
  tPackageSonar().ReadSetting72(transducer);
  tPackageSonar().ReadSetting70(chosen);
  EXPECT_EQ(transducer, 1);
  EXPECT_EQ(chosen, 1);
}

TEST_F(SonarSetupTest, LoggingWithoutACardShowsNoTimeAndCannotStart) {
  tRef<tWndLogSonar> page = OpenDialog<tWndLogSonar>(kSonarLogWindow);
  EXPECT_EQ(Text(page->TimeLeftText()), "0:00:00");
  EXPECT_EQ(page->UsableCount, 0);
}

class SonarLogPageTest : public SonarSetupTest {
public:
  // The order matters: the base fixture first, then the folders behind the device slots, then the
  // card folder and its drive, and the store's start last, so that it finds the card.
  void SetUp() override {
    SonarSetupTest::SetUp();
    // Ends in a slash because OnCard and the tests append the bare file name to it.
    card_ = folder_.Root + "/card/";
    tFlashTestFolder::SetDeviceSlots(folder_.Folder("demo"), folder_.Folder("maps"), folder_.Folder("orvane"),
                                     card_);
    folder_.Folder("card");
    MapCardDrive();
    GetFlashStore().Start();
  }
  bool OnCard(const std::string& name) const { return std::filesystem::exists(card_ + name); }
  tRef<tWndLogSonar> OpenLog() { return OpenDialog<tWndLogSonar>(kSonarLogWindow); }
  static void Press(tWndLogSonar& page, int32_t control) {
    tGroupManager::Global().CallAsManagerForTest([&] { page.OnControlSelected(control); });
  }

  tFlashTestFolder folder_;
  std::string card_;
};

TEST_F(SonarLogPageTest, StartsAndStopsTheRecorderOnTheCard) {
  tRef<tWndLogSonar> page = OpenLog();
  EXPECT_EQ(page->UsableCount, 1);
  EXPECT_EQ(Text(page->EditText()), "Chart [0].sl2");
  EXPECT_NE(Text(page->TimeLeftText()), "0:00:00");
  Press(*page, tWndLogSonar::kToggleButton);
  EXPECT_TRUE(EventGenerator().SonarData.Logger.IsLogging());
  EXPECT_TRUE(OnCard("Chart [0].sl2"));

  // A second page opened during the recording stands for leaving and coming back. It must learn
  // from the stored settings that logging is on, lock the name, and have its toggle button stop
  // the recorder instead of starting it again.
  tRef<tWndLogSonar> again = OpenLog();
  EXPECT_TRUE(again->Settings.LoggingOn);
  EXPECT_EQ(again->Controls[tWndLogSonar::kNameEdit]->Enabled, 0);
  Press(*again, tWndLogSonar::kToggleButton);
  tSonarLogSettings stored;
  tPackageEventGenerator().LoadSonarLogging(stored);
  EXPECT_FALSE(stored.LoggingOn);
}

// A new log's name is in the unit's language: its first word and the day
// half of its time. The card keeps it as the page shows it, a Greek one in
// its own letters.
TEST_F(SonarLogPageTest, ANewLogIsNamedInTheUnitsLanguage) {
  const struct {
    tShippedLanguage language;
    const char* name;
  } cases[] = {{{4, "German"}, "Sonarbild 12_14_2026 02:05:09 PM [0].sl2"},
               {{2, "French"}, "Sondeur 12_14_2026 02:05:09 PM [0].sl2"},
               {{21, "Greek"}, "Σόναρ 12_14_2026 02:05:09 μμ [0].sl2"},
               {{0, "English"}, "Chart 12_14_2026 02:05:09 PM [0].sl2"}};
  tDateTime when;
  // The count starts at 2000-01-01: 850521600 seconds reach midnight of the day, and 14 h, 5 min
  // and 9 s are added. The afternoon hour makes the 12-hour form and the day-half word visible in
  // the names.
  when.FromSeconds(850521600 + 14 * 3600 + 5 * 60 + 9);  // 2026-12-14 14:05:09
  auto setClock = [&when](bool known) {
    // The clock fields belong to the event generator, which other threads use as well, so they
    // change together under its lock.
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().Navigation.ClockKnown = known;
    EventGenerator().Navigation.CurrentDate = when;
  };
  setClock(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language.Name);
    UseShippedLanguage(c.language);
    tRef<tWndLogSonar> page = OpenLog();
    EXPECT_EQ(Text(page->EditText()), c.name);
    Press(*page, tWndLogSonar::kToggleButton);
    EXPECT_FALSE(page->NameRefused);
    EXPECT_TRUE(EventGenerator().SonarData.Logger.IsLogging());
    EXPECT_TRUE(OnCard(c.name));
    // Stops the recording through a newly opened page, since the toggle has to find logging off
    // when the next language starts one.
    Press(*OpenLog(), tWndLogSonar::kToggleButton);
    EXPECT_FALSE(EventGenerator().SonarData.Logger.IsLogging());
  }
  // Makes the clock unknown again, so that a new log's name is undated, as the other tests of this
  // page expect.
  setClock(false);
}

class SonarLogPageLanguageTest : public SonarLogPageTest,
                                 public testing::WithParamInterface<tShippedLanguage> {};

// In every shipped language a new log's name is shown whole in the name
// field, with the widest date and time the unit writes into it.
TEST_P(SonarLogPageLanguageTest, ANewLogsDatedNameFitsTheNameField) {
  UseShippedLanguage(GetParam());
  tFitReport report(GetParam());
  tRef<tWndLogSonar> page = OpenLog();
  const tString name = page->EditText();
  // With no known clock the proposed name is just the language's word and " [0].sl2". This has to
  // hold before the tail is cut off below to put a date in between. Comparing rfind at position 0
  // with 0 is a starts-with test.
  ASSERT_EQ(ShownText(name).rfind(ShownText(tString(GetPhrase(2407, GetParam().Index))) + " [0].sl2", 0), 0u)
      << ShownText(name);
  // The afternoon's text of the language, in its own letters as the name
  // holds it.
  const tString afternoon(ShownText(tString(GetPhrase(2366, GetParam().Index))).c_str());
  // Two-digit month, day, hour and index give the longest form of the name. The language's own
  // afternoon word is part of it, since its width differs from one language to the next.
  const tString dated = name.SubString(0, name.Length() - 9) + tString(" 12_28_2026 12:58:58 ") + afternoon +
                        tString(" [10].sl2");
  const auto* edit = dynamic_cast<const tTextEdit*>(page->Controls[tWndLogSonar::kNameEdit].Get());
  ASSERT_NE(edit, nullptr);
  tShortPair size{0, 0};
  GetTextWidth(edit->Inner.FontId, dated, false, size);
  // The value starts 5 pixels into its box and keeps clear of the frame.
  report.Check("sonar logging page: a new log's name", dated, size.first, edit->Width - 8);
}

INSTANTIATE_TEST_SUITE_P(Translations, SonarLogPageLanguageTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

// The time left counts with the sonar's own ping period (its channel state),
// two channels pinging halving it.
TEST_F(SonarLogPageTest, TheTimeLeftFollowsThePingPeriod) {
  // Two periods, so that a page showing a fixed rate would fail at least one of them.
  for (const int32_t period : {400, 100}) {
    SCOPED_TRACE(period);
    tSonarChartChannelRequest channel;
    channel.BurstLength = 300;
    channel.PingInterval = period;
    channel.Quiet = 1;
    tPackageSonar().SetChartChannel(channel);
    tRef<tWndLogSonar> page = OpenLog();
    EXPECT_EQ(page->RateValue, period);
    // Stops here if no card is usable, because FreeBytes[0] is read below.
    ASSERT_EQ(page->UsableCount, 1);
    // The expected text goes through the same functions as the page's, so what is checked is the
    // page's input: the period of the channel state and the stored chart speed, with a single
    // channel pinging.
    const tSonarLogPace pace{period, Range().Checked().ChartSpeed, false};
    EXPECT_EQ(Text(page->TimeLeftText()),
              Text(FormatSonarTimeLeft(SonarLogSecondsLeft(page->FreeBytes[0], 1970, pace))));
  }
}

TEST_F(SonarLogPageTest, WhatThePageRecordedReplays) {
  tRef<tWndLogSonar> page = OpenLog();
  Press(*page, tWndLogSonar::kToggleButton);
  tSonarLogger& logger = EventGenerator().SonarData.Logger;
  ASSERT_TRUE(logger.IsLogging());
  logger.SetDepth(30.0f, true);  // the replay skips frames without a depth
  for (int32_t i = 0; i < 5; ++i) {
    tRangeCellColumn column;
    column.UpperLimit = 0.0f;
    column.LowerLimit = 100.0f;
    column.CellCount = 300;
    column.Cells.Resize(300);
    // Shifts the pattern by one cell per ping, so the columns can be told apart: cell 10 holds 20
    // + 10 = 30 in the first ping and 31 in the second. The largest value is 219, which fits a
    // byte.
    for (int32_t c = 0; c < 300; ++c) column.Cells.Data[c] = uint8_t(20 + (c + i) % 200);
    logger.LogPing(column);
  }
  tRef<tWndLogSonar> again = OpenLog();
  Press(*again, tWndLogSonar::kToggleButton);
  // The file has to be closed before its bytes are read back, or the last frames might still be
  // missing from it.
  EXPECT_FALSE(logger.IsFileOpen());

  const std::string bytes = tFlashTestFolder::ReadFile(card_ + "Chart [0].sl2");
  ASSERT_GT(bytes.size(), 8u);
  tSonarLogReplay replay;
  ASSERT_TRUE(OpenLogBytes(replay, std::vector<uint8_t>(bytes.begin(), bytes.end()), "Chart [0].sl2"));
  tRecordingSink sink;
  for (int32_t i = 0; i < 5; ++i) replay.Step(0, 0, sink);
  ASSERT_GE(sink.Columns.size(), 4u);
  EXPECT_FLOAT_EQ(sink.Columns[0].Lower, 100.0f);
  ASSERT_GE(sink.Columns[0].Cells.size(), 300u);
  EXPECT_EQ(sink.Columns[0].Cells[10], 30);
  EXPECT_EQ(sink.Columns[1].Cells[10], 31);
}

TEST_F(SonarLogPageTest, AnExistingNameIsAskedAboutAndABadNameRefused) {
  tFlashTestFolder::WriteFile(card_ + "Reef.sl2", "old");
  // The file was written behind the store's back, so the devices are looked at again before the
  // page opens.
  GetFlashStore().PingDevices();
  tRef<tWndLogSonar> page = OpenLog();
  page->SetEditText(tString("Reef"));  // the check adds ".sl2" as the recording does
  Press(*page, tWndLogSonar::kToggleButton);
  // The question is still unanswered, so nothing may have been recorded or overwritten yet; the
  // old content proves that the file was not even opened for writing.
  EXPECT_EQ(page->QuestionsAsked, 1);
  EXPECT_FALSE(EventGenerator().SonarData.Logger.IsLogging());
  EXPECT_EQ(tFlashTestFolder::ReadFile(card_ + "Reef.sl2"), "old");

  // The backslash would lead out of the card's folder. Such a name is refused outright, without a
  // question.
  page->SetEditText(tString("..\\escape"));
  Press(*page, tWndLogSonar::kToggleButton);
  EXPECT_TRUE(page->NameRefused);
  EXPECT_FALSE(EventGenerator().SonarData.Logger.IsLogging());
}

TEST_F(SonarLogPageTest, ADatedNameRecords) {
  tRef<tWndLogSonar> page = OpenLog();
  page->SetEditText(tString("Chart 12_14_2026 12:18:19 AM [0].sl2"));
  // The keyboard hands a name back cut to the edit's maximum: the dated name
  // must fit whole.
  const auto* edit = dynamic_cast<const tTextEdit*>(page->Controls[tWndLogSonar::kNameEdit].Get());
  ASSERT_NE(edit, nullptr);
  // The name above is 36 characters: 5 for the word, 10 for the date, 8 for the time, 2 for the
  // day half, 3 for the index, 4 for the extension and 4 spaces.
  EXPECT_GE(edit->MaximumLength, 36);
  Press(*page, tWndLogSonar::kToggleButton);
  EXPECT_FALSE(page->NameRefused);
  EXPECT_TRUE(EventGenerator().SonarData.Logger.IsLogging());
  EXPECT_TRUE(OnCard("Chart 12_14_2026 12:18:19 AM [0].sl2"));
}

TEST_F(SonarLogPageTest, ClosingWhileStoppedKeepsTheTypedName) {
  tRef<tWndLogSonar> page = OpenLog();
  page->SetEditText(tString("Wreck"));
  Press(*page, tWndLogSonar::kCloseButton);
  tSonarLogSettings stored;
  tPackageEventGenerator().LoadSonarLogging(stored);
  EXPECT_FALSE(stored.LoggingOn);
  // Closing stores the full path, with the drive and the extension added, although no recording
  // was started. The next opening can then offer the typed name.
  EXPECT_EQ(Text(stored.FileName), "D:\\Wreck.sl2");
  EXPECT_FALSE(EventGenerator().SonarData.Logger.IsLogging());
}

}  // namespace
