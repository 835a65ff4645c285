#pragma once
// tWndPower {1, 58}: what a short POWER press brings up. It sets the
// backlight, switches the night colours, and offers standby and power off.
// Each change is saved and applied at once; closing commits the display
// settings (settings object 1). POWER pressed again steps the backlight
// down: 10 to 6, 3, 0 and back to 10. EXIT closes it, also from the
// backlight slider; ZOOM IN hides the dialog and closes it three frames
// later.
//
// Thread ownership: runs on the group manager's task under the window lock.
// The theme last applied is shared by every power dialog of the run; only
// that task touches it.

#include <cstdint>

#include "graphics/GraphicsState.h"
#include "settings/SettingsDialogs.h"

class tCheckBox;
class tSlider;

inline constexpr tInt32Pair kPowerWindow{kGroupDialogs, 58};

class tWndPower : public tSettingsDialog {
public:
  enum eControl : int16_t {
    kBacklightSlider = 0,
    kNightBox = 1,
    kStandbyButton = 2,
    kPowerOffButton = 3,
    kCloseButton = 4,
    kControlCount = 5,
  };
  static constexpr int32_t kNightTheme = 2;
  static constexpr int32_t kDayTheme = 0;
  // Frames the dialog stays hidden before ZOOM IN's close.
  static constexpr int32_t kHiddenFrames = 3;

  explicit tWndPower(const tWindowCreationRecord& record);
  ~tWndPower() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  // The backlight level a POWER press steps to.
  static int16_t NextBacklightStep(int16_t level);
  // The run's last applied theme (-1 until a dialog applies one); tests
  // start a run again with Reset.
  static int32_t LastAppliedTheme();
  static void ResetLastAppliedThemeForTest();

  void OnControlChanged(int32_t index) override;
  void Close() override;
  void OnExitKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void OnPowerKey(bool pressed) override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void Draw() override;

  tSlider* Slider() const;
  tCheckBox* NightBox() const;

  // The window's copy of the display settings.
  tDisplaySettings Display;
  uint8_t PowerKeyDown = 0;
  uint8_t ClosePending = 0;
  int32_t CloseDrawCount = 0;

private:
  void RefreshHelpTexts();
  void ShowBacklight();
  void SaveAndApply();
  void ApplyThemeChange();

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
