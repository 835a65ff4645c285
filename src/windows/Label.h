#pragma once
// The controls that show text and never take the focus: tFrame (a framed
// area, optionally titled in its top line), tLabel (a line of text with one
// of eleven anchorings, optionally inside an attached frame), tHelpText (a
// boxed help paragraph) and tMenuLabel (menu texts with fixed colours).
//
// Thread ownership: driven by their window's code under the window lock.

#include <cstdint>

#include "windows/Control.h"

class tFrame : public tControl {
public:
  // The first frame built in the process loads the display settings once.
  tFrame(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics);

  int32_t GetKind() const override { return kControlFrame; }
  void Draw(bool focused) override;

  // Without a title: box style 37 when set, 12 otherwise.
  uint8_t Heavy = 0;
  // Where the frame's top line lies: y1 without a title, half a caption
  // lower with one. An attached label's text starts there.
  int16_t TitleLineY = 0;
};

class tLabel : public tControl {
public:
  tLabel(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics);

  int32_t GetKind() const override { return kControlLabel; }
  void Draw(bool focused) override;

  // Slots 11..13.
  virtual int32_t GetFocusedTextColour() const { return TextColour; }
  virtual int32_t GetTextColour() const { return TextColour; }
  virtual void SetTextColour(int32_t colour) { TextColour = colour; }

  // An owned frame over the label, titled, in standard font 5; the label
  // then draws inside it.
  void AttachFrame(const tString& title);

  // 0..10, see the anchor table in Label.cpp.
  int32_t Alignment = 0;
  int32_t TextColour = 7;
  tRef<tFrame> AttachedFrame;

protected:
  // The label's caption at its anchor: with the focused text colour when
  // asked, with the fixed-digit cells when asked (the numeric label).
  void DrawLabelText(bool focusedColour, bool fixedDigits);
};

class tHelpText : public tLabel {
public:
  tHelpText(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics);
  int32_t GetKind() const override { return kControlHelpText; }
  void Draw(bool focused) override;
};

class tMenuLabel : public tLabel {
public:
  using tLabel::tLabel;
  int32_t GetKind() const override { return kControlMenuLabel; }
  void Draw(bool focused) override { DrawLabelText(focused, false); }
  int32_t GetFocusedTextColour() const override { return 9; }
  int32_t GetTextColour() const override { return 7; }
  void SetTextColour(int32_t) override {}
};
