/*
 * Draws two figures from lines worked out in whole pixels. The arrow is built as two mirrored
 * triangles around its own origin, and the drawing call turns and places them. The gauge splits
 * its rectangle into body and nub, picks a colour and a fill length from the percentage, then
 * paints background, outlines, fill and signs in that order, later steps covering earlier ones.
 */
#include "format/Gauges.h"

#include "graphics/PackageGraphics.h"
#include "kernel/Rect.h"
#include "kernel/String.h"

namespace {

// Puts x in the low 16 bits and y in the high 16. The cast through uint16_t keeps the sign bits of
// a negative x out of y: (-1, 2) packs to 0x0002FFFF.
uint32_t Pack(int32_t x, int32_t y) {
  return static_cast<uint32_t>(static_cast<uint16_t>(x)) |
         (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

void Box(tPackageGraphics& graphics, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style) {
  graphics.DrawBox(x1, y1, x2, y2, style, 0);
}

void Mark(tPackageGraphics& graphics, int32_t x, int32_t y, const char* text, uint32_t flags) {
  if (tCanvas* canvas = graphics.GetCanvas()) canvas->DrawTextEx(x, y, flags, 0, tString(text), false);
}

}  // namespace

void DrawSteerArrow(tPackageGraphics& graphics, int32_t angle, const tShortPair& centre, int32_t size) {
  // All proportions derive from c. For size 40, c is 35 >> 1 = 17, the tip lies at -20, the wings
  // at 14 and the notch at 7, with the middle moved down by 2.
  const int32_t c = static_cast<int32_t>(size * 0.894427191) >> 1;
  const uint32_t middle = Pack(centre.first, centre.second + (c >> 3));
  const int32_t tip = -((9 * c) >> 3) - 1;
  const int32_t wing = (7 * c) >> 3;
  const int32_t notch = ((3 * c) >> 3) + 1;
  if (angle >= 360) angle -= 360;
  if (angle < 0) angle += 360;
  graphics.SetColourDirect(5, 0);
  graphics.SetColourDirect(0, 0);
  graphics.SetColourDirect(7, 15);
  constexpr int32_t kRotate = 1;  // unit scale: turn the points about the centre
  for (int32_t style : {5, 3}) {
    // The halves share the edge from tip to notch, so both need the same angle and middle to meet
    // without a gap.
    graphics.DrawTriangle(Pack(0, tip), Pack(c, wing), Pack(0, notch), angle, style, kRotate, middle, 0);
    graphics.DrawTriangle(Pack(0, notch), Pack(-c, wing), Pack(0, tip), angle, style, kRotate, middle, 0);
  }
  graphics.SetColour(7, 1);
  graphics.SetColour(5, 6);
}

// Integer division drops the fraction and nothing is clamped: 1010 gives 50, 1265 gives 101 and
// 700 gives -12. Callers must cope with results outside 0 to 100.
int16_t LevelGaugePercent(int32_t value) { return static_cast<int16_t>((value - 760) * 100 / 500); }

void DrawLevelGauge(tPackageGraphics& graphics, int32_t value, const tShortPair& topLeft,
                    const tShortPair& bottomRight) {
  const int32_t x1 = topLeft.first, y1 = topLeft.second, x2 = bottomRight.first, y2 = bottomRight.second;
  const int32_t w = x2 - x1, h = y2 - y1;
  const int32_t level = LevelGaugePercent(value);
  const bool horizontal = w >= h;
  tRect body{}, nub{};
  int32_t length = 0;
  if (horizontal) {
    body = {int16_t(x1 + w / 10), int16_t(y1), int16_t(x2), int16_t(y2)};
    nub = {int16_t(x1), int16_t(y1 + h / 4), int16_t(x1 + w / 10), int16_t(y2 - h / 4)};
    length = x2 - (x1 + w / 10);
  } else {
    body = {int16_t(x1), int16_t(y1 + h / 10), int16_t(x2), int16_t(y2)};
    nub = {int16_t(x1 + w / 4), int16_t(y1), int16_t(x2 - w / 4), int16_t(y1 + h / 10)};
    length = y2 - (y1 + h / 10);
  }
  // Two pixels of the length stay free for the outline. A body 90 long at 50 % fills 50 * 88 / 100
  // = 44; above 100 % the fill stops at 88.
  const int32_t fill = level < 101 ? level * (length - 2) / 100 : length - 2;
  const int32_t colour = level < 31 ? 12 : level < 61 ? 14 : 10;

  graphics.SetColour(5, 2);
  Box(graphics, body.x1, body.y1, body.x2, body.y2, 22);
  graphics.SetColourDirect(5, colour);
  // Up to 100 % the nub is painted as background, and the save and restore bring the level colour
  // back for the fill. From 101 % the nub takes the level colour itself.
  if (level < 101) {
    graphics.SaveState();
    graphics.SetColour(5, 2);
    Box(graphics, nub.x1, nub.y1, nub.x2, nub.y2, 22);
    graphics.RestoreState();
    graphics.SetColour(0, 1);
    Box(graphics, nub.x1, nub.y1, nub.x2, nub.y2, 14);
    graphics.SetColour(0, 2);
    Box(graphics, nub.x1 - 1, nub.y1 - 1, nub.x2 + 1, nub.y2 + 1, 14);
  } else {
    Box(graphics, nub.x1, nub.y1, nub.x2, nub.y2, 22);
  }
  graphics.SetColour(0, 1);
  Box(graphics, body.x1, body.y1, body.x2, body.y2, 14);
  graphics.SetColour(0, 2);
  Box(graphics, body.x1 - 1, body.y1 - 1, body.x2 + 1, body.y2 + 1, 14);
  // A level below zero gives a negative fill, which is skipped. The fill grows from the end
  // opposite the nub.
  if (fill > 0) {
    if (horizontal)
      Box(graphics, x2 - fill, y1 + 1, x2 - 1, y2 - 1, 0);
    else
      Box(graphics, x1, y2 + 1 - fill, x2 - 1, y2 - 1, 0);
  }
  graphics.SelectFont(16);
  if (horizontal) {
    Mark(graphics, x1 + w / 10 + 4, y1 + h / 2 - 3, "+", 1026);
    Mark(graphics, x2 - 3, y1 + h / 2 - 3, "-", 1090);
  } else {
    Mark(graphics, x1 + w / 2 + 2, y1 + h / 10, "+", 1025);
    Mark(graphics, x1 + w / 2 - 1, y2 - 4, "-", 1153);
  }
  graphics.SetColour(5, 6);
}
