#pragma once
// tWndKeyTest {1, 12}: the factory key test. One button per key, laid out
// like the keypad, drawn focused while its key is held. The group manager's
// key-test mode is on while the page is open, so every key (POWER, PAGES
// and MENU too) reaches the page as it is pressed and released. PAGES or
// EXIT, released, ends the step.

#include "diagnostics/FactoryStepWindow.h"
#include "windows/Button.h"

inline constexpr tInt32Pair kKeyTestId{1, 12};

class tWndKeyTest : public tFactoryStepWindow {
public:
  enum eKeyButton : int32_t {
    kUp = 0,
    kDown = 1,
    kLeft = 2,
    kRight = 3,
    kZoomOut = 4,
    kZoomIn = 5,
    kPages = 6,
    kMenu = 7,
    kAux = 8,
    kEnter = 9,
    kExit = 10,
    kPower = 11,
    kSlots = 12,
  };

  explicit tWndKeyTest(tWndTestPage& page);
  ~tWndKeyTest() override;

  void Close() override;
  void OnUpKey(bool pressed) override { Show(kUp, pressed); }
  void OnDownKey(bool pressed) override { Show(kDown, pressed); }
  void OnLeftKey(bool pressed) override { Show(kLeft, pressed); }
  void OnRightKey(bool pressed) override { Show(kRight, pressed); }
  bool OnEnterKey(bool pressed) override {
    Show(kEnter, pressed);
    return true;
  }
  void OnMenuKey(bool pressed) override { Show(kMenu, pressed); }
  void OnZoomInKey(bool pressed) override { Show(kZoomIn, pressed); }
  void OnZoomOutKey(bool pressed) override { Show(kZoomOut, pressed); }
  void OnPowerKey(bool pressed) override { Show(kPower, pressed); }
  void OnPagesKey(bool pressed) override;
  void OnAuxKey(bool) override { RequestRedraw(); }
  void CreateControls() override;
  void OnOpen() override;
  void Draw() override;

  // The button of a key; null for the keys without one.
  tButton* Button(int32_t key) const;

private:
  void Show(int32_t key, bool pressed);

  tRef<tControl> controls_[kSlots];
  int16_t navigation_[kSlots][4] = {};
};

void RegisterKeyTestStep();
