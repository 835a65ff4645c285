#pragma once
// The configuration page of a GPS receiver, one on the bus (65293
// commands) or the unit's own: beside the instance and serial rows, the
// receiver flag, two receiver settings (the second the update rate), and,
// for the receivers with a compass part, its offset (parameter 28, which
// the page asks for until it answers), two further values it polls and the
// button that opens the one-point calibration. Threads: as every
// configuration page (WndDeviceConfig.h).

#include "n2k/pages/WndDeviceConfig.h"

class tGpsCommonProxy;
class tDropDownBox;
class tCheckBox;

class tWndDeviceConfigGPSMFD : public tWndDeviceConfigBaseMFD {
public:
  enum eControl : int16_t {
    kReceiverFlag = 5,
    kSettingB4 = 6,
    kUpdateRate = 7,
    kOffsetEdit = 8,
    kCalibrateButton = 9,
    kPercentText = 10,
    kAngleText = 11,
    kFirstCaption = 12,
    kControlCount = 18,
  };
  static constexpr int32_t kAnswerTimeoutMs = 2000;
  static constexpr int32_t kOffsetTimeoutMs = 1000;
  static constexpr int16_t kMostOffsetRetries = 6;

  tWndDeviceConfigGPSMFD(tWindow* parent, const tVekt2kName& name, uint16_t productCode);
  ~tWndDeviceConfigGPSMFD() override;

  void OnControlChanged(int32_t index) override;
  void OnControlSelected(int32_t index) override;
  void OnEditEnter(int32_t index) override;
  void CreateControls() override;
  void Draw() override;
  void ApplyInstance(int32_t instance) override;
  void ApplySerialNumber(int32_t) override {}
  void SubscribeSignals() override;
  void OnWaitTimeout(int32_t id) override;
  void OnSignal(int32_t id, const tDeviceName* sender, const void* data, size_t size) override;

  // Parameter 28 (0.0001 rad) in whole degrees, halves away from zero.
  static int32_t OffsetDegrees(int16_t value);
  static bool IsExtendedProduct(uint16_t productCode);
  tRef<tWindow> OpenCalibration();

  tCheckBox* FlagBox() const;
  tDropDownBox* List(int16_t index) const;
  const tString& Parameter32Text() const { return parameter32Text_; }

  uint16_t ProductCode = 0;
  tGpsCommonProxy* Proxy = nullptr;
  tVekt2kDeviceEntry Device;
  uint8_t HasDevice = 0;
  uint8_t Extended = 0;
  uint8_t FirstSettingsAnswer = 0;
  uint8_t FirstOffsetAnswer = 0;
  uint8_t SettingsAskedAgain = 0;
  int16_t RequestRetries = 0;
  int16_t Offset = 0;
  float PercentValue = 0;
  float AngleValue = 0;

private:
  void OnSettings(const uint8_t* record, size_t size);
  void OnOffset(const uint8_t* value, size_t size);
  void ShowPercent(const uint8_t* value, size_t size);
  void ShowAngle(const uint8_t* value, size_t size);
  void ShowParameter32(const uint8_t* value, size_t size);
  void AskSettings();

  tString parameter32Text_;
};
