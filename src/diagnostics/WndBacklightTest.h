#pragma once
// tWndBacklightTest {1, 14}: the factory backlight and sound test. ENTER
// switches the display off and on; LEFT and RIGHT step the stored sound
// volume by a tenth, so the key beeps grow softer or louder at once. Leaving
// (EXIT or PAGES) turns the display back on at brightness 10.

#include "diagnostics/FactoryStepWindow.h"
#include "windows/Slider.h"

inline constexpr tInt32Pair kBacklightTestId{1, 14};

class tWndBacklightTest : public tFactoryStepWindow {
public:
  static constexpr int16_t kVolumeStep = 102;
  static constexpr int16_t kVolumeMax = 1024;

  explicit tWndBacklightTest(tWndTestPage& page);
  ~tWndBacklightTest() override;

  void OnControlChanged(int32_t) override {}
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override { OnUpKey(pressed); }
  void OnMenuKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;

  int16_t Volume = 0;
  tSlider* Slider() const { return static_cast<tSlider*>(controls_[0].Get()); }

private:
  void SetVolume(int32_t volume);

  tRef<tControl> controls_[1];
  int16_t navigation_[1][4] = {{-1, -1, -1, -1}};
};

void RegisterBacklightTestStep();
