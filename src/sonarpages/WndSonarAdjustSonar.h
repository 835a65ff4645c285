#pragma once
// tWndSonarAdjustSonar {1, 1007} (the conventional channels) and {1, 1008}
// (the down-looking imaging channel): sliders for the sensitivity, the
// palette contrast, the surface clutter filter, the noise filter, the scroll
// speed and the colour line, over the sonar page. Every change reaches the
// sonar at once, so the picture answers while the user adjusts; closing
// commits the records to the flash image.
//
// Thread ownership: runs on the group manager's task under the window lock.
// The sensitivity table's words are read and written through the sonar
// package's locked accessor, never in place.

#include <cstdint>

#include "kernel/String.h"
#include "sonar/SonarRecords.h"
#include "windows/KeyPresses.h"
#include "windows/Window.h"

class tSlider;

inline constexpr tInt32Pair kSonarAdjustWindow{kGroupDialogs, 1007};
inline constexpr tInt32Pair kSonarAdjustImagingWindow{kGroupDialogs, 1008};

// The value text of the sensitivity offset in automatic mode: "+5%", "-5%",
// " 0%".
tString SonarOffsetText(int32_t offset);
// The scroll-speed slider's step (0..4) as record 7's float (-1..1) and
// back.
float SonarSpeedOfStep(int32_t step);
int16_t SonarStepOfSpeed(float speed);

class tWndSonarAdjustSonar : public tWindow {
public:
  enum eControl : int16_t {
    kSensitivity = 0,
    kSurfaceFilter = 1,
    kNoiseFilter = 2,
    kScrollSpeed = 3,
    kContrast = 4,
    kColourLine = 5,
    kImagingContrast = 6,
    kSliderCount = 7,
    kFirstFrame = 7,
    kSecondFrame = 8,
    kControlCount = 9,
  };
  // The sonar's event after a new sensitivity.
  static constexpr int32_t kNewSensitivityEvent = 7;
  // The current place in the order table: one for all the windows, so the
  // next window opens where the last one was left.
  static int16_t Position;

  explicit tWndSonarAdjustSonar(const tWindowCreationRecord& record);
  ~tWndSonarAdjustSonar() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  int32_t HandleCommand(int32_t command, int32_t a, int32_t b) override;
  void OnControlChanged(int32_t index) override;
  void Close() override;
  void OnDialogResult(int32_t result) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  tSlider* Slider(int32_t index) const;
  // The chart-state word of the sensitivity table; k = view kind x 2 +
  // page kind.
  int32_t TableIndex() const { return ViewKind * 2 + PageKind; }

  const int32_t* Order = nullptr;
  int16_t OfferedCount = 0;
  int16_t ShownCount = 0;
  tSonarPaletteScale Contrast;
  int16_t LastSensitivity = 0;
  bool AutoSensitivity = false;
  bool SecondFlag = false;
  int16_t Sensitivity = 0;
  int16_t AutoOffset = 0;
  int16_t ImagingOffset = 0;
  bool ChannelQuestion = false;
  uint32_t OpenTime = 0;
  bool Initialised = false;
  bool ImagingWindow = false;
  bool ExtraControls = false;
  int32_t PageKind = 0;
  int32_t ViewKind = -1;
  int32_t Setup = 0;
  tSonarChannelBlock ViewBlock;
  bool ApplyPending = false;
  uint32_t ChangeTime = 0;
  bool HelpShown = true;

private:
  void LoadAdjustValues();
  void RefreshSensitivityControl();
  void ApplyPendingSensitivity();
  void ApplyPendingIfOld();
  void ClearAdjustHelpTexts();
  void LayoutAdjustControls();
  void StepControl(bool pressed, int32_t step);
  void MoveInOrder(bool pressed, int32_t step);
  void ReadTableOffsets();
  void UpdateValueText(int32_t index);
  void StoreRowSetting(int32_t index);
  int16_t TableWord(int32_t index) const;
  void SetTableWord(int32_t index, int32_t value) const;
  tString Phrase(int32_t id) const;

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
  tKeyPresses presses_;
};
