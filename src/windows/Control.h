#pragma once
// The bases of every control of a window: a rectangle of the window's canvas
// with a caption, a font and a visible flag (tControl); the focus and ENTER
// (tSelectableControl); an edit state, the arrow keys and a caption column
// (tEnterableControl). A control draws through a counted reference to the
// window's drawing interface, handed to it at construction.
//
// Thread ownership: controls live in their window's control list and are
// driven only by the window's code, which runs under the factory's window
// lock; the caption measuring calls take the graphics package's own locks.

#include <cstdint>

#include "graphics/PackageGraphics.h"
#include "kernel/Rect.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

// The kind numbers GetKind answers; they are also the kinds of the control
// templates (23 stands there for a window title and 29 for a numeric label).
enum eControlKind : int32_t {
  kControlFrame = 0,
  kControlLabel = 1,
  kControlProgress = 2,
  kControlScrollBar = 3,
  kControlButton = 4,
  kControlCheckBox = 5,
  kControlRadioButton = 6,
  kControlDropDownBox = 7,
  kControlDropDownSymbols = 8,
  kControlListBox = 9,
  kControlListView = 10,
  kControlSlider = 11,
  kControlSwitchBox = 12,
  kControlViewBox = 13,
  kControlVSlider = 14,
  kControlSpinner = 15,
  kControlCustomEdit = 16,
  kControlNumberEdit = 17,
  kControlPositionEdit = 18,
  kControlTimeEdit = 19,
  kControlTextEdit = 20,
  kControlTextEditKeyboard = 21,
  kControlLLEdit = 22,
  kTemplateWindowTitle = 23,
  kControlDial = 24,
  kControlTreeView = 25,
  kControlVBar = 26,
  kControlHelpText = 27,
  kControlMenuLabel = 28,
  kTemplateNumericLabel = 29,
};

// The shade of the box a focused slider or box edit draws around itself.
constexpr int32_t kBoxFocusShade = 38;

// Packs a point or size as the controls take it: x (width) in the low and
// y (height) in the high 16 bits.
constexpr uint32_t PackPoint(int32_t x, int32_t y) {
  return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
}

class tControl {
public:
  tControl(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics);
  // Releases the caption and then the graphics reference (members of the
  // subclasses go first, as C++ destroys them).
  virtual ~tControl();
  tControl(const tControl&) = delete;
  tControl& operator=(const tControl&) = delete;

  // Slots 1..10.
  virtual int32_t GetKind() const = 0;
  virtual void Draw(bool focused) {}
  virtual void SetCaption(const tString& text, bool fit);
  virtual void SetFont(int32_t fontId);
  virtual void SetVisible(bool visible) { Visible = visible ? 1 : 0; }
  virtual bool IsVisible() const { return Visible != 0; }
  virtual tRect GetRect() const { return {X1, Y1, X2, Y2}; }
  virtual void SetRect(uint32_t topLeft, uint32_t bottomRight);
  virtual void OnResize() {}
  virtual void SetAutoSize(bool on) { AutoSize = on ? 1 : 0; }

  // Move both corners and recompute the size; OnResize follows.
  void MoveHorizontally(int16_t dx);
  void MoveVertically(int16_t dy);
  // The caption line's height (lists and drop-downs).
  int16_t CaptionLineHeight() const { return int16_t(CaptionHeight + 6); }

  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int16_t Width = 0, Height = 0;
  tRef<tPackageGraphics> Graphics;
  tString Caption;
  int32_t FontId = 0;
  int16_t FontPixelSize = 0;
  int16_t FontTopOffset = 0;
  uint8_t Enabled = 1;
  uint8_t Visible = 1;
  uint8_t Enterable = 0;
  uint8_t PushButton = 0;
  uint8_t Selectable = 0;
  int16_t CaptionWidth = 0;
  int16_t CaptionHeight = 0;
  uint8_t AutoSize = 0;

protected:
  // The available caption width; tEnterableControl narrows it to its
  // caption column or halves the height for a stacked caption.
  virtual void CaptionBox(int16_t& width, int16_t& height) const;
};

class tSelectableControl : public tControl {
public:
  tSelectableControl(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics);

  // Slots 11..14. Select answers whether the press was used.
  virtual bool Select(bool pressed) { return false; }
  virtual void DrawHelpText();
  virtual void SetHelpText(const tString& text) { HelpText = text; }
  virtual void SetFocus(bool focused) { Focused = focused ? 1 : 0; }

  tString HelpText;
  int16_t HelpPhraseId = -1;
  uint8_t Focused = 0;

protected:
  // Draws text in the help box placed beside the rectangle x1, y1 to x2, y2
  // (the part of the control it speaks of); nothing without graphics.
  void DrawHelpBox(const tString& text, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
};

class tEnterableControl : public tSelectableControl {
public:
  tEnterableControl(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics);

  // Slots 15..22. The arrows answer true when the control did not use the
  // key (the window may move the focus), false when it consumed it.
  virtual bool OnDownKey(bool pressed) { return pressed; }
  virtual bool OnUpKey(bool pressed) { return pressed; }
  virtual bool OnLeftKey(bool pressed) { return pressed; }
  virtual bool OnRightKey(bool pressed) { return pressed; }
  virtual void BeginEdit(bool start) { Editing = start ? 1 : 0; }
  virtual void EndEdit() { Editing = 0; }
  virtual bool EnterSelects() { return false; }
  virtual void SetCaptionWidthPercent(int32_t percent) {
    CaptionWidthPercent = percent;
    CaptionColumn = percent != 0 ? 1 : 0;
  }

  // Where the value column starts.
  int16_t ValueColumnX() const;

  uint8_t StackedCaption = 0;
  uint8_t Editing = 0;
  uint8_t ConfirmThroughWindow = 0;
  uint8_t Editable = 1;
  uint8_t FocusFrame = 1;
  uint8_t CaptionColumn = 0;
  int32_t CaptionWidthPercent = 0;

protected:
  void CaptionBox(int16_t& width, int16_t& height) const override;
};

// The value as text with the given decimals, padded to width (one more with
// decimals) with the fill character.
tString FormatFloat(float value, int16_t width, int16_t decimals, int16_t fill);
