// The segment clipper and the 19 line styles: plain and wide, dashed, thick
// with disc ends, ticked, ribbons, rope, chevrons and one-sided area fills.
//
// All arithmetic on end points runs in 64 bits: chart lines reach millions of
// pixels past the canvas, and their products overflow 32 bits.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/Canvas.h"
#include "graphics/LineWalk.h"
#include "kernel/Maths.h"

using graphics_detail::WalkCircleOctant;
using graphics_detail::WalkLine;
using graphics_detail::WalkParallelLines;

namespace {

struct tClipBox {
  int64_t x1, y1, x2, y2;
};

// The clipper proper, on any rectangle. An end point on an edge counts as
// beyond it when both lie there, so a segment along an edge is rejected.
bool ClipToBox(int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2, const tClipBox& box) {
  const auto rejectY = [&] { return (y1 <= box.y1 && y2 <= box.y1) || (y1 >= box.y2 && y2 >= box.y2); };
  const auto rejectX = [&] { return (x1 <= box.x1 && x2 <= box.x1) || (x1 >= box.x2 && x2 >= box.x2); };
  if (box.x1 > box.x2 || box.y1 > box.y2) return false;
  if (rejectX() || rejectY()) return false;

  if (x1 < box.x1) {
    y1 = y2 - (y2 - y1) * (x2 - box.x1) / (x2 - x1);
    if (rejectY()) return false;
    x1 = box.x1;
  } else if (x2 < box.x1) {
    y2 = y1 - (x1 - box.x1) * (y2 - y1) / (x2 - x1);
    if (rejectY()) return false;
    x2 = box.x1;
  }
  if (x1 > box.x2) {
    y1 = y2 + (y2 - y1) * (box.x2 - x2) / (x2 - x1);
    if (rejectY()) return false;
    x1 = box.x2;
  } else if (x2 > box.x2) {
    y2 = y1 + (box.x2 - x1) * (y2 - y1) / (x2 - x1);
    if (rejectY()) return false;
    x2 = box.x2;
  }
  if (y1 < box.y1) {
    x1 = x2 - (x2 - x1) * (y2 - box.y1) / (y2 - y1);
    if (rejectX()) return false;
    y1 = box.y1;
  } else if (y2 < box.y1) {
    x2 = x1 - (y1 - box.y1) * (x2 - x1) / (y2 - y1);
    if (rejectX()) return false;
    y2 = box.y1;
  }
  if (y1 > box.y2) {
    x1 = x2 + (x2 - x1) * (box.y2 - y2) / (y2 - y1);
    if (rejectX()) return false;
    y1 = box.y2;
  } else if (y2 > box.y2) {
    x2 = x1 + (box.y2 - y1) * (x2 - x1) / (y2 - y1);
    if (rejectX()) return false;
    y2 = box.y2;
  }
  return true;
}

// 1024 x the length of (dx, dy): exact below 256 squared pixels, where short
// lines need the precision, rounded above.
int64_t ScaledLength(int64_t dx, int64_t dy) {
  const int64_t n = dx * dx + dy * dy;
  if (n < 256) {
    int64_t root = static_cast<int64_t>(std::sqrt(double(n << 20)));
    while (root * root > (n << 20)) --root;
    while ((root + 1) * (root + 1) <= (n << 20)) ++root;
    return root;
  }
  return std::llround(std::sqrt(double(n))) * 1024;
}

constexpr int32_t kRopePhases[14][2] = {{3, 5},   {3, 5},   {2, 4},   {0, 4},  {-3, 3}, {-4, 0}, {-4, -2},
                                        {-5, -3}, {-5, -3}, {-4, -2}, {-4, 0}, {-3, 3}, {0, 4},  {2, 4}};

// Lines wider than this draw as this: a disc of 16,000 pixels covers any
// canvas, and the walks stay bounded.
constexpr int32_t kMaxLineWidth = 32000;

}  // namespace

// The per-pixel steps of one line walk.
struct tLineWalk {
  tCanvas* Canvas;
  int32_t Style;
  int32_t TickDirection = 0;
  int32_t CapRadius = 0;
  int32_t LastY = -1, LastX = -1;
  bool HasLast = false;
  uint8_t Steep = 0;
  uint8_t SkipFirst = 0;
  int32_t TickDx = 0, TickDy = 0;

  tDrawingState& S() const { return Canvas->state_; }

  // The point and its sides across the line, each side only while it stays
  // inside the clip rectangle. Sides: +1, -1, +2, -2 in that pattern.
  void Wide(int32_t x, int32_t y, uint16_t colour, bool plus1, bool minus1, bool plus2, bool minus2) const {
    Canvas->Plot(x, y, colour);
    const tDrawingState& s = S();
    const int32_t c = Steep ? x : y;
    const int32_t low = Steep ? s.ClipX1 : s.ClipY1;
    const int32_t high = Steep ? s.ClipX2 : s.ClipY2;
    const auto side = [&](int32_t k) {
      if (Steep)
        Canvas->Plot(x + k, y, colour);
      else
        Canvas->Plot(x, y + k, colour);
    };
    if (plus1 && c < high) side(1);
    if (minus1 && c > low) side(-1);
    if (minus2 && c - 1 > low) side(-2);
    if (plus2 && c + 1 < high) side(2);
  }

  void WideByCount(int32_t x, int32_t y, uint16_t colour, int32_t width) const {
    Wide(x, y, colour, width >= 2, width >= 3, width >= 4, false);
  }

  // Draws a ribbon segment after one dash step: slot 0 for a set bit, slot
  // 17 for a clear one (nothing when 17 holds no colour).
  void RibbonStep(int32_t x, int32_t y, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t lineStyle) {
    const bool set = Canvas->DashStep();
    tDrawingState& s = S();
    const uint16_t saved = s.Colours[kSlotDraw];
    if (!set) {
      if (s.Colours[kSlotDashGap] == kNoColour) return;
      s.Colours[kSlotDraw] = s.Colours[kSlotDashGap];
    }
    if (HasLast && LastX != x && LastY != y) {
      const int32_t shift = LastX - x;
      Canvas->DrawStyledLine(ax + shift, ay, bx + shift, by, lineStyle, true);
    }
    Canvas->DrawStyledLine(ax, ay, bx, by, lineStyle, true);
    s.Colours[kSlotDraw] = saved;
  }

  void operator()(int32_t x, int32_t y) {
    tDrawingState& s = S();
    const uint16_t draw = s.Colours[kSlotDraw];
    switch (Style) {
      case 0: Canvas->Plot(x, y, draw); break;
      case 1: Wide(x, y, draw, true, false, false, false); break;
      case 2: Wide(x, y, draw, true, true, false, false); break;
      case 3: Wide(x, y, draw, true, true, true, false); break;
      case 4:
      case 5:
      case 6:
      case 7: {
        const bool set = Canvas->DashStep();
        const uint16_t colour = set ? draw : s.Colours[kSlotDashGap];
        if (!set && colour == kNoColour) break;
        Wide(x, y, colour, Style >= 5, Style >= 6, false, Style >= 7);
        break;
      }
      case 9:
      case 10:
      case 11: {
        if (SkipFirst) {
          SkipFirst = 0;
          break;
        }
        // A negative phase counts as due, so ticks never stop for good.
        const int32_t due = s.LineOffset;
        if (due > 0) {
          s.LineOffset = due - 1;
          break;
        }
        const int32_t w = std::clamp(s.LineWidth, 0, kMaxLineWidth);
        s.LineOffset = Style == 9 ? 8 : Style == 10 ? 16 : 8 * w;
        if (Style == 9)
          Canvas->DrawTick(x, y, TickDirection, 2, 0);
        else if (Style == 10)
          Canvas->DrawTick(x, y, TickDirection, 4, 1);
        else
          Canvas->DrawTick(x, y, TickDirection, 2 * w, 8);
        break;
      }
      case 12: RibbonStep(x, y, x - TickDx, y - TickDy, x + TickDx, y + TickDy, 0); break;
      case 13: RibbonStep(x, y, x, y, x + TickDx, y + TickDy, 0); break;
      case 14: RibbonStep(x, y, x, y, x - TickDx, y - TickDy, 0); break;
      case 15: {
        int32_t phase = tCanvas::RopePhase.load(std::memory_order_relaxed);
        if (phase < 0 || phase > 13) phase = 0;
        const int32_t c = kRopePhases[phase][0], f = kRopePhases[phase][1];
        tCanvas::RopePhase.store(phase == 13 ? 0 : phase + 1, std::memory_order_relaxed);
        const int32_t ax = x + c * TickDx / 5, ay = y + c * TickDy / 5;
        const int32_t bx = x + f * TickDx / 5, by = y + f * TickDy / 5;
        Canvas->DrawStyledLine(ax, ay, bx, by, 0, true);
        if (HasLast && LastX != x && LastY != y) {
          if (Steep)
            Canvas->DrawStyledLine(ax + LastX - x, ay, bx + LastX - x, by, 1, true);
          else
            Canvas->DrawStyledLine(ax, ay + LastY - y, bx, by + LastY - y, 1, true);
        }
        break;
      }
      case 16: {
        // Both arms of a chevron take the same dash step.
        const tDrawingState before = s;
        RibbonStep(x, y, x, y, x + TickDx, y + TickDy, 2);
        s.DashBits = before.DashBits;
        s.DashCountdown = before.DashCountdown;
        RibbonStep(x, y, x, y, x + TickDy, y - TickDx, 2);
        const int32_t width = s.DashCountdown > 0 ? (s.DashRun >= 1 && s.DashRun <= 3 ? s.DashRun : 4) : 3;
        WideByCount(x, y, s.Colours[kSlotDraw], width);
        break;
      }
      case 17:
        if (y != LastY || !HasLast) {
          if (x <= s.ClipX2) Canvas->ClippedSpan(x, y, s.ClipX2, draw);
        } else {
          Canvas->Plot(x, y, draw);
        }
        break;
      case 18:
        if (y != LastY || !HasLast) {
          if (x >= s.ClipX1) Canvas->ClippedSpan(s.ClipX1, y, x, draw);
        } else {
          Canvas->Plot(x, y, draw);
        }
        break;
      default: break;
    }
    LastX = x;
    LastY = y;
    HasLast = true;
  }
};

bool tCanvas::ClipSegment(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const {
  int64_t a = x1, b = y1, c = x2, d = y2;
  if (!ClipToBox(a, b, c, d, {state_.ClipX1, state_.ClipY1, state_.ClipX2, state_.ClipY2})) return false;
  x1 = static_cast<int32_t>(a);
  y1 = static_cast<int32_t>(b);
  x2 = static_cast<int32_t>(c);
  y2 = static_cast<int32_t>(d);
  return true;
}

bool tCanvas::DashStep() {
  tDrawingState& s = state_;
  if (s.DashCountdown > 0 && --s.DashCountdown == 0) {
    s.DashBits = s.DashRun >= 32 ? 0xFFFFFFFFu : (1u << std::max(s.DashRun, 0)) - 1;
    s.DashCountdown = s.DashLength - s.DashRun;
  }
  const bool set = s.DashBits & 1u;
  s.DashBits = set ? (s.DashBits >> 1) | s.DashTopBit : s.DashBits >> 1;
  return set;
}

void tCanvas::DashSetBack() {
  // Undoes the last step, so the next segment of a polyline repeats the
  // phase of the shared end point.
  const bool topSet = state_.DashBits & state_.DashTopBit;
  state_.DashBits = state_.DashBits * 2 + (topSet ? 1 : 0);
}

void tCanvas::FillDisc(int32_t x, int32_t y, int32_t r) {
  const uint16_t colour = state_.Colours[kSlotFill];
  WalkCircleOctant(r, [&](int32_t i, int32_t j) {
    ClippedSpan(x - j, y + i, x + j, colour);
    ClippedSpan(x - j, y - i, x + j, colour);
    ClippedSpan(x - i, y + j, x + i, colour);
    ClippedSpan(x - i, y - j, x + i, colour);
  });
}

void tCanvas::DrawThickLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t weight) {
  const int32_t r = std::clamp(state_.LineWidth, 0, kMaxLineWidth) >> 1;
  const uint16_t savedFill = state_.Colours[kSlotFill];
  state_.Colours[kSlotFill] = state_.Colours[kSlotDraw];
  const auto touchesClip = [&](int32_t x, int32_t y) {
    return int64_t(x) + r >= state_.ClipX1 && int64_t(x) - r <= state_.ClipX2 &&
           int64_t(y) + r >= state_.ClipY1 && int64_t(y) - r <= state_.ClipY2;
  };
  if (!weight) {
    if (touchesClip(x1, y1)) FillDisc(x1, y1, r);
    if ((x1 != x2 || y1 != y2) && touchesClip(x2, y2)) FillDisc(x2, y2, r);
  }
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  // A line of zero length has no direction to be thick across.
  if ((!weight && std::llabs(dx) < 2 && std::llabs(dy) < 2) || (dx == 0 && dy == 0)) {
    state_.Colours[kSlotFill] = savedFill;
    return;
  }

  // The point of the radius-r circle most nearly perpendicular to the line,
  // searched in one octant after folding the direction into it.
  const int64_t length = ScaledLength(dx, dy);
  const int64_t u = dx * (int64_t(1) << 20) / length, v = dy * (int64_t(1) << 20) / length;
  int32_t k;
  int64_t a, b;
  if (u <= 0 && v <= 0) {
    if (v != u && v >= u)
      k = 0, a = -u, b = v;
    else
      k = 1, a = -v, b = u;
  } else if (u <= 0) {
    if (-v != u && v <= -u)
      k = 7, a = -u, b = -v;
    else
      k = 6, a = -v, b = -u;
  } else if (v <= 0) {
    if (-v < u)
      k = 3, a = u, b = v;
    else
      k = 2, a = v, b = u;
  } else {
    if (v < u)
      k = 4, a = u, b = -v;
    else
      k = 5, a = v, b = -u;
  }
  int64_t best = -1;
  int32_t bestX = 0, bestY = 0;
  for (int32_t X = r, Y = 0, d = 3 - 2 * r; Y <= X; ++Y) {
    const int64_t e = std::llabs(X * a - Y * b);
    if (e > best) {
      best = e;
      bestX = X;
      bestY = Y;
    } else if (e < best - 1024) {
      break;
    }
    if (d < 0) {
      d += 4 * Y + 6;
    } else {
      d += 4 * (Y - X) + 10;
      --X;
    }
  }
  int32_t ox, oy;
  switch (k) {
    case 0: ox = bestY, oy = -bestX; break;
    case 1: ox = bestX, oy = -bestY; break;
    case 2: ox = bestX, oy = bestY; break;
    case 3: ox = bestY, oy = bestX; break;
    case 4: ox = -bestY, oy = bestX; break;
    case 5: ox = -bestX, oy = bestY; break;
    case 6: ox = -bestX, oy = -bestY; break;
    default: ox = -bestY, oy = -bestX; break;
  }
  // Turn the offset so that the second edge starts level with the first or
  // ahead of it along the walk, as the stepper needs; the band between the
  // two edges is the same either way.
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int32_t across = xMajor ? (dx < 0 ? -ox : ox) : (dy < 0 ? -oy : oy);
  if (across > 0) {
    ox = -ox;
    oy = -oy;
  }
  const uint16_t colour = state_.Colours[kSlotDraw];
  if (xMajor) {
    WalkParallelLines(x1 + ox, y1 + oy, x2 + ox, y2 + oy, x1 - ox, y1 - oy,
                      [&](int32_t x, int32_t y, int32_t y2b) {
                        if (weight)
                          BlendVerticalSpan(x, y, y2b, colour, weight);
                        else
                          ClippedVerticalSpan(x, y, y2b, colour);
                      });
  } else {
    WalkParallelLines(x1 + ox, y1 + oy, x2 + ox, y2 + oy, x1 - ox, y1 - oy,
                      [&](int32_t x, int32_t y, int32_t x2b) { ClippedSpan(x, y, x2b, colour); });
  }
  state_.Colours[kSlotFill] = savedFill;
}

void tCanvas::DrawTick(int32_t x, int32_t y, int32_t direction, int32_t length, int32_t style) {
  // Ends past the 32-bit range are held at its edge; they lie off any canvas.
  const auto at = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const int64_t c = length;
  const int64_t e = (c >> 2) + (c >> 1) + 1;
  const bool clip = style != 8;
  switch (direction) {
    case 0: DrawStyledLine(at(x - c), y, at(x + c), y, style, clip); break;
    case 1: DrawStyledLine(at(x - e), at(y + e), at(x + e), at(y - e), style, clip); break;
    case 2: DrawStyledLine(x, at(y - c), x, at(y + c), style, clip); break;
    case 3: DrawStyledLine(at(x - e), at(y - e), at(x + e), at(y + e), style, clip); break;
    default: break;  // no tick for an unknown direction
  }
}

void tCanvas::DrawStyledLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t style, bool clip,
                             int32_t weight) {
  if (!pixels_.HasPixels()) return;
  if (y1 < y2) {
    if (style < 0 || style > 18) style = 0;
  } else {
    if (style == 18)
      style = 17;
    else if (style == 17)
      style = 18;
    else if (style < 0 || style > 18)
      style = 0;
  }
  if (style >= 9 && style <= 11) DrawStyledLine(x1, y1, x2, y2, style == 9 ? 0 : style == 10 ? 1 : 8, clip);

  const tClipBox clipBox{state_.ClipX1, state_.ClipY1, state_.ClipX2, state_.ClipY2};
  const tClipBox canvasBox{0, 0, GetWidth() - 1, GetHeight() - 1};
  const auto inside = [&](int64_t x, int64_t y) {
    return x >= canvasBox.x1 && x <= canvasBox.x2 && y >= canvasBox.y1 && y <= canvasBox.y2;
  };
  int64_t a = x1, b = y1, c = x2, d = y2;
  if (clip) {
    if (!ClipToBox(a, b, c, d, clipBox)) return;
  } else if (!inside(a, b) || !inside(c, d)) {
    // An unclipped line must lie on the canvas; one that does not is cut to
    // it, so it can neither write outside the pixels nor walk for ever.
    if (!ClipToBox(a, b, c, d, canvasBox)) return;
  }
  x1 = int32_t(a), y1 = int32_t(b), x2 = int32_t(c), y2 = int32_t(d);

  if (clip && (style == 17 || style == 18)) {
    const bool firstUpper = y1 <= y2;
    const int32_t upperX = firstUpper ? x1 : x2, upperY = firstUpper ? y1 : y2;
    const int32_t lowerX = firstUpper ? x2 : x1, lowerY = firstUpper ? y2 : y1;
    const uint16_t colour = state_.Colours[kSlotDraw];
    for (int32_t y = state_.ClipY1; y < upperY; ++y)
      style == 18 ? ClippedSpan(state_.ClipX1, y, upperX, colour)
                  : ClippedSpan(upperX, y, state_.ClipX2, colour);
    for (int32_t y = lowerY; y <= state_.ClipY2; ++y)
      style == 18 ? ClippedSpan(state_.ClipX1, y, lowerX, colour)
                  : ClippedSpan(lowerX, y, state_.ClipX2, colour);
  }

  tLineWalk walk{this, style};
  const int32_t dx = x2 - x1, dy = y2 - y1;
  const int32_t adx = std::abs(dx), ady = std::abs(dy);
  walk.Steep = adx < ady;
  walk.CapRadius = std::clamp(state_.LineWidth, 0, kMaxLineWidth) >> 1;
  if (style >= 9 && style <= 11) {
    walk.SkipFirst = 1;
    if (2 * ady < adx)
      walk.TickDirection = 2;
    else if (2 * adx < ady)
      walk.TickDirection = 0;
    else
      walk.TickDirection = (dx >= 0) == (dy >= 0) ? 1 : 3;
  }
  if (style >= 12 && style <= 16) {
    const int64_t w = std::clamp(state_.LineWidth, -kMaxLineWidth, kMaxLineWidth);
    const int32_t angle = IntAtan2Coarse(dx, dy) + (style == 16 ? 135 : 90);
    walk.TickDx = static_cast<int32_t>((IntSin(angle) * w + 0x8000) >> 16);
    walk.TickDy = static_cast<int32_t>((IntCos(angle) * w + 0x8000) >> 16);
  }

  if (style == 8) {
    DrawThickLine(x1, y1, x2, y2, weight);
    return;
  }
  if (style <= 7 && !eightBit_) {
    // The plain and dashed styles write straight into the rows: the sides
    // are kept to the clip rectangle within the canvas, the point to the
    // canvas.
    const uint16_t draw = state_.Colours[kSlotDraw], gap = state_.Colours[kSlotDashGap];
    uint16_t* const base = pixels_.Pixels16();
    const int32_t pitch = pixels_.GetPitch(), width = GetWidth(), height = GetHeight();
    const bool steep = walk.Steep, dashed = style >= 4;
    const int32_t wide = dashed ? style - 3 : style + 1;  // pixels across: 1 to 4
    const int32_t low = steep ? std::max<int32_t>(state_.ClipX1, 0) : std::max<int32_t>(state_.ClipY1, 0);
    const int32_t high =
        steep ? std::min<int32_t>(state_.ClipX2, width - 1) : std::min<int32_t>(state_.ClipY2, height - 1);
    const ptrdiff_t side = steep ? 1 : pitch;
    WalkLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
      uint16_t colour = draw;
      if (dashed && !DashStep()) {
        if (gap == kNoColour) return;
        colour = gap;
      }
      if (uint32_t(x) >= uint32_t(width) || uint32_t(y) >= uint32_t(height)) return;
      uint16_t* pixel = base + ptrdiff_t(y) * pitch + x;
      *pixel = colour;
      if (wide < 2) return;
      const int32_t c = steep ? x : y;
      if (c < high) pixel[side] = colour;
      if (wide < 3) return;
      if (c > low) pixel[-side] = colour;
      // The fourth pixel lies on the +2 side for the wide style, on the -2
      // side for the dashed one.
      if (wide == 4) {
        if (!dashed && c + 1 < high) pixel[2 * side] = colour;
        if (dashed && c - 1 > low) pixel[-2 * side] = colour;
      }
    });
  } else {
    WalkLine(x1, y1, x2, y2, walk);
  }

  if ((style >= 4 && style <= 7) || (style >= 12 && style <= 14)) {
    DashSetBack();
  } else if (style == 16) {
    // Back one step for each remaining bit, keeping the period alive.
    while (state_.DashCountdown > 1 && state_.DashBits) {
      state_.DashBits >>= 1;
      --state_.DashCountdown;
    }
  }
}
