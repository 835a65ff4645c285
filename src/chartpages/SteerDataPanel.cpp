/*
 * Draws six navigation values in a column, each row with its caption at the left, its unit at the
 * right and the value centred below them. Draw asks FormatRow for the texts of one row at a time;
 * FormatRow lets the data formatter fill them and FitSteerPanelCaption settle the caption, and
 * SteerPanelValueFont then picks the value's font. The unit and date options are cached in the
 * window, loaded at construction and again in OnOptionsChanged, so drawing uses the cached copy.
 */
#include "chartpages/SteerDataPanel.h"

#include <algorithm>

#include "events/EventGenerator.h"
#include "format/DataFormat.h"
#include "format/UnitRecords.h"
#include "format/Units.h"
#include "graphics/PackageGraphics.h"

namespace {

constexpr int32_t kPanelEvents[] = {1, 12};
constexpr int32_t kPanelOuterFill = 5;
constexpr int32_t kPanelFill = 6;
constexpr int32_t kPanelCaptionFont = kSteerPanelCaptionFont;
constexpr int32_t kPanelCaptionColour = 7;
constexpr int32_t kPanelValueFont = 19;
constexpr int32_t kPanelSmallValueFont = 16;
constexpr int32_t kPanelSmallValueRow = 3;
constexpr uint32_t kPanelRightAligned = 0x40;
constexpr uint32_t kPanelCentredAlternate = 0x8001;
constexpr int32_t kPanelBox = 37;
// Kept free on each side of a value, inside the panel's frame.
constexpr int32_t kPanelValueMargin = 6;

int32_t CaptionWidth(tPackageGraphics& graphics, const tString& text) {
  tShortPair size;
  graphics.GetTextWidth(kPanelCaptionFont, text, false, size);
  return size.first;
}

}  // namespace

tString FitSteerPanelCaption(tPackageGraphics& graphics, const tString& caption, const tString& shortCaption,
                             int32_t room) {
  tString text = caption;
  if (CaptionWidth(graphics, text) <= room) return text;
  // Short names are abbreviations: they keep their capitals.
  if (!shortCaption.IsEmpty() && CaptionWidth(graphics, shortCaption) <= room) return shortCaption;
  // Room can be zero or negative beside a wide unit text; the cutting then stops at the empty
  // text.
  while (!text.IsEmpty() && CaptionWidth(graphics, text) > room) {
    // Whole characters: a UTF-8 character's continuation bytes go with it.
    int32_t last = text.Length() - 1;
    while (last > 0 && (text.CodeAt(last) & 0xC0) == 0x80) --last;
    // Last is now the first byte of the final character: for bytes 61 C3 A9 it steps from 2 back
    // to 1, so both bytes of the accented letter go. At 0 one character is left, and the result is
    // empty.
    text = last > 0 ? text.SubString(0, last - 1) : tString();
  }
  return text;
}

int32_t SteerPanelValueFont(tPackageGraphics& graphics, const tString& value, int32_t font, int32_t room) {
  // Starts as the font asked for. Only the font is used from FitText's answer; its text and size
  // are dropped, because Draw prints the whole value.
  int32_t fitted = font;
  tString text;
  tShortPair size;
  graphics.FitText(font, value, int16_t(std::max(room, 1)), int16_t(kSteerPanelRowHeight), false, fitted,
                   text, size);
  return fitted;
}

tSteerDataPanel::tSteerDataPanel(const tWindowCreationRecord& record) : tWindow(record) {
  InterestList = kPanelEvents;
  InterestCount = int16_t(std::size(kPanelEvents));
  LoadUnitOptions(Units);
  LoadDateTimeOptions(TimeStyle, DateOrder);
}

tRef<tWindow> tSteerDataPanel::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tSteerDataPanel>::New(record));
}

void tSteerDataPanel::OnOptionsChanged() {
  LoadUnitOptions(Units);
  LoadDateTimeOptions(TimeStyle, DateOrder);
}

void tSteerDataPanel::FormatRow(int32_t k, tString& caption, tString& unit, tString& value) {
  tFormatOptions options;
  options.Units = Units;
  options.TimeStyle = TimeStyle;
  options.DateOrder = DateOrder;
  options.Selector = Language;
  options.Ident = tDeviceDataIdent(kSteerPanelRows[k].Type, kSteerPanelRows[k].Modifier, true);
  options.ShowPlaceholders = EventGenerator().BlinkPhase();
  tFormattedValue formatted;
  FormatDataValue(formatted, options);
  unit = formatted.UnitText;
  value = formatted.ValueText;
  // Without graphics nothing can be measured, so the long caption is returned uncut.
  if (!Graphics) {
    caption = formatted.Caption;
    return;
  }
  tShortPair unitSize;
  Graphics->GetTextWidth(kPanelCaptionFont, unit, false, unitSize);
  // With X 0, Right 199 and a unit 30 pixels wide this is 189 - 10 - 36 = 143. A row without a
  // unit gives up no gap either.
  const int32_t room =
      (Right - 10) - (X + 10) - (unit.IsEmpty() ? 0 : unitSize.first + kSteerPanelCaptionGap);
  tFormatOptions shortOptions = options;
  shortOptions.ShortCaptions = true;
  tFormattedValue shortFormatted;
  FormatDataValue(shortFormatted, shortOptions);
  caption = FitSteerPanelCaption(*Graphics, formatted.Caption, shortFormatted.Caption, room);
}

void tSteerDataPanel::Draw() {
  if (!Graphics || Hidden || DrawingSuppressed) return;
  tPackageGraphics& g = *Graphics;
  const int32_t x1 = X, y1 = Y, x2 = Right, y2 = Bottom;
  g.SaveState();
  g.SetClipRect({X, Y, Right, Bottom});
  g.SetColour(kSlotFill, kPanelOuterFill);
  g.DrawBox(x1, y1, x2, y2, 0);
  g.SetColour(kSlotFill, kPanelFill);
  // FormatRow indexes kSteerPanelRows unchecked, so k must stay below its 6 rows.
  for (int32_t k = 0; k < 6; ++k) {
    tString caption, unit, value;
    FormatRow(k, caption, unit, value);
    const int32_t top = y1 + 10 + kSteerPanelRowHeight * k;
    // Chosen again in each row, as the value of the row before left its own font selected.
    g.SelectFont(kPanelCaptionFont);
    g.SetColour(kSlotText, kPanelCaptionColour);
    g.DrawText(x1 + 10, top, caption, 0, 0);
    g.DrawText(x2 - 10, top, unit, kPanelRightAligned, 0);
    g.SelectFont(SteerPanelValueFont(g, value,
                                     k == kPanelSmallValueRow ? kPanelSmallValueFont : kPanelValueFont,
                                     x2 - x1 + 1 - 2 * kPanelValueMargin));
    g.DrawText((x1 + x2) / 2, y1 + 39 + kSteerPanelRowHeight * k, value, kPanelCentredAlternate, 0);
  }
  // Drawn after the rows, so the frame lies over any text that reaches it.
  g.DrawBox(x1 + 2, y1 + 2, x2 - 2, y2 - 2, kPanelBox);
  g.RestoreState();
}
