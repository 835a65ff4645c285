#pragma once
// tWndPopupBox: the one question and message box of the unit. A centred
// window with a title, a word-wrapped message, an optional icon and up to
// four buttons, optionally closed by a time-out; the chosen button's value
// (its argument position 1..4, or 0 for a dismissal) goes back to the
// window that opened it through that window's OnPopupResult, at most once.
// Pages build it themselves (NewChildWindow) and the group manager keeps
// it on the overlay stack.
//
// Thread ownership: like every window, under the window lock.

#include <cstdint>

#include "windows/Button.h"
#include "windows/Window.h"

// The box's own resource id (it is in no catalogue: nobody builds it by id).
inline constexpr tInt32Pair kPopupBoxId{kGroupDialogs, 9000};
// A time-out of -1000: no buttons, closes itself after 1000 ms and reports 0.
inline constexpr int32_t kSelfClosingTimeout = -1000;
// The icon number that means none.
inline constexpr int32_t kNoIcon = 20000;
inline constexpr int32_t kPopupButtonSlots = 4;

class tWndPopupBox : public tWindow {
public:
  tWndPopupBox(tWindow* parent, const tString& title, const tString& message, int32_t icon, int32_t timeout,
               bool escapable, int16_t defaultButton, const tString (&buttonTexts)[kPopupButtonSlots],
               bool reportTimeout, bool keepParent, const tString (&helpTexts)[kPopupButtonSlots]);

  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnLeftKey(bool pressed) override;
  void OnRightKey(bool pressed) override;
  bool OnEnterKey(bool pressed) override;
  void OnExitKey(bool pressed) override;
  void OnPagesKey(bool pressed) override;
  void OnMenuKey(bool pressed) override;
  void OnZoomInKey(bool pressed) override;
  void OnZoomOutKey(bool pressed) override;
  void ShowContextMenu() override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void ReloadOptions() override;
  void OnDeactivate() override;
  void Draw() override;
  void OnEvent(int32_t event) override;

  struct tButtonEntry {
    tRef<tControl> Button;
    tString Text;
    tString HelpText;
    uint16_t Value = 0;  // the argument position 1..4
  };
  tButtonEntry Buttons[kPopupButtonSlots];
  tRef<tControl> ButtonControls[kPopupButtonSlots];
  uint8_t Escapable = 0;
  tString Message;  // word-wrapped once laid out
  int32_t Icon = kNoIcon;
  uint8_t NoIcon = 1;
  int16_t ButtonWidth = 0;
  int16_t ButtonHeight = 0;
  int32_t Timeout = 0;  // ms, 0 none
  uint8_t ReportTimeout = 0;
  uint8_t Reported = 0;
  int16_t DefaultButton = 0;  // argument position, 0 none
  uint8_t KeepParent = 0;
  uint8_t ReportToParent = 1;
  int32_t Font = 0;
  int16_t SequenceRow = -1;
  int16_t SequencePosition = 0;
  // The box's rectangle once laid out.
  tRect Box;

private:
  void AddButton(const tString& text, const tString& help, uint16_t value);
  // Closes the box and, when report is set and a parent is there, hands it
  // the value; a box that has reported or decided not to does nothing more.
  void Finish(bool report, int16_t value);
  void WatchKey(int32_t code);

  int16_t navigation_[kPopupButtonSlots][4] = {};
};

// The plain window {0, 0} that paints a patterned area.
class tWndHatch : public tWindow {
public:
  using tWindow::tWindow;
  void Draw() override;
};

// Registers the window classes this framework makes itself (tWndHatch,
// tPageSelectorCarousel).
void RegisterWindowFrameworkClasses();
