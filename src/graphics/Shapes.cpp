// Ring segments, circles, ellipses, arcs and triangles. Angles are whole
// degrees, 0 pointing up and turning clockwise. Every pixel is cut to the
// clip rectangle; filled and inverse shapes work row by row over the clip
// rows only, so shapes far larger than the canvas cost what shows.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/LineWalk.h"
#include "kernel/Maths.h"

namespace {

constexpr int32_t kLargeRadius = 799;

int64_t Square(int64_t v) { return v * v; }

}  // namespace

void tCanvas::PlotClipped(int32_t x, int32_t y, uint16_t colour) {
  if (x < state_.ClipX1 || x > state_.ClipX2 || y < state_.ClipY1 || y > state_.ClipY2) return;
  Plot(x, y, colour);
}

// ---- Ring segments --------------------------------------------------------

void tCanvas::DrawArcSegment(int32_t cx, int32_t cy, int32_t r1, int32_t r2, int32_t angle1, int32_t angle2) {
  auto point = [&](int32_t radius, int32_t angle, int32_t& x, int32_t& y) {
    x = int32_t(cx + ((int64_t(radius) * IntSin(angle)) >> 16));
    y = int32_t(cy - ((int64_t(radius) * IntCos(angle)) >> 16));
  };
  if (angle1 == angle2 || angle1 == angle2 + 360) {
    int32_t x1, y1, x2, y2;
    point(r1, angle1, x1, y1);
    point(r2, angle1, x2, y2);
    DrawStyledLine(x1, y1, x2, y2, 0, true);
    return;
  }
  BeginPolygon();
  SetFillMode(0);
  if (angle2 < angle1) angle2 += 360;
  int32_t firstX = 0, firstY = 0, x = 0, y = 0;
  // The inner ring from angle 2 down to angle 1, then the outer ring back
  // up. A radius of 0 is one point (the centre): a pie slice.
  const int32_t innerStep = r1 >= 180 || r1 <= 0 ? 1 : 180 / r1;
  bool first = true;
  for (int32_t a = angle2;; a -= innerStep) {
    if (a < angle1) a = angle1;
    point(r1, a, x, y);
    if (first) firstX = x, firstY = y, first = false;
    PolygonLineTo(x, y);
    if (a == angle1 || r1 <= 0) break;
  }
  const int32_t outerStep = r2 >= 180 || r2 <= 0 ? 1 : 180 / r2;
  for (int32_t a = angle1;; a += outerStep) {
    if (a > angle2) a = angle2;
    point(r2, a, x, y);
    PolygonLineTo(x, y);
    if (a == angle2 || r2 <= 0) break;
  }
  PolygonLineTo(firstX, firstY);
  ClosePolygon();
  FillPolygon();
}

// ---- Circles --------------------------------------------------------------

void tCanvas::CirclePoints(int32_t cx, int32_t cy, int32_t i, int32_t j, int32_t style) {
  const uint16_t colour = state_.Colours[kSlotDraw];
  const int32_t points[8][2] = {{cx + i, cy + j}, {cx - i, cy + j}, {cx + i, cy - j}, {cx - i, cy - j},
                                {cx + j, cy + i}, {cx - j, cy + i}, {cx + j, cy - i}, {cx - j, cy - i}};
  const int32_t width = style == 2 ? 2 : style == 3 ? 3 : 1;
  for (int32_t k = 0; k < 8; ++k) {
    const int32_t x = points[k][0], y = points[k][1];
    // The neighbours go one pixel towards the centre along the minor axis:
    // vertical for the points near the top and bottom, else horizontal.
    const bool vertical = k < 4;
    const int32_t stepX = vertical ? 0 : (x > cx ? -1 : 1);
    const int32_t stepY = vertical ? (y > cy ? -1 : 1) : 0;
    for (int32_t n = 0; n < width; ++n) PlotClipped(x + n * stepX, y + n * stepY, colour);
  }
}

void tCanvas::FillRows(int32_t cy, int64_t top, int64_t bottom, const int32_t* halfWidths, int32_t style) {
  // halfWidths[y - ClipY1] is the shape's half width at row y (-1: none).
  const uint16_t fill = state_.Colours[kSlotFill];
  const bool inverse = style == 7 || style == 8;
  // A disc only needs its own rows; the inverse styles paint every clip row.
  const int64_t first = inverse ? state_.ClipY1 : std::max<int64_t>(top, state_.ClipY1);
  const int64_t last = inverse ? state_.ClipY2 : std::min<int64_t>(bottom, state_.ClipY2);
  for (int32_t y = int32_t(first); y <= last; ++y) {
    const int32_t half = halfWidths[y - state_.ClipY1];
    if (half < 0) {
      if (inverse) Span(state_.ClipX1, y, state_.ClipX2, fill);
      continue;
    }
    const int64_t left =
        int64_t(halfWidths[state_.ClipY2 - state_.ClipY1 + 1]) - half;  // centre x stored after rows
    const int64_t right = int64_t(halfWidths[state_.ClipY2 - state_.ClipY1 + 1]) + half;
    if (inverse) {
      if (left > state_.ClipX1)
        Span(state_.ClipX1, y, int32_t(std::min<int64_t>(left - 1, state_.ClipX2)), fill);
      if (right < state_.ClipX2)
        Span(int32_t(std::max<int64_t>(right + 1, state_.ClipX1)), y, state_.ClipX2, fill);
    } else {
      const int64_t a = std::max<int64_t>(left, state_.ClipX1), b = std::min<int64_t>(right, state_.ClipX2);
      if (a <= b) Span(int32_t(a), y, int32_t(b), fill);
    }
  }
}

void tCanvas::DrawLargeCircle(int32_t cx, int32_t cy, int32_t r, int32_t width) {
  // A radius beyond the screen: the outline only, whatever the style, row by
  // row over the clip rows, each row joined to the next so that the outline
  // stays unbroken.
  const uint16_t colour = state_.Colours[kSlotDraw];
  const int64_t r2 = Square(r);
  auto halfAt = [&](int64_t y) -> int64_t {
    const int64_t dy = y - cy;
    if (dy * dy > r2) return -1;
    return int64_t(std::llround(std::sqrt(double(r2 - dy * dy))));
  };
  for (int64_t y = state_.ClipY1; y <= state_.ClipY2; ++y) {
    const int64_t half = halfAt(y);
    if (half < 0) continue;
    // The horizontal reach of the outline in this row: up to where the
    // neighbouring rows' points lie.
    int64_t inner = half;
    for (int64_t ny : {y - 1, y + 1}) {
      const int64_t h = halfAt(ny);
      inner = std::min(inner, h < 0 ? half : std::min(half, h + 1));
    }
    inner = std::max<int64_t>(inner - (width - 1), 0);
    for (int32_t side : {-1, 1}) {
      const int64_t a = cx + side * inner, b = cx + side * half;
      const int64_t lo = std::max<int64_t>(std::min(a, b), state_.ClipX1);
      const int64_t hi = std::min<int64_t>(std::max(a, b), state_.ClipX2);
      if (lo <= hi) Span(int32_t(lo), int32_t(y), int32_t(hi), colour);
    }
  }
}

void tCanvas::DrawCircle(int32_t cx, int32_t cy, int32_t r, int32_t style) {
  if (!pixels_.HasPixels() || r < 0 || state_.ClipX1 > state_.ClipX2 || state_.ClipY1 > state_.ClipY2) return;
  // Beyond the screen's size every style but the disc is an outline: two
  // pixels wide for style 2, else one. Discs and inverse fills of that size
  // are not drawn filled.
  if (r > kLargeRadius && style != 4) {
    DrawLargeCircle(cx, cy, r, style == 2 ? 2 : 1);
    return;
  }
  const bool filled = style >= 4 && style <= 8;
  const bool missed = int64_t(cx) + r < state_.ClipX1 || int64_t(cx) - r > state_.ClipX2 ||
                      int64_t(cy) + r < state_.ClipY1 || int64_t(cy) - r > state_.ClipY2;
  if (missed) {
    if (style == 7 || style == 8)
      FillRect(state_.ClipX1, state_.ClipY1, state_.ClipX2, state_.ClipY2, state_.Colours[kSlotFill]);
    return;
  }
  if (style == 1) {
    DrawArc(cx, cy, cx, int32_t(std::min<int64_t>(int64_t(cy) + r, INT32_MAX)), cx,
            int32_t(std::min<int64_t>(int64_t(cy) + r, INT32_MAX)), Square(r), 4);
    return;
  }
  if (filled) {
    // Spans per clip row from the circle's half widths, kept per thread from
    // call to call.
    const int32_t rows = state_.ClipY2 - state_.ClipY1 + 1;
    thread_local std::vector<int32_t> half;
    half.assign(size_t(rows) + 1, -1);
    half[size_t(rows)] = cx;
    if (r <= kLargeRadius) {
      // The midpoint circle's own spans, so that the disc matches the
      // outline drawn over it.
      auto mark = [&](int64_t y, int32_t w) {
        if (y >= state_.ClipY1 && y <= state_.ClipY2)
          half[size_t(y - state_.ClipY1)] = std::max(half[size_t(y - state_.ClipY1)], w);
      };
      int32_t i = 0, j = r, d = 3 - 2 * r;
      while (i < j) {
        mark(int64_t(cy) + j, i), mark(int64_t(cy) - j, i), mark(int64_t(cy) + i, j),
            mark(int64_t(cy) - i, j);
        if (d < 0)
          d += 4 * i + 6;
        else
          d += 4 * (i - j) + 10, --j;
        ++i;
      }
      if (i == j)
        mark(int64_t(cy) + j, i), mark(int64_t(cy) - j, i), mark(int64_t(cy) + i, j),
            mark(int64_t(cy) - i, j);
    } else {
      // Only the plain disc comes here this large.
      for (int32_t y = state_.ClipY1; y <= state_.ClipY2; ++y) {
        const int64_t dy = int64_t(y) - cy;
        if (dy * dy <= Square(r))
          half[size_t(y - state_.ClipY1)] =
              int32_t(std::min<int64_t>(std::llround(std::sqrt(double(Square(r) - dy * dy))), INT32_MAX / 2));
      }
    }
    FillRows(cy, int64_t(cy) - r, int64_t(cy) + r, half.data(), style);
    if (style == 4) return;
    // The outline over the fill: one pixel for styles 5 and 7, two for 6 and 8.
    style = style == 5 || style == 7 ? 0 : 2;
  }
  graphics_detail::WalkCircleOctant(r, [&](int32_t i, int32_t j) { CirclePoints(cx, cy, i, j, style); });
}

// ---- Ellipses -------------------------------------------------------------

void tCanvas::DrawEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t style) {
  if (!pixels_.HasPixels() || rx < 0 || ry < 0 || state_.ClipX1 > state_.ClipX2 ||
      state_.ClipY1 > state_.ClipY2)
    return;
  const bool missed = int64_t(cx) + rx < state_.ClipX1 || int64_t(cx) - rx > state_.ClipX2 ||
                      int64_t(cy) + ry < state_.ClipY1 || int64_t(cy) - ry > state_.ClipY2;
  if (missed) {
    if (style == 7)
      FillRect(state_.ClipX1, state_.ClipY1, state_.ClipX2, state_.ClipY2, state_.Colours[kSlotFill]);
    return;
  }
  // The integer walk's products stay inside 64 bits up to these radii.
  if (rx > 1000000 || ry > 1000000) return;
  const bool filled = style == 4 || style == 5 || style == 7;
  const int32_t rows = state_.ClipY2 - state_.ClipY1 + 1;
  std::vector<int32_t> half;
  if (filled) {
    half.assign(size_t(rows) + 1, -1);
    half[size_t(rows)] = cx;
  }
  const uint16_t colour = state_.Colours[kSlotDraw];
  const int32_t width = style == 2 ? 2 : style == 3 ? 3 : 1;
  auto plot4 = [&](int64_t x, int64_t y, int32_t plotStyle, bool xMinor) {
    // x, y are offsets from the centre.
    for (int32_t sx : {-1, 1})
      for (int32_t sy : {-1, 1}) {
        const int64_t px = cx + sx * x, py = cy + sy * y;
        if (filled && plotStyle < 0) {
          if (py >= state_.ClipY1 && py <= state_.ClipY2)
            half[size_t(py - state_.ClipY1)] =
                std::max<int32_t>(half[size_t(py - state_.ClipY1)], int32_t(x));
          continue;
        }
        for (int32_t n = 0; n < width; ++n) {
          const int64_t qx = xMinor ? px - sx * n : px, qy = xMinor ? py : py - sy * n;
          if (qx >= state_.ClipX1 && qx <= state_.ClipX2 && qy >= state_.ClipY1 && qy <= state_.ClipY2)
            Plot(int32_t(qx), int32_t(qy), colour);
        }
      }
  };
  auto walk = [&](int32_t plotStyle) {
    const int64_t a2 = Square(rx), b2 = Square(ry);
    const int64_t twoA2 = 2 * a2, twoB2 = 2 * b2;
    // Region one: from (rx, 0), y steps each time.
    int64_t x = rx, y = 0, xChange = b2 * (1 - 2 * int64_t(rx)), yChange = a2, error = 0;
    int64_t stoppingX = twoB2 * rx, stoppingY = 0;
    while (stoppingX >= stoppingY) {
      plot4(x, y, plotStyle, true);
      ++y;
      stoppingY += twoA2;
      error += yChange;
      yChange += twoA2;
      if (2 * error + xChange > 0) {
        --x;
        stoppingX -= twoB2;
        error += xChange;
        xChange += twoB2;
      }
    }
    // Region two: from (0, ry), x steps each time.
    x = 0, y = ry, xChange = b2, yChange = a2 * (1 - 2 * int64_t(ry)), error = 0;
    stoppingX = 0, stoppingY = twoA2 * ry;
    while (stoppingX <= stoppingY) {
      plot4(x, y, plotStyle, false);
      ++x;
      stoppingX += twoB2;
      error += xChange;
      xChange += twoB2;
      if (2 * error + yChange > 0) {
        --y;
        stoppingY -= twoA2;
        error += yChange;
        yChange += twoA2;
      }
    }
  };
  if (filled) {
    walk(-1);
    FillRows(cy, int64_t(cy) - ry, int64_t(cy) + ry, half.data(), style);
    if (style == 4) return;
    walk(0);
    return;
  }
  walk(style);
}

// ---- Arcs -----------------------------------------------------------------

void tCanvas::ArcPlot(int32_t x, int32_t y, int32_t style, int32_t stepX, int32_t stepY) {
  const uint16_t colour = state_.Colours[kSlotDraw];
  switch (style) {
    case 1:  // the point and its neighbour across the walk
      PlotClipped(x, y, colour);
      PlotClipped(x + (stepY != 0 ? 1 : 0), y + (stepY != 0 ? 0 : 1), colour);
      break;
    case 2:
      for (int32_t n = -1; n <= 2; ++n)
        PlotClipped(x + (stepY != 0 ? n : 0), y + (stepY != 0 ? 0 : n), colour);
      break;
    case 4: {
      if (state_.DashBits & 1) PlotClipped(x, y, colour);
      const bool top = state_.DashTopBit && (state_.DashBits & state_.DashTopBit);
      state_.DashBits = state_.DashBits << 1 | (top ? 1u : 0u);
      if (state_.DashTopBit) state_.DashBits &= (state_.DashTopBit << 1) - 1;
      break;
    }
    default: PlotClipped(x, y, colour); break;
  }
}

void tCanvas::DrawArc(int32_t cx, int32_t cy, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int64_t radiusSquared, int32_t style) {
  if (!pixels_.HasPixels() || radiusSquared < 0) return;
  const uint16_t colour = state_.Colours[kSlotDraw];
  auto endBlock = [&](int32_t x, int32_t y) {
    if (style == 1)
      for (int32_t dy = 0; dy <= 1; ++dy)
        for (int32_t dx = 0; dx <= 1; ++dx) PlotClipped(x + dx, y + dy, colour);
    if (style == 2)
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) PlotClipped(x + dx, y + dy, colour);
  };
  const bool startNear = std::llabs(int64_t(x1) - cx) <= 1 && std::llabs(int64_t(y1) - cy) <= 1;
  const bool endNear = std::llabs(int64_t(x2) - cx) <= 1 && std::llabs(int64_t(y2) - cy) <= 1;
  if (startNear && endNear) {
    static constexpr int8_t kRing[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                           {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
    const bool onCentre = (x1 == cx && y1 == cy) || (x2 == cx && y2 == cy);
    if (onCentre) {
      ArcPlot(x1, y1, style, 0, 0);
      ArcPlot(x2, y2, style, 0, 0);
      return;
    }
    int32_t k = 0;
    while (kRing[k][0] != x1 - cx || kRing[k][1] != y1 - cy) ++k;
    for (int32_t n = 0; n < 8; ++n, k = (k + 1) % 8) {
      ArcPlot(cx + kRing[k][0], cy + kRing[k][1], style, 0, 0);
      if (cx + kRing[k][0] == x2 && cy + kRing[k][1] == y2 && n > 0) break;
    }
    return;
  }
  // Walk the rasterised circle clockwise on the screen. Offsets are kept
  // with y up; the tangent of a clockwise walk at (u, v) is (v, -u).
  int64_t u = int64_t(x1) - cx, v = int64_t(cy) - y1;
  const int64_t eu = int64_t(x2) - cx, ev = int64_t(cy) - y2;
  const int64_t r2 = radiusSquared;
  const double radius = std::sqrt(double(r2));
  // Guard against a walk that never meets its end (a radius far from the
  // start point): the circle has about 8 r pixels.
  const int64_t limit = int64_t(8 * radius) + 64;
  bool negative = false;
  for (int64_t step = 0; step <= limit; ++step) {
    const int64_t tu = v, tv = -u;  // tangent
    const int32_t su = tu > 0 ? 1 : tu < 0 ? -1 : 0, sv = tv > 0 ? 1 : tv < 0 ? -1 : 0;
    ArcPlot(int32_t(cx + u), int32_t(cy - v), style, su, sv);
    // Candidates: along the major axis of the tangent, or diagonally.
    int64_t au = u, av = v, bu = u + su, bv = v + sv;
    if (std::llabs(tu) >= std::llabs(tv))
      au = u + su;
    else
      av = v + sv;
    const int64_t errorA = std::llabs(au * au + av * av - r2), errorB = std::llabs(bu * bu + bv * bv - r2);
    if (errorB <= errorA)
      u = bu, v = bv;
    else
      u = au, v = av;
    const __int128 cross = __int128(u) * ev - __int128(v) * eu;
    if (cross < 0)
      negative = true;
    else if (negative) {
      if (cross == 0) ArcPlot(int32_t(cx + u), int32_t(cy - v), style, su, sv);
      break;
    }
  }
  endBlock(x1, y1);
  endBlock(x2, y2);
}

// ---- Triangles ------------------------------------------------------------

void tCanvas::DrawTriangle(const tShortPair& p0, const tShortPair& p1, const tShortPair& p2, int32_t style,
                           int32_t angle, int32_t scale, const tShortPair& centre, int32_t weight) {
  if (!pixels_.HasPixels()) return;
  int64_t px[3] = {p0.first, p1.first, p2.first}, py[3] = {p0.second, p1.second, p2.second};
  if (scale != 0) {
    const int64_t c = int64_t(scale) * IntCos(angle), s = int64_t(scale) * IntSin(angle);
    for (int32_t i = 0; i < 3; ++i) {
      const int64_t x = px[i], y = py[i];
      px[i] = centre.first + ((c * x - s * y) >> 16);
      py[i] = centre.second + ((s * x + c * y) >> 16);
    }
    // Scaled points far off the screen keep the fixed-point products inside
    // 64 bits.
    for (int32_t i = 0; i < 3; ++i) {
      px[i] = std::clamp<int64_t>(px[i], -(int64_t(1) << 40), int64_t(1) << 40);
      py[i] = std::clamp<int64_t>(py[i], -(int64_t(1) << 40), int64_t(1) << 40);
    }
  }
  const bool fills = style != 0 && style != 1 && style != 5;
  if (fills) {
    // Rows from the top vertex down; x of each edge in 24.8 fixed point.
    int32_t order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int32_t a, int32_t b) { return py[a] < py[b]; });
    const int64_t top = py[order[0]], middle = py[order[1]], bottom = py[order[2]];
    auto edgeX = [&](int32_t a, int32_t b, int64_t y) -> int64_t {
      // x of edge a-b at row y, 24.8, from a's end.
      if (py[b] == py[a]) return px[a] * 256;
      return px[a] * 256 + int64_t(__int128(px[b] - px[a]) * 256 * (y - py[a]) / (py[b] - py[a]));
    };
    auto round8 = [](int64_t v) { return v >= 0 ? (v + 128) >> 8 : (v + 127) >> 8; };
    const int64_t first = std::max<int64_t>(top, state_.ClipY1),
                  last = std::min<int64_t>(bottom, state_.ClipY2);
    const uint16_t fill = state_.Colours[kSlotFill];
    for (int64_t y = first; y <= last; ++y) {
      const int64_t longX = edgeX(order[0], order[2], y);
      const int64_t shortX = y < middle ? edgeX(order[0], order[1], y) : edgeX(order[1], order[2], y);
      int64_t a = round8(std::min(longX, shortX)), b = round8(std::max(longX, shortX));
      a = std::max<int64_t>(a, state_.ClipX1);
      b = std::min<int64_t>(b, state_.ClipX2);
      if (a <= b) Span(int32_t(a), int32_t(y), int32_t(b), fill);
    }
  }
  auto clampCoordinate = [](int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  const int32_t x[3] = {clampCoordinate(px[0]), clampCoordinate(px[1]), clampCoordinate(px[2])};
  const int32_t y[3] = {clampCoordinate(py[0]), clampCoordinate(py[1]), clampCoordinate(py[2])};
  if (style != 2 && style != 5) {
    const int32_t lineStyle = style == 1 ? 1 : 0;
    DrawStyledLine(x[0], y[0], x[1], y[1], lineStyle, true);
    DrawStyledLine(x[1], y[1], x[2], y[2], lineStyle, true);
    DrawStyledLine(x[0], y[0], x[2], y[2], lineStyle, true);
  }
  if (style == 4 || style == 5) {
    // The edge highlight: each edge moved one pixel outwards (across its
    // minor axis, away from the third vertex) in slot 7.
    const tDrawingState saved = state_;
    state_.Colours[kSlotDraw] = state_.Colours[7];
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t j = (i + 1) % 3, k = (i + 2) % 3;
      const int64_t dx = int64_t(x[j]) - x[i], dy = int64_t(y[j]) - y[i];
      int32_t ox = 0, oy = 0;
      const int64_t side = dx * (int64_t(y[k]) - y[i]) - dy * (int64_t(x[k]) - x[i]);
      if (std::llabs(dx) >= std::llabs(dy))
        oy = side > 0 ? -1 : 1;
      else
        ox = side > 0 ? 1 : -1;
      PlotClipped(x[i] + ox, y[i] + oy, state_.Colours[kSlotDraw]);
      DrawStyledLine(x[i] + ox, y[i] + oy, x[j] + ox, y[j] + oy, 0, true);
    }
    state_ = saved;
  }
}
