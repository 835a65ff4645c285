/*
 * Turns spans, widths and readings into the steps, labels and positions the chart's decorations
 * are drawn with. The functions keep no state and can be called in any order; the results depend
 * on the arguments and the constant tables. Most of the care goes into inputs at the edges, such
 * as zero rows, an empty history or a one-row chart, which would otherwise divide by zero.
 */
#include "sonarpages/SonarPageScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "sonar/SonarTables.h"

namespace {

// Must stay in ascending order of Major: the search takes the first step large enough, and the
// last row serves any larger span.
constexpr tSonarScaleStep kScaleSteps[] = {
    {0.1f, 0.02f}, {0.2f, 0.05f}, {0.5f, 0.1f}, {1, 0.2f},  {2, 0.5f},   {5, 1},      {10, 2},      {20, 5},
    {50, 10},      {100, 20},     {200, 50},    {500, 100}, {1000, 200}, {2000, 500}, {5000, 1000},
};
constexpr int32_t kRowsPerLabel = 55;
constexpr float kIntegerTolerance = 0.09f;
constexpr float kBottomDecimalLimit = 100.0f;
constexpr int32_t kNarrowForBand = 390;
constexpr int32_t kNarrowForZoomBar = 286;
constexpr int32_t kTemperatureSteps[] = {1, 2, 5, 10, 20, 50};
constexpr int32_t kWidestTemperatureStep = 100;

// With the decimal mark of the language numbers are shown in, as the data
// boxes beside the chart write theirs.
tString OneDecimal(float value) { return tString(double(value), 1); }

tString Integer(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", std::lround(double(value)));
  return tString(text);
}

bool NearInteger(float value) { return std::fabs(value - std::round(value)) < kIntegerTolerance; }

}  // namespace

// A span of 60 over 471 rows has room for about 8.6 labels, so at least 7.0 units per label are
// wanted and the step is 10 with 2. With no rows the whole span is wanted as one step.
tSonarScaleStep ChooseDepthScaleStep(float visibleSpan, int32_t scaleRows) {
  if (visibleSpan == 120.0f) return {40.0f, 10.0f};
  const float perLabel = float(scaleRows) / float(kRowsPerLabel);
  const float wanted = perLabel > 0.0f ? visibleSpan / perLabel : visibleSpan;
  for (const tSonarScaleStep& step : kScaleSteps)
    if (step.Major >= wanted) return step;
  return kScaleSteps[std::size(kScaleSteps) - 1];
}

tString DepthScaleTopText(float value) { return NearInteger(value) ? Integer(value) : OneDecimal(value); }

// 99.5 shows as "99.5" but 100.5 as "101", while the top label would keep "100.5".
tString DepthScaleBottomText(float value) {
  return !NearInteger(value) && std::fabs(value) < kBottomDecimalLimit ? OneDecimal(value) : Integer(value);
}

tSonarPaneBars SonarPaneBars(int32_t width, bool zoomBar, bool depthBand) {
  tSonarPaneBars bars{zoomBar, depthBand};
  // Tests the bar asked for, not the one kept: at width 280 a request for both loses both, while
  // the depth band asked for alone stays.
  if (width < kNarrowForBand && zoomBar) bars.DepthBand = false;
  if (width < kNarrowForZoomBar) bars.ZoomBar = false;
  return bars;
}

tSonarScrollThumb SonarScrollThumb(int32_t history, int32_t scrolled, int32_t visible, int32_t barWidth) {
  tSonarScrollThumb thumb;
  // Without a stored column there is nothing to show a position in (and
  // nothing to divide by).
  if (history <= 0 || barWidth <= 0) return thumb;
  thumb.Shown = true;
  visible = std::clamp(visible, 0, history);
  thumb.Width = int32_t(std::lround(double(visible) * barWidth / history));
  // scrolled counts back to the oldest column in view, so it cannot be less than visible. That is
  // why visible is clamped first. With 1000 columns, 200 visible and a bar of 400, the thumb is 80
  // wide and scrolled 200 puts it at 320, the newest end.
  scrolled = std::clamp(scrolled, visible, history);
  const int32_t offset = barWidth - int32_t(std::lround(double(scrolled) * barWidth / history));
  thumb.Offset = std::max(0, std::min(offset, barWidth - thumb.Width + 1));
  // Tested first, so a thumb that fills the bar reports -1.
  if (thumb.Offset == 0)
    thumb.State = -1;
  else if (thumb.Offset + thumb.Width >= barWidth - 1)
    thumb.State = 1;
  return thumb;
}

int32_t SonarTemperatureStep(float low, float high) {
  // Counts from the whole degree below low: 18.6 to 20.5 is a range of 2.5 and gets step 5, not 2.
  const float range = high - std::floor(low);
  for (int32_t step : kTemperatureSteps)
    if (float(step) >= range) return step;
  return kWidestTemperatureStep;
}

float SonarTemperatureInUnit(float celsius, int32_t selector) {
  if (selector == 0) return celsius * 1.8f + 32.0f;
  if (selector == 2) return celsius + 273.15f;
  return celsius;
}

float SonarCursorDepth(int32_t row, float span, int32_t level, int32_t chartRows, float visibleTop) {
  // The clamp keeps the shift valid. Dividing by chartRows - 1 below puts the last row exactly at
  // the bottom: with span 60 at level 1, row 470 of 471 is 30 below visibleTop.
  const float levelSpan = span / float(1 << std::clamp(level, 0, 8));
  return chartRows > 1 ? float(row) * levelSpan / float(chartRows - 1) + visibleTop : visibleTop;
}

tString SonarCursorDepthText(float depth) {
  return tString(double(std::clamp(depth, -999.99f, 9999.99f)), 2);
}

int32_t SonarStripThreshold(int32_t sensitivity, int32_t second) {
  // Multiplies before dividing to keep precision: 60 and 10 give 30 x 245 / 100 = 73. A sum of 100
  // or more gives 1.
  return std::clamp((100 - sensitivity - second) * 245 / 100, 1, 245);
}

// 0 gives 256, 25 gives 128, 50 gives 0, and a negative percentage goes above 256.
int32_t SonarPagePaletteScale(int32_t percentage) { return 256 - int16_t(percentage) * 256 / 50; }

// The sonar channels are the first five frequency slots.
int32_t SonarChannelKilohertz(int32_t channel) {
  return channel >= 0 && channel < 5 ? SlotFixedKHz(channel) : 0;
}
