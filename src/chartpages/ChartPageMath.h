#pragma once
// The chart page's arithmetic, apart from the page so that it can be
// checked on its own (the distance units' factors and names are
// kernel/UnitFactors.h's): the 40 range steps and the view they give, the frame
// canvas round the view, where the boat sits, the frame-time estimate, the
// north indicator's sector and the scale bar's nice value.
//
// Plain functions of their arguments.

#include <cstdint>

#include "kernel/MercatorPoint.h"
#include "kernel/Rect.h"
#include "kernel/String.h"
#include "kernel/UnitFactors.h"

inline constexpr int32_t kChartRangeCount = 40;
// The range steps in display distance units (150 is followed by 300).
extern const double kChartRanges[kChartRangeCount];

// The largest usable range step of distance unit 0..2: 38, 38, 39.
int32_t LargestRangeIndex(int32_t unit);
// Range step i in metres.
double RangeMetres(int32_t index, int32_t unit);
// The step nearest to the range (metres); a tie takes the smaller range,
// anything beyond the largest usable step gives that step.
int32_t RangeToIndex(double metres, int32_t unit);

// Northings beyond this are the polar region, where no chart is shown.
inline constexpr int32_t kPolarNorthing = 70803444;
// Steps of SetUpView.
enum eRangeStep : int32_t { kNoStep = 0, kStepIn = 1, kStepOut = 2 };

// What a view set-up gives: the range (metres), its step, the extents in
// Mercator metres ({y: height, x: width}) and whether the centre is polar.
struct tViewSetup {
  double Range = 0.0;
  int32_t Index = 0;
  tMercatorPoint Extents;
  bool Polar = false;
};
// The view of centre at the range stepped as asked, for a view of size
// pixels (width, height). A polar centre gives the first step's range and
// keeps extents as they were. A view under 2 pixels in either direction
// gives a height extent equal to the width's.
tViewSetup SetUpViewFor(int32_t step, const tMercatorPoint& centre, double range, int32_t unit,
                        tShortPair size, const tMercatorPoint& extents);
// Ring n (1..4) of the range rings round a range: its value in the distance
// unit, or in the unit's small unit when it is below 0.1 (not in display
// style 2) or below 0.5 (display style 3).
struct tRangeRing {
  double Value = 0.0;
  bool SmallUnit = false;
};
tRangeRing RangeRingValue(double rangeMetres, int32_t n, int32_t unit, int32_t displayStyle);
// The scale text of a range: its value in display units with at most four
// integer digits and two decimals, trailing zeros and a bare point dropped.
tString RangeScaleText(double rangeMetres, int32_t unit);

// The frame canvas of a view: 60 x 40 pixels more (30 x 20 when the view is
// narrower than 400), both made odd.
tShortPair FrameCanvasSize(tShortPair view);
// Where the boat sits, as a fraction n / 128 of the view's height.
inline constexpr int32_t kBoatForward = 70, kBoatLow = 80, kBoatCentre = 64;
// Next frame-time estimate after a frame that took elapsed ms: 100 ms more
// or less, within 100..9000.
int32_t NextFrameTimeEstimate(int32_t estimate, uint32_t elapsed);
// The north indicator's sector 0..15 for the north direction (degrees
// clockwise from up): the current one until it is more than 12 degrees
// away.
int32_t NorthIndicatorSector(int32_t current, double direction);

// The scale bar: the value it stands for (in the unit, small or not) and its
// length in pixels, for metres per pixel and a box boxWidth wide.
struct tScaleBar {
  double Value = 0.0;
  int32_t Pixels = 0;
  bool SmallUnit = false;
};
tScaleBar ChooseScaleBar(double metresPerPixel, int32_t boxWidth, int32_t unit);
// The nice value near v: multiples of 100, 50, 10, 5, 1, 0.5, 0.2 or 0.1 by
// its size.
double NiceScaleValue(double v);
