// Formatting and drawing the boxes: each box's texts come from its item's
// current value at every pass, its size from the texts measured in the
// fonts of its size, and it is drawn at the position the layout or the user
// gave it.

#include <algorithm>

#include "events/EventGenerator.h"
#include "format/DataCatalogue.h"
#include "format/DataFormat.h"
#include "format/DataLookup.h"
#include "format/Gauges.h"
#include "graphics/FontServices.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "graphics/TextMeasure.h"
#include "kernel/CriticalSection.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/Time.h"
#include "plotter/overlays/DataOverlays.h"
#include "windows/AngleFormat.h"

namespace {

constexpr int32_t kPositionCaptionPhrase = 190;
constexpr int32_t kSteerArrowType = 12;
constexpr int32_t kDestinationType = 10;
constexpr int32_t kTextOutlineColour = 205;
constexpr int32_t kTextColour = 204;
constexpr int32_t kPanelColour = 204;
constexpr int32_t kPanelBoxStyle = 22;
constexpr int32_t kSlotOutline = 2;
// The angle mode in which the steering arrow stands alone in its box.
constexpr int32_t kArrowOnlyAngleMode = 1;
constexpr int32_t kScrollStepMs = 100;

bool IsPositionType(int32_t type) { return type >= 1 && type <= 3; }

const tDataBoxFonts& FontsOf(int32_t size) { return kDataBoxFonts[std::clamp(size, 0, kLargestBoxSize)]; }

tShortPair Measure(int32_t font, const tString& text, bool digitsFixed) {
  tShortPair size{0, 0};
  if (text.IsEmpty()) return size;
  if (digitsFixed)
    ::GetTextWidthFixedDigits(font, text, true, size);
  else
    ::GetTextWidth(font, text, true, size);
  return size;
}

// The value stands on its baseline 3 pixels above the box's bottom, its
// height measured in the digits' cells, which end there. A decimal comma
// (German, Greek) or a descender reaches further down: without room of its
// own it ran into the caption of the box below.
constexpr int32_t kRoomUnderValue = 3;

int32_t InkUnderRoom(int32_t font, const tString& text) {
  int32_t top = 0, bottom = 0;
  if (!MeasureTextInkRows(font, text, top, bottom)) return 0;
  int16_t lineHeight = 0, topOffset = 0, pixelSize = 0, outline = 0;
  if (::GetFontMetrics(font, lineHeight, topOffset, pixelSize, outline) != 0) return 0;
  // Drawn on a baseline, the text's first line starts ascent - 1 rows above
  // it; the outline rings each glyph with one more row.
  constexpr int32_t kOutlineRing = 1;
  const int32_t belowBaseline = bottom + 1 - (pixelSize + topOffset) + kOutlineRing;
  return std::max(0, belowBaseline - kRoomUnderValue);
}

void FormatPositionBox(tDataBoxOptions& box, tDataOverlay& context, bool reformat) {
  tDataText& texts = box.Texts;
  const tDataBoxFonts& fonts = FontsOf(box.Size);
  texts.CaptionFont = fonts.Caption;
  texts.Caption = tString(GetPhrase(kPositionCaptionPhrase, context.PhraseSelector));
  tFormattedValue result;
  bool given = false;
  FormatPositionLines(box.Ident, result, context.Position, context.Line1, context.Line2, reformat,
                      kSelectedPositionFormat, &given);
  if (!given) {
    // No position given at all (not the blink's off phase of the last
    // one): the no-data phrase, steady, as the other boxes show it.
    context.Line1 = tString(GetPhrase(kNoDataCaptionPhrase, context.PhraseSelector));
    context.Line2.Clear();
    result.HasValue = 1;
  }
  // Each position box keeps its own lines: the context holds only the last.
  texts.Value = context.Line1;
  texts.Unit = context.Line2;
  texts.LayoutKind = 1;
  texts.HasText = result.HasValue;
  texts.Scrolling = 0;
  texts.ValueValid = result.Invalid ? 0 : 1;
  texts.ValueFont = box.FontOverride != 0 ? box.FontOverride : fonts.PositionLines;
  const tShortPair caption = Measure(texts.CaptionFont, texts.Caption, false);
  const tShortPair line1 = Measure(texts.ValueFont, context.Line1, false);
  const tShortPair line2 = Measure(texts.ValueFont, context.Line2, false);
  texts.CaptionWidth = caption.first;
  texts.CaptionHeight = caption.second;
  texts.ValueWidth = line1.first;
  texts.ValueHeight = line1.second;
  texts.UnitWidth = line2.first;
  texts.UnitHeight = line2.second;
  context.Line1Width = line1.first;
  context.Line1Height = line1.second;
  context.Line2Width = line2.first;
  context.Line2Height = line2.second;
  if (!texts.HasText || (box.Flags & kBoxFixedSize)) return;
  box.Width = std::max(line1.first, line2.first);
  box.Height = int16_t(line1.second + line2.second + caption.second + 3);
}

void FormatValueBox(tDataBoxOptions& box, tDataOverlay& context, bool reformat) {
  tFormatOptions options;
  options.Units = context.Units;
  options.TimeStyle = context.TimeStyle;
  options.DateOrder = context.DateOrder;
  options.Selector = context.PhraseSelector;
  options.Ident = box.Ident;
  options.ShowPlaceholders = reformat;
  tFormattedValue result;
  FormatDataValue(result, options);
  tDataText& texts = box.Texts;
  texts.Value = result.ValueText;
  texts.Unit = result.UnitText;
  texts.Caption = result.Caption;
  texts.LayoutKind = std::clamp(result.LayoutKind, 0, 2);
  texts.HasText = result.HasValue;
  texts.Scrolling = result.Destination;
  texts.ValueValid = result.Invalid ? 0 : 1;
  if (box.Ident.Data.DataType == kDestinationType && (box.Flags & kBoxSwapTexts)) {
    const tString value = texts.Value;
    texts.Value = texts.Caption;
    texts.Caption = value;
  }
  const tDataBoxFonts& fonts = FontsOf(box.Size);
  texts.CaptionFont = fonts.Caption;
  texts.ValueFont = box.FontOverride != 0 ? box.FontOverride : fonts.Value[texts.LayoutKind];
  if (!texts.HasText) return;
  const tShortPair unit = Measure(texts.CaptionFont, texts.Unit, false);
  const tShortPair caption = Measure(texts.CaptionFont, texts.Caption, false);
  const tShortPair value = Measure(texts.ValueFont, texts.Value + tString("0"), true);
  texts.UnitWidth = unit.first;
  texts.UnitHeight = unit.second;
  texts.CaptionWidth = caption.first;
  texts.CaptionHeight = caption.second;
  texts.ValueWidth = value.first;
  texts.ValueHeight = value.second;
  texts.ValueDepth = 0;
  if (box.Flags & kBoxFixedSize) return;
  if (box.Ident.Data.DataType == kSteerArrowType && AngleMode.load() == kArrowOnlyAngleMode) {
    box.Height = int16_t(value.second + value.second / 2 + kRoomUnderValue);
    return;
  }
  texts.ValueDepth = int16_t(InkUnderRoom(texts.ValueFont, texts.Value));
  box.Width = int16_t(std::max<int32_t>(value.first, unit.first + caption.first + 5));
  box.Height =
      int16_t(value.second + std::max(caption.second, unit.second) + kRoomUnderValue + texts.ValueDepth);
}

// The steering angle in whole degrees: the bearing to the destination
// against the course over ground.
int32_t SteeringAngle() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  const tNavRecord& nav = generator.Navigation.Current;
  return RoundToInt((nav.BearingToDestination - nav.Fix.CourseOverGround) * kDegreesPerRadian);
}

// The layout stacks the boxes by the footprints they had when it ran. A
// box's footprint follows its texts: in a narrow view the wide "No data" of
// a value not in yet takes a smaller size's fonts, and the value, once in,
// takes the box's own. A page that opens before its data (as at power-up)
// would keep the grown box over the one below if only its first pass laid
// the boxes out.
bool SameFootprint(const tDataBoxOptions& before, const tDataBoxOptions& now) {
  return before.Width == now.Width && before.Height == now.Height &&
         ((before.Flags ^ now.Flags) & kBoxVisible) == 0;
}

// Draws the box's texts (and arrow) from the text origin.
void DrawBoxTexts(tPackageGraphics& g, const tDataBoxOptions& box);

}  // namespace

void FormatDataBox(tDataBoxOptions& box, tDataOverlay& context) {
  const bool reformat = DataOverlaysReformat();
  if (IsPositionType(box.Ident.Data.DataType))
    FormatPositionBox(box, context, reformat);
  else
    FormatValueBox(box, context, reformat);
}

void FitDataBox(tDataBoxOptions& box, tDataOverlay& context, int32_t room) {
  if ((box.Flags & (kBoxPlacedByUser | kBoxFixedSize)) || box.FontOverride != 0) return;
  const int32_t size = box.Size;
  // The unit stands right of the box's width.
  for (int32_t smaller = size - 1; box.Width + kDataBoxUnitOverhang > room && smaller >= 1; --smaller) {
    box.Size = smaller;
    FormatDataBox(box, context);
  }
  box.Size = size;
}

void DrawDataBox(const tDataBoxOptions& box, tDataOverlay& context) {
  if (box.Width <= 0 || box.Height <= 0 || !context.Graphics) return;
  tPackageGraphics& g = *context.Graphics;
  // A panel clips its box's texts; the next box must not inherit the clip.
  g.SaveState();
  const int32_t left = box.Left(), right = box.Right(), top = box.Top();
  if (box.Flags & kBoxBackground) {
    tDisplaySettings display;
    g.LoadDisplaySettings(display);
    g.SetColour(kSlotDraw, kPanelColour);
    const tRect panel{int16_t(left - 3), int16_t(top - 1), int16_t(right + 3), int16_t(box.Bottom() + 1)};
    if (panel.x2 >= 0 && panel.x1 <= 799 && panel.y2 >= 0 && panel.y1 <= 479) {
      g.DrawBoxRect(panel, kPanelBoxStyle, display.Transparency);
      g.SetClipRect(
          {int16_t(panel.x1 + 1), int16_t(panel.y1 + 1), int16_t(panel.x2 - 1), int16_t(panel.y2 - 1)});
    }
  }
  DrawBoxTexts(g, box);
  g.RestoreState();
}

namespace {

void DrawBoxTexts(tPackageGraphics& g, const tDataBoxOptions& box) {
  const tDataText& texts = box.Texts;
  const int32_t left = box.Left(), right = box.Right();
  // The texts start at the box's top left corner, wherever its anchor is.
  int32_t tx = left, ty = box.Top();
  if (texts.Scrolling) {
    if (texts.ValueWidth > box.Width) {
      // The value slides to and fro by one pixel every 100 ms.
      const int32_t span = texts.ValueWidth - box.Width + 10;
      const int32_t t = int32_t((GetMilliseconds() / kScrollStepMs) % uint32_t(2 * span));
      tx = t > span ? left - 2 * span + t : left - t;
      tx += 5;
      tx = std::min(tx, left);
      tx = std::max(tx, right - texts.ValueWidth);
    } else if (box.Flags & kBoxCentredTexts) {
      tx = (left + right) / 2;
    }
  }
  const int32_t type = box.Ident.Data.DataType;
  if (IsPositionType(type)) {
    g.SelectFont(texts.CaptionFont);
    g.DrawText(tx, ty, texts.Caption, kTextOutline, 0);
    if (texts.Value.IsEmpty()) return;
    const int32_t ty2 = ty + box.Height - 3;
    g.SelectFont(texts.ValueFont);
    g.DrawText(tx, ty2, texts.Unit, kTextOutline | kTextBottomAlign, 0);
    g.DrawText(tx, ty2 - 3 - texts.UnitHeight, texts.Value, kTextOutline | kTextBottomAlign, 0);
    return;
  }
  if (type == kSteerArrowType) {
    // Only with the leg it steers along: without a fix the bearing and the
    // course are the last fix's.
    const int32_t half = box.Height / 2;
    if (texts.ValueValid)
      DrawSteerArrow(g, SteeringAngle(), tShortPair{int16_t(tx + half), int16_t(ty + half)}, box.Height);
    tx += box.Height + 3;
  }
  g.SelectFont(texts.CaptionFont);
  g.DrawText(tx, ty, texts.Caption, kTextOutline, 0);
  if (!texts.Unit.IsEmpty())
    g.DrawText(tx + box.Width + kDataBoxUnitOverhang, ty, texts.Unit, kTextOutline | kTextRightAlign, 0);
  if (!texts.Value.IsEmpty()) {
    g.SelectFont(texts.ValueFont);
    g.DrawText(tx + box.Width / 2, ty + box.Height - kRoomUnderValue - texts.ValueDepth, texts.Value,
               kTextOutline | kTextBaselineBottom | kTextCentre, 0);
  }
}

}  // namespace

void DrawDataOverlays(tDataBoxOptionsArray& array, int32_t corners, tDataOverlay& context) {
  if (array.Count <= 0 || !DataOverlaysShown()) return;
  tPackageGraphics* g = context.Graphics.Get();
  if (g) {
    g->SaveState();
    g->SetClipRect(array.Area);
    g->SetColour(kSlotOutline, kTextOutlineColour);
    g->SetColour(kSlotText, kTextColour);
  }
  const bool editing = DataOverlaysEditing();
  SetDataOverlaysReformat(array.DrawCount < 2 || editing || EventGenerator().BlinkPhase());
  const bool reformat = DataOverlaysReformat();
  // The room a box the layout places has across the view's area.
  const int32_t room = array.Area.x2 - array.Area.x1 + 1 - 2 * kDataBoxCornerMargin;
  bool resized = false;
  for (int32_t i = 0; i < array.Count; ++i) {
    tDataBoxOptions box = array[i];
    FormatDataBox(box, context);
    FitDataBox(box, context, room);
    const bool shown = box.Size != 0 && (!(box.Flags & kBoxOnlyWhenValid) || box.Texts.ValueValid);
    if (shown || (box.Flags & kBoxSelected))
      box.Flags |= kBoxVisible;
    else
      box.Flags &= uint16_t(~kBoxVisible);
    resized = resized || !SameFootprint(array[i], box);
    array[i] = box;
  }
  if ((reformat && array.DrawCount == 0) || editing || resized) LayoutDataOverlays(corners, context, array);
  for (int32_t i = 0; i < array.Count; ++i)
    if (array[i].Flags & kBoxVisible) DrawDataBox(array[i], context);
  ++array.DrawCount;
  if (g) {
    g->RestoreState();
    g->SetColour(kSlotOutline, kTextOutlineColour);
    g->SetColour(kSlotText, kTextColour);
  }
}
