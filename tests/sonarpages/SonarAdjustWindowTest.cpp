// The sonar adjustment window: which sliders each set-up offers and where
// it opens, what each slider writes (records 6, 7, 94 and the sensitivity
// table), the colour line's delayed send, the offsets' limits, the channel
// question, the commit at close, and pictures of both windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SonarPageFixture.h"
#include "graphics/GoldenImage.h"
#include "kernel/Time.h"
#include "sonarpages/WndSonarAdjustSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/Label.h"
#include "windows/Slider.h"

namespace {

// The clock's reading in milliseconds, moved by hand, so a test can step over the colour line's
// one-second delay without waiting. It lies outside the fixture because the clock source is a
// plain function without an object.
uint32_t FakeNow = 0;
uint32_t FakeClock() { return FakeNow; }

// Position is static: it outlives its window and would carry from one test into the next, so both
// SetUp and TearDown put it back to 0. The window tests lean on that start, since the focus at
// opening follows from it.
class SonarAdjustWindowTest : public GPSPageTest {
public:
  void SetUp() override {
    GPSPageTest::SetUp();
    ResetProductForTest("Quillonex7");
    FakeNow = 0;
    SetMillisecondSourceForTest(&FakeClock);
    GetMilliseconds();  // the base: the next reading is 0
    tWndSonarAdjustSonar::Position = 0;
    tPackageSonar().RefreshChartState();
  }
  void TearDown() override {
    // The fake source goes before the base class tears down, so nothing after this point reads a
    // clock that stands still.
    SetMillisecondSourceForTest(nullptr);
    tWndSonarAdjustSonar::Position = 0;
    GPSPageTest::TearDown();
  }

  // Opens the window by its open command, run as the group manager, on an 800 x 480 canvas. The
  // channel question's test counts that many pixels, so the two sizes must change together.
  tRef<tWndSonarAdjustSonar> Open(const tInt32Pair& id) {
    tRef<tWndSonarAdjustSonar> window = tRef<tWndSonarAdjustSonar>::New(Record(id));
    window->CanvasWidth = 800;
    window->CanvasHeight = 480;
    tGroupManager::Global().CallAsManagerForTest([&] { window->HandleCommand(kCommandOpen, 0, 0); });
    return window;
  }
  // Each press is followed by the command numbered one above it, so this works only for press
  // commands whose counterpart is the next number. Every round is a complete key stroke, not a
  // held key.
  static void Key(tWindow& window, int32_t press, int32_t times = 1) {
    for (int32_t i = 0; i < times; ++i) {
      window.HandleCommand(press, 0, 0);
      window.HandleCommand(press + 1, 0, 0);
    }
  }
  static void SetSetup(int32_t setup) { tPackageSonar().WriteSetting108(setup, false); }
  // Reads the record before writing it, so only the flag changes and the other chart settings keep
  // their values. It writes slot 0 alone; the tests that expect the extra sliders therefore stay
  // with set-up 0.
  static void SetExtraControls(bool on) {
    tSonarChartSettings chart;
    tPackageSonar().ReadSetting7(0, chart);
    chart.LastFlag = on;
    tPackageSonar().WriteSetting7(0, chart, false);
  }
  // The mode and its entry are created before they are selected, so each selection names something
  // that already exists.
  static void SetMode(int32_t mode, int32_t kind) {
    tInterfaceDataStorage storage;
    storage.SetMode(mode, tString("Sonar"), 0, 0, 0);
    storage.SetModeEntry(mode, kind, tString("Dual"), 0, 0, 0, 0);
    storage.SetModeCurrentEntry(mode, kind);
    storage.SetCurrentMode(mode);
  }
  // The value starts at 0 and the call's result is not looked at, so a 0 from here can also mean
  // that nothing was read.
  static int16_t Word(int32_t index) {
    int16_t value = 0;
    tPackageSonar().GetChartStateWord(index, value);
    return value;
  }
  // Lists the sliders by rising control number, not in the order the window offers them, and
  // passes over places without a control.
  static std::vector<int> Visible(const tWndSonarAdjustSonar& window) {
    std::vector<int> out;
    for (int i = 0; i < tWndSonarAdjustSonar::kSliderCount; ++i)
      if (window.Controls[i] && window.Controls[i]->Visible) out.push_back(i);
    return out;
  }
  static std::string Caption(const tWndSonarAdjustSonar& window, int index) {
    return Text(window.Slider(index)->Caption);
  }
  // The paint flag is set by hand to ask for a repaint. Drawing also gives the window its chance
  // to send a pending colour line, which is why the delay's test calls this after moving the
  // clock.
  void Draw(tWindow& window) {
    Canvas.Clear();
    window.PaintFlags[0] = 1;
    window.Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
  }
};

TEST_F(SonarAdjustWindowTest, EachSetUpOffersItsOrderTable) {
  struct tCase {
    int32_t setup;
    tInt32Pair window;
    bool extra;
    std::vector<int> order;
    int16_t shown;
  };
  const tCase cases[] = {
      {8, kSonarAdjustWindow, false, {0, 4, 2, 1, 3}, 1}, {8, kSonarAdjustImagingWindow, false, {4, 2, 1}, 1},
      {0, kSonarAdjustImagingWindow, true, {4}, 1},       {0, kSonarAdjustWindow, true, {0, 4, 6, 5}, 4},
      {2, kSonarAdjustWindow, false, {0, 4}, 2},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.setup) + " " + std::to_string(c.window.Second));
    SetSetup(c.setup);
    SetExtraControls(c.extra);
    tWndSonarAdjustSonar::Position = 0;
    tRef<tWndSonarAdjustSonar> window = Open(c.window);
    EXPECT_EQ(std::vector<int>(window->Order, window->Order + window->OfferedCount), c.order);
    EXPECT_EQ(window->ShownCount, c.shown);
    // All offered are shown, or just the first; the rest stay hidden.
    std::vector<int> visible(c.order.begin(), c.order.begin() + c.shown);
    // Visible() reports by control number, so an offered order of 0, 4, 6, 5 has to be compared as
    // 0, 4, 5, 6.
    std::sort(visible.begin(), visible.end());
    EXPECT_EQ(Visible(*window), visible);
    EXPECT_EQ(window->Focus, c.order[0]);
    // The frames show only with the extra controls.
    EXPECT_EQ(window->Controls[tWndSonarAdjustSonar::kFirstFrame]->Visible, c.order.size() == 4 ? 1 : 0);
    window->Close();
  }
}

TEST_F(SonarAdjustWindowTest, OneAtATimeOpensWhereTheLastWindowLeftAndStopsAtTheEnds) {
  SetSetup(8);
  tRef<tWndSonarAdjustSonar> first = Open(kSonarAdjustWindow);
  Key(*first, kCommandUpPress);  // already at the top
  EXPECT_EQ(Inbox.Count(kMsgGMKeyFlutter), 1);
  // The order here is 0, 4, 2, 1, 3, so two steps down from control 0 pass control 4 and end on
  // control 2, at position 2.
  Key(*first, kCommandDownPress, 2);
  EXPECT_EQ(Visible(*first), std::vector<int>{2});
  EXPECT_EQ(first->Focus, 2);
  EXPECT_EQ(first->Slider(2)->Editing, 1);
  EXPECT_EQ(first->Slider(4)->Editing, 0);
  first->Close();

  tRef<tWndSonarAdjustSonar> second = Open(kSonarAdjustWindow);
  EXPECT_EQ(second->Focus, 2);
  EXPECT_EQ(Visible(*second), std::vector<int>{2});
  // From position 2 the next two steps are controls 1 and 3; control 3 is at position 4, the end
  // of the table.
  Key(*second, kCommandDownPress, 2);
  EXPECT_EQ(second->Focus, 3);
  Key(*second, kCommandDownPress);  // the last
  EXPECT_EQ(Inbox.Count(kMsgGMKeyFlutter), 2);
  second->Close();

  // A position beyond the shorter table of window 1008 starts it at 0.
  tRef<tWndSonarAdjustSonar> imaging = Open(kSonarAdjustImagingWindow);
  EXPECT_EQ(tWndSonarAdjustSonar::Position, 0);
  EXPECT_EQ(imaging->Focus, 4);
}

TEST_F(SonarAdjustWindowTest, ScrollSpeedStepsStoreMinusOneToOneInRecordSeven) {
  SetSetup(8);
  tWndSonarAdjustSonar::Position = 4;  // control 3
  tSonarChartSettings chart;
  tPackageSonar().ReadSetting7(8, chart);
  // A stored speed of 0.5 is step 3, as speed is (step - 2) / 2. The record is written before the
  // window opens, so the slider starts from it.
  chart.ChartSpeedFloat = 0.5f;
  tPackageSonar().WriteSetting7(8, chart, false);
  tRef<tWndSonarAdjustSonar> window = Open(kSonarAdjustWindow);
  ASSERT_EQ(window->Focus, tWndSonarAdjustSonar::kScrollSpeed);
  EXPECT_EQ(window->Slider(3)->GetValue(), 3);
  // Three steps left bring the slider from 3 to 0, so the loop checks step 0 without a key and
  // presses right once before each later step.
  Key(*window, kCommandLeftPress, 3);
  const float expected[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
  for (int step = 0; step <= 4; ++step) {
    SCOPED_TRACE(step);
    if (step > 0) Key(*window, kCommandRightPress);
    EXPECT_EQ(window->Slider(3)->GetValue(), step);
    tPackageSonar().ReadSetting7(8, chart);
    // The five speeds are multiples of a half, which a float holds exactly, so plain equality is
    // enough.
    EXPECT_EQ(chart.ChartSpeedFloat, expected[step]);
    EXPECT_EQ(SonarStepOfSpeed(expected[step]), step);
  }
  // Stored values the slider cannot show read as the middle step.
  EXPECT_EQ(SonarStepOfSpeed(7.0f), 2);
  EXPECT_EQ(SonarStepOfSpeed(std::nanf("")), 2);
}

TEST_F(SonarAdjustWindowTest, TheColourLineReachesTheSonarOneSecondAfterItsChange) {
  SetExtraControls(true);
  tPackageSonar().SetChartStateWord(48, 30);
  tRef<tWndSonarAdjustSonar> window = Open(kSonarAdjustWindow);
  EXPECT_EQ(window->Slider(5)->GetValue(), 30);
  // With the extra controls the order is 0, 4, 6, 5, so three steps down reach control 5.
  Key(*window, kCommandDownPress, 3);
  ASSERT_EQ(window->Focus, tWndSonarAdjustSonar::kColourLine);
  // The clock is set before the key, so the delay counts from 5000: at 5900 only 900 ms have
  // passed and the value still waits, at 6001 it is 1001 ms and the draw sends it.
  FakeNow = 5000;
  Key(*window, kCommandRightPress);
  // The state word changes with the key itself, 30 to 40 in one step of ten; only the send to the
  // sonar is held back.
  EXPECT_EQ(Word(48), 40);
  EXPECT_EQ(Caption(*window, 5), "40%");
  EXPECT_TRUE(window->ApplyPending);
  FakeNow = 5900;
  Draw(*window);
  EXPECT_TRUE(window->ApplyPending);
  FakeNow = 6001;
  Draw(*window);
  EXPECT_FALSE(window->ApplyPending);

  // UP sends a pending value at once.
  Key(*window, kCommandRightPress);
  EXPECT_TRUE(window->ApplyPending);
  Key(*window, kCommandUpPress);
  EXPECT_FALSE(window->ApplyPending);
  EXPECT_EQ(Word(48), 50);
}

TEST_F(SonarAdjustWindowTest, OffsetsStopAtTheirLimitsWithSignedTexts) {
  // Automatic sensitivity (the default): the offset moves, " 0%" for none.
  tRef<tWndSonarAdjustSonar> window = Open(kSonarAdjustWindow);
  ASSERT_TRUE(window->AutoSensitivity);
  EXPECT_EQ(Caption(*window, 0), " 0%");
  Key(*window, kCommandLeftPress, 5);
  EXPECT_EQ(window->AutoOffset, -5);
  EXPECT_EQ(Caption(*window, 0), "-5%");
  EXPECT_EQ(Word(8), -5);
  Key(*window, kCommandRightPress, 5);
  EXPECT_EQ(Caption(*window, 0), " 0%");
  // Sixty steps from 0 would give 60, so the last twenty must be dropped at the limit of 40.
  Key(*window, kCommandRightPress, 60);
  EXPECT_EQ(window->AutoOffset, 40);
  EXPECT_EQ(Caption(*window, 0), "+40%");
  Key(*window, kCommandLeftPress, 100);
  EXPECT_EQ(window->AutoOffset, -40);
  // The sonar's answer keeps the offset for the next window.
  window->OnEvent(tWndSonarAdjustSonar::kNewSensitivityEvent);
  EXPECT_EQ(Word(16), -40);
  window->Close();
  EXPECT_EQ(Open(kSonarAdjustWindow)->AutoOffset, -40);

  // The imaging offset of the down-looking window stops at 20 (shown
  // doubled); the step past the limit changes nothing.
  tRef<tWndSonarAdjustSonar> imaging = Open(kSonarAdjustImagingWindow);
  ASSERT_TRUE(imaging->SecondFlag);
  ASSERT_EQ(imaging->Focus, tWndSonarAdjustSonar::kContrast);
  Key(*imaging, kCommandRightPress, 25);
  EXPECT_EQ(imaging->ImagingOffset, 20);
  // The indexes come to 45 and 37: two words for each view kind, view kind 2 for this window, and
  // the second word of the pair for the imaging offset.
  EXPECT_EQ(Word(40 + 2 * 2 + 1), 20);
  EXPECT_EQ(Word(32 + 2 * 2 + 1), 20);
  EXPECT_EQ(Caption(*imaging, 4), "40%");
  // Forty steps lead from 20 to -20; the other five must change nothing.
  Key(*imaging, kCommandLeftPress, 45);
  EXPECT_EQ(imaging->ImagingOffset, -20);
  EXPECT_EQ(Caption(*imaging, 4), "-40%");
}

TEST_F(SonarAdjustWindowTest, ManualSensitivitySendsOnlyTheChange) {
  tSonarGainSettings gain;
  tPackageSonar().ReadSetting6(0, 0, gain);
  // Automatic sensitivity has to be off in the record before the window opens; otherwise the keys
  // would move the offset and not the sensitivity itself.
  gain.AutoSensitivity = false;
  tPackageSonar().WriteSetting6(0, 0, gain, false);
  tPackageSonar().SetChartStateWord(0, 60);
  tRef<tWndSonarAdjustSonar> window = Open(kSonarAdjustWindow);
  EXPECT_EQ(window->Slider(0)->GetValue(), 60);
  EXPECT_EQ(Caption(*window, 0), "60%");
  Key(*window, kCommandRightPress, 3);
  EXPECT_EQ(Word(0), 63);
  EXPECT_EQ(Caption(*window, 0), "63%");
  // A sensitivity above 100 in the table shows as 100.
  tPackageSonar().SetChartStateWord(0, 130);
  // The window is already open, so the new table value reaches the slider through this event.
  window->OnEvent(tWndSonarAdjustSonar::kNewSensitivityEvent);
  EXPECT_EQ(window->Slider(0)->GetValue(), 100);
}

TEST_F(SonarAdjustWindowTest, FiltersAndContrastWriteTheirRecords) {
  SetSetup(8);
  tRef<tWndSonarAdjustSonar> window = Open(kSonarAdjustWindow);
  // Control 4: record 94's conventional value, shown doubled.
  Key(*window, kCommandDownPress);
  ASSERT_EQ(window->Focus, tWndSonarAdjustSonar::kContrast);
  tSonarPaletteScale scale;
  tPackageSonar().ReadSetting94(0, 8, scale);
  // The starting value is taken from the record, so the test holds whatever the default is: from
  // 3, two steps would give 5 and the caption 10%.
  const int before = scale.Conventional;
  Key(*window, kCommandRightPress, 2);
  tPackageSonar().ReadSetting94(0, 8, scale);
  EXPECT_EQ(scale.Conventional, before + 2);
  EXPECT_EQ(Caption(*window, 4), std::to_string(2 * (before + 2)) + "%");
  // Control 2: record 6's second-to-last value; control 1 its last.
  Key(*window, kCommandDownPress);
  Key(*window, kCommandRightPress);
  Key(*window, kCommandDownPress);
  // Five presses, yet the level ends at 3, the top of this filter.
  Key(*window, kCommandRightPress, 5);
  tSonarGainSettings gain;
  tPackageSonar().ReadSetting6(0, 8, gain);
  EXPECT_EQ(gain.ValueA, 2);
  EXPECT_EQ(gain.SurfaceFilterLevel, 3);
  EXPECT_EQ(Caption(*window, 1), Text(tString(GetPhrase(257, 0))));
  // Right was pressed eight times (2, 1 and 5), but six changes are announced: the presses beyond
  // the surface filter's top send no message.
  EXPECT_EQ(Inbox.Count(kMsgGMOptionsChanged), 6);
}

TEST_F(SonarAdjustWindowTest, TheChannelQuestionChoosesTheViewKind) {
  // With this mode and entry current, the window asks for the channel before it sets itself up.
  SetMode(3, 2);
  tRef<tWndSonarAdjustSonar> window = Open(kSonarAdjustWindow);
  EXPECT_TRUE(window->ChannelQuestion);
  FakeNow = 30000;
  Draw(*window);
  // Every pixel equals the corner's, so the canvas holds one colour while the question is open.
  EXPECT_EQ(Canvas.Count(Canvas.At(0, 0)), 800 * 480);  // nothing drawn
  tPackageSonar().SetChartStateWord(2, 44);             // view kind 1, page kind 0
  // Answer 2 picks view kind 1 and answer 1 view kind 0. The table index is then 1 x 2 + 0 = 2,
  // the word set just above.
  window->OnDialogResult(2);
  EXPECT_FALSE(window->ChannelQuestion);
  EXPECT_EQ(window->ViewKind, 1);
  EXPECT_EQ(window->TableIndex(), 2);
  EXPECT_TRUE(window->Initialised);
  // Its answers go to view kind 1's words.
  Key(*window, kCommandLeftPress);
  EXPECT_EQ(Word(8 + 2), -1);

  tRef<tWndSonarAdjustSonar> other = Open(kSonarAdjustWindow);
  other->OnDialogResult(1);
  EXPECT_EQ(other->ViewKind, 0);

  // Answer 0 closes the window.
  tRef<tWndSonarAdjustSonar> third = Open(kSonarAdjustWindow);
  third->OnDialogResult(0);
  EXPECT_FALSE(third->Initialised);
  EXPECT_EQ(third->CloseRequested, 1);
}

TEST_F(SonarAdjustWindowTest, CloseCommitsTheAdjustedViewKindsSlots) {
  tRef<tWndSonarAdjustSonar> window = Open(kSonarAdjustImagingWindow);
  tSonarPaletteScale scale;
  tPackageSonar().ReadSetting94(2, 0, scale);
  window->Close();
  // Records 94 and 6 live at set-up x 4 + view kind: 2 for this window.
  for (int32_t id : {kSonarPaletteScaleRecord, kSonarGainRecord}) {
    SCOPED_TRACE(id);
    const tSettingsObject* object = DataStorage.SettingsObjects[id].Get();
    ASSERT_TRUE(object);
    // This has to stop the test on failure, since the next line indexes slot 2. With set-up 0 the
    // slot is 0 x 4 + 2.
    ASSERT_GT(object->SlotCount, 2);
    EXPECT_TRUE(object->Slots[2].Saved);
  }
}

TEST_F(SonarAdjustWindowTest, PicturesOfBothWindows) {
  SetExtraControls(true);
  tRef<tWndSonarAdjustSonar> window = Open(kSonarAdjustWindow);
  Key(*window, kCommandDownPress);
  Key(*window, kCommandRightPress, 4);
  Draw(*window);
  golden::ExpectMatchesGolden(Canvas, "sonar-adjust-1007", fonttest::DemoFontFingerprint());
  window->Close();

  SetSetup(8);
  // Position 1 in this window's table 4, 2, 1 is control 2, so the picture shows that slider and
  // not the first one.
  tWndSonarAdjustSonar::Position = 1;
  tRef<tWndSonarAdjustSonar> imaging = Open(kSonarAdjustImagingWindow);
  Draw(*imaging);
  golden::ExpectMatchesGolden(Canvas, "sonar-adjust-1008-setup8", fonttest::DemoFontFingerprint());
}

}  // namespace
