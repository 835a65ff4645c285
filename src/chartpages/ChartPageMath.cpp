/*
 * Turns ranges, positions and times into what the chart page shows, without keeping state between
 * calls. Ranges are held as indexes into one table of display-unit values and converted to metres
 * for each distance unit. SetUpViewFor finds the nearest index, steps it, then shifts it until the
 * Mercator extents fit. The remaining functions derive ring and scale labels, the canvas size, the
 * frame time estimate and the north sector, taking any earlier value from the caller.
 */
#include "chartpages/ChartPageMath.h"

#include <algorithm>
#include <cmath>

#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/StringNumbers.h"
#include "kernel/UnitFactors.h"

namespace {

// The last usable index by distance unit: two units stop at 4000, the third goes on to 8000.
constexpr int32_t kMathLargestIndex[3] = {38, 38, 39};
// A view whose width extent divided by the cosine reaches this is too wide.
constexpr double kWidestExtent = 6656775.0;
constexpr int32_t kNarrowestExtent = 100;

}  // namespace

// Must stay ascending, since a zoom step is simply the next index up or down.
const double kChartRanges[kChartRangeCount] = {0.02, 0.03, 0.04, 0.05, 0.06, 0.08, 0.1,  0.15, 0.2,  0.3,
                                               0.4,  0.6,  0.8,  1,    1.5,  2,    3,    4,    5,    6,
                                               8,    10,   15,   20,   30,   40,   60,   80,   100,  150,
                                               300,  400,  600,  800,  1000, 1500, 2000, 3000, 4000, 8000};

int32_t LargestRangeIndex(int32_t unit) { return kMathLargestIndex[DistanceSelectorIndex(unit)]; }

double RangeMetres(int32_t index, int32_t unit) {
  index = std::clamp(index, 0, kChartRangeCount - 1);
  return DisplayDistanceToMetres(kChartRanges[index], unit);
}

int32_t RangeToIndex(double metres, int32_t unit) {
  const int32_t last = LargestRangeIndex(unit);
  // Written as a negation so that NaN also ends here rather than in the search. Halfway values go
  // down: 0.7 gives 0.6, not 0.8.
  if (!(metres < RangeMetres(last, unit))) return last;
  int32_t best = 0;
  double bestDistance = std::fabs(metres - RangeMetres(0, unit));
  for (int32_t i = 1; i <= last; ++i) {
    const double distance = std::fabs(metres - RangeMetres(i, unit));
    // Strictly nearer only: a tie keeps the smaller range.
    if (distance < bestDistance * (1.0 - 1e-12)) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

tViewSetup SetUpViewFor(int32_t step, const tMercatorPoint& centre, double range, int32_t unit,
                        tShortPair size, const tMercatorPoint& extents) {
  tViewSetup setup;
  setup.Extents = extents;
  // Beyond the limit the extents are handed back unchanged and the smallest range is reported.
  if (centre.y > kPolarNorthing || centre.y < -kPolarNorthing) {
    setup.Polar = true;
    setup.Index = 0;
    setup.Range = RangeMetres(0, unit);
    return setup;
  }
  const double c = CachedCos(MercatorToLatLon(centre).latitude);
  const int32_t last = LargestRangeIndex(unit);
  int32_t i = RangeToIndex(range, unit);
  if (step == kStepIn && i > 0) --i;
  if (step == kStepOut && i < last) ++i;
  // Mercator stretches lengths by 1/cos(latitude). At 60 degrees 4,000,000 m becomes 8,000,000,
  // which is too wide, so the index drops to 3,000,000 m, giving 6,000,000. A zoom-out there can
  // end on the index it began with.
  auto widthExtent = [&](int32_t index) { return RangeMetres(index, unit) / c; };
  while (i > 0 && !(widthExtent(i) < kWidestExtent)) --i;
  while (widthExtent(i) < kNarrowestExtent && i < last) ++i;
  const double width = std::min(widthExtent(i), kWidestExtent);
  int32_t x = int32_t(width);
  int32_t y = x;
  // Pixel intervals, not pixels, set the ratio: a 201 by 101 view with x = 1000 gets y = 500.
  // Below two pixels there is no interval to divide by, and the view stays square.
  if (size.first >= 2 && size.second >= 2) y = RoundToInt((size.second - 1) * double(x) / (size.first - 1));
  setup.Index = i;
  setup.Range = RangeMetres(i, unit);
  setup.Extents = {y & ~1, x & ~1};
  return setup;
}

// Ring n lies at n quarters of the range. Style 2 never uses the small unit, while style 3
// switches to it below 0.5 instead of 0.1.
tRangeRing RangeRingValue(double rangeMetres, int32_t n, int32_t unit, int32_t displayStyle) {
  tRangeRing ring;
  ring.Value = n * (MetresToDisplayDistance(rangeMetres, unit) / 4.0);
  ring.SmallUnit = (ring.Value < 0.1 && displayStyle != 2) || (ring.Value < 0.5 && displayStyle == 3);
  if (ring.SmallUnit) ring.Value = MetresToSmallDisplayDistance(n * rangeMetres / 4.0, unit);
  return ring;
}

tString RangeScaleText(double rangeMetres, int32_t unit) {
  tString text = FormatDoubleClamped(MetresToDisplayDistance(rangeMetres, unit), 4, 2);
  int32_t point = -1;
  for (int32_t i = 0; i < text.Length(); ++i)
    if (text.CodeAt(i) == '.' || text.CodeAt(i) == ',') point = i;
  if (point < 0) return text;
  int32_t end = text.Length();
  while (end > point + 1 && text.CodeAt(end - 1) == '0') --end;
  // If only zeros followed the point, it goes too: "2.00" becomes "2", but "1.50" becomes "1.5".
  if (end == point + 1) end = point;
  if (end < text.Length()) text.Delete(end, text.Length() - 1);
  return text;
}

tShortPair FrameCanvasSize(tShortPair view) {
  const bool narrow = view.first < 400;
  // The lowest bit makes both sizes odd, giving a middle pixel: 320 by 240 becomes 351 by 261.
  return {int16_t((view.first + (narrow ? 30 : 60)) | 1), int16_t((view.second + (narrow ? 20 : 40)) | 1)};
}

// Moves at most 100 towards the measured time, so one slow frame hardly shifts the estimate.
int32_t NextFrameTimeEstimate(int32_t estimate, uint32_t elapsed) {
  if (uint32_t(estimate) < elapsed && estimate < 9000) return estimate + 100;
  if (uint32_t(estimate) > elapsed && estimate > 100) return estimate - 100;
  return estimate;
}

int32_t NorthIndicatorSector(int32_t current, double direction) {
  direction = std::fmod(direction, 360.0);
  if (direction < 0.0) direction += 360.0;
  double difference = std::fabs(direction - current * 22.5);
  if (difference > 180.0) difference = 360.0 - difference;
  // A sector reaches 11.25 degrees either side but is held up to 12, so the indicator doesn't
  // flicker at a boundary. From sector 0, 11.9 stays and 12.1 gives 1.
  if (current >= 0 && current < 16 && difference <= 12.0) return current;
  // The remainder brings 355 degrees, which rounds to 16, back to sector 0.
  return RoundToInt(direction * 4.0 / 90.0) % 16;
}

double NiceScaleValue(double v) {
  double step = 0.1;
  if (v > 300.0)
    step = 100.0;
  else if (v > 30.0)
    step = 50.0;
  else if (v > 7.0)
    step = 10.0;
  else if (v > 3.0)
    step = 5.0;
  else if (v > 0.7)
    step = 1.0;
  else if (v > 0.3)
    step = 0.5;
  else if (v > 0.15)
    step = 0.2;
  // 42 rounds to 50 in steps of 50. A value such as 0.04 would round to 0, so the step itself is
  // returned.
  const double nice = std::round(v / step) * step;
  return nice > 0.0 ? nice : step;
}

tScaleBar ChooseScaleBar(double metresPerPixel, int32_t boxWidth, int32_t unit) {
  tScaleBar bar;
  if (!(metresPerPixel > 0.0) || !std::isfinite(metresPerPixel) || boxWidth <= 0) return bar;
  const int32_t nominal = boxWidth * 3 / 4;
  double value = MetresToDisplayDistance(nominal * metresPerPixel, unit);
  double valuePerPixel = MetresToDisplayDistance(metresPerPixel, unit);
  if (value <= 0.1) {
    bar.SmallUnit = true;
    value = MetresToSmallDisplayDistance(nominal * metresPerPixel, unit);
    valuePerPixel = MetresToSmallDisplayDistance(metresPerPixel, unit);
  }
  double nice = NiceScaleValue(value);
  // A bar of a whole number of pixels may come out a hair under it (the
  // range went to metres and back): it keeps its last pixel.
  constexpr double kHair = 1e-9;
  double pixels = nice / valuePerPixel + kHair;
  if (pixels >= 1.0) {
    // A bar that fits more than once is lengthened by whole multiples: 1 unit at 50.2 pixels in a
    // box of 101 becomes 2 units at 100.
    const int32_t times = int32_t(boxWidth / pixels + kHair);
    if (times >= 2) {
      nice *= times;
      pixels *= times;
    }
  }
  bar.Value = nice;
  bar.Pixels = int32_t(std::min(pixels, double(boxWidth)));
  return bar;
}
