/*
 * Draws the map's labels onto a finished view: DrawMapLabels places each label through the
 * perspective and draws its symbol, then its text. Text with neither a symbol nor a box flag goes
 * to DrawCallout, which asks CalloutBox for a box on the screen and draws it with a pointer down
 * to the point.
 */
#include "plotter/da5/LabelDrawing.h"

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "kernel/Rect.h"

namespace {

constexpr int32_t kCalloutPadX = 10, kCalloutPadY = 15, kCalloutLift = 13, kCalloutLeast = 3;
constexpr int32_t kCalloutPointer = 10;  // the pointer's base along the box's lower edge
constexpr int32_t kLeftHalf = 400;
constexpr int32_t kSlotOutline = 2;

// Saturates instead of wrapping, since the box stores 16-bit coordinates.
int16_t LabelShort(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

void DrawCallout(tPackageGraphics& g, const tMapLabel& label, tScreenPoint32 point, bool night) {
  tShortPair size;
  g.GetTextWidth(label.Font, label.Text, false, size);
  tRect box;
  const tCanvas* screen = g.GetCanvas();
  // Nothing is drawn without a canvas or when too little of the box would be visible.
  if (!screen || !CalloutBox(point, size, false, screen->GetWidth(), screen->GetHeight(), box)) return;
  g.SetColourDirect(kSlotFill, night ? kCalloutFillNight : kCalloutFillDay);
  g.SetColourDirect(kSlotDraw, night ? kCalloutFillNight : kCalloutFillDay);
  g.DrawBox(box.x1, box.y1, box.x2, box.y2, 0);
  // The pointer runs from the box's corner nearest the point down to it.
  const bool left = box.x2 <= point.x;
  // A box lying left of the point is joined at its right corner, any other at its left, and the
  // pointer's base runs inward from there.
  const int32_t corner = left ? box.x2 : box.x1,
                inner = left ? corner - kCalloutPointer : corner + kCalloutPointer;
  g.BeginPolygon();
  g.SetFillMode(0);
  g.PolygonLineTo(corner, box.y2);
  g.PolygonLineTo(inner, box.y2);
  g.PolygonLineTo(point.x, point.y);
  g.PolygonLineTo(corner, box.y2);
  g.ClosePolygon();
  g.FillPolygon();
  g.SelectFont(label.Font);
  g.SetColour(kSlotText, label.TextColour);
  g.DrawText(box.x1 + kCalloutPadX / 2, box.y1 + kCalloutPadY / 2, label.Text, kTextBaselineTop, 0);
}

}  // namespace

// A point at (500, 200) with text of 90 x 25 gives a box of 100 x 40 from (500, 147) to (600,
// 187), before clipping to the screen. Below x = 400, or with left set, the box ends at the point
// instead. It returns false and leaves box unset if fewer than 3 pixels remain either way.
bool CalloutBox(tScreenPoint32 point, tShortPair textSize, bool left, int32_t width, int32_t height,
                tRect& box) {
  const int32_t w = textSize.first + kCalloutPadX, h = textSize.second + kCalloutPadY;
  const int32_t bottom = point.y - kCalloutLift, top = bottom - h;
  const int32_t x1 = (left || point.x < kLeftHalf) ? point.x - w : point.x, x2 = x1 + w;
  const int32_t cx1 = std::max(x1, 0), cy1 = std::max(top, 0);
  const int32_t cx2 = std::min(x2, width - 1), cy2 = std::min(bottom, height - 1);
  if (cx2 - cx1 + 1 < kCalloutLeast || cy2 - cy1 + 1 < kCalloutLeast) return false;
  box = {LabelShort(cx1), LabelShort(cy1), LabelShort(cx2), LabelShort(cy2)};
  return true;
}

void DrawMapLabels(tPackageGraphics& g, const tViewport& view, const tMapLabelArray& labels,
                   tScreenPoint32 shift, bool night, tScreenPoint32 target) {
  for (int32_t i = 0; i < labels.Count; ++i) {
    const tMapLabel& label = labels.Elements[i];
    tScreenPoint32 point{label.X + shift.x, label.Y + shift.y};
    // The shift belongs to the flat view and is added before the perspective, the target offset
    // after it. A point that cannot be projected loses its whole label.
    if (!view.FlatToPerspective(point)) continue;
    point.x += target.x;
    point.y += target.y;
    if (label.Symbol != kNoLabelSymbol) {
      g.SelectImageSet(label.ImageSet);
      g.DrawImage(point.x, point.y, label.Symbol, true);
    }
    if (label.Text.IsEmpty()) continue;
    if (label.Symbol == kNoLabelSymbol && !(uint32_t(label.TextFlags) & kTextBox)) {
      DrawCallout(g, label, point, night);
      continue;
    }
    g.SelectFont(label.Font);
    // Text and outline are theme colours as the flat view sets them; the
    // box and its frame were mapped through the job's colour remap.
    g.SetColour(kSlotText, label.TextColour);
    g.SetColour(kSlotOutline, label.OutlineColour);
    g.SetColourDirect(kSlotFill, label.BoxColour);
    g.SetColourDirect(kSlotDraw, label.FrameColour);
    g.DrawText(point.x + label.TextDx, point.y + label.TextDy, label.Text, uint32_t(label.TextFlags),
               label.Angle);
  }
  // Leaves image set 0 selected, so the last label's set does not carry over into later drawing.
  g.SelectImageSet(0);
}
