/*
 * Steps the sonar through a fixed table of test set-ups and draws what comes back for each one.
 * OnOpen marks the items this unit cannot run and picks the first one left; ApplyTestItem then
 * writes the chart and gain settings, hands the sonar a ping request and creates a chart. Keys
 * change the item, the mode or a level and mostly end in ApplyTestItem again, so that method is
 * where the sonar, the title and the visible controls are brought into line. OnEvent copies
 * readings and the latest column into members, and Draw and the evaluation work from those copies.
 * Leaving through OnExitKey undoes the server byte and chart scrolling that ApplyTestItem switched
 * on.
 */
#include "diagnostics/WndSonarTest.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "device/ModelTable.h"
#include "device/ProductStubs.h"
#include "diagnostics/TestsData.h"
#include "diagnostics/WndTestPage.h"
#include "events/EventGenerator.h"
#include "format/DataLookup.h"
#include "format/Units.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/KeyCode.h"
#include "kernel/Phrase.h"
#include "kernel/StringNumbers.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "kernel/UnitFactors.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarDiagnostics.h"
#include "sonar/Transducers.h"
#include "storage/values/DataValue.h"
#include "windows/Label.h"
#include "windows/Slider.h"
#include "windows/WndPopupBox.h"

namespace {

// The built-in items in the order UP and DOWN walk them: {frequency index, code}.
constexpr int32_t kTableOrder[tWndSonarTest::kItemCount][2] = {
    {0, 0},  {1, 1},  {2, 2},  {4, 4},  {3, 3},  {0, 5},  {0, 6},  {0, 7},  {0, 8},  {1, 9},  {1, 10},
    {1, 11}, {1, 12}, {2, 13}, {2, 14}, {2, 15}, {2, 16}, {4, 21}, {4, 22}, {4, 23}, {4, 24}, {3, 17},
    {3, 18}, {3, 19}, {3, 20}, {0, 25}, {3, 26}, {0, 27}, {1, 28}, {2, 29}, {4, 31}, {3, 30}};

// A position in kTableOrder, not a code; row 26 happens to hold code 26 as well, so moving rows
// means changing this number.
constexpr int32_t kImagingDigitalItem = 26;
constexpr int32_t kSonarTestFont = 7;
constexpr int16_t kSonarTestWidth = 800, kSonarTestHeight = 480;
constexpr int16_t kChartWidth = 796, kChartHeight = 455;
constexpr int32_t kSliderSlot = 5;
constexpr int32_t kSpeedTempSlot = 7;
constexpr int16_t kDutyMaximum = 567;
constexpr float kLowerLimit = 122.29299f;  // 2 x 60 ft stretched from 471 rows to 480
constexpr int32_t kKeyRepeatMs = 200;
constexpr int32_t kPercentStep = 20;

// Build passes the length of this list separately as InterestCount, so the two must change
// together.
constexpr int32_t kSonarTestEvents[] = {4, 5, 6, 3};

// The calibration question and the request each answer records.
constexpr int32_t kQuestionBox = 74;
// OnDialogResult acts on these two results and ignores others.
constexpr int32_t kAnswerCalibrate = 1, kAnswerReset = 2;
constexpr int32_t kCalibrationValues[2] = {2096, 2032};
constexpr int32_t kOffsetResetValue = 2047;

struct tControlRow {
  bool Slider;
  const char* Caption;
  int16_t X, Y, W, H;
};
// The row number is the slot number. Slots 0 to 4 are addressed by plain number in ApplyTestItem
// and OnEvent, and 5 and 7 through kSliderSlot and kSpeedTempSlot, so the order is fixed.
constexpr tControlRow kControlRows[tWndSonarTest::kControlCount] = {
    {false, "Digital Depth", 5, 88, 380, 48},
    {false, "Temp 1", 5, 146, 380, 48},
    {false, "Temp 2", 400, 146, 380, 48},
    {false, "Water Speed", 5, 204, 380, 48},
    {false, "Voltage", 400, 204, 380, 48},
    {true, "Duty Adjust", 5, 30, 790, 32},
    {false, "Press Enter to Switch UART and Speed/Temp Lines", 400, 432, 1140, 48},
    {false, "Speed/Temp Disabled", 400, 262, 1140, 48}};
// Four slot numbers for each of the first six controls. CreateControls gives the last two slots
// their own number in all four places, so they lead nowhere else.
constexpr int16_t kSonarTestNavigation[6][4] = {{5, 1, 0, 0}, {0, 3, 1, 2}, {0, 4, 1, 2},
                                                {1, 5, 3, 4}, {2, 5, 3, 4}, {3, 0, 5, 5}};

// Burst length and intra-correlation by frequency index.
constexpr int32_t kBurst[5] = {200, 200, 200, 25, 25};
// Goes out as SlotValue unless the item replaces it with 50, as the digital items and the level
// items below Max do.
constexpr int32_t kIntra[5] = {100, 200, 100, 15, 15};

constexpr const char* kLevelNames[4] = {" Max (", " Max Diag. (", " MidRange (", " MinRange ("};
// Indexed by the diagnostic value number, so the order must match the blocks that
// GetSonarDiagnosticBlock fills.
constexpr const char* kReportLines[kSonarDiagnosticValues] = {"BLen = ",
                                                              "RcvInt = ",
                                                              "CCor = ",
                                                              "ChartDisc = ",
                                                              "NoiseDisc = ",
                                                              "ChartLine = ",
                                                              "DigLine = ",
                                                              "NoiseCount = ",
                                                              "CurrentNoiseCount = ",
                                                              "NoiseAverage = ",
                                                              "RS = ",
                                                              "SB = ",
                                                              "POS = ",
                                                              "Solutions = ",
                                                              "DigitalLL = ",
                                                              "LastValidDepth = ",
                                                              "Confidence = ",
                                                              "MaxNoiseValue = ",
                                                              "NoiseWindowLength = ",
                                                              "NoisePercent = "};

tString FrequencyName(int32_t frequency) { return tString(PhraseOfChoice1136(frequency)); }

tString Number(int32_t value) { return tString(value, false); }

// Text that does not fit the 48 bytes is cut short by snprintf and still ends in a null.
tString Fixed(double value, int32_t decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", int(decimals), value);
  return tString(text);
}

// The level number is (code - 5) % 4; LevelRef and kLevelNames must keep the same order or the
// title would name another level than the one sent.
int16_t LevelOf(const tSonarTestLevels& levels, int32_t level) {
  switch (level) {
    case 0: return levels.Max;
    case 1: return levels.MaxDiag;
    case 2: return levels.MidRange;
    default: return levels.MinRange;
  }
}

// Same choice as LevelOf, but gives the field itself so that SideKey can change it in place.
int16_t& LevelRef(tSonarTestLevels& levels, int32_t level) {
  switch (level) {
    case 0: return levels.Max;
    case 1: return levels.MaxDiag;
    case 2: return levels.MidRange;
    default: return levels.MinRange;
  }
}

// The second temperature label is shown and refreshed only when this holds.
bool TwoTemperatures() { return GetProductSonarTestKind() == 0 && GetProductTemperatureInputs() > 1; }

// Feature numbers 0 to 4 equal the frequency indexes. A unit with features 0 and 2 gives mask 5.
uint32_t UnitFeatureMask() {
  uint32_t mask = 0;
  for (int32_t bit = 0; bit < 5; ++bit)
    if (HasProductFeature(bit)) mask |= 1u << bit;
  return mask;
}

}  // namespace

// --- Construction -------------------------------------------------------------------

tWndSonarTest::tWndSonarTest(const tWindowCreationRecord& record) : tWindow(record) { Build(); }

// Used by the factory sequence. The page is kept as a plain pointer so that OnExitKey can start
// the next test; InSequence lets UP and DOWN change the item.
tWndSonarTest::tWndSonarTest(tWndTestPage& page)
    : tWindow(&page, kSonarTestId, 0, 0, kSonarTestWidth, kSonarTestHeight, false, true), page_(&page) {
  InSequence = 1;
  Build();
}

void tWndSonarTest::Build() {
  // The base class gets pointers to arrays that live inside this object, so they need no freeing
  // but must not be used after it is gone.
  Controls = ControlSlots;
  ControlCount = kControlCount;
  Navigation = NavigationRows;
  // No control has the focus until ApplyTestItem shows the slider.
  Focus = -1;
  InterestList = kSonarTestEvents;
  InterestCount = 4;
  Focusable = 1;
  ChartWidth = ChartHeight = 0;
}

tWndSonarTest::~tWndSonarTest() {
  Question = tRef<tWindow>();
  ChartView = tResourceID();
  for (tRef<tControl>& control : ControlSlots) control = nullptr;
  // ControlSlots is destroyed before the base destructor runs, so the pointer and count are
  // cleared here to keep the base class from reaching slots that no longer exist.
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndSonarTest::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndSonarTest>::New(record));
}

// Fills the slots in table order. A control that could not be made leaves an empty slot, which is
// why the users of ControlSlots test for null.
void tWndSonarTest::CreateControls() {
  for (int32_t i = 0; i < kControlCount; ++i) {
    const tControlRow& row = kControlRows[i];
    tRef<tControl> made;
    if (row.Slider) {
      tRef<tSlider> slider = tRef<tSlider>::New(PackPoint(row.X, row.Y), PackPoint(row.W, row.H), Graphics,
                                                tString(row.Caption), 0);
      made = tRef<tControl>(slider);
    } else {
      tRef<tLabel> label = tRef<tLabel>::New(PackPoint(row.X, row.Y), PackPoint(row.W, row.H), Graphics);
      if (label) label->SetCaption(tString(row.Caption), false);
      made = tRef<tControl>(label);
    }
    if (made) {
      made->SetFont(kSonarTestFont);
      // The slider and the two notes after it start hidden; the five readouts stay visible until
      // ApplyTestItem hides everything and picks by kind.
      if (i >= kSliderSlot) made->SetVisible(false);
    }
    ControlSlots[i] = made;
  }
  for (int32_t i = 0; i < kControlCount; ++i)
    for (int32_t k = 0; k < 4; ++k) NavigationRows[i][k] = i < 6 ? kSonarTestNavigation[i][k] : int16_t(i);
}

// --- The item table ------------------------------------------------------------------

void tWndSonarTest::BuildItemTable(uint32_t featureMask, tSonarTestItem (&items)[kItemCount]) {
  // Items that cannot run keep their place and only get code kNoItem, so positions stay the same
  // on every unit. With mask 5, item 1 (frequency 1) becomes kNoItem while items 0 and 2 stay.
  for (int32_t i = 0; i < kItemCount; ++i) {
    items[i] = {kTableOrder[i][0], kTableOrder[i][1]};
    if ((featureMask & (1u << items[i].Frequency)) == 0) items[i].Code = kNoItem;
  }
  // Item 25, the digital item of frequency 0, is still there in this case, so the digital test is
  // offered once.
  if ((featureMask & 1u) && (featureMask & 8u)) items[kImagingDigitalItem].Code = kNoItem;
}

int32_t tWndSonarTest::FindRunnable(const tSonarTestItem (&items)[kItemCount], int32_t start, int32_t step) {
  // The double modulo brings a negative start into range: UP from item 0 asks for -1, which
  // becomes 31.
  int32_t index = ((start % kItemCount) + kItemCount) % kItemCount;
  // One round at most: a unit without any sonar frequency has no item.
  for (int32_t tried = 0; tried < kItemCount; ++tried) {
    if (items[index].Code != kNoItem) return index;
    // Adding the count keeps the sum from going negative when step is -1.
    index = (index + step + kItemCount) % kItemCount;
  }
  return -1;
}

// Whatever is outside 0 to 26 counts as no-amplifier, kNoItem included, so callers pass the code
// of an item that FindRunnable returned.
eSonarTestKind tWndSonarTest::KindOf(int32_t code) {
  if (code >= 0 && code <= 4) return kSonarItemBasic;
  if (code >= 5 && code <= 24) return kSonarItemLevel;
  if (code == 25 || code == 26) return kSonarItemDigital;
  return kSonarItemNoAmplifier;
}

// --- Opening and set-up ----------------------------------------------------------------

void tWndSonarTest::OnOpen() {
  CurrentItem = 0;
  CurrentFrequency = 0;
  Channel = 0;
  OffsetMode = 0;
  OffsetValue = 0;
  OffsetStep = 1;
  // The plot starts empty, because OnEvent overwrites only as many cells as the sonar delivers.
  std::memset(Column, 0, sizeof Column);
  Depth = WaterSpeed = Temp1 = Temp2 = Voltage = 0.0f;
  // The table must be built before FindRunnable searches it. The result is -1 when no item can
  // run, and the later methods test CurrentItem for that before indexing Items.
  BuildItemTable(UnitFeatureMask(), Items);
  CurrentItem = FindRunnable(Items, 0, 1);
  CurrentCode = CurrentItem >= 0 ? Items[CurrentItem].Code : kNoItem;
  ChartWidth = kChartWidth;
  ChartHeight = kChartHeight;
  tSonarTestDefault defaults[kSonarTestDefaultCount];
  GetSonarTestDefaults(defaults);
  // For example, a third value of 0x001E0032 gives MidRange 50 and MinRange 30.
  for (int32_t i = 0; i < 5; ++i) {
    // The third value is an int32 that the levels read as two int16 (low first).
    Levels[i] = {defaults[i].First, defaults[i].Second, int16_t(defaults[i].Third & 0xFFFF),
                 int16_t(uint32_t(defaults[i].Third) >> 16)};
  }
  if (CurrentItem < 0) Title = tString("Sonar Test: none");
}

void tWndSonarTest::EnableKeyRepeat() {
  tInterfaceGroupManager manager;
  manager.SetKeyRepeat(ResourceId, kKeyLeftArrow, 1, kKeyRepeatMs);
  manager.SetKeyRepeat(ResourceId, kKeyRightArrow, 1, kKeyRepeatMs);
}

// Null when the slot is empty or holds another kind of control, so each caller checks it.
tSlider* tWndSonarTest::Slider() const { return dynamic_cast<tSlider*>(ControlSlots[kSliderSlot].Get()); }

int16_t tWndSonarTest::SliderValue() const {
  const tSlider* slider = Slider();
  return slider ? slider->GetValue() : 0;
}

// Loads the units that OnEvent converts to, restores the stored duty of the current frequency,
// then sets the sonar up afresh, which also ends offset mode.
void tWndSonarTest::OnOptionsChanged() {
  LoadUnitOptions(Options);
  if (tSlider* slider = Slider()) {
    slider->SetRange(0, kDutyMaximum);
    slider->SetDivisions(1);
    if (CurrentItem >= 0) slider->SetValue(SonarTuningValue(Items[CurrentItem].Frequency));
  }
  ApplyTestItem();
}

// Safe to repeat for the same item: settings are read, changed and written back, and the request
// is built from scratch. The setup number must be read first, since it selects the records that
// the later reads and writes use.
void tWndSonarTest::ApplyTestItem() {
  OffsetMode = 0;
  OffsetValue = 0;
  OffsetStep = 1;
  if (CurrentItem < 0) return;  // nothing this unit can run
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  // Everything is hidden first, so each kind below only has to show its own controls.
  for (tRef<tControl>& control : ControlSlots)
    if (control) control->SetVisible(false);

  tSonarChartSettings chart;
  // Reading before writing keeps the chart fields that are not set here.
  sonar.ReadSetting7(setup, chart);
  chart.ScrollChart = true;
  chart.ChartSpeed = 8;
  chart.UpperLimit = 0.0f;
  // DrawNoiseTest reads this limit back to scale the plot.
  chart.LowerLimit = kLowerLimit;
  chart.AutoRange = false;
  sonar.WriteSetting7(setup, chart, false);

  tSonarGainSettings gain;
  // Entry 0 is the model: its changed copy goes to all four entries, which therefore end up equal.
  sonar.ReadSetting6(0, int16_t(setup), gain);
  gain.AutoSensitivity = false;
  gain.ValueA = 0;
  gain.SurfaceFilterLevel = 0;
  for (int16_t entry = 0; entry < 4; ++entry) {
    sonar.WriteSetting6(entry, int16_t(setup), gain, false);
    sonar.WriteSetting94(entry, int16_t(setup), tSonarPaletteScale{25, 25});
  }
  // Stays at 1 while the page is in use; OnExitKey sets it back to 0.
  sonar.SetServerSettingsByte(1);
  UpdateTransducerCapabilities(26, false);

  // 12 holds unless the product flag lets GetSonarTestLevels supply another figure; the request
  // caps it at 99.
  int32_t dcdc = 12;
  if (GetProductSonarTestFlag()) GetSonarTestLevels(nullptr, nullptr, &dcdc);

  const tSonarTestItem item = Items[CurrentItem];
  CurrentCode = item.Code;
  const int32_t f = item.Frequency;
  const eSonarTestKind kind = KindOf(item.Code);
  tSonarChartChannelRequest request;
  request.SonarRunning = 1;
  request.ChartSlot = Channel;
  request.Channel = f;
  request.BurstLength = kBurst[f];
  request.PingInterval = 100;
  request.ItemCount = int16_t(dcdc > 99 ? 99 : dcdc);
  request.SlotValue = kIntra[f];
  request.SlotValue2 = 0;
  request.SlotValue3 = 20;
  request.PingValueC = 100;
  request.Quiet = 0;
  const tString name = FrequencyName(f);
  bool showSlider = false;
  switch (kind) {
    case kSonarItemBasic:
      // Opened alone, a basic item replaces the table value with 50 and the usual 20 with 72, and
      // always offers the slider. In the sequence the slider needs DutyMode.
      if (!InSequence) {
        request.SlotValue = 50;
        request.SlotValue3 = 72;
        Title = tString("Sonar Test: ") + name;
        showSlider = true;
      } else if (DutyMode) {
        Title = tString("Sonar Tuning: ") + name + tString(" duty=") + Number(SliderValue());
        showSlider = true;
      } else {
        Title = tString("Sonar Tuning: ") + name;
      }
      break;
    case kSonarItemLevel: {
      // Codes 5 to 24 run in groups of four per frequency. Code 14 gives 9 % 4 = 1, the Max Diag.
      // level of frequency 2.
      const int32_t level = (item.Code - 5) % 4;
      // Only the Max level keeps the value from kIntra.
      if (level != 0) request.SlotValue = 50;
      request.PingValueC = LevelOf(Levels[f], level);
      Title = name + tString(kLevelNames[level]) + Number(request.PingValueC) + tString("%)");
      break;
    }
    case kSonarItemDigital:
      request.SlotValue = 50;
      Title = tString("Sonar Test Mode : Digital");
      for (int32_t slot : {0, 4, 3, 1})
        if (ControlSlots[slot]) ControlSlots[slot]->SetVisible(true);
      // The second temperature label joins the other four only on units that have that input.
      if (TwoTemperatures() && ControlSlots[2]) ControlSlots[2]->SetVisible(true);
      break;
    case kSonarItemNoAmplifier:
      // The zero burst length is the one request field that differs from the Max level item of the
      // same frequency.
      request.BurstLength = 0;
      request.PingValueC = Levels[f].Max;
      Title = name + tString(" No PA, Max (") + Number(request.PingValueC) + tString("%): ");
      break;
  }
  CurrentFrequency = f;
  LastRequest = request;
  sonar.SetChartChannel(request);
  if (showSlider) {
    if (tSlider* slider = Slider()) {
      slider->SetVisible(true);
      Focus = kSliderSlot;
      slider->BeginEdit(true);
    }
  }

  const bool digital = kind == kSonarItemDigital;
  if (ControlSlots[kSpeedTempSlot])
    ControlSlots[kSpeedTempSlot]->SetCaption(tString(digital ? "Speed/Temp Enabled" : "Speed/Temp Disabled"),
                                             false);
  // Both calls are made for every item, so moving off a digital item puts the inputs and the flag
  // back to their other state.
  FindProductTemperatureInputs(digital ? 2 : 1);
  SetProductTestFlag(digital ? 1 : 0);
  CreateTestChart(f);
}

void tWndSonarTest::CreateTestChart(int32_t frequency) {
  // Clearing the id first means the previous item's chart cannot stay in use if no new one is
  // delivered.
  ChartView = tResourceID();
  // Frequency indexes 3 and 4 take another chart mode and both flags. The size comes from members
  // that are 0 until OnOpen sets them.
  const bool imaging = frequency == 3 || frequency == 4;
  tPackageSonar().CreateChart(tShortPair{ChartWidth, ChartHeight}, 0, 0, 0, imaging ? 2 : 0, frequency,
                              imaging, imaging, 0, 0, ChartView);
}

// --- Keys ---------------------------------------------------------------------------------

void tWndSonarTest::StepItem(bool pressed, int32_t step) {
  // Acts on release, so one key stroke moves one item.
  if (pressed) return;
  if (InSequence && CurrentItem >= 0) {
    // On a unit with frequency 0 only, DOWN from item 8 lands on 25 and from 27 wraps to 0. If no
    // other item can run, the search comes back to the current one.
    const int32_t next = FindRunnable(Items, CurrentItem + step, step);
    if (next >= 0) CurrentItem = next;
  }
  // Opened alone, the item stays but is still applied again.
  ApplyTestItem();
  RequestRedraw();
}

// The modes are tried in a fixed order: duty, offset, level tuning, and last the plain flutter. An
// earlier mode hides the later ones.
void tWndSonarTest::SideKey(bool pressed, int32_t direction) {
  if (DutyMode) {
    // The base class gets both press and release here, unlike the offset and level branches, which
    // act on release only.
    direction < 0 ? tWindow::OnLeftKey(pressed) : tWindow::OnRightKey(pressed);
    return;
  }
  if (OffsetMode) {
    if (pressed) return;
    // Moves by 20 with a floor of 0: from 20, LEFT gives 0 and a second LEFT stays there.
    OffsetValue += direction * kPercentStep;
    if (OffsetValue < 0) OffsetValue = 0;
    return;
  }
  if (TuningReport && CurrentItem >= 0 && KindOf(Items[CurrentItem].Code) == kSonarItemLevel) {
    if (pressed) return;
    const tSonarTestItem item = Items[CurrentItem];
    // A reference into Levels, so the new level is still used when the item is visited again,
    // until OnOpen reloads the defaults.
    int16_t& level = LevelRef(Levels[item.Frequency], (item.Code - 5) % 4);
    level = int16_t(level + direction);
    ApplyTestItem();
    RequestRedraw();
    return;
  }
  if (pressed) FlutterKey();
}

bool tWndSonarTest::OnEnterKey(bool pressed) {
  // Codes 0 to 2 are the basic items of frequencies 0 to 2. The key counts as handled whether or
  // not it did anything.
  if (!pressed && CurrentItem >= 0 && CurrentCode >= 0 && CurrentCode <= 2) {
    if (TuningReport)
      RequestCalibration();
    else
      OffsetMode = OffsetMode ? 0 : 1;
  }
  return true;
}

void tWndSonarTest::RequestCalibration() {
  // The page's own question: its answer comes back through OnDialogResult.
  const tString buttons[kPopupButtonSlots] = {tString("Calibrate"), tString("Reset"), tString(), tString()};
  const tString helps[kPopupButtonSlots];
  Question = NewChildWindow<tWndPopupBox>(
      this, tString("Calibrate Sonar"),
      tString("Do you wish to Calibrate the sonar offset or reset the offset?"), kQuestionBox, 0, true,
      int16_t(kAnswerCalibrate), buttons, false, false, helps);
}

// The request goes to the frequency that ApplyTestItem set last.
void tWndSonarTest::OnDialogResult(int32_t result) {
  if (result == kAnswerCalibrate)
    TestsData().RequestSonarCalibration(CurrentFrequency, kCalibrationValues[0], kCalibrationValues[1]);
  else if (result == kAnswerReset)
    TestsData().RequestSonarOffsetReset(CurrentFrequency, kOffsetResetValue);
}

void tWndSonarTest::OnExitKey(bool pressed) {
  if (pressed) return;
  tPackageSonar sonar;
  sonar.SetServerSettingsByte(0);
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChartSettings chart;
  sonar.ReadSetting7(setup, chart);
  chart.ScrollChart = false;
  sonar.WriteSetting7(setup, chart, false);
  // page_ is null when the window was made from a creation record; then the page just closes.
  if (InSequence && page_) page_->RunNextTest();
  Close();
}

void tWndSonarTest::OnMenuKey(bool pressed) {
  if (pressed) return;
  // The mode also decides whether LEFT and RIGHT reach the base class, and ApplyTestItem must
  // follow to renew the title and the slider.
  DutyMode = DutyMode ? 0 : 1;
  ApplyTestItem();
  RequestRedraw();
}

void tWndSonarTest::OnControlChanged(int32_t index) {
  // In the sequence, slider changes count only in duty mode.
  if (InSequence && !DutyMode) return;
  if (index < 0 || index >= kControlCount || CurrentItem < 0) return;
  // Labels fail this cast, so only the slider's slot goes on to store a value.
  const tSlider* slider = dynamic_cast<const tSlider*>(ControlSlots[index].Get());
  if (!slider) return;
  // Stored per frequency; OnOptionsChanged reads it back into the slider.
  SetSonarTuningValue(Items[CurrentItem].Frequency, slider->GetValue());
  Title = tString("Sonar Tuning: ") + FrequencyName(CurrentFrequency) + tString(" duty=") +
          Number(slider->GetValue());
}

void tWndSonarTest::OnZoomInKey(bool pressed) {
  if (pressed) return;
  if (OffsetMode) {
    // The step never goes below 1.
    if (OffsetStep > 1) --OffsetStep;
    return;
  }
  if (GetProductSonarTestKind() != 0) return;
  // The windows are 99 and 10 with 4 to either side, ends excluded. The second one counts only on
  // units with more than one input.
  bool accepted = Temp1 > 95.0f && Temp1 < 103.0f;
  if (GetProductTemperatureInputs() > 1) accepted = accepted && Temp2 > 6.0f && Temp2 < 14.0f;
  if (accepted)
    FlutterGiven = 0;
  else
    FlutterKeyOnce();
}

// --- Readouts --------------------------------------------------------------------------------

void tWndSonarTest::OnEvent(int32_t event) {
  (void)event;
  tString depthText, speedText, temp1Text, temp2Text, voltageText;
  // The values are fetched before the generator's lock is taken; only the conversions and the
  // column copy run under it.
  const tDataValue depth = GetDataValue(tDeviceDataIdent(33, 0, true), false);
  const tDataValue speed = GetDataValue(tDeviceDataIdent(30, 1, true), false);
  const tDataValue temp1 = GetDataValue(tDeviceDataIdent(31, 0, true), false);
  const tDataValue temp2 = GetDataValue(tDeviceDataIdent(31, 16, true), false);
  const bool blink = EventGenerator().BlinkPhase();
  const int32_t depthUnit = Options.S[kDepthSelector], speedUnit = Options.S[kSpeedSelector],
                tempUnit = Options.S[kTemperatureSelector];
  const tCharRef degree = GetPhrase(1142, CurrentLanguageIndex());
  // An invalid reading gets text only in the blink phase, so its caption flashes. In the other
  // phase the number from before stays and the text is empty. Unit 0 is Fahrenheit, 2 Kelvin, and
  // others leave Celsius as it is.
  auto temperature = [&](const tDataValue& value, float& out, tString& text) {
    if (!blink && !value.IsValid()) return;
    double t = value.Value;
    if (tempUnit == 0) t = CelsiusToFahrenheit(t);
    if (tempUnit == 2) t = CelsiusToKelvin(t);
    out = float(t);
    text = Fixed(out, 1) + tString(degree);
  };
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope hold(generator.Lock);
    if (blink || depth.IsValid()) {
      // The factor is units per foot, so the depth is taken as feet and stored in the selected
      // unit.
      const float factor = float(DepthUnitsPerFoot(depthUnit));
      Depth = float(float(depth.Value) * factor) * 1.0f;
      depthText = FormatDoubleClamped(Depth, 5, 1);
    }
    WaterSpeed = float(speed.Value * UnitsPerKnot(speedUnit));
    speedText = FormatDoubleClamped(WaterSpeed, 5, 1);
    temperature(temp1, Temp1, temp1Text);
    temperature(temp2, Temp2, temp2Text);
    {
      // A short column leaves the cells past its end as they were.
      const tRangeCellColumn& latest = generator.SonarData.Columns[Channel];
      // The count is held to both the source's length and the size of Column, so the copy stays
      // inside both buffers.
      int32_t count = latest.CellCount;
      if (count > latest.Cells.Length) count = latest.Cells.Length;
      if (count > kColumnCells) count = kColumnCells;
      if (count > 0 && latest.Cells.Data) std::memcpy(Column, latest.Cells.Data, size_t(count));
    }
  }
  int32_t supply = 0;
  uint8_t flag = 0;
  TestsData().GetStatusPair(supply, flag);
  // The supply comes in hundredths: 1350 becomes 13.5.
  Voltage = float(supply / 100.0);
  voltageText = Fixed(Voltage, 2);

  auto caption = [&](int32_t slot, const char* prefix, const tString& text) {
    if (ControlSlots[slot]) ControlSlots[slot]->SetCaption(tString(prefix) + text, false);
  };
  // With an empty text only the name is left in the caption.
  caption(0, "Digital Depth ", depthText);
  caption(1, "Temp 1 ", temp1Text);
  if (TwoTemperatures() && ControlSlots[2] && ControlSlots[2]->IsVisible()) caption(2, "Temp 2 ", temp2Text);
  caption(4, "Voltage ", voltageText);
  if (ControlSlots[3] && ControlSlots[3]->IsVisible()) caption(3, "Water Speed ", speedText);
}

// --- Drawing -------------------------------------------------------------------------------------

int32_t tWndSonarTest::PlotCell(int32_t x, float lower, int32_t chartWidth) {
  // A chart width of 0 or less also gives -1, which avoids dividing by zero.
  if (!std::isfinite(lower) || lower <= 0.0f || chartWidth <= 0) return -1;
  // The column spans the whole lower limit while the plot shows its first 60 ft, hence 60 / lower.
  // With a limit of 122.293 and width 796, x = 400 is half way across: 0.5 x 0.4906 x 1920, about
  // cell 471.
  const double cell = double(x - 2) * (60.0 / double(lower)) * double(kColumnCells) / double(chartWidth);
  int32_t index = RoundFloatToInt(float(cell));
  if (index < 0) index = 0;
  if (index >= kColumnCells) index = kColumnCells - 1;
  return index;
}

const char* tWndSonarTest::NoiseTestText(int32_t state) {
  // Any state other than 0 and -1 reads as passed.
  if (state == 0) return "Failed";
  if (state == -1) return "Testing";
  return "Passed";
}

void tWndSonarTest::DrawNoiseTest() {
  tPackageGraphics& g = *Graphics;
  g.SetColour(kSlotDraw, 1);
  g.SetColour(kSlotText, 7);
  for (int32_t x = 0; x <= 780; x += 20) g.DrawLine(x, 23, x, 477, 0, true);
  for (int32_t y = 23; y <= 463; y += 20) g.DrawLine(2, y, 797, y, 0, true);
  // One foot is about 13.27 pixels, so labels 132 pixels apart come to 9.95 ft and print as 0, 10,
  // 20 up to 60.
  const float pixelsPerFoot = 796.0f / 60.0f;
  for (int32_t x = 2; x <= 794; x += 132)
    g.DrawText(x, 23, Fixed(float(x - 2) / pixelsPerFoot, 0), kTextOutline, 0, 0);

  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChartSettings chart;
  sonar.ReadSetting7(setup, chart);
  g.SetColour(kSlotDraw, 2);
  // With a chart height of 455 this is 477, the lower end of the vertical grid lines.
  const int32_t base = ChartHeight + 22;
  for (int32_t x = 2; x <= 797; ++x) {
    const int32_t cell = PlotCell(x, chart.LowerLimit, ChartWidth);
    // The -1 depends on the limit and the width, not on x, so no later column could succeed
    // either.
    if (cell < 0) break;
    int32_t a = Column[cell];
    // Only columns right of 50 with an amplitude above 5 enter the average. They are added on each
    // draw, so redraws move the figure even without new data.
    if (x > 50 && a > 5) EchoAverage.Add(a);
    // Amplitudes are doubled and capped: 100 becomes 200 and a bar of 455 x 200 / 256 = 355
    // pixels, while 128 and above reach the tallest bar of 453.
    int32_t bar = 2 * a;
    if (bar > 255) bar = 255;
    const int32_t h = ChartHeight * bar / 256;
    g.DrawLine(x, base - h, x, base, 0, true);
  }
  const tSonarNoiseFigures noise = GetSonarNoiseFigures(Channel);
  g.DrawText(200, 120, tString("Echo: ") + Number(EchoAverage.GetAverage()), kTextOutline, 0, 0);
  g.DrawText(200, 140, tString("Noise: ") + Fixed(noise.Average, 2), kTextOutline, 0, 0);
  g.DrawText(200, 160, tString("Max Noise: ") + Number(int32_t(noise.MaxNoise)), kTextOutline, 0, 0);
  g.DrawText(200, 180, tString("Noise Test: ") + tString(NoiseTestText(noise.TestState)), kTextOutline, 0, 0);
}

void tWndSonarTest::DrawTuningReport() {
  tPackageGraphics& g = *Graphics;
  g.SelectFont(14);
  float blocks[kSonarDiagnosticChannels][kSonarDiagnosticValues];
  // All channels are fetched before drawing because each text line runs across them.
  for (int32_t c = 0; c < kSonarDiagnosticChannels; ++c) GetSonarDiagnosticBlock(c, blocks[c]);
  for (int32_t line = 0; line < kSonarDiagnosticValues; ++line) {
    tString text(kReportLines[line]);
    const bool fraction = IsSonarDiagnosticFraction(line);
    for (int32_t c = 0; c < kSonarDiagnosticChannels; ++c)
      text = text + tString(", ") +
             (fraction ? Fixed(blocks[c][line], 2) : Number(RoundFloatToInt(blocks[c][line])));
    g.DrawText(10, 80 + 15 * line, text, kTextOutline, 0, 0);
  }
}

// Judges the values that OnEvent stored last, in the units selected there, and reads nothing new
// from the device.
tString tWndSonarTest::EvaluateDigitalTest() {
  const bool voltageOk = Voltage > 12.85f && Voltage < 14.15f;
  const bool depthOk = Depth >= 49.0f && Depth <= 51.0f;
  const bool speedOk = WaterSpeed > 59.0f && WaterSpeed < 61.0f;
  const bool kindZero = GetProductSonarTestKind() == 0;
  const bool second = GetProductTemperatureInputs() > 1;
  // The second reading starts as good, so units that do not test it cannot fail on it.
  bool t1Ok, t2Ok = true;
  if (kindZero) {
    // Both ends are excluded, so the tolerance must be above 0 for a reading to pass.
    t1Ok = Temp1 > 99.0f - Temp1Tolerance && Temp1 < 99.0f + Temp1Tolerance;
    if (GetProductTemperatureInputs() >= 2)
      t2Ok = Temp2 > 10.0f - Temp2Tolerance && Temp2 < 10.0f + Temp2Tolerance;
  } else {
    t1Ok = Temp1 > 50.0f && Temp1 < 100.0f;
  }
  if (voltageOk && depthOk && speedOk && t1Ok && t2Ok) {
    SendTraceText("Digital Test Passed");
    return tString();
  }
  // One fault is named even if several values are out, in the order voltage, depth, speed,
  // temperatures. The first temperature alone is what remains when no other case fits.
  const char* line = "Temp 1 out of spec";
  if (!voltageOk)
    line = "Voltage out of spec";
  else if (!depthOk)
    line = "Depth out of spec";
  else if (!speedOk)
    line = "Speed out of spec";
  else if (!t1Ok && !t2Ok && second)
    line = "Temp 1 & 2 out of spec";
  else if (!t2Ok && second)
    line = "Temp 2 out of spec";
  // Prints whole tenths without a decimal point: 13.5 shows as 135.
  auto tenths = [](float v) { return Number(RoundFloatToInt(10.0f * v)); };
  tString text = tString(line) + tString("\n") + tenths(Depth) + tString(" Depth\n") + tenths(WaterSpeed) +
                 tString(" Speed\n") + tenths(Voltage) + tString(" Voltage\n");
  if (second && kindZero)
    text = text + tenths(Temp1) + tString(" Temp1\n") + tenths(Temp2) + tString(" Temp2");
  else
    text = text + tenths(Temp1) + tString(" Temp");
  return text;
}

void tWndSonarTest::Draw() {
  if (!Graphics) return;
  DrawFrame(true, 1, -1, 0, false, 0, 0, 0);
  if (CurrentItem >= 0) {
    CurrentCode = Items[CurrentItem].Code;
    switch (KindOf(CurrentCode)) {
      case kSonarItemBasic: DrawNoiseTest(); break;
      case kSonarItemLevel:
      case kSonarItemNoAmplifier: {
        // The chart layer is drawn into the same target as the window, so it needs target
        // coordinates: the window's own position plus the 2 and 23 pixel margins that the plot
        // also uses.
        tResourceID target;
        Graphics->GetTarget(target);
        tPackageSonar().DrawChartLayer(target, tShortPair{int16_t(X + 2), int16_t(Y + 23)},
                                       tShortPair{ChartWidth, ChartHeight}, 0, ChartView, 0, 0.0f, 0.0f);
        break;
      }
      case kSonarItemDigital:
        if (TempCalibrated && GetProductSonarTestKind() == 0)
          Graphics->DrawText(10, 450, tString("Analog Temp Calibrated"), 0, 0, 0);
        break;
    }
    if (TuningReport && KindOf(CurrentCode) != kSonarItemDigital) DrawTuningReport();
    // Waits a second after EvaluationStart and clears the flag first, so the evaluation runs once
    // per request.
    if (EvaluationPending && GetMilliseconds() - EvaluationStart >= 1000) {
      EvaluationPending = 0;
      const tString failure = EvaluateDigitalTest();
      (void)failure;
    }
  }
  // Drawn last so that the labels and slider lie over the plot or chart.
  DrawControls(true, 0);
}

// --- Registration ---------------------------------------------------------------------------------

void RegisterSonarTestStep() {
  // Only stores the builder. The window is made when the page calls it, through the constructor
  // that takes the page and so sets InSequence.
  SetFactoryTestBuilder(
      kStepSonarTest, [](tWndTestPage& page) { return tRef<tWindow>(NewChildWindow<tWndSonarTest>(page)); });
}
