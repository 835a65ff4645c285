#pragma once
// The arithmetic of the sonar chart page's decorations, apart from any
// canvas so that it can be checked on its own: the depth scale's steps and
// end labels, which side bars a pane has room for, the scroll bar's thumb,
// the temperature graph's step, the depth under the cursor and the
// amplitude strip's threshold and palette scale.

#include <cstdint>

#include "kernel/String.h"

// One row of the depth scale's step table.
struct tSonarScaleStep {
  float Major = 0.0f;
  float Minor = 0.0f;
};

// The step of a scale showing visibleSpan over scaleRows rows: about one
// major label every 55 rows. A 120-unit span gets 40 and 10.
tSonarScaleStep ChooseDepthScaleStep(float visibleSpan, int32_t scaleRows);

// The top and bottom labels: one decimal where the value is not within
// 0.09 of an integer (the bottom only below 100), else the integer.
tString DepthScaleTopText(float value);
tString DepthScaleBottomText(float value);

// The side bars a pane of width w keeps: the depth band goes first on a
// pane too narrow for both, then the zoom bar on a narrow one.
struct tSonarPaneBars {
  bool ZoomBar = false;
  bool DepthBand = false;
};
tSonarPaneBars SonarPaneBars(int32_t width, bool zoomBar, bool depthBand);

// The scroll bar's thumb over a bar W wide for a history of H columns of
// which V are visible, scrolled S back from the newest. No thumb without a
// history (H <= 0).
struct tSonarScrollThumb {
  bool Shown = false;
  int32_t Offset = 0;  // from the bar's left end
  int32_t Width = 0;
  int32_t State = 0;  // -1 the oldest columns shown, 1 the newest, 0 between
};
tSonarScrollThumb SonarScrollThumb(int32_t history, int32_t scrolled, int32_t visible, int32_t barWidth);

// The temperature graph's step for temperatures from low to high: the
// first of 1, 2, 5, 10, 20, 50 that covers the range, else 100.
int32_t SonarTemperatureStep(float low, float high);
// Degrees Celsius in the temperature unit (0 Fahrenheit, 1 Celsius, 2
// Kelvin).
float SonarTemperatureInUnit(float celsius, int32_t selector);

// The depth at a cursor row of a pane showing a chart of chartRows rows
// whose view spans span from visibleTop at zoom level: rows 0..chartRows-1.
float SonarCursorDepth(int32_t row, float span, int32_t level, int32_t chartRows, float visibleTop);
// The depth as the cursor box writes it: at most 4 integer digits and 2
// decimals.
tString SonarCursorDepthText(float depth);

// The amplitude strip's threshold from the sensitivity (and the automatic
// second value): 1..245.
int32_t SonarStripThreshold(int32_t sensitivity, int32_t second);
// The pages' palette scale from record 94's percentage.
int32_t SonarPagePaletteScale(int32_t percentage);

// The frequency of a sonar channel in kHz (0 for a channel outside 0..4).
int32_t SonarChannelKilohertz(int32_t channel);
