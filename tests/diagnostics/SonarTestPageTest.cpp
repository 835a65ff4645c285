// The factory's sonar page: the item table per unit, UP and DOWN in and out
// of the sequence, the sonar set-up of every kind of item, leaving the page,
// the readouts and the amplitude plot, ZOOM IN's temperature window and the
// pieces no key reaches yet (the digital evaluation, the calibration
// question).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "FactoryTestFixture.h"
#include "device/ProductStubs.h"
#include "diagnostics/TestsData.h"
#include "diagnostics/WndSonarTest.h"
#include "events/EventGenerator.h"
#include "events/EventListeners.h"
#include "kernel/Phrase.h"
#include "kernel/StringNumbers.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarDiagnostics.h"
#include "windows/Slider.h"
#include "windows/WndPopupBox.h"

namespace {

class SonarTestPageTest : public FactoryTestPageTest {
public:
  void TearDown() override {
    SetProductTestFlag(0);
    SetSonarNoiseFigures(0, {});
    {
      tLockScope hold(EventGenerator().Lock);
      EventGenerator().SonarData.Columns[0] = tRangeCellColumn();
    }
    FactoryTestPageTest::TearDown();
  }
  tRef<tWndSonarTest> OpenAlone() {
    tRef<tWndSonarTest> page = tRef<tWndSonarTest>::New(Record(kSonarTestId));
    page->HandleCommand(kCommandOpen, 0, 0);
    page->OnOptionsChanged();
    return page;
  }
  tRef<tWndSonarTest> OpenInSequence(tWndTestPage& test) {
    tRef<tWndSonarTest> page = tRef<tWndSonarTest>::New(test);
    page->HandleCommand(kCommandOpen, 0, 0);
    page->OnOptionsChanged();
    return page;
  }
  static std::vector<int32_t> Runnable(const tSonarTestItem (&items)[tWndSonarTest::kItemCount]) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < tWndSonarTest::kItemCount; ++i)
      if (items[i].Code != tWndSonarTest::kNoItem) out.push_back(i);
    return out;
  }
  static tString Name(int32_t frequency) { return tString(PhraseOfChoice1136(frequency)); }
  // The blink phase turns on every GPS second notice (event 14).
  static void SetBlinkPhase(bool on) {
    for (int32_t i = 0; i < 2 && EventGenerator().BlinkPhase() != on; ++i) tEventListeners::NotifyEvent(14);
    ASSERT_EQ(EventGenerator().BlinkPhase(), on);
  }
  static void StoreColumn(const std::vector<uint8_t>& cells) {
    tLockScope hold(EventGenerator().Lock);
    tRangeCellColumn& column = EventGenerator().SonarData.Columns[0];
    column.Cells = tRangeCellArray::CopyOf(cells.data(), int32_t(cells.size()));
    column.CellCount = uint16_t(cells.size());
  }
};

TEST_F(SonarTestPageTest, TheItemTableFollowsTheFrequenciesOfTheUnit) {
  tSonarTestItem items[tWndSonarTest::kItemCount];
  // Every frequency: all but the 455 kHz digital item, which 200 kHz replaces.
  tWndSonarTest::BuildItemTable(0x1F, items);
  std::vector<int32_t> all;
  for (int32_t i = 0; i < 32; ++i)
    if (i != 26) all.push_back(i);
  EXPECT_EQ(Runnable(items), all);
  EXPECT_EQ(items[26].Frequency, 3);
  EXPECT_EQ(items[8].Code, 8);
  EXPECT_EQ(items[17].Code, 21);
  EXPECT_EQ(items[21].Code, 17);
  // 455 kHz without 200 kHz keeps its digital item.
  tWndSonarTest::BuildItemTable(0x18, items);
  EXPECT_EQ(Runnable(items), (std::vector<int32_t>{3, 4, 17, 18, 19, 20, 21, 22, 23, 24, 26, 30, 31}));

  // 83 kHz alone: the walk stays inside its six items and wraps.
  tWndSonarTest::BuildItemTable(0x04, items);
  EXPECT_EQ(Runnable(items), (std::vector<int32_t>{2, 13, 14, 15, 16, 29}));
  EXPECT_EQ(tWndSonarTest::FindRunnable(items, 30, 1), 2);
  EXPECT_EQ(tWndSonarTest::FindRunnable(items, 1, -1), 29);
  EXPECT_EQ(tWndSonarTest::FindRunnable(items, 17, 1), 29);

  // No frequency: the search gives up after one round.
  tWndSonarTest::BuildItemTable(0, items);
  EXPECT_EQ(tWndSonarTest::FindRunnable(items, 0, 1), -1);
  EXPECT_EQ(tWndSonarTest::FindRunnable(items, 5, -1), -1);
}

TEST_F(SonarTestPageTest, OpenedAloneUpAndDownKeepTheItem) {
  tRef<tWndSonarTest> page = OpenAlone();
  EXPECT_EQ(page->CurrentItem, 0);
  EXPECT_EQ(page->Title, tString("Sonar Test: ") + Name(0));
  auto* slider = dynamic_cast<tSlider*>(page->ControlSlots[5].Get());
  ASSERT_NE(slider, nullptr);
  EXPECT_TRUE(slider->IsVisible());
  EXPECT_EQ(page->Focus, 5);
  for (void (tWndSonarTest::*key)(bool) : {&tWndSonarTest::OnUpKey, &tWndSonarTest::OnDownKey}) {
    (page.Get()->*key)(true);
    (page.Get()->*key)(false);
    EXPECT_EQ(page->CurrentItem, 0);
  }
  // Outside duty mode LEFT and RIGHT leave the slider alone.
  const int16_t before = slider->GetValue();
  page->OnRightKey(true);
  page->OnRightKey(false);
  EXPECT_EQ(slider->GetValue(), before);
  // The duty slider sets the frequency's tuning value and the title.
  slider->SetValue(300);
  page->OnControlChanged(5);
  EXPECT_EQ(SonarTuningValue(0), 300);
  EXPECT_EQ(page->Title, tString("Sonar Tuning: ") + Name(0) + tString(" duty=300"));
  SetSonarTuningValue(0, 46);
}

TEST_F(SonarTestPageTest, AUnitWithoutSonarFrequenciesHasNoItemAndSetsNothingUp) {
  ResetProductForTest("Velto-7m");
  Sonar().SetServerSettingsByte(0);
  tRef<tWndSonarTest> page = OpenAlone();
  EXPECT_EQ(page->CurrentItem, -1);
  EXPECT_EQ(page->Title, tString("Sonar Test: none"));
  page->OnUpKey(false);
  page->OnDownKey(false);
  page->OnMenuKey(false);
  EXPECT_EQ(page->CurrentItem, -1);
  EXPECT_EQ(page->LastRequest.PingValueC, 0);  // no channel was configured
  EXPECT_EQ(Sonar().GetServerSettingsByte(), 0);
  page->Draw();  // draws the frame and nothing indexed by the item
}

TEST_F(SonarTestPageTest, EachKindSetsTheSonarUp) {
  ASSERT_TRUE(GetProductSonarTestFlag());  // the DC-DC value comes from the test levels
  tRef<tWndTestPage> test = NewPage();
  tRef<tWndSonarTest> page = OpenInSequence(*test);
  auto* slider = dynamic_cast<tSlider*>(page->ControlSlots[5].Get());
  ASSERT_NE(slider, nullptr);
  struct tCase {
    int32_t item;
    bool duty;
    const char* title;  // after the frequency name, or the whole title
    int32_t frequency;
    int32_t burst, intra, ninth, level;
    bool digital;
  };
  const tCase cases[] = {
      {0, false, "", 0, 200, 100, 20, 100, false},  // "Sonar Tuning: " + name
      {1, true, " duty=", 1, 200, 200, 20, 100, false},
      {5, false, " Max (100%)", 0, 200, 100, 20, 100, false},
      {10, false, " Max Diag. (80%)", 1, 200, 50, 20, 80, false},
      {15, false, " MidRange (40%)", 2, 200, 50, 20, 40, false},
      {20, false, " MinRange (0%)", 4, 25, 50, 20, 0, false},
      {21, false, " Max (100%)", 3, 25, 15, 20, 100, false},
      {25, false, nullptr, 0, 200, 50, 20, 100, true},
      {31, false, " No PA, Max (100%): ", 3, 0, 15, 20, 100, false},
  };
  tPackageSonar sonar;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.item);
    page->DutyMode = c.duty ? 1 : 0;
    page->CurrentItem = c.item;
    Sonar().SetServerSettingsByte(0);
    page->ApplyTestItem();
    const tString name = Name(c.frequency);
    if (c.digital)
      EXPECT_EQ(page->Title, tString("Sonar Test Mode : Digital"));
    else if (c.item <= 4)
      EXPECT_EQ(page->Title,
                tString("Sonar Tuning: ") + name +
                    (c.duty ? tString(" duty=") + tString(int32_t(slider->GetValue()), false) : tString()));
    else
      EXPECT_EQ(page->Title, name + tString(c.title));
    const tSonarChartChannelRequest& r = page->LastRequest;
    EXPECT_EQ(r.SonarRunning, 1);
    EXPECT_EQ(r.ChartSlot, 0);
    EXPECT_EQ(r.Channel, c.frequency);
    EXPECT_EQ(r.BurstLength, c.burst);
    EXPECT_EQ(r.PingInterval, 100);
    EXPECT_EQ(r.ItemCount, 66);
    EXPECT_EQ(r.SlotValue, c.intra);
    EXPECT_EQ(r.SlotValue2, 0);
    EXPECT_EQ(r.SlotValue3, c.ninth);
    EXPECT_EQ(r.PingValueC, c.level);
    EXPECT_EQ(r.Quiet, 0);
    EXPECT_EQ(Sonar().SlotValues(0).PingPeriod, c.burst);  // reached the sonar
    EXPECT_EQ(page->CurrentFrequency, c.frequency);

    tSonarChartSettings chart;
    sonar.ReadSetting7(0, chart);
    EXPECT_TRUE(chart.ScrollChart);
    EXPECT_EQ(chart.ChartSpeed, 8);
    EXPECT_EQ(chart.UpperLimit, 0.0f);
    EXPECT_NEAR(chart.LowerLimit, 122.293f, 0.001f);
    EXPECT_FALSE(chart.AutoRange);
    for (int16_t entry = 0; entry < 4; ++entry) {
      tSonarGainSettings gain;
      sonar.ReadSetting6(entry, 0, gain);
      EXPECT_FALSE(gain.AutoSensitivity);
      EXPECT_EQ(gain.ValueA, 0);
      EXPECT_EQ(gain.SurfaceFilterLevel, 0);
      tSonarPaletteScale scale;
      sonar.ReadSetting94(entry, 0, scale);
      EXPECT_EQ(scale, (tSonarPaletteScale{25, 25}));
    }
    int32_t transducer = 0;
    sonar.ReadSetting72(transducer);
    EXPECT_EQ(transducer, 26);
    EXPECT_EQ(Sonar().GetServerSettingsByte(), 1);
    EXPECT_EQ(GetProductTestFlag(), c.digital ? 1 : 0);
    EXPECT_EQ(page->ControlSlots[7]->Caption,
              tString(c.digital ? "Speed/Temp Enabled" : "Speed/Temp Disabled"));
    EXPECT_EQ(page->ControlSlots[0]->IsVisible(), c.digital);
    EXPECT_FALSE(page->ControlSlots[2]->IsVisible());  // one temperature input on this unit
    EXPECT_EQ(page->ControlSlots[5]->IsVisible(), c.duty);
  }
  // Without the model's sonar-test flag the DC-DC value is 12.
  ResetProductForTest("Tesh-5");
  ASSERT_FALSE(GetProductSonarTestFlag());
  page->CurrentItem = 0;
  page->ApplyTestItem();
  EXPECT_EQ(page->LastRequest.ItemCount, 12);
}

TEST_F(SonarTestPageTest, InTheSequenceUpDownWalkAndMenuTogglesTheDutyTitle) {
  ResetProductForTest("FennikColorS");  // 200 and 83 kHz
  tRef<tWndTestPage> test = NewPage();
  tRef<tWndSonarTest> page = OpenInSequence(*test);
  std::vector<int32_t> walked;
  for (int32_t i = 0; i < 3; ++i) {
    page->OnUpKey(false);
    walked.push_back(page->CurrentItem);
  }
  page->OnDownKey(true);  // a press alone does nothing
  walked.push_back(page->CurrentItem);
  page->OnDownKey(false);
  walked.push_back(page->CurrentItem);
  EXPECT_EQ(walked, (std::vector<int32_t>{29, 27, 25, 25, 27}));

  page->CurrentItem = 0;
  page->ApplyTestItem();
  const tString plain = tString("Sonar Tuning: ") + Name(0);
  EXPECT_EQ(page->Title, plain);
  page->OnControlChanged(5);  // outside duty mode the slider changes nothing
  EXPECT_EQ(page->Title, plain);
  page->OnMenuKey(false);
  EXPECT_TRUE(page->ControlSlots[5]->IsVisible());
  page->OnMenuKey(false);
  EXPECT_EQ(page->Title, plain);
  EXPECT_FALSE(page->ControlSlots[5]->IsVisible());
}

TEST_F(SonarTestPageTest, LeavingClearsTheScrollFlagAndTheServerByte) {
  RecordEveryStep();
  for (bool inSequence : {false, true}) {
    SCOPED_TRACE(inSequence);
    for (void (tWndSonarTest::*key)(bool) : {&tWndSonarTest::OnExitKey, &tWndSonarTest::OnPagesKey}) {
      Opened().clear();
      tRef<tWndTestPage> test = NewPage();
      Opened().clear();
      tRef<tWndSonarTest> page = inSequence ? OpenInSequence(*test) : OpenAlone();
      EXPECT_EQ(Sonar().GetServerSettingsByte(), 1);
      (page.Get()->*key)(true);
      EXPECT_EQ(Sonar().GetServerSettingsByte(), 1);  // the press does nothing
      (page.Get()->*key)(false);
      EXPECT_EQ(Sonar().GetServerSettingsByte(), 0);
      tSonarChartSettings chart;
      tPackageSonar().ReadSetting7(0, chart);
      EXPECT_FALSE(chart.ScrollChart);
      EXPECT_EQ(Opened().size(), inSequence ? 1u : 0u);  // the next test opened
    }
  }
}

TEST_F(SonarTestPageTest, ReadoutsAndTheColumnCopy) {
  tRef<tWndSonarTest> page = OpenAlone();
  page->CurrentItem = 25;  // digital, 200 kHz
  page->ApplyTestItem();
  ASSERT_TRUE(page->ControlSlots[3]->IsVisible());

  std::vector<uint8_t> first(2500, 7);
  StoreColumn(first);
  page->OnEvent(3);
  EXPECT_EQ(page->Column[0], 7);
  EXPECT_EQ(page->Column[1919], 7);  // a long column fills exactly the 1920 cells
  // No valid depth and the blink phase clear: the bare prefix, the old
  // value kept; the water speed is always shown.
  SetBlinkPhase(false);
  page->Depth = 12.5f;
  page->OnEvent(4);
  EXPECT_EQ(page->ControlSlots[0]->Caption, tString("Digital Depth "));
  EXPECT_EQ(page->Depth, 12.5f);
  EXPECT_EQ(page->ControlSlots[3]->Caption, tString("Water Speed ") + FormatDoubleClamped(0.0, 5, 1));
  // With the blink phase set the (invalid) depth is shown.
  SetBlinkPhase(true);
  page->OnEvent(4);
  EXPECT_EQ(page->ControlSlots[0]->Caption, tString("Digital Depth ") + FormatDoubleClamped(0.0, 5, 1));

  std::vector<uint8_t> shorter(500, 9);
  StoreColumn(shorter);
  page->OnEvent(3);
  EXPECT_EQ(page->Column[499], 9);
  EXPECT_EQ(page->Column[500], 7);  // the old tail stays
  // An empty column copies nothing.
  StoreColumn({});
  page->OnEvent(3);
  EXPECT_EQ(page->Column[0], 9);

  // Kelvin changes the reading on the next notification, the suffix stays.
  tMsgSNNewTemperature temperature;
  temperature.Temperature[0] = 20.0f;
  temperature.Valid[0] = 1;
  EventGenerator().SonarData.OnTemperature(temperature);
  page->Options.S[kTemperatureSelector] = 1;
  page->Temp1 = -500.0f;
  page->OnEvent(5);
  ASSERT_NE(page->Temp1, -500.0f);  // read in the blink phase
  const float celsius = page->Temp1;
  page->Options.S[kTemperatureSelector] = 2;
  page->OnEvent(5);
  EXPECT_NEAR(page->Temp1, celsius + 273.15f, 0.01f);
  const tString degree(GetPhrase(1142, CurrentLanguageIndex()));
  char text[32];
  std::snprintf(text, sizeof text, "Temp 1 %.1f", double(page->Temp1));
  EXPECT_EQ(page->ControlSlots[1]->Caption, tString(text) + degree);
}

TEST_F(SonarTestPageTest, ThePlotCellStaysInsideTheColumn) {
  EXPECT_EQ(tWndSonarTest::PlotCell(2, 122.29299f, 796), 0);
  EXPECT_EQ(tWndSonarTest::PlotCell(797, 122.29299f, 796), 941);  // about 60 ft of 1920 cells
  EXPECT_EQ(tWndSonarTest::PlotCell(797, 10.0f, 796), 1919);      // a near limit is held
  for (float lower : {0.0f, -5.0f, NAN, INFINITY}) EXPECT_EQ(tWndSonarTest::PlotCell(400, lower, 796), -1);
  EXPECT_STREQ(tWndSonarTest::NoiseTestText(0), "Failed");
  EXPECT_STREQ(tWndSonarTest::NoiseTestText(-1), "Testing");
  EXPECT_STREQ(tWndSonarTest::NoiseTestText(7), "Passed");
  EXPECT_STREQ(tWndSonarTest::NoiseTestText(-2), "Passed");
  EXPECT_STREQ(tWndSonarTest::NoiseTestText(tSonarNoiseFigures().TestState), "Testing")
      << "a channel without a measurement yet";
}

TEST_F(SonarTestPageTest, HighAmplitudesDrawFullHeightBarsAndALowLimitDrawsNone) {
  tRef<tWndSonarTest> page = OpenAlone();
  const uint16_t bar = Colour(2);
  for (int32_t i = 0; i < tWndSonarTest::kColumnCells; ++i) page->Column[i] = i < 400 ? 128 : 40;
  Canvas->FillRect(0, 0, 799, 479, 0x7C1F);
  page->DrawNoiseTest();
  // 128 and up: bar 255, 455 x 255 / 256 = 453 rows, from 24 to 477.
  EXPECT_EQ(Canvas->ReadPixel(101, 24), bar);
  EXPECT_NE(Canvas->ReadPixel(101, 23), bar);
  // 40 (cells from 400 on): bar 80, 142 rows, from 335 down.
  EXPECT_EQ(Canvas->ReadPixel(501, 335), bar);
  EXPECT_NE(Canvas->ReadPixel(501, 330), bar);
  EXPECT_GT(page->EchoAverage.GetAverage(), 0);

  // Another writer's limit of 0 draws no bar.
  tSonarChartSettings chart;
  tPackageSonar().ReadSetting7(0, chart);
  chart.LowerLimit = 0.0f;
  tPackageSonar().WriteSetting7(0, chart, false);
  Canvas->FillRect(0, 0, 799, 479, 0x7C1F);
  page->DrawNoiseTest();
  EXPECT_NE(Canvas->ReadPixel(101, 470), bar);
}

TEST_F(SonarTestPageTest, ZoomInAcceptsTheTemperatureWindowOnly) {
  tRef<tWndSonarTest> page = OpenAlone();
  struct tCase {
    float temp1;
    bool accepted;
  };
  for (const tCase& c :
       {tCase{95.0f, false}, tCase{95.1f, true}, tCase{102.9f, true}, tCase{103.0f, false}}) {
    SCOPED_TRACE(c.temp1);
    page->Temp1 = c.temp1;
    page->FlutterGiven = c.accepted ? 1 : 0;
    page->OnZoomInKey(false);
    EXPECT_EQ(page->FlutterGiven, c.accepted ? 0 : 1);
  }
  // Two temperature inputs: temperature 2 must lie in 6..14 as well.
  ResetProductForTest("FennikColorMS");
  for (const std::pair<float, bool>& c :
       {std::pair{6.0f, false}, std::pair{10.0f, true}, std::pair{14.0f, false}}) {
    page->Temp1 = 99.0f;
    page->Temp2 = c.first;
    page->FlutterGiven = c.second ? 1 : 0;
    page->OnZoomInKey(false);
    EXPECT_EQ(page->FlutterGiven, c.second ? 0 : 1) << c.first;
  }
  // In offset mode ZOOM IN lowers the step, not below 1.
  page->OffsetMode = 1;
  page->OffsetStep = 2;
  page->OnZoomInKey(false);
  page->OnZoomInKey(false);
  EXPECT_EQ(page->OffsetStep, 1);
}

TEST_F(SonarTestPageTest, TheDigitalEvaluationNamesTheFirstFailure) {
  tRef<tWndSonarTest> page = OpenAlone();
  page->Temp1Tolerance = page->Temp2Tolerance = 4.0f;
  page->Depth = 50.0f;
  page->WaterSpeed = 60.0f;
  page->Voltage = 13.5f;
  page->Temp1 = 99.0f;
  EXPECT_EQ(page->EvaluateDigitalTest(), tString());
  page->Depth = 52.0f;
  page->Voltage = 15.0f;
  EXPECT_EQ(page->EvaluateDigitalTest(),
            tString("Voltage out of spec\n520 Depth\n600 Speed\n150 Voltage\n990 Temp"));
  page->Voltage = 13.5f;
  page->Temp1 = 0.0f;
  EXPECT_EQ(page->EvaluateDigitalTest(),
            tString("Depth out of spec\n520 Depth\n600 Speed\n135 Voltage\n0 Temp"));
}

// With the tuning report on, ENTER on a basic 200, 50 or 83 kHz item asks
// the page's own question; its answer is recorded in the tests data as a
// calibration or a reset of that frequency's offset (and starts no
// navigation).
TEST_F(SonarTestPageTest, TheCalibrationQuestionRecordsItsAnswerInTheTestsData) {
  struct tCase {
    bool Right;  // RIGHT to the second button before ENTER
    uint8_t Flags[2];
    int32_t Results[3];
  };
  const tCase cases[] = {{false, {1, 0}, {0, 2096, 2032}}, {true, {0, 1}, {0, 2047, 0}}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Right);
    TestsData().ResetForTest();
    tRef<tWndSonarTest> page = OpenAlone();
    ASSERT_EQ(page->CurrentCode, 0);
    // Without the report ENTER toggles the offset mode and asks nothing.
    page->OnEnterKey(true);
    page->OnEnterKey(false);
    EXPECT_EQ(page->OffsetMode, 1);
    EXPECT_FALSE(page->Question);
    page->TuningReport = 1;
    page->OnEnterKey(true);
    page->OnEnterKey(false);
    auto* box = dynamic_cast<tWndPopupBox*>(page->Question.Get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Title, tString("Calibrate Sonar"));
    EXPECT_EQ(box->Buttons[0].Text, tString("Calibrate"));
    EXPECT_EQ(box->Buttons[1].Text, tString("Reset"));
    box->HandleCommand(kCommandOpen, 0, 0);
    if (c.Right) {
      box->HandleCommand(kCommandRightPress, 0, 0);
      box->HandleCommand(kCommandRightPress + 1, 0, 0);
    }
    box->HandleCommand(kCommandEnterPress, 0, 0);
    box->HandleCommand(kCommandEnterPress + 1, 0, 0);
    tTestsData& data = TestsData();
    EXPECT_EQ(data.SonarTestFlags[0], c.Flags[0]);
    EXPECT_EQ(data.SonarTestFlags[1], c.Flags[1]);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(data.SonarTestResults[i], c.Results[i]) << i;
    EXPECT_FALSE(EventGenerator().Navigation.RouteNavigator.IsNavigating());
  }
}

}  // namespace
