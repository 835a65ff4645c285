#pragma once
// tWndCANTest {1, 24}: the factory CAN bus test. ENTER (or UP, DOWN, MENU)
// sends one frame, identifier 12345678 with "CANTEST.", on the NMEA 2000
// transport without local echo and waits up to a second for a frame to come
// back from the bus: a loop-back plug or a second node answering with the
// same identifier passes the test.

#include "diagnostics/FactoryStepWindow.h"
#include "windows/TextEdit.h"

inline constexpr tInt32Pair kCanTestId{1, 24};

inline constexpr uint32_t kCanTestIdentifier = 12345678;
inline constexpr int32_t kCanTestPolls = 10000;
inline constexpr uint32_t kCanTestPollWaitMicroseconds = 100;

class tWndCANTest : public tFactoryStepWindow {
public:
  enum eControl : int32_t {
    kTestButton = 0,
    kStatus = 1,
    kTransmitFrame = 2,
    kReceiveFrame = 3,
    kTx0 = 4,
    kTx1 = 5,
    kTx2 = 6,
    kRx0 = 7,
    kRx1 = 8,
    kControls = 9,
  };

  explicit tWndCANTest(tWndTestPage& page);
  ~tWndCANTest() override;

  bool OnEnterKey(bool pressed) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override { OnUpKey(pressed); }
  void OnMenuKey(bool pressed) override;
  void OnZoomOutKey(bool pressed) override;
  void OnLeftKey(bool) override {}
  void OnRightKey(bool) override {}
  void OnBothZoomKeys(bool) override {}
  void OnPowerKey(bool) override {}
  void OnEvent(int32_t) override { RequestRedraw(); }
  void CreateControls() override;
  void OnOpen() override { Title = tString("CAN Test Page"); }

  // True when the frame went out and came back.
  bool RunCANTest();
  tString FieldText(int32_t index) const;

  uint8_t TransmitOk = 0;
  uint8_t ReceiveOk = 0;

private:
  void SetField(int32_t index, const tString& text);

  tRef<tControl> controls_[kControls];
};

void RegisterCanTestStep();
