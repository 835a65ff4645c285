/*
 * Draws a bar whose length follows a value between two limits, with optional texts around or
 * inside it. SetValue stores the share as Percent, and painting reads that, so changing a limit
 * alone does not move the bar. Draw gives rows to the outer texts first, fits frame and trough
 * into the rest, keeps the inner rectangle in BarRect and calls the style's method. The styles
 * count offsets from the bar's origin edge, which Run turns into screen rectangles.
 */
#include "windows/Progress.h"

#include <algorithm>

#include "graphics/Layout.h"
#include "graphics/TextFlags.h"

namespace {

constexpr int32_t kBoxFilled = 0;
constexpr int32_t kBoxRaised = 4;
constexpr int32_t kBoxSunken = 8;
constexpr int32_t kSlotOutline = 2;
constexpr int32_t kOuterFill = 6;
constexpr int32_t kValueText = 7;
constexpr int32_t kValueOutline = 8;
constexpr int32_t kWarningColour = 11;
constexpr int32_t kAlarmColour = 43;
constexpr uint32_t kValueFlags = kTextOutline | kTextCentre;
constexpr uint32_t kInsideFlags = kTextOutline | kTextBaselineMiddle | kTextCentre;
constexpr int32_t kSegmentGap = 3;
constexpr int32_t kTickLength = 6;
constexpr int32_t kTickCount = 10;

// Every bar and marker is cut to the 800 x 480 screen.
tRect OnScreen(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A rectangle wholly off the screen comes out with its ends reversed: x 810..820 becomes
  // 810..799.
  return {int16_t(std::max(x1, 0)), int16_t(std::max(y1, 0)), int16_t(std::min(x2, 799)),
          int16_t(std::min(y2, 479))};
}

void FillOnScreen(tPackageGraphics& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style) {
  const tRect r = OnScreen(x1, y1, x2, y2);
  if (!r.IsEmpty()) g.DrawBoxRect(r, style);
}

bool Vertical(int32_t orientation) { return orientation == kBottomToTop || orientation == kTopToBottom; }

// The run [offset, offset + length) along the bar from its origin edge, as
// a rectangle across the bar between the two side coordinates.
tRect Run(const tRect& bar, int32_t orientation, int32_t offset, int32_t length, int32_t side1,
          int32_t side2) {
  // Ends are inclusive, hence the - 1. In a bar with y 10..109, offset 0 and length 30 give y
  // 80..109 from the bottom and 10..39 from the top.
  const int32_t last = offset + length - 1;
  switch (orientation) {
    case kBottomToTop:
      return {int16_t(side1), int16_t(bar.y2 - last), int16_t(side2), int16_t(bar.y2 - offset)};
    case kTopToBottom:
      return {int16_t(side1), int16_t(bar.y1 + offset), int16_t(side2), int16_t(bar.y1 + last)};
    case kRightToLeft:
      return {int16_t(bar.x2 - last), int16_t(side1), int16_t(bar.x2 - offset), int16_t(side2)};
    default: return {int16_t(bar.x1 + offset), int16_t(side1), int16_t(bar.x1 + last), int16_t(side2)};
  }
}

}  // namespace

tProgress::tProgress(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics)
    : tControl(topLeft, size, graphics), ValueSuffix("%") {
  GetStandardFont(3, ValueFont);
}

// Between the limits the share is truncated: with limits 0..3 a value of 2 gives 66.
void tProgress::SetValue(int32_t value) {
  Value = value;
  if (value >= Maximum)
    Percent = 100;
  else if (value <= Minimum)
    Percent = 0;
  else
    Percent = int16_t(double(value - Minimum) / double(Maximum - Minimum) * 100.0);
}

// Keeping the limits at least 1 apart keeps the divisor in SetValue from reaching 0. To move them
// from 0..100 up to 200..300, set the maximum first; the other order cuts the minimum to 99.
void tProgress::SetMinimum(int32_t value) { Minimum = value < Maximum ? value : Maximum - 1; }

void tProgress::SetMaximum(int32_t value) { Maximum = value > Minimum ? value : Minimum + 1; }

// The point holds x in its low and y in its high 16 bits. The clip moves before drawing because
// Draw paints the outer texts before it sets a clip of its own.
void tProgress::SetPosition(uint32_t topLeft) {
  const int16_t x = int16_t(topLeft & 0xFFFF), y = int16_t(topLeft >> 16);
  const tRect moved{x, y, int16_t(x + Width - 1), int16_t(y + Height - 1)};
  if (Graphics) Graphics->SetClipRect(moved);
  SetRect(topLeft, PackPoint(moved.x2, moved.y2));
  Draw(false);
}

void tProgress::SetCaption(const tString& text, bool fit) {
  tControl::SetCaption(text, fit);
  if (Caption.Length() == 0) return;
  Width = std::max(Width, CaptionWidth);
  X2 = int16_t(X1 + Width - 1);
  Y2 = int16_t(Y1 + Height - 1);
}

int32_t tProgress::ThresholdColour() const {
  int32_t colour = BarColour;
  const auto holds = [&](int32_t i) {
    return ThresholdEnabled[i] && ThresholdLow[i] <= Value && Value <= ThresholdHigh[i];
  };
  // The order is the priority, not the entry number: the alarm entries come last, so entry 2
  // overrides entry 4.
  if (holds(1)) colour = kWarningColour;
  if (holds(4)) colour = kWarningColour;
  if (holds(2)) colour = kAlarmColour;
  if (holds(5)) colour = kAlarmColour;
  return colour;
}

// The text shows Value, not Percent: with limits 0..60 a value of 30 fills half the bar yet reads
// 30 and the suffix.
tString tProgress::ValueText() const {
  tString text(Value, false);
  text += ValueSuffix;
  return text;
}

void tProgress::Draw(bool) {
  if (!Visible || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SaveState();
  int32_t topOffset = 0, bottomOffset = 0;
  const uint32_t greyed = Enabled ? 0 : kTextShadow;

  if (ShowCaption && Caption.Length() != 0) {
    g.SelectFont(FontId);
    const uint32_t outline = OutlineCaption ? kTextOutline : 0;
    if (CaptionPlacement == kPlaceAbove) {
      g.DrawText(X1 + Width / 2, Y1, Caption, kTextBaselineTop | kTextCentre | outline | greyed, 0);
      topOffset = CaptionHeight + 3;
    } else {
      g.DrawText(X2 - Width / 2, Y2, Caption, kTextBottomAlign | kTextCentre | outline | greyed, 0);
      bottomOffset = CaptionHeight + 3;
    }
  }
  if (ShowValue && (ValuePlacement == kPlaceAbove || ValuePlacement == kPlaceBelow)) {
    const tString text = ValueText();
    tShortPair size;
    g.GetTextWidth(ValueFont, text, true, size);
    g.SelectFont(ValueFont);
    g.SetColour(kSlotText, kValueText);
    g.SetColour(kSlotOutline, kValueOutline);
    // With caption and value on the same edge, the value goes on the bar's side, since the offset
    // already holds the caption's height plus 3.
    if (ValuePlacement == kPlaceAbove) {
      g.DrawText(X1 + Width / 2, Y1 + topOffset, text, kValueFlags, 0);
      topOffset += size.second + 3;
    } else {
      g.DrawText(X1 + Width / 2, Y2 - size.second - bottomOffset, text, kValueFlags, 0);
      bottomOffset += size.second + 3;
    }
  }

  tRect outer{X1, int16_t(Y1 + topOffset), X2, int16_t(Y2 - bottomOffset)};
  g.SetClipRect(OnScreen(outer.x1, outer.y1, outer.x2, outer.y2));
  g.SetColour(kSlotFill, kOuterFill);
  tRect bar = outer;
  if (Bevel) {
    g.DrawBox(outer.x1 + 2, outer.y1 + 2, outer.x2 - 2, outer.y2 - 2, kBoxRaised);
    bar = {int16_t(outer.x1 + 7), int16_t(outer.y1 + 7), int16_t(outer.x2 - 7), int16_t(outer.y2 - 7)};
  }
  g.SetColour(kSlotFill, BackgroundColour);
  // The trough is drawn at least 5 rows high, y1 to y1 + 4, even when the texts leave less.
  g.DrawBox(bar.x1, bar.y1, bar.x2, std::max<int32_t>(bar.y2, bar.y1 + 4), kBoxSunken);
  bar = {int16_t(bar.x1 + 2), int16_t(bar.y1 + 2), int16_t(bar.x2 - 2), int16_t(bar.y2 - 2)};
  // Too little height reverses the inner rows; they collapse to one, for example 12..9 to 10, so
  // the styles get a height of at least 1.
  if (bar.y1 > bar.y2) bar.y1 = bar.y2 = int16_t((bar.y1 + bar.y2) / 2);
  BarRect = bar;

  // A negative Percent leaves the trough empty and also omits a value placed inside.
  if (Percent >= 0) {
    const int32_t colour = ThresholdColour();
    switch (BarStyle) {
      case kProgressSegmented: DrawSegmented(colour); break;
      case kProgressMarker: DrawMarker(colour); break;
      default: DrawSolid(colour); break;
    }
  }
  g.RestoreState();
}

void tProgress::DrawValueInside(int32_t cx, int32_t cy, int32_t font) {
  tPackageGraphics& g = *Graphics;
  g.SelectFont(font);
  g.SetColour(kSlotText, kValueText);
  g.SetColour(kSlotOutline, kValueOutline);
  g.DrawText(cx, cy, ValueText(), kInsideFlags, 0);
}

// An extent of 205 at 33 percent fills 67 pixels. Percent can be written without SetValue, so a
// share above 100 is cut to the full extent here.
void tProgress::DrawSolid(int32_t colour) {
  tPackageGraphics& g = *Graphics;
  const tRect& bar = BarRect;
  const int32_t width = bar.x2 - bar.x1 + 1, height = bar.y2 - bar.y1 + 1;
  const int32_t extent = Vertical(Orientation) ? height : width;
  const int32_t filled = Percent > 100 ? extent : extent * Percent / 100;
  g.SetColour(kSlotFill, colour);
  if (filled > 0) {
    const tRect run = Vertical(Orientation) ? Run(bar, Orientation, 0, filled, bar.x1, bar.x2)
                                            : Run(bar, Orientation, 0, filled, bar.y1, bar.y2);
    FillOnScreen(g, run.x1, run.y1, run.x2, run.y2, kBoxFilled);
  }
  if (ShowValue && ValuePlacement == kPlaceInside) {
    const int32_t fitted = g.FitTitleFont(ValueFont, ValueFont, width - 2, height - 2, 0);
    // The fitted font replaces ValueFont and stays for later draws; a result of 0 or less keeps
    // the present one.
    if (fitted > 0) ValueFont = fitted;
    DrawValueInside((bar.x1 + bar.x2) / 2, (bar.y1 + bar.y2) / 2, ValueFont);
  }
}

void tProgress::DrawSegmented(int32_t colour) {
  tPackageGraphics& g = *Graphics;
  const tRect& bar = BarRect;
  const bool vertical = Vertical(Orientation);
  const int32_t extent = vertical ? bar.y2 - bar.y1 + 1 : bar.x2 - bar.x1 + 1;
  const int32_t filled = Percent > 100 ? extent : extent * Percent / 100;
  g.SetColour(kSlotFill, colour);
  // A count of 0 or less has no segments (and no share of the extent).
  if (SegmentCount > 0) {
    // N segments have N - 1 gaps between them, so one gap is added back: an extent of 197 with 20
    // segments gives (197 - 60 + 3) / 20 = 7 pixels.
    const int32_t length = (extent - SegmentCount * kSegmentGap + kSegmentGap) / SegmentCount;
    const int32_t pitch = length + kSegmentGap;
    // A segment counts once its whole pitch is filled: pitch 10 with 98 pixels filled draws 9. Too
    // many segments for the extent make the length 0 or less, and the pitch may then be 0, so the
    // tests come before the division.
    const int32_t drawn = pitch > 0 && length > 0 ? filled / pitch : 0;
    for (int32_t i = 0; i < drawn; ++i) {
      const tRect run = vertical
                            ? Run(bar, Orientation, kSegmentGap + i * pitch, length, bar.x1 + 3, bar.x2 - 3)
                            : Run(bar, Orientation, kSegmentGap + i * pitch, length, bar.y1 + 3, bar.y2 - 3);
      FillOnScreen(g, run.x1, run.y1, run.x2, run.y2, kBoxFilled);
    }
  }
  if (ShowValue && ValuePlacement == kPlaceInside)
    DrawValueInside((bar.x1 + bar.x2) / 2, (bar.y1 + bar.y2) / 2, ValueFont);
}

void tProgress::DrawMarker(int32_t colour) {
  tPackageGraphics& g = *Graphics;
  const tRect& bar = BarRect;
  const bool vertical = Vertical(Orientation);
  const int32_t width = bar.x2 - bar.x1 + 1, height = bar.y2 - bar.y1 + 1;
  const int32_t extent = vertical ? height : width;
  const bool valueInside = ShowValue && ValuePlacement == kPlaceInside;
  const int32_t size = valueInside ? std::max(extent * 10 / 100, 10) : 10;
  if (valueInside) {
    const int32_t fitted = g.FitTitleFont(ValueFont, ValueFont, size, vertical ? width : height, 0);
    if (fitted > 0) ValueFont = fitted;
  }
  // The marker travels the extent less its own length and so stops flush with the far end: extent
  // 200 and size 20 leave 180, and 50 percent covers 90..109.
  const int32_t travel = extent - size;
  const int32_t offset = Percent > 100 ? travel : travel * Percent / 100;

  g.SetColour(kSlotDraw, BarColour);
  for (int32_t k = 1; k <= kTickCount; ++k) {
    // Dividing by 11 spaces the ten ticks without one at either end: an extent of 220 puts them at
    // 20, 40 and so on to 200. The marker is drawn later and covers those beneath it.
    const int32_t at = k * extent / (kTickCount + 1);
    const tRect tick = vertical ? Run(bar, Orientation, at, 1, bar.x1, bar.x2)
                                : Run(bar, Orientation, at, 1, bar.y1, bar.y2);
    if (vertical) {
      g.DrawLine(tick.x1, tick.y1, tick.x1 + kTickLength - 1, tick.y1, 0, true);
      g.DrawLine(tick.x2 - kTickLength + 1, tick.y1, tick.x2, tick.y1, 0, true);
    } else {
      g.DrawLine(tick.x1, tick.y1, tick.x1, tick.y1 + kTickLength - 1, 0, true);
      g.DrawLine(tick.x1, tick.y2 - kTickLength + 1, tick.x1, tick.y2, 0, true);
    }
  }
  g.SetColour(kSlotFill, colour);
  const tRect marker = vertical ? Run(bar, Orientation, offset, size, bar.x1, bar.x2)
                                : Run(bar, Orientation, offset, size, bar.y1, bar.y2);
  FillOnScreen(g, marker.x1, marker.y1, marker.x2, marker.y2, kBoxRaised);
  if (!valueInside) return;
  int32_t cx = (marker.x1 + marker.x2) / 2;
  if (!vertical) {
    tShortPair text;
    g.GetTextWidth(ValueFont, ValueText(), true, text);
    const int32_t half = text.first / 2;
    // Keeps the text within the bar: bar 10..209 and text 40 wide hold the centre to 30..189. The
    // inner max serves text wider than the bar, since std::clamp needs a lower bound no greater
    // than the upper.
    cx = std::clamp(cx, bar.x1 + half, std::max<int32_t>(bar.x1 + half, bar.x2 - half));
  }
  DrawValueInside(cx, (marker.y1 + marker.y2) / 2, ValueFont);
}
