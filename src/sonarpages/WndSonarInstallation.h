#pragma once
// tWndSonarInstallation {1, 1009}: the depth offset, water-speed
// calibration and water-temperature offset on sliders in the user's units,
// live water speed and temperature beside them, the water-log reset and the
// transducer picker. Slider changes are stored at once; OK keeps them,
// Cancel and any other close put back what was stored at opening.
//
// Thread ownership: runs on the group manager's task under the window lock;
// the live readings are taken under the event generator's lock.

#include <cstdint>

#include "events/SettingsRecords.h"
#include "kernel/UnitOptions.h"
#include "windows/Window.h"

class tSlider;

inline constexpr tInt32Pair kSonarInstallationWindow{kGroupDialogs, 1009};

class tWndSonarInstallation : public tWindow {
public:
  enum eControl : int16_t {
    kDepthSlider = 0,
    kSpeedSlider = 1,
    kSpeedReading = 2,
    kTemperatureSlider = 3,
    kTemperatureReading = 4,
    kResetLogButton = 5,
    kOkButton = 6,
    kCancelButton = 7,
    kSpeedFrame = 8,
    kTemperatureFrame = 9,
    kSpeedLabel = 10,
    kTemperatureLabel = 11,
    kTransducerButton = 12,
    kControlCount = 13
  };
  enum eClosing : int32_t { kStillOpen = 13, kClosedByOk = 6, kClosedByCancel = 7 };

  explicit tWndSonarInstallation(const tWindowCreationRecord& record);
  ~tWndSonarInstallation() override;
  static tRef<tWindow> Create(const tWindowCreationRecord& record, const tDeviceDataIdent& dataSource);

  void OnControlChanged(int32_t index) override;
  void Close() override;
  void OnDialogResult(int32_t result) override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;

  void RestoreSettings();
  void RefreshReadings();

  tSlider* Slider(int16_t index) const;
  tString TextOf(int16_t index) const;

  tSonarInstallationSettings AtOpening;
  tSonarInstallationSettings Working;
  int32_t TransducerNow = 0;
  int32_t TransducerAtOpening = 0;
  tUnitOptions Units;
  int32_t Closing = kStillOpen;

private:
  bool Metres() const { return Units.S[kDepthSelector] == kDepthSelectorMetres; }
  int32_t TemperatureUnit() const {
    return Units.S[kTemperatureSelector] >= 0 && Units.S[kTemperatureSelector] < 3
               ? Units.S[kTemperatureSelector]
               : 0;
  }
  tString TransducerCaption() const;

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4] = {};
};
