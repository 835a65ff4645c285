/*
 * Holds the geometry, caption measuring and help box shared by the controls. The corners are
 * inclusive, and the size is derived from them whenever they change, followed by OnResize so that
 * subclasses can lay themselves out again. Captions are fitted into the space CaptionBox leaves,
 * which each level of the hierarchy may narrow, and the measured size depends on the font metrics
 * that SetFont stores.
 */
#include "windows/Control.h"

#include "graphics/HelpTextBox.h"
#include "graphics/Layout.h"

namespace {
// The standard font every control starts with.
constexpr uint32_t kControlStandardFont = 3;
}  // namespace

tControl::tControl(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics)
    : X1(int16_t(topLeft & 0xFFFF)),
      Y1(int16_t(topLeft >> 16)),
      Width(int16_t(size & 0xFFFF)),
      Height(int16_t(size >> 16)),
      Graphics(graphics) {
  // Inclusive corner: X1 10 and Width 100 give X2 109.
  X2 = int16_t(X1 + Width - 1);
  Y2 = int16_t(Y1 + Height - 1);
  int32_t font = 0;
  GetStandardFont(kControlStandardFont, font);
  tControl::SetFont(font);
}

tControl::~tControl() = default;

void tControl::SetFont(int32_t fontId) {
  if (fontId == FontId) return;
  FontId = fontId;
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  tInterfaceGraphics().GetFontMetrics(fontId, lineHeight, topOffset, pixelSize, outline);
  FontTopOffset = topOffset;
  FontPixelSize = pixelSize;
  // A caption already set is measured again in the new font, but not fitted again.
  if (Caption.Length() == 0) return;
  tShortPair size;
  tInterfaceGraphics().GetTextWidth(fontId, Caption, false, size);
  CaptionWidth = size.first;
  CaptionHeight = int16_t(size.second - FontTopOffset);
}

void tControl::CaptionBox(int16_t& width, int16_t& height) const {
  if (PushButton) {
    width = int16_t(width - 4);
    height = int16_t(height - 4);
  }
}

void tControl::SetCaption(const tString& text, bool fit) {
  int16_t width = int16_t(Width - 1);
  // The top offset is added here because it is taken off the measured height below.
  int16_t height = int16_t(Height + FontTopOffset - 1);
  CaptionBox(width, height);
  if (FontId != 0 && width > 0) {
    int32_t fittedFont = FontId;
    tString fitted;
    tShortPair size;
    tInterfaceGraphics().FitText(FontId, text, width, height, true, fittedFont, fitted, size);
    Caption = fitted;
    // SetFont has to run before CaptionHeight is worked out, since it replaces FontTopOffset.
    if (fit && fittedFont != FontId) SetFont(fittedFont);
    CaptionWidth = size.first;
    CaptionHeight = int16_t(size.second - FontTopOffset);
  }
  // Without fit the whole text and the font are kept, while the stored size is that of the fitted
  // text. With fit, a font id of 0 or no width leaves the old caption in place.
  if (!fit) Caption = text;
}

void tControl::SetRect(uint32_t topLeft, uint32_t bottomRight) {
  const tRect rect = tRect::FromPackedPoints(topLeft, bottomRight);
  X1 = rect.x1;
  Y1 = rect.y1;
  X2 = rect.x2;
  Y2 = rect.y2;
  Width = int16_t(X2 - X1 + 1);
  Height = int16_t(Y2 - Y1 + 1);
  // Comes last, so that an override sees the new corners and size.
  OnResize();
}

void tControl::MoveHorizontally(int16_t dx) {
  X1 = int16_t(X1 + dx);
  X2 = int16_t(X2 + dx);
  Width = int16_t(X2 - X1 + 1);
  OnResize();
}

void tControl::MoveVertically(int16_t dy) {
  Y1 = int16_t(Y1 + dy);
  Y2 = int16_t(Y2 + dy);
  Height = int16_t(Y2 - Y1 + 1);
  OnResize();
}

tSelectableControl::tSelectableControl(uint32_t topLeft, uint32_t size,
                                       const tRef<tPackageGraphics>& graphics)
    : tControl(topLeft, size, graphics) {
  Selectable = 1;
}

void tSelectableControl::DrawHelpText() { DrawHelpBox(HelpText, X1, Y1, X2, Y2); }

void tSelectableControl::DrawHelpBox(const tString& text, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!Graphics) return;
  DrawHelpTextBox(*Graphics, text, tShortPair{int16_t(x1), int16_t(y1)}, tShortPair{int16_t(x2), int16_t(y2)},
                  kHelpTextFont, false);
}

tEnterableControl::tEnterableControl(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics)
    : tSelectableControl(topLeft, size, graphics) {
  Enterable = 1;
}

void tEnterableControl::CaptionBox(int16_t& width, int16_t& height) const {
  tControl::CaptionBox(width, height);
  if (!Enterable) return;
  // The column is a share of the full Width and replaces the width from the base; it also rules
  // out the stacked halving. Width 200 at 40 percent gives 79, one pixel short of where
  // ValueColumnX puts the value, X1 + 80.
  if (CaptionColumn)
    width = int16_t(Width * CaptionWidthPercent / 100 - 1);
  else if (StackedCaption)
    height = int16_t(height / 2);
}

int16_t tEnterableControl::ValueColumnX() const {
  return CaptionColumn ? int16_t(X1 + Width * CaptionWidthPercent / 100) : X1;
}

tString FormatFloat(float value, int16_t width, int16_t decimals, int16_t fill) {
  return tString(double(value), decimals, width, MakeUnit(uint16_t(fill)));
}
