#pragma once
// tSlider: a horizontal bar that sets an integer in a range with LEFT and
// RIGHT, with tick marks and an optional label beside or above the bar.
// tSpinner: an integer stepped with UP and DOWN beside a number edit, faster
// while a key is held.
//
// Thread ownership: driven by their window's code under the window lock.

#include <cstdint>

#include "windows/Control.h"
#include "windows/MaskEdit.h"

class tSlider : public tEnterableControl {
public:
  tSlider(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool labelShown,
          uint8_t ownerByte);
  // The bar takes the right barWidth pixels; the label is shown left of it.
  tSlider(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, const tString& label,
          int16_t barWidth);

  int32_t GetKind() const override { return kControlSlider; }
  void Draw(bool focused) override;
  void SetRect(uint32_t topLeft, uint32_t bottomRight) override;
  void OnResize() override { UpdateTicks(); }
  bool OnDownKey(bool pressed) override;
  bool OnUpKey(bool pressed) override;
  bool OnLeftKey(bool pressed) override;
  bool OnRightKey(bool pressed) override;
  void SetCaptionWidthPercent(int32_t percent) override;

  void SetRange(int16_t minimum, int16_t maximum);
  void SetValue(int16_t value);
  int16_t GetValue() const { return Value; }
  // The zero offset: minimum x track length / range.
  int32_t SetDivisions(int16_t step);
  // The width a label left of the bar has: up to a margin short of the bar.
  // A wider label ends in an ellipsis.
  int16_t LabelRoom() const;

  uint8_t EdgeUnused = 0;
  uint8_t OwnerByte = 0;
  uint8_t LabelShown = 0;
  int16_t MinimumTickSpacing = 11;
  int16_t SecondMetric = 19;
  int16_t Minimum = 0;
  int16_t Maximum = 10;
  int16_t Value = 5;
  int16_t BarWidth = 0;
  int16_t BarHeight = 0;
  int16_t TrackLeft = 0;
  tString Label;
  int16_t Step = 1;
  int16_t FillEndX = 0;
  int16_t ZeroX = 0;
  int16_t FirstTickX = 0;
  int16_t TickSpacing = 0;
  int16_t TickCount = 0;
  int16_t LastTickX = 0;
  uint8_t LabelLeft = 0;
  uint8_t LabelAbove = 0;
  uint8_t LabelTopLeft = 0;
  uint8_t FocusBarOnly = 0;

private:
  void UpdateGeometry();
  void UpdateTicks();
};

class tSpinner : public tEnterableControl {
public:
  tSpinner(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool captionOnTop,
           int32_t languageFlag);

  int32_t GetKind() const override { return kControlSpinner; }
  void Draw(bool focused) override;
  bool OnDownKey(bool pressed) override;
  bool OnUpKey(bool pressed) override;
  bool OnLeftKey(bool pressed) override { return false; }
  bool OnRightKey(bool pressed) override { return false; }
  void BeginEdit(bool start) override;
  void EndEdit() override;

  tRef<tNumberEdit> Edit;
  int32_t Minimum = 0;
  int32_t Maximum = 10;
  int32_t Value = 5;
  int32_t ValueAtEditStart = 0;
  int32_t Step = 1;
  int16_t DownHoldCount = 0;
  int16_t UpHoldCount = 0;
  int16_t Acceleration = 0;
  uint8_t UpPressed = 0;
  uint8_t DownPressed = 0;
  uint8_t CaptionOnTop = 0;
};

// The caption line of the lists, spinners and switch boxes drawn with the
// caption on top; answers where the control's body starts below it.
int32_t DrawCaptionLine(tPackageGraphics& g, const tEnterableControl& control, bool focused);
