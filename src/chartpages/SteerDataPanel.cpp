#include "chartpages/SteerDataPanel.h"

#include "events/EventGenerator.h"
#include "format/DataFormat.h"
#include "format/UnitRecords.h"
#include "format/Units.h"
#include "graphics/PackageGraphics.h"

namespace {

constexpr int32_t kPanelEvents[] = {1, 12};
constexpr int32_t kPanelOuterFill = 5;
constexpr int32_t kPanelFill = 6;
constexpr int32_t kPanelCaptionFont = 15;
constexpr int32_t kPanelCaptionColour = 7;
constexpr int32_t kPanelValueFont = 19;
constexpr int32_t kPanelSmallValueFont = 16;
constexpr int32_t kPanelSmallValueRow = 3;
constexpr uint32_t kPanelRightAligned = 0x40;
constexpr uint32_t kPanelCentredAlternate = 0x8001;
constexpr int32_t kPanelBox = 37;

}  // namespace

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

void tSteerDataPanel::Draw() {
  if (!Graphics || Hidden || DrawingSuppressed) return;
  tPackageGraphics& g = *Graphics;
  const int32_t x1 = X, y1 = Y, x2 = Right, y2 = Bottom;
  g.SaveState();
  g.SetClipRect({X, Y, Right, Bottom});
  g.SetColour(kSlotFill, kPanelOuterFill);
  g.DrawBox(x1, y1, x2, y2, 0);
  g.SetColour(kSlotFill, kPanelFill);
  const bool blink = EventGenerator().BlinkPhase();
  for (int32_t k = 0; k < 6; ++k) {
    tFormatOptions options;
    options.Units = Units;
    options.TimeStyle = TimeStyle;
    options.DateOrder = DateOrder;
    options.Selector = Language;
    options.Ident = tDeviceDataIdent(kSteerPanelRows[k].Type, kSteerPanelRows[k].Modifier, true);
    options.ShowPlaceholders = blink;
    tFormattedValue value;
    FormatDataValue(value, options);
    tString caption = value.Caption;
    caption.ToLower();
    const int32_t top = y1 + 10 + kSteerPanelRowHeight * k;
    g.SelectFont(kPanelCaptionFont);
    g.SetColour(kSlotText, kPanelCaptionColour);
    g.DrawText(x1 + 10, top, caption, 0, 0);
    g.DrawText(x2 - 10, top, value.UnitText, kPanelRightAligned, 0);
    g.SelectFont(k == kPanelSmallValueRow ? kPanelSmallValueFont : kPanelValueFont);
    g.DrawText((x1 + x2) / 2, y1 + 39 + kSteerPanelRowHeight * k, value.ValueText, kPanelCentredAlternate, 0);
  }
  g.DrawBox(x1 + 2, y1 + 2, x2 - 2, y2 - 2, kPanelBox);
  g.RestoreState();
}
