// The live station symbols: the tide gauge with its height, unit and level
// bar, and the current arrow turned to the current's direction with its
// speed along it.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/Canvas.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/StringNumbers.h"
#include "kernel/UnitFactors.h"
#include "plotter/da5/MapDrawJob.h"

namespace {
// Short unit names by selector: depth (0 ft, 1 ftm, 2 m), speed (0 mph,
// 1 kn, 2 km/h).
constexpr int32_t kDepthUnitPhrases[] = {1294, 1297, 116};
constexpr int32_t kSpeedUnitPhrases[] = {109, 1293, 110};

constexpr int32_t kStationHaloColour = 70;
constexpr int32_t kStationHaloSlot = 16;
constexpr int32_t kValueFont = 13, kUnitFont = 26;
constexpr uint32_t kValueFlags = 513, kUnitFlags = 1, kArrowTextFlags = 1537;

// The current arrow's outline, turned about its centre.
constexpr tScreenPoint32 kArrow[] = {{0, 22},  {14, 0}, {28, 22}, {24, 22},
                                     {24, 68}, {4, 68}, {4, 22},  {0, 22}};
constexpr tScreenPoint32 kArrowCentre{14, 39};

tString UnitText(const int32_t (&phrases)[3], int32_t selector, int32_t language) {
  if (selector < 0 || selector > 2) return {};
  return tString(GetPhrase(phrases[selector], language));
}

}  // namespace

// The height text of a tide gauge: one decimal inside (-10, 10), none
// beyond. Written from the value itself: adding 0.05 first, as the unit's
// first form did, read 1.04 as "1.1".
tString TideHeightText(double height) {
  char text[32];
  std::snprintf(text, sizeof text, (height > -10 && height < 10) ? "%.1f" : "%.0f", height);
  return tString(text);
}

tString CurrentSpeedText(double knots, int32_t selector, int32_t language) {
  if (selector < 0 || selector > 2) return {};
  const double speed = knots * UnitsPerKnot(selector);
  tString text;
  if (speed < 100) text = FormatDoubleClamped(speed, 3, speed < 10 ? 1 : 0);
  text.Append(UnitText(kSpeedUnitPhrases, selector, language));
  return text;
}

void tMapDrawJob::DrawTideStation(tScreenPoint point, const tTideValue& value, int32_t variant) {
  if (!value.Known || (value.Low == 0 && value.High == 0) || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  const int32_t selector = Units.S[kDepthSelector];
  const double factor = selector == kDepthSelectorFeet      ? kFeetPerMetre
                        : selector == kDepthSelectorFathoms ? kFathomsPerMetre
                        : selector == kDepthSelectorMetres  ? 1
                                                            : 0;
  const double h = value.Height * factor;
  const int32_t x = point.x, y = point.y;
  g.SelectImageSet(kStationImageSet);
  g.SetColour(kStationHaloSlot, kStationHaloColour);
  g.DrawImage(x, y, variant == 2 ? 2 : 1, true);
  if (h > -100 && h < 1000) {
    g.SelectFont(kValueFont);
    g.SetColour(kSlotText, 0);
    g.DrawText(x + 4 + (h >= 200 ? 1 : 0), y + 2, TideHeightText(h), kValueFlags, 0);
  }
  g.SelectFont(kUnitFont);
  g.DrawText(x + 5, y + 8, UnitText(kDepthUnitPhrases, selector, Language), kUnitFlags, 0);
  // The level bar; a station whose low and high water are one level has
  // none (it would divide by nothing).
  if (value.High > value.Low) {
    const double c = std::clamp(value.Height, value.Low, value.High);
    const int32_t rise =
        static_cast<int32_t>(std::trunc((c - value.Low) * 23 / (value.High - value.Low) + 0.5));
    const int32_t top = std::max(y + 11 - rise, y - 11);
    g.SetColour(kSlotFill, variant == 2 ? 12 : 9);
    g.DrawBox(x - 8, top, x - 6, y + 11, 0);
    g.SetColour(kSlotDraw, 0);
    g.DrawLine(x - 8, top, x - 6, top, 0, true);
  }
  g.SelectImageSet(kLibraryIconImageSet);
}

void tMapDrawJob::DrawCurrentArrow(tScreenPoint point, const tCurrentValue& value, bool halo) {
  if (!value.Known || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  int32_t turn = static_cast<int32_t>(std::trunc(value.Direction)) - Viewport.rotationDegrees;
  turn %= 360;
  const int64_t cos = IntCos(turn), sin = IntSin(turn);
  tScreenPoint32 outline[std::size(kArrow)];
  for (size_t i = 0; i < std::size(kArrow); ++i) {
    const int64_t dx = kArrow[i].x - kArrowCentre.x, dy = kArrow[i].y - kArrowCentre.y;
    outline[i] = {point.x + static_cast<int32_t>((dx * cos - dy * sin) >> 16),
                  point.y + static_cast<int32_t>((dx * sin + dy * cos) >> 16)};
  }
  const auto edges = [&](int32_t width, int32_t colour) {
    g.SetLineWidth(width);
    g.SetColour(kSlotDraw, colour);
    for (size_t i = 0; i + 1 < std::size(kArrow); ++i)
      g.DrawLine(outline[i].x, outline[i].y, outline[i + 1].x, outline[i + 1].y, 0, true);
  };
  if (halo) edges(9, kStationHaloColour);
  edges(5, 15);
  g.SetColour(kSlotFill, 15);
  g.BeginPolygon();
  g.SetFillMode(0);
  for (const tScreenPoint32& p : outline) g.PolygonLineTo(p.x, p.y);
  g.ClosePolygon();
  g.FillPolygon();
  const int32_t selector = Units.S[kDistanceSelector];
  if (selector >= 0 && selector <= 2) {
    const tString text = CurrentSpeedText(value.Speed, selector, Language);
    int32_t angle = 90 - turn;
    while (angle > 90) angle -= 180;
    while (angle <= -90) angle += 180;
    g.SelectFont(kValueFont);
    g.SetColour(kSlotText, 0);
    g.SetColour(2, 15);
    g.DrawText(point.x, point.y, text, kArrowTextFlags, angle);
  }
  edges(3, 9);
  g.SetLineWidth(0);
}
