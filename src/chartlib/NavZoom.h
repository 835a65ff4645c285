#pragma once
// The chart context's zoom for one cell: the zoom level a detail scale asks
// of the cell, the view converted into the cell's fine units (1/16384 of a
// cell unit) and the transform from cell units to raster pixels, in doubles
// and in the fixed point the object drawing uses.
//
// Plain functions over the chart context (NavChartContext.h), which belongs
// to one chart data set and the thread that draws it.

#include <cstdint>

#include "chartlib/NavView.h"
#include "chartlib/core/NavChartContext.h"

namespace Orvane {

struct NavComponentSummary;

struct NavPixelTransform {
  double XScale = 0.0, YScale = 0.0, XOffset = 0.0, YOffset = 0.0;
  double InverseXScale = 0.0, InverseYScale = 0.0;
  int32_t XMultiplier = 0;
  uint32_t XFraction = 0;
  int32_t YMultiplier = 0;
  uint32_t YFraction = 0;
  int32_t XOffsetFixed = 0, YOffsetFixed = 0;
  int32_t OffsetShift = 0;
  int32_t FractionBits = 0;
};

// [p, q] moved by whole turns to lie over the view range [a, b]; a range
// with q < p crosses the date line.
void NavCoreUnwrapRange(int64_t a, int64_t b, int64_t& p, int64_t& q);

// kNavOk, kNavLevelAboveCell or kNavLevelBelowZero; kNavCellNoUnits when
// the cell's scale is 0 or not finite (the level would be undefined).
uint32_t NavCoreZoomLevelForScale(const NavChartContext& context, float scale, int32_t& level);
// kNavCellNoUnits also for a cell whose metres per fine unit come out 0 or
// not finite: nothing may divide by them later.
uint32_t NavCoreSetZoom(NavChartContext& context, int32_t level, int32_t width, int32_t height);
// kNavOk, kNavFineClamped (x beyond int32, held) or kNavOutsideCell.
uint32_t NavCoreWorldToFine(const NavChartContext& context, const NavGeoPoint& point, int32_t viewX1,
                            int32_t viewX2, NavFinePoint& out);
uint32_t NavCoreViewToFineUnits(NavChartContext& context, const NavViewExtent& view);
uint32_t NavCoreDeriveViewShifts(NavChartContext& context);
uint32_t NavCoreScaleViewSize(NavChartContext& context, int32_t width, int32_t height);
uint32_t NavCoreClearViewExtras(NavChartContext& context);
uint32_t NavCoreResetViewState(NavChartContext& context);
uint32_t NavCoreResetView(NavChartContext& context);

// Places the context on the summary's cell for the view: the zoom result,
// or the first error. A cell number outside the summary is refused with
// kNavCellNoUnits. The context changes only when placing succeeds.
uint32_t NavCorePositionCell(NavChartContext& context, const NavComponentSummary& summary,
                             const NavViewExtent& view, int32_t cellNumber);
// Positioning, then the cell's depth values when it gave kNavOk.
uint32_t NavCorePrepareCell(NavChartContext& context, const NavComponentSummary& summary,
                            const NavViewExtent& view, int32_t cellNumber);

uint32_t NavCorePixelTransform(NavPixelTransform& out, const NavChartContext& context,
                               const NavViewExtent& view);
// A point in cell units to pixels through the fixed-point fields.
NavFinePoint NavPixelFromCellFixed(const NavPixelTransform& t, int32_t x, int32_t y);
// The same through the doubles: trunc(x × scale + offset), held to int32.
NavFinePoint NavPixelFromCell(const NavPixelTransform& t, int32_t x, int32_t y);

}  // namespace Orvane
