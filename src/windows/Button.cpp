/*
 * Paints push buttons, check boxes and radio buttons from their current state; a control that is
 * hidden or has no graphics draws nothing. Two flags decide the focus look: the control's own
 * Focused and the argument passed to Draw, and the strongest highlight needs both. Clip changes
 * are made between SaveState and RestoreState, so that they do not reach what is drawn next.
 */
#include "windows/Button.h"

#include <algorithm>

#include "graphics/Layout.h"
#include "graphics/TextFlags.h"

namespace {

constexpr int32_t kBoxButtonFace = 28;
constexpr int32_t kBoxFocusFrame = 15;
constexpr int32_t kBoxFocusStipple = 38;
constexpr int32_t kBoxRadioFocused = 2;
constexpr int32_t kBoxRadioFocusedPlain = 3;
constexpr int32_t kFocusColour = 212;
constexpr int32_t kButtonText = 224;
constexpr int32_t kButtonTextFocused = 225;
constexpr int32_t kCheckText = 221;
constexpr int32_t kCheckTextFocused = 220;
constexpr int32_t kSlotSelection10 = 10;
constexpr int32_t kSlotSelection12 = 12;
constexpr int32_t kPlainText = 7;
constexpr uint32_t kGreyed = kTextShadow;

int16_t HorizontalMargin() {
  int16_t x = 0, y = 0;
  GetStandardMargins(0, x, y);
  return x;
}

}  // namespace

void DrawControlFocusFrame(tPackageGraphics& g, const tRect& rect) {
  g.SetColour(kSlotDraw, kFocusColour);
  g.SaveState();
  const tRect grown{int16_t(rect.x1 - 2), int16_t(rect.y1 - 2), int16_t(rect.x2 + 2), int16_t(rect.y2 + 2)};
  g.SetClipRect(grown);
  g.DrawBoxRect(grown, kBoxFocusFrame);
  g.RestoreState();
  // Drawn after the restore, so the stipple is held to the caller's clip again while the frame
  // could reach two pixels beyond it.
  g.DrawBoxRect(rect, kBoxFocusStipple);
}

tButton::tButton(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics)
    : tSelectableControl(topLeft, size, graphics) {
  // Makes tControl::CaptionBox take four pixels off each dimension when a caption is fitted.
  PushButton = 1;
}

void tButton::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.DrawBox(X1, Y1, X2, Y2, kBoxButtonFace);
  uint32_t flags = kTextCentre | kTextCentreVertically;
  const bool lit = Focused && focused;
  if (Focused) {
    if (focused) {
      DrawControlFocusFrame(g, GetRect());
      flags = kTextCentre | kTextCentreVertically | kTextSelectionColour;
    } else {
      flags = kTextCentre | kTextCentreVertically | kTextSelectionColour | kTextSelection10;
    }
  }
  if (!Enabled) flags |= kGreyed;
  g.SelectFont(FontId);
  g.SaveState();
  const int32_t colour = lit ? kButtonTextFocused : kButtonText;
  g.SetColour(kSlotText, colour);
  g.SetColour(lit ? kSlotSelection10 : kSlotSelection12, colour);
  // The middle is shifted by 2 and 1: with X1 10 and X2 109 the text centres on 59 + 2 = 61.
  g.DrawText((X1 + X2) / 2 + 2, (Y1 + Y2) / 2 + 1, Caption, flags, 0);
  g.RestoreState();
  g.SetColour(kSlotText, kPlainText);
}

void tCheckBox::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  if (Focused && Selectable) DrawControlFocusFrame(g, GetRect());
  // An explicit ImageX wins over BoxAtLeft, but moves the image only; the text below still follows
  // BoxAtLeft.
  const int32_t imageX = ImageX != -1 ? ImageX : BoxAtLeft ? X1 : X2 - kCheckImageSize;
  g.DrawImage(imageX, Y1 + (Y2 - Y1 - kCheckImageSize) / 2,
              Ticked ? kImageCheckBoxTicked : kImageCheckBoxClear);
  g.SelectFont(FontId);
  g.SaveState();
  g.SetColour(kSlotText, focused && Focused ? kCheckTextFocused : kCheckText);
  const int16_t margin = HorizontalMargin();
  int32_t textX = X1;
  // The text is clipped 22 pixels plus the margin from the image's edge, one more than the image's
  // 21, so a long caption cannot run over the box.
  if (BoxAtLeft) {
    textX = X1 + margin + 22;
    g.SetClipRect({int16_t(textX), Y1, X2, Y2});
  } else {
    g.SetClipRect({X1, Y1, int16_t(X2 - margin - 22), Y2});
  }
  g.DrawText(textX, (Y1 + Y2) / 2, Caption, kTextCentreVertically, 0);
  g.RestoreState();
}

void tCheckBox::DrawHelpText() {
  DrawHelpBox(HelpText, X1, Y1, X1 + HorizontalMargin() + CaptionWidth + 24, Y1);
}

void tRadioButton::Draw(bool focused) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  uint32_t flags = kTextBaselineTop;
  if (Focused) {
    // The highlight starts 3 pixels before the text at X1 + 17 and ends 2 past the caption, but
    // stays inside the control. With X1 10 and a caption 50 wide it spans 24 to 79.
    g.DrawBox(X1 + 14, Y1, std::min<int32_t>(X2, X1 + CaptionWidth + 19),
              std::min<int32_t>(Y2, Y1 + CaptionHeight + 5),
              focused ? kBoxRadioFocused : kBoxRadioFocusedPlain);
    flags = focused ? kTextBaselineTop | kTextSelectionColour
                    : kTextBaselineTop | kTextSelectionColour | kTextSelection10;
  }
  g.DrawImage(X1, Y1 + FontPixelSize / 2 - 3, Selected ? kImageRadioSelected : kImageRadioClear);
  g.SelectFont(FontId);
  g.DrawText(X1 + 17, Y1 + 3, Caption, flags | (Enabled ? 0 : kGreyed), 0);
}

void tRadioButton::DrawHelpText() { DrawHelpBox(HelpText, X1, Y1, X1 + CaptionWidth + 19, Y1); }
