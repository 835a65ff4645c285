#pragma once
// The one-point calibration page of a sensor: the instructions, the live
// value being calibrated, and a button that starts and stops the
// calibration on the device (network events 0 and 1); the device reports
// the end with its own event (signal 6), and the page shows whether it
// succeeded. Closing the page while calibrating stops the device first.
// Threads: as every configuration page (WndDeviceConfig.h).

#include "n2k/pages/WndDeviceConfig.h"

class tVekt2kDeviceProxy;

class tWndDeviceCalibPoint1MFD : public tWndDeviceConfigBaseMFD {
public:
  enum eControl : int16_t {
    kInstructions = 5,
    kValueText = 6,
    kCalibratingText = 7,
    kStartStopButton = 8,
    kControlCount = 9,
  };
  static constexpr int32_t kAnswerTimeoutMs = 2000;

  tWndDeviceCalibPoint1MFD(tWindow* parent, const tVekt2kName& name);
  ~tWndDeviceCalibPoint1MFD() override;

  void CreateControls() override;
  void Draw() override;
  void OnControlSelected(int32_t index) override;
  void Close() override;
  void ApplyInstance(int32_t instance) override;
  void ApplySerialNumber(int32_t) override {}
  void SubscribeSignals() override;
  void OnWaitTimeout(int32_t id) override;
  void OnSignal(int32_t id, const tDeviceName* sender, const void* data, size_t size) override;

  // The value line: phrase 1219 with "[value]" replaced by the value with
  // one decimal, or by "--" when that reads 0.0 or -0.0.
  static tString ValueText(float value, int32_t language);
  static tString ValueTextOf(tString phrase, float value);
  void StartOrStop();

  float Value = 0;
  tVekt2kDeviceEntry Device;
  uint8_t HasDevice = 0;
  tVekt2kDeviceProxy* Proxy = nullptr;
  uint8_t Calibrating = 0;
  int16_t OwnLabelX = 0;
  int16_t OwnLabelY = 0;
};
