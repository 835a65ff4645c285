#pragma once
// tWndSonarTest {1, 1005}: the factory's sonar page. It steps the sonar
// through 32 test items (a frequency and a transmit set-up each) and shows
// what comes back: the amplitude plot of the latest column with the echo
// and noise figures (basic items), the sonar chart (level and no-amplifier
// items) or the digital readouts. Opened alone (TUNINGTEST) it keeps its
// item and offers the duty slider; in the factory sequence UP and DOWN walk
// the items and MENU switches duty adjustment.
//
// Thread ownership: keys, OnEvent and Draw run on the group manager's task
// under the window lock; OnEvent copies the values under the event
// generator's lock and sets the captions after it.

#include <cstdint>

#include "kernel/Maths.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "sonar/PackageSonar.h"
#include "windows/Window.h"

class tWndTestPage;

inline constexpr tInt32Pair kSonarTestId{1, 1005};

struct tSonarTestItem {
  int32_t Frequency;
  int32_t Code;
};

struct tSonarTestLevels {
  int16_t Max, MaxDiag, MidRange, MinRange;
};

enum eSonarTestKind { kSonarItemBasic, kSonarItemLevel, kSonarItemDigital, kSonarItemNoAmplifier };

class tWndSonarTest : public tWindow {
public:
  static constexpr int32_t kItemCount = 32;
  static constexpr int32_t kNoItem = 100;
  static constexpr int32_t kColumnCells = 1920;
  static constexpr int32_t kControlCount = 8;

  explicit tWndSonarTest(const tWindowCreationRecord& record);
  explicit tWndSonarTest(tWndTestPage& page);
  ~tWndSonarTest() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnControlChanged(int32_t index) override;
  void OnUpKey(bool pressed) override { StepItem(pressed, -1); }
  void OnDownKey(bool pressed) override { StepItem(pressed, 1); }
  void OnLeftKey(bool pressed) override { SideKey(pressed, -1); }
  void OnRightKey(bool pressed) override { SideKey(pressed, 1); }
  bool OnEnterKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void OnPagesKey(bool pressed) override { OnExitKey(pressed); }
  void OnMenuKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void OnZoomOutKey(bool) override {}
  void OnOptionsChanged() override;
  void EnableKeyRepeat() override;
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  // The built-in table with code 100 for every item the feature mask (bit n:
  // frequency index n) cannot run, and for the 455 kHz digital item when
  // both 200 and 455 kHz are there.
  static void BuildItemTable(uint32_t featureMask, tSonarTestItem (&items)[kItemCount]);
  // The first runnable item from start on in direction step (wrapping); -1
  // when none is, after one round.
  static int32_t FindRunnable(const tSonarTestItem (&items)[kItemCount], int32_t start, int32_t step);
  static eSonarTestKind KindOf(int32_t code);
  // The cell of column x of the plot for lower limit L and the chart width,
  // held inside the column; -1 when L is not a finite positive number.
  static int32_t PlotCell(int32_t x, float lower, int32_t chartWidth);
  static const char* NoiseTestText(int32_t state);

  // Step C: sets the sonar up for the current item.
  void ApplyTestItem();
  void CreateTestChart(int32_t frequency);
  void DrawNoiseTest();
  // The digital test evaluation (behind EvaluationPending): empty when all
  // values are in their windows, else the error text.
  tString EvaluateDigitalTest();
  // ENTER on a basic 200, 50 or 83 kHz item with the tuning report on: the
  // "Calibrate Sonar" question, whose answer is recorded in the tests data.
  void RequestCalibration();

  tRef<tControl> ControlSlots[kControlCount];
  int16_t NavigationRows[kControlCount][4] = {};
  int32_t CurrentFrequency = 0;
  int32_t Channel = 0;
  tSonarTestItem Items[kItemCount] = {};
  int32_t CurrentCode = 0;
  int32_t CurrentItem = 0;
  tUnitOptions Options;
  uint8_t Column[kColumnCells] = {};
  tResourceID ChartView;
  int16_t ChartWidth = 0, ChartHeight = 0;
  uint8_t InSequence = 0;
  tMovingAverage EchoAverage{250, 100.0f};
  tSonarTestLevels Levels[5] = {};
  float Depth = 0.0f, WaterSpeed = 0.0f, Temp1 = 0.0f, Temp2 = 0.0f, Voltage = 0.0f;
  uint8_t DutyMode = 0;
  uint8_t OffsetMode = 0;
  int32_t OffsetValue = 0;
  int32_t OffsetStep = 1;
  // Pieces no path switches on: the digital evaluation, the tuning report
  // (with its level keys and the calibration question) and the calibrated
  // note.
  uint8_t EvaluationPending = 0;
  uint32_t EvaluationStart = 0;
  uint8_t TuningReport = 0;
  uint8_t TempCalibrated = 0;
  float Temp1Tolerance = 0.0f, Temp2Tolerance = 0.0f;
  // The calibration question last asked.
  tRef<tWindow> Question;
  // The ping configuration last handed to the sonar.
  tSonarChartChannelRequest LastRequest;

  void OnDialogResult(int32_t result) override;

private:
  void Build();
  void StepItem(bool pressed, int32_t step);
  void SideKey(bool pressed, int32_t direction);
  void DrawTuningReport();
  int16_t SliderValue() const;
  class tSlider* Slider() const;

  tWndTestPage* page_ = nullptr;
};

// Installs the sonar page as the sonar step of the factory sequence.
void RegisterSonarTestStep();
