/*
 * Draws a line ahead of the vessel along its course, as long as the options ask, with optional
 * distance ticks, a compass ring and time marks. SetSegment stores the options and marks the tick
 * step stale; Draw then projects and clips the line, strokes it, and picks a new step from the
 * table if one is due. Draw also fills a tScreen with the vessel's pixel, the full line's extent
 * and the tick offset, from which the three drawing helpers work. The time mark arithmetic stands
 * in free functions that use no object state.
 */
#include "chartpages/COGExtension.h"

#include <cmath>
#include <cstdlib>

#include "gps/Positions.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "kernel/Maths.h"
#include "kernel/StringNumbers.h"
#include "kernel/UnitFactors.h"
#include "plotter/Viewport.h"

namespace {

constexpr int32_t kCOGLineOutlineColour = 8;
constexpr int32_t kCOGLineColour = 7;
constexpr int32_t kCOGTickEntry = 1;
constexpr int32_t kCOGMarkEntry = 4;
constexpr int32_t kCOGFont = 13;
// Ticks and labels keep this far from the vessel (pixels, in x or in y).
constexpr int32_t kCOGTickGap = 30;
// Wider than the tick gap, so a tick between the two distances is drawn without its label. Time
// marks use this gap for tick and text alike.
constexpr int32_t kCOGLabelGap = 45;
// Equal to the tick gap, so distance ticks start outside the ring.
constexpr int32_t kCOGRingRadius = 30;
constexpr int32_t kCOGTickLength = 10;
// Points are drawn only inside this much of the plane round the screen.
constexpr int32_t kCOGLeft = -1000, kCOGRight = 1799, kCOGTop = -1000, kCOGBottom = 1479;
// A stored length far beyond the menu's choices would ask for ticks
// without end; more than this many labelled ticks are not drawn.
constexpr int32_t kCOGMostTicks = 2000;

bool InCOGBounds(int32_t x, int32_t y) {
  return x >= kCOGLeft && x <= kCOGRight && y >= kCOGTop && y <= kCOGBottom;
}

// One axis beyond the gap is enough, so the excluded area is a square: with gap 30, (31, 0) is far
// and (30, 30) is not.
bool FarFromVessel(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t gap) {
  return std::abs(x - vx) > gap || std::abs(y - vy) > gap;
}

// Half up, for the non-negative counts of ticks and minutes.
int32_t RoundHalfUp(double value) { return int32_t(std::floor(value + 0.5)); }

}  // namespace

// Steps run from coarse to fine beside the pixel spacing each one needs, an order ChooseTickStep
// relies on. Each row's first step is its whole length, so the fallback is a single tick at the
// line's end. Slots left out are zero and get skipped.
const tCOGTickRow kCOGTickTable[kCOGTickRows] = {
    {1, {1, 0.5, 0.25, 0.2, 0.1, 0.05}, {30, 30, 30, 30, 40, 80}, {1, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 1, 2}},
    {2, {2, 1, 0.5, 0.25, 0.1, 0.05}, {30, 30, 30, 40, 40, 80}, {1, 1, 1, 0, 1, 0}, {0, 0, 1, 2, 1, 2}},
    {5, {5, 1, 0.5, 0.25, 0.1, 0.05}, {30, 30, 40, 40, 40, 80}, {1, 1, 1, 0, 1, 0}, {0, 0, 1, 2, 1, 2}},
    {10,
     {10, 5, 2, 1, 0.5, 0.25, 0.1, 0.05},
     {30, 30, 30, 40, 40, 40, 40, 80},
     {1, 1, 1, 1, 1, 0, 1, 0},
     {0, 0, 0, 0, 1, 2, 1, 2}},
    {20,
     {20, 10, 5, 2, 1, 0.5, 0.25, 0.1, 0.05},
     {30, 30, 30, 40, 40, 40, 40, 40, 80},
     {1, 1, 1, 1, 1, 1, 0, 1, 0},
     {0, 0, 0, 0, 0, 1, 2, 1, 2}},
    {50,
     {50, 10, 5, 2, 1, 0.5, 0.25, 0.1, 0.05},
     {30, 30, 40, 40, 40, 40, 40, 40, 80},
     {1, 1, 1, 1, 1, 1, 0, 1, 0},
     {0, 0, 0, 0, 0, 1, 2, 1, 2}},
    {100,
     {100, 50, 20, 10, 5, 2, 1, 0.5, 0.25, 0.1, 0.05},
     {30, 30, 30, 40, 40, 40, 40, 40, 40, 40, 80},
     {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0},
     {0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 2}},
};

// Hours appear only from 3600 seconds up, and minutes are rounded: 5400 gives "1:30", 450 gives
// ":08".
tString FormatDuration(int32_t seconds) {
  tString text;
  if (seconds >= 3600) {
    text.AppendNumber(seconds / 3600);
    seconds %= 3600;
  }
  text.AppendChar(':');
  const int32_t minutes = RoundHalfUp(seconds / 60.0);
  if (minutes < 10) text.AppendChar('0');
  text.AppendNumber(minutes);
  return text;
}

// Halves the time from 8 hours until the distance covered fits the line. At 10 knots on 12 miles,
// 80, 40 and 20 miles are too long and 10 fits, giving 3600 seconds. An interval of 0 means that
// nothing fitted.
int32_t COGMarkInterval(double speedKnots, double lengthNm, double& distanceNm) {
  int32_t interval = 28800;
  distanceNm = speedKnots * interval / 3600.0;
  while (distanceNm > lengthNm && interval > 0) {
    // Half of 450 would be 225 seconds; 240 keeps whole minutes. It is not a halving, so the
    // distance is worked out anew from the speed.
    if (interval == 450) {
      interval = 240;
      distanceNm = speedKnots * interval / 3600.0;
    } else {
      interval /= 2;
      distanceNm /= 2.0;
    }
  }
  return interval;
}

// Marks come as the full interval, its half, then one and a half if the line reaches that far. At
// 10 knots a 16 mile line gets 3600, 1800 and 5400 seconds; a 12 mile line lacks the last.
int32_t COGTimeMarks(double speedKnots, double lengthNm, int32_t dx, int32_t dy, tCOGTimeMark (&marks)[3]) {
  if (!(lengthNm > 0.0) || !(speedKnots > 0.0)) return 0;
  double distance = 0.0;
  const int32_t interval = COGMarkInterval(speedKnots, lengthNm, distance);
  if (interval <= 0) return 0;
  const int32_t tx = RoundToInt(dx * distance / lengthNm), ty = RoundToInt(dy * distance / lengthNm);
  int32_t count = 0;
  marks[count++] = {interval, tx, ty};
  marks[count++] = {interval / 2, tx / 2, ty / 2};
  if (lengthNm >= 1.5 * distance) marks[count++] = {interval + interval / 2, tx + tx / 2, ty + ty / 2};
  return count;
}

tCOGExtension::tCOGExtension(const tRef<tPackageGraphics>& graphics) : graphics_(graphics) {}
tCOGExtension::~tCOGExtension() = default;

// The step depends on the line's length in pixels, known only in Draw, so the choice is left to
// it.
void tCOGExtension::SetSegment(const tChartWindowOptions& options, int32_t distanceUnit,
                               int32_t secondValue) {
  options_ = options;
  distanceUnit_ = distanceUnit;
  secondValue_ = secondValue;
  recompute_ = true;
}

void tCOGExtension::Draw(const tScreenPoint32& offset, const tMercatorPoint& vessel, float speedKnots,
                         float course, const tViewport& view, bool compass) {
  if (!graphics_) return;
  const double length = options_.cogExtension;
  // Units 6 and 7 repeat statute and nautical miles.
  const int32_t unit = distanceUnit_ == 6 || distanceUnit_ == 7 ? distanceUnit_ - 6 : distanceUnit_;
  const double lengthNm = length / UnitsPerNauticalMile(unit);
  tLatLon end = MercatorToLatLon(vessel);
  MovePosition(end, lengthNm, course);
  tMercatorPoint endPoint = LatLonToMercator(end);
  WrapMercatorX(endPoint);
  tScreenPoint a, b;
  // Leaving here skips ticks, ring and marks too, and a pending step choice stays pending.
  if (!view.ClipWorldSegment(vessel, endPoint, a, b)) return;

  tPackageGraphics& g = *graphics_;
  // The outline goes first so that the line's own colour lies on top.
  g.SetColour(kSlotDraw, kCOGLineOutlineColour);
  g.DrawLine(a.x + offset.x, a.y + offset.y, b.x + offset.x, b.y + offset.y, 2, true, 1);
  g.SetColour(kSlotDraw, kCOGLineColour);
  g.DrawLine(a.x + offset.x, a.y + offset.y, b.x + offset.x, b.y + offset.y, 0, true, 1);
  g.SelectFont(kCOGFont);

  // Ticks sit at fractions of the whole segment, so the clipped ends a and b cannot serve here.
  tScreenPoint32 delta, start;
  view.SegmentToScreen(vessel, endPoint, delta, start);
  tScreen screen{start.x + offset.x, start.y + offset.y, delta.x, delta.y, 0, 0};
  // Cosine for x and sine for y give a tick at right angles to the line, as screen y grows
  // downwards: course 0 on an unrotated view gives (10, 0).
  const double screenAngle = course - view.rotationDegrees * kRadiansPerDegree;
  screen.ox = RoundToInt(std::cos(screenAngle) * kCOGTickLength);
  screen.oy = RoundToInt(std::sin(screenAngle) * kCOGTickLength);
  // Ticks always point into the right half of the screen.
  if (screen.ox < 0) {
    screen.ox = -screen.ox;
    screen.oy = -screen.oy;
  }
  if (recompute_) {
    recompute_ = false;
    ChooseTickStep(length, screen);
  }
  if (options_.flag12 != 0) DrawTicks(length, screen);
  // The ring's labels have fixed places with 0 at the top, which is right only on an unrotated
  // view.
  if (compass && view.rotationDegrees == 0) DrawCompass(screen);
  if (options_.flag13 != 0 && speedKnots > 0.0f) DrawTimeMarks(lengthNm, speedKnots, screen);
}

void tCOGExtension::ChooseTickStep(double length, const tScreen& screen) {
  // Written as a negation so that NaN fails too; the cast below needs a value that fits.
  if (!(length >= 0.0 && length < 2147483647.0)) return;
  const int32_t whole = int32_t(length);
  for (int16_t row = 0; row < kCOGTickRows; ++row) {
    if (kCOGTickTable[row].Length != whole) continue;
    const tCOGTickRow& r = kCOGTickTable[row];
    const double pixels = std::hypot(double(screen.dx), double(screen.dy));
    int16_t chosen = 0;
    // Goes from the finest step and takes the first with enough room. For length 10 over 400
    // pixels, step 0.5 gives 20 of the 40 needed, and step 1 gives exactly 40, so it wins.
    for (int16_t step = 10; step >= 0; --step) {
      if (r.Steps[step] <= 0.0) continue;
      const double spacing = length > 0.0 ? pixels * r.Steps[step] / length : 0.0;
      if (spacing >= r.MinimumSpacing[step]) {
        chosen = step;
        break;
      }
    }
    tickRow_ = row;
    tickStep_ = chosen;
    return;
  }
}

void tCOGExtension::DrawTicks(double length, const tScreen& s) {
  const tCOGTickRow& row = kCOGTickTable[tickRow_];
  const double step = row.Steps[tickStep_];
  const double count = length / step;
  if (!(count >= 0.0) || count > kCOGMostTicks) return;
  // Rounding absorbs the division's floating point error. A count that rounds to 0 skips the loop,
  // so nothing divides by zero.
  const int32_t n = RoundHalfUp(count);
  const int32_t minor = row.MinorTicks[tickStep_];
  const int32_t decimals = row.Decimals[tickStep_];
  tPackageGraphics& g = *graphics_;
  g.SetColourDirect(kSlotDraw, kCOGTickEntry);
  for (int32_t k = 1; k <= n; ++k) {
    // The product is 64-bit because a long line's extent times k can exceed 32 bits.
    const int32_t px = s.vx + int32_t(int64_t(s.dx) * k / n), py = s.vy + int32_t(int64_t(s.dy) * k / n);
    if (!InCOGBounds(px, py)) continue;
    for (int32_t j = 1; j <= minor; ++j) {
      // Splits the stretch before tick k evenly: k = 3 of 10 with one minor tick gives 2.5 / 10,
      // or 0.25 of the line.
      const double along = (k - 1 + double(j) / (minor + 1)) / n;
      const int32_t mx = s.vx + int32_t(s.dx * along), my = s.vy + int32_t(s.dy * along);
      if (InCOGBounds(mx, my) && FarFromVessel(mx, my, s.vx, s.vy, kCOGTickGap))
        g.DrawLine(mx, my, mx + s.ox / 2, my + s.oy / 2, 1, true, 1);
    }
    if (!FarFromVessel(px, py, s.vx, s.vy, kCOGTickGap)) continue;
    g.DrawLine(px, py, px + s.ox, py + s.oy, 1, true, 1);
    if (!FarFromVessel(px, py, s.vx, s.vy, kCOGLabelGap)) continue;
    tString label = FormatDoubleClamped(k * step, 4, decimals);
    label.BlankLeadingZeros();
    g.DrawText(px + s.ox, py + s.oy, label, kTextOutline | kTextCentreVertically, 0);
  }
}

void tCOGExtension::DrawCompass(const tScreen& s) {
  if (!(std::abs(s.dx) > kCOGRingRadius || std::abs(s.dy) > kCOGRingRadius) || !InCOGBounds(s.vx, s.vy))
    return;
  tPackageGraphics& g = *graphics_;
  g.DrawCircle(s.vx, s.vy, kCOGRingRadius, 0);
  constexpr uint32_t kFlags = kTextOutline | kTextCentre | kTextCentreVertically;
  g.DrawText(s.vx + kCOGRingRadius, s.vy, tString("90"), kFlags, 0);
  g.DrawText(s.vx - kCOGRingRadius, s.vy, tString("270"), kFlags, 0);
  g.DrawText(s.vx, s.vy - kCOGRingRadius, tString("0"), kFlags, 0);
  g.DrawText(s.vx, s.vy + kCOGRingRadius, tString("180"), kFlags, 0);
}

void tCOGExtension::DrawTimeMarks(double lengthNm, float speedKnots, const tScreen& s) {
  tCOGTimeMark marks[3];
  const int32_t count = COGTimeMarks(speedKnots, lengthNm, s.dx, s.dy, marks);
  tPackageGraphics& g = *graphics_;
  g.SetColourDirect(kSlotDraw, kCOGMarkEntry);
  for (int32_t i = 0; i < count; ++i) {
    const tCOGTimeMark& m = marks[i];
    if (!(std::abs(m.X) > kCOGLabelGap || std::abs(m.Y) > kCOGLabelGap)) continue;
    const int32_t px = s.vx + m.X, py = s.vy + m.Y;
    if (!InCOGBounds(px, py)) continue;
    // Subtracting the offset puts time marks on the opposite side from the distance ticks, with
    // the text ending at the tick's tip.
    g.DrawLine(px, py, px - s.ox, py - s.oy, 1, true, 1);
    g.DrawText(px - s.ox, py - s.oy, FormatDuration(m.Seconds),
               kTextOutline | kTextRightAlign | kTextCentreVertically, 0);
  }
}
