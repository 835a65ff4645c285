/*
 * Implements a horizontal bar for setting an integer, a number stepped by two buttons, and the
 * caption line that other controls share. The bar caches its pixel positions in fields: methods
 * that change its range, value or rectangle recompute them, and Draw only reads them. The stepped
 * number counts in 32 bits, moves faster while a key is held, and passes its focus and editing
 * state to an embedded number edit when it draws.
 */
#include "windows/Slider.h"

#include <algorithm>

#include "graphics/Layout.h"
#include "graphics/TextFlags.h"
#include "windows/Button.h"
#include "windows/HeldKeyStepper.h"

namespace {

constexpr int32_t kFocusColour = 212;
constexpr int32_t kQuietFocusColour = 14;
constexpr int32_t kSliderBoxFilled = 0;
constexpr int32_t kBoxFocusFrame = 15;
constexpr int32_t kBoxSliderFill = 31;
constexpr int32_t kBoxSliderFrame = 34;
constexpr int32_t kBoxCaptionFocused = 2;
constexpr int32_t kBoxCaption = 3;
constexpr int32_t kSliderBoxButton = 5;
constexpr int32_t kBoxButtonPressed = 11;
constexpr int32_t kTrackFill = 6;
constexpr int32_t kSliderValueText = 213;
constexpr int32_t kSliderValueOutline = 222;
constexpr int32_t kSliderSlotOutline = 2;
constexpr int32_t kLabelText = 209;
constexpr int32_t kLabelTextEditing = 208;
constexpr int32_t kArrowFill = 7;
constexpr int32_t kCaptionText = 7;
constexpr uint32_t kCentredOutlined = kTextCentre | kTextCentreVertically | kTextOutline;
// Five presses of a held key, then one more a press on top of the step, up
// to ten more.
constexpr tHeldKeyStepper kSpinnerHeldKeys{.CountedPresses = 5, .MostStep = 10, .ReleasedStep = 0};

int16_t Margin() {
  int16_t x = 0, y = 0;
  GetStandardMargins(0, x, y);
  return x;
}

}  // namespace

// The line is lit only while both focus conditions hold and the control is not being edited. The
// answer builds on CaptionHeight, not on the height of the box: Y1 20 and CaptionHeight 12 give
// 39.
int32_t DrawCaptionLine(tPackageGraphics& g, const tEnterableControl& control, bool focused) {
  const bool lit = focused && control.Focused && !control.Editing;
  g.DrawBox(control.X1, control.Y1, control.X2, control.Y1 + control.CaptionLineHeight(),
            lit ? kBoxCaptionFocused : kBoxCaption);
  g.SetColour(kSlotText, kCaptionText);
  uint32_t flags = (lit ? kTextSelectionColour : kTextSelectionColour | kTextSelection10) | kTextBaselineTop;
  if (!control.Enabled) flags |= kTextShadow;
  g.SelectFont(control.FontId);
  g.DrawText(control.X1 + 3, control.Y1 + 3, control.Caption, flags, 0);
  return control.Y1 + control.CaptionHeight + 7;
}

tSlider::tSlider(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool labelShown,
                 uint8_t ownerByte)
    : tEnterableControl(topLeft, size, graphics), OwnerByte(ownerByte), LabelShown(labelShown ? 1 : 0) {
  Enterable = 1;
  Selectable = 1;
  BarWidth = Width;
  BarHeight = Height;
  TrackLeft = int16_t(X1 + 1);
  if (!LabelShown) CaptionWidth = CaptionHeight = 0;
  UpdateGeometry();
  UpdateTicks();
}

tSlider::tSlider(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                 const tString& label, int16_t barWidth)
    : tEnterableControl(topLeft, size, graphics), LabelShown(1), Label(label) {
  Enterable = 1;
  Selectable = 1;
  BarWidth = std::clamp<int16_t>(barWidth, 0, Width);
  BarHeight = Height;
  // X2 belongs to the bar, hence the 1: with X2 at 199 and a BarWidth of 80 the track covers 120
  // to 199.
  TrackLeft = int16_t(X2 - BarWidth + 1);
  LabelLeft = 1;
  UpdateGeometry();
  UpdateTicks();
}

// The base call comes first because everything after it reads the new X1, Width and Height.
// BarHeight stays as it is when a label is shown, so a lower bar under a label keeps its height.
void tSlider::SetRect(uint32_t topLeft, uint32_t bottomRight) {
  tControl::SetRect(topLeft, bottomRight);
  BarWidth = Width;
  if (LabelShown) {
    TrackLeft = X1;
  } else {
    TrackLeft = int16_t(X1 + 1);
    BarHeight = Height;
  }
  UpdateGeometry();
  UpdateTicks();
}

int16_t tSlider::LabelRoom() const { return int16_t(TrackLeft - Margin() - X1); }

// The shift is added to the present TrackLeft: 30 percent of a Width of 200 moves it 60 pixels.
// The ticks do not depend on TrackLeft and need no update.
void tSlider::SetCaptionWidthPercent(int32_t percent) {
  tEnterableControl::SetCaptionWidthPercent(percent);
  TrackLeft = int16_t(TrackLeft + percent * Width / 100);
  UpdateGeometry();
}

// Maps Value and zero linearly onto the track. With TrackLeft 10 and X2 113 the start is 11 and
// the length 100, so a range of -5 to 5 with Value -2 gives FillEndX 41 and ZeroX 61. ZeroX lies
// off the track when the range does not contain zero.
void tSlider::UpdateGeometry() {
  const int32_t start = TrackLeft + 1;
  const int32_t length = (X2 - 2) - start;
  // An empty range has nothing to fill: the bar stays at its start.
  const int32_t range = Maximum - Minimum;
  if (range <= 0) {
    FillEndX = ZeroX = int16_t(start);
    return;
  }
  FillEndX = int16_t(start + (Value - Minimum) * length / range);
  ZeroX = int16_t(start - Minimum * length / range);
}

void tSlider::UpdateTicks() {
  const int32_t range = Maximum - Minimum;
  int32_t n = Step > 0 && range > 0 ? range / Step : 0;
  // A step as wide as the range or wider, or no range at all: no ticks.
  if (n < 1) {
    TickCount = TickSpacing = 0;
    FirstTickX = LastTickX = X1;
    return;
  }
  int32_t spacing = (Width - 11) / n;
  // Neighbouring intervals merge in pairs until they are at least 7 pixels wide: Width 111 with 40
  // steps goes from 2 pixels to 10 intervals of 8. An odd count cannot be halved evenly, so 25
  // steps stay 4 pixels apart.
  while (spacing < 7 && n % 2 == 0) {
    spacing *= 2;
    n /= 2;
  }
  TickCount = int16_t(n);
  TickSpacing = int16_t(spacing);
  FirstTickX = int16_t((Width - 1) / 2 - n * spacing / 2 + X1 - 2);
  LastTickX = int16_t(n * spacing + FirstTickX - 2);
}

// A maximum below the minimum leaves an empty range: 5 and 2 become 5 to 5. This also keeps the
// bounds in the order std::clamp requires.
void tSlider::SetRange(int16_t minimum, int16_t maximum) {
  Minimum = minimum;
  Maximum = std::max(minimum, maximum);
  Value = std::clamp(Value, Minimum, Maximum);
  UpdateGeometry();
  UpdateTicks();
}

void tSlider::SetValue(int16_t value) {
  Value = std::clamp(value, Minimum, Maximum);
  UpdateGeometry();
}

// A step below 1 becomes 1. The offset is relative to the start of the track: -5 to 5 over 100
// pixels answers -50, and an empty range 0.
int32_t tSlider::SetDivisions(int16_t step) {
  Step = step > 0 ? step : 1;
  UpdateGeometry();
  UpdateTicks();
  const int32_t range = Maximum - Minimum;
  const int32_t length = (X2 - 2) - (TrackLeft + 1);
  return range > 0 ? Minimum * length / range : 0;
}

// EdgeUnused is answered only if Value already stood at the limit. A step that would pass the
// limit stops on it: Value 1 with Step 3 and Minimum 0 becomes 0.
bool tSlider::OnLeftKey(bool pressed) {
  if (!pressed) return false;
  if (Value <= Minimum) return EdgeUnused != 0;
  Value = int16_t(std::max<int32_t>(Value - Step, Minimum));
  UpdateGeometry();
  return false;
}

bool tSlider::OnRightKey(bool pressed) {
  if (!pressed) return false;
  if (Value >= Maximum) return EdgeUnused != 0;
  Value = int16_t(std::min<int32_t>(Value + Step, Maximum));
  UpdateGeometry();
  return false;
}

// UP and DOWN both leave editing on the press and keep the value set so far.
bool tSlider::OnDownKey(bool pressed) {
  if (pressed) Editing = 0;
  return false;
}

bool tSlider::OnUpKey(bool pressed) {
  if (pressed) Editing = 0;
  return false;
}

void tSlider::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SaveState();
  const int32_t b = LabelAbove ? Height - BarHeight : 0;
  g.SetColour(kSlotFill, kTrackFill);
  g.DrawBox(TrackLeft, Y1 + 1 + b, X2 - 1, Y2 - 1, kSliderBoxFilled);
  const tRect bar{TrackLeft, int16_t(Y1 + b), X2, Y2};
  if (Focused && focused) {
    DrawControlFocusFrame(g, GetRect());
    g.SetColour(kSlotDraw, kFocusColour);
    g.DrawBoxRect(FocusBarOnly ? bar : GetRect(), kBoxFocusShade);
  } else if (LabelAbove) {
    g.SetColour(kSlotDraw, kQuietFocusColour);
    g.DrawBox(X1 - 2, Y1 - 2, X2 + 2, Y2 + 2, kBoxFocusFrame);
  }
  // A range that spans zero is filled between zero and the value, on whichever side the value
  // lies; other ranges fill from the left. At zero in a spanning range both ends meet and nothing
  // is filled.
  const int32_t fillStart = Minimum < 0 && Maximum > 0 ? std::min(ZeroX, FillEndX) : TrackLeft + 2;
  const int32_t fillEnd = Minimum < 0 && Maximum > 0 ? std::max(ZeroX, FillEndX) : FillEndX;
  if (fillEnd > fillStart) g.DrawBox(fillStart, Y1 + b + 2, fillEnd, Y2 - 2, kBoxSliderFill);
  g.SelectFont(FontId);
  g.SetColour(kSlotText, kSliderValueText);
  g.SetColour(kSliderSlotOutline, kSliderValueOutline);
  g.DrawText((TrackLeft + X2) / 2, (Y1 + b + Y2) / 2, Caption, kCentredOutlined, 0);
  if (!LabelAbove) g.DrawBoxRect(bar, kBoxSliderFrame);
  if (!Label.IsEmpty()) {
    g.SetColour(kSlotText, Editing ? kLabelTextEditing : kLabelText);
    if (LabelAbove) {
      if (!Editing) g.SetColour(kSlotText, kQuietFocusColour);
      if (LabelTopLeft)
        g.DrawText(X1, Y1, Label, kTextBaselineTop, 0);
      else
        g.DrawText((X1 + X2) / 2, Y1, Label, kTextCentre | kTextBaselineTop, 0);
    } else if (LabelLeft) {
      // Kept within the control: a label wider than the room left of the
      // bar (a larger fallback font) would run over the window's border.
      tString label;
      tInterfaceGraphics().ShortenText(FontId, Label, LabelRoom(), label);
      g.DrawText(TrackLeft - Margin(), (Y1 + Y2) / 2, label, kTextRightAlign | kTextCentreVertically, 0);
    } else {
      g.SetClipRect({X1, Y1, int16_t(X2 - BarWidth - Margin()), Y2});
      g.DrawText(X1, (Y1 + Y2) / 2, Label, kTextCentreVertically, 0);
    }
  }
  g.RestoreState();
}

tSpinner::tSpinner(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics, bool captionOnTop,
                   int32_t languageFlag)
    : tEnterableControl(topLeft, size, graphics), CaptionOnTop(captionOnTop ? 1 : 0) {
  Enterable = 1;
  Selectable = 1;
  int32_t top = Y1;
  if (CaptionOnTop) {
    tShortPair size{};
    // Under a caption the edit starts one text height lower. Without Graphics the size stays zero
    // and the edit starts at Y1.
    if (Graphics) Graphics->GetTextWidth(FontId, tString("0"), false, size);
    top += size.second;
  }
  Edit = tRef<tNumberEdit>::New(PackPoint(X1 + 21, top), PackPoint(X2 - 1 - (X1 + 21) + 1, Y2 - top + 1),
                                graphics, false, languageFlag, nullptr, tRef<tControl>());
}

// The stepper updates Acceleration, which both keys share, before the step is taken. With Step 1,
// Acceleration 3 and Minimum 0, a Value of 3 stops at 0 and answers false; only a press made at
// the limit answers true.
bool tSpinner::OnDownKey(bool pressed) {
  if (!pressed) {
    kSpinnerHeldKeys.Release(DownHoldCount, Acceleration);
    DownPressed = 0;
    return false;
  }
  DownPressed = 1;
  kSpinnerHeldKeys.Press(DownHoldCount, Acceleration);
  // Taken in 64 bits so that a value near the end of the 32-bit range cannot overflow.
  const int64_t step = int64_t(Step) + Acceleration;
  if (int64_t(Value) - step < Minimum) {
    if (Value <= Minimum) return true;
    Value = Minimum;
  } else {
    Value = int32_t(Value - step);
  }
  return false;
}

bool tSpinner::OnUpKey(bool pressed) {
  if (!pressed) {
    kSpinnerHeldKeys.Release(UpHoldCount, Acceleration);
    UpPressed = 0;
    return false;
  }
  UpPressed = 1;
  kSpinnerHeldKeys.Press(UpHoldCount, Acceleration);
  const int64_t step = int64_t(Step) + Acceleration;
  if (int64_t(Value) + step > Maximum) {
    if (Value >= Maximum) return true;
    Value = Maximum;
  } else {
    Value = int32_t(Value + step);
  }
  return false;
}

void tSpinner::BeginEdit(bool start) {
  tEnterableControl::BeginEdit(start);
  if (start) ValueAtEditStart = Value;
}

// Discards the steps made since BeginEdit(true). Without that earlier call the value would become
// the initial 0 of ValueAtEditStart.
void tSpinner::EndEdit() {
  tEnterableControl::EndEdit();
  Value = ValueAtEditStart;
}

void tSpinner::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SaveState();
  const int32_t top = CaptionOnTop ? DrawCaptionLine(g, *this, focused) : Y1;
  const int32_t middle = (top + Y2) / 2;
  g.DrawBox(X1, top, X1 + 16, middle, UpPressed ? kBoxButtonPressed : kSliderBoxButton);
  g.DrawBox(X1, middle, X1 + 16, Y2, DownPressed ? kBoxButtonPressed : kSliderBoxButton);
  g.SetColour(kSlotFill, kArrowFill);
  g.DrawTriangle(PackPoint(X1 + 8, top + 4), PackPoint(X1 + 4, middle - 4), PackPoint(X1 + 12, middle - 4), 0,
                 kSliderBoxFilled, 0);
  g.DrawTriangle(PackPoint(X1 + 8, Y2 - 4), PackPoint(X1 + 4, middle + 4), PackPoint(X1 + 12, middle + 4), 0,
                 kSliderBoxFilled, 0);
  g.RestoreState();
  if (Edit) {
    // The key handlers change only the spinner's own flags, so the edit receives its copies here,
    // before it draws.
    Edit->Focused = Focused;
    Edit->Editing = Editing;
    Edit->Draw(focused);
  }
}
