#pragma once
// The selectable controls that act on ENTER without an editing state:
// tButton (fires the window's OnControlSelected on release), tCheckBox and
// tRadioButton (the window's OnControlChanged). The window turns ENTER into
// Select calls; clearing the other radio buttons of a group is its work.
//
// Thread ownership: driven by their window's code under the window lock.

#include <cstdint>

#include "windows/Control.h"

// Images of the canvas's current image set.
inline constexpr int32_t kImageCheckBoxClear = 28;
inline constexpr int32_t kImageCheckBoxTicked = 29;
inline constexpr int32_t kImageRadioClear = 34;
inline constexpr int32_t kImageRadioSelected = 35;
inline constexpr int32_t kCheckImageSize = 21;

class tButton : public tSelectableControl {
public:
  tButton(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics);
  int32_t GetKind() const override { return kControlButton; }
  void Draw(bool focused) override;
  // Stores the state; always used.
  bool Select(bool pressed) override {
    Pressed = pressed ? 1 : 0;
    return true;
  }

  // Between the ENTER press and release; it does not change the drawing.
  uint8_t Pressed = 0;
};

class tCheckBox : public tSelectableControl {
public:
  using tSelectableControl::tSelectableControl;
  int32_t GetKind() const override { return kControlCheckBox; }
  void Draw(bool focused) override;
  void DrawHelpText() override;
  // The release toggles the tick; press and release are both used.
  bool Select(bool pressed) override {
    if (!pressed) Ticked = Ticked ? 0 : 1;
    return true;
  }
  void SetImageX(int16_t x) { ImageX = x; }

  uint8_t Ticked = 0;
  // 0: the image at the right edge and the text from x1; 1: the image at x1
  // and the text after it.
  uint8_t BoxAtLeft = 0;
  // -1: from BoxAtLeft; else where the image goes.
  int16_t ImageX = -1;
};

class tRadioButton : public tSelectableControl {
public:
  using tSelectableControl::tSelectableControl;
  int32_t GetKind() const override { return kControlRadioButton; }
  void Draw(bool focused) override;
  void DrawHelpText() override;
  // The release selects the button when it has the focus.
  bool Select(bool pressed) override {
    if (!pressed) Selected = Focused;
    return true;
  }

  uint8_t Selected = 0;
};

// The focus look of buttons and check boxes: a frame two pixels around the
// rectangle (drawn past the control's clip, which the window set to the
// control) and a stipple over it, in colour 212.
void DrawControlFocusFrame(tPackageGraphics& g, const tRect& rect);
