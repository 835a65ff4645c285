#pragma once
// tWndSerialTest {1, 15}: the factory serial port test. One line per fitted
// port (a COM port mapped to a host device), tested by the serial server's
// loop-back on MENU, UP or DOWN, and on units without sonar the supply
// voltage, with an "Error" box at opening when it is out of specification.

#include "diagnostics/FactoryStepWindow.h"
#include "windows/Label.h"

inline constexpr tInt32Pair kSerialTestId{1, 15};

class tWndSerialTest : public tFactoryStepWindow {
public:
  static constexpr int32_t kPorts = 3;
  static constexpr int32_t kVoltageLabel = 3;
  static constexpr int32_t kLabels = 5;

  explicit tWndSerialTest(tWndTestPage& page);
  ~tWndSerialTest() override;

  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override { OnUpKey(pressed); }
  void OnMenuKey(bool pressed) override;
  bool OnEnterKey(bool) override { return true; }
  void OnZoomOutKey(bool pressed) override;
  void OnLeftKey(bool) override {}
  void OnRightKey(bool) override {}
  void OnBothZoomKeys(bool) override {}
  void OnPowerKey(bool) override {}
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;
  void OnEvent(int32_t) override { RequestRedraw(); }

  void RunSerialTest();
  tLabel* Label(int32_t index) const { return static_cast<tLabel*>(controls_[index].Get()); }

private:
  // Rewrites the voltage line; true when the voltage is in specification.
  bool ShowVoltage(float& volts);

  tRef<tControl> controls_[kLabels];
};

// 12.85 V < volts < 14.15 V, both bounds out.
bool SupplyVoltageInSpec(float volts);
// Whether a COM port has a host device mapped to it.
bool SerialPortFitted(int32_t port);

void RegisterSerialTestStep();
