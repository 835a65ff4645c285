/*
 * Places one chart cell under a view and derives the numbers that turn cell coordinates into
 * pixels. NavCorePositionCell runs the steps in their needed order: pick a level from the detail
 * scale, set the zoom and metres per fine unit, convert the view to fine units, then derive the
 * grid shifts. Each step reads context fields written by the one before. NavCorePixelTransform
 * also needs the metres per fine unit, and gives both a floating and a fixed-point form of the
 * same mapping. The reset functions clear the results of single steps.
 */
#include "chartlib/NavZoom.h"

#include <algorithm>
#include <cmath>

#include "chartlib/NavChartDataSet.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavObjects.h"

namespace Orvane {

namespace {

constexpr double kScaleUnit = 3704.54;
constexpr double kDegreesPerMetre = 8.982799339438e-6;
constexpr int32_t kHighestZoom = 20;
// Levels are held here: far beyond any cell, yet every shift and power of
// two made from them stays defined.
constexpr double kLevelLimit = 1024.0;

// The upper bound is the lower of the cell's own level and kHighestZoom. NavCoreZoomLevelForScale
// and NavCoreSetZoom both end with this test, after their outputs are written.
uint32_t LevelResult(const NavChartContext& c, int32_t level) {
  if (level > std::min<int32_t>(c.Cell.Level, kHighestZoom)) return kNavLevelAboveCell;
  if (level < 0) return kNavLevelBelowZero;
  return kNavOk;
}

// Bits needed for the whole part of |v|: 20.48 gives 5 and 0.7 gives 0. Zero is handled apart
// because __builtin_clz is undefined for it.
int32_t BitLength(double v) {
  const int32_t n = NavSaturateInt32(std::fabs(std::trunc(v)));
  return n == 0 ? 0 : 32 - __builtin_clz(static_cast<uint32_t>(n));
}

// The cell's left and right as the view sees them.
void CellXRange(const NavChartContext& c, int32_t viewX1, int32_t viewX2, int64_t& left, int64_t& right) {
  left = c.Cell.X0;
  right = c.Cell.X1;
  NavCoreUnwrapRange(viewX1, viewX2, left, right);
}

// Splits scale × 2^(shift + bits) into a whole multiplier and a fraction of the given number of
// bits. A scale of 2.3 with shift 1 and 4 bits gives 73, so the multiplier is 4 and the fraction
// 9, that is 4 + 9/16 for 4.6.
int32_t FixedAxis(double scale, int32_t shift, int32_t bits, uint32_t& fraction) {
  const double g = std::trunc(std::ldexp(scale, shift + bits));
  // The limits lie just inside the int64 range, so the cast is defined even for an infinite scale;
  // NaN is taken out first.
  const int64_t whole = std::isnan(g) ? 0 : static_cast<int64_t>(std::clamp(g, -9.2e18, 9.2e18));
  fraction = static_cast<uint32_t>(whole & ((int64_t{1} << bits) - 1));
  return NavSaturateInt32(whole >> bits);
}

int32_t FixedToPixel(int64_t v, int32_t multiplier, uint32_t fraction, int32_t bits, int32_t offset,
                     int32_t shift) {
  // Both factors come from 32-bit values, so the products and their sum fit in 64 bits. With
  // multiplier 4, fraction 9, 4 bits, offset 1 and shift 1, v = 10 gives 40 + 5 + 1 = 46, then 23.
  const int64_t scaled = v * multiplier + ((v * static_cast<int64_t>(fraction)) >> bits) + offset;
  return NavSaturateInt32(shift >= 0 ? scaled >> std::min(shift, 62)
                                     : scaled * (int64_t{1} << std::min(-shift, 30)));
}

}  // namespace

// Moves the range p to q by whole turns so that it can be compared directly with the view a to b.
// A range with q below p crosses the end of the turn, and one of its ends is moved to make it run
// upward. With T for the turn, 0.4T to -0.4T becomes -0.6T to -0.4T for a view at -0.45T to
// -0.42T, and 0.4T to 0.6T for a view at 0.42T to 0.45T.
void NavCoreUnwrapRange(int64_t a, int64_t b, int64_t& p, int64_t& q) {
  if (q >= p) {
    // An ordinary range moves up only when it lies wholly left of the view and would still start
    // before the view's right end.
    if (q < a && p + kNavTurn < b) {
      p += kNavTurn;
      q += kNavTurn;
    }
    return;
  }
  if (b < p || q >= a) {
    p -= kNavTurn;
    return;
  }
  q += kNavTurn;
  if (p + kNavTurn < b) {
    p += kNavTurn;
    q += kNavTurn;
  }
}

uint32_t NavCoreZoomLevelForScale(const NavChartContext& context, float scale, int32_t& level) {
  const double unit = static_cast<double>(context.Cell.Scale2) / kScaleUnit;
  // Rounds to the nearest power of two: a scale of 12 over a unit of 2 is 6, whose log2 is 2.58,
  // so the level is 3.
  const double l = std::floor(std::log2(static_cast<double>(scale) / unit) + 0.5);
  // The negated comparison also catches a NaN unit. A scale of zero is not caught here: its log2
  // is minus infinity, which the clamp turns into -1024, below zero.
  if (!(unit > 0.0) || !std::isfinite(unit) || std::isnan(l)) {
    level = 0;
    return kNavCellNoUnits;
  }
  level = static_cast<int32_t>(std::clamp(l, -kLevelLimit, kLevelLimit));
  return LevelResult(context, level);
}

// Refusals come before the first write, so a cell without usable units leaves the context as it
// was. A level outside the cell's range still fills the context and is reported by the result.
uint32_t NavCoreSetZoom(NavChartContext& context, int32_t level, int32_t width, int32_t height) {
  const NavCellDescriptor& cell = context.Cell;
  if (cell.FineWidth < 1 || cell.FineHeight < 1) return kNavCellNoUnits;
  int64_t left = cell.X0, right = cell.X1;
  if (right < left) {
    // Only the width is measured on the wrapped values; XOrigin and XEnd keep the cell's own.
    left = NavWrapX(left);
    right = NavWrapX(right);
  }
  const float perFineX = static_cast<float>(static_cast<double>(right - left) / cell.FineWidth);
  const float perFineY = static_cast<float>((static_cast<double>(cell.Y1) - cell.Y0) / cell.FineHeight);
  // Later steps divide by these two sizes, so zero and non-finite values must stop here.
  if (perFineX == 0.0f || perFineY == 0.0f || !std::isfinite(perFineX) || !std::isfinite(perFineY))
    return kNavCellNoUnits;

  level = std::clamp(level, -static_cast<int32_t>(kLevelLimit), static_cast<int32_t>(kLevelLimit));
  int32_t w = 512, h = 512;
  // Below the cell's own level the shift is the level and the raster size counts, 0 standing for
  // 512. From that level up, the shift stays at the cell's level and the size is 512 by 512. Level
  // 3 with a width of 800 gives a factor of 8 and a FineWidth of 6400.
  if (level < cell.Level) {
    context.ZoomShift = level;
    w = width == 0 ? 512 : width;
    h = height == 0 ? 512 : height;
  } else {
    context.ZoomShift = std::clamp<int32_t>(cell.Level, -1024, 1024);
  }
  NavZoomView& z = context.Zoom;
  z.ZoomFactor = std::ldexp(1.0f, context.ZoomShift);
  z.FineWidth = NavSaturateInt32(static_cast<double>(z.ZoomFactor) * w);
  z.FineHeight = NavSaturateInt32(static_cast<double>(z.ZoomFactor) * h);
  context.MetresPerFineX = perFineX;
  context.MetresPerFineY = perFineY;
  context.XOrigin = cell.X0;
  context.XEnd = cell.X1;
  context.YOrigin = cell.Y0;
  z.DegreesLeft = static_cast<float>(cell.X0 * kDegreesPerMetre);
  z.DegreesPerFineX = static_cast<float>(perFineX * kDegreesPerMetre);
  z.DegreesRight = static_cast<float>(cell.X1 * kDegreesPerMetre);
  z.Constant = 0x400000;
  return LevelResult(context, level);
}

// Needs the metres per fine unit from NavCoreSetZoom. The view's X range decides on which turn the
// cell is taken. With the cell's left at 1000 and 2 m per unit, X = 1235 gives 117.5 + 0.5 = 118.
uint32_t NavCoreWorldToFine(const NavChartContext& context, const NavGeoPoint& point, int32_t viewX1,
                            int32_t viewX2, NavFinePoint& out) {
  const NavCellDescriptor& cell = context.Cell;
  out.Y =
      NavSaturateInt32(std::trunc((static_cast<double>(point.Y) - cell.Y0) / context.MetresPerFineY + 0.5));
  int64_t left = 0, right = 0;
  CellXRange(context, viewX1, viewX2, left, right);
  const double x =
      std::trunc((static_cast<double>(point.X) - static_cast<double>(left)) / context.MetresPerFineX + 0.5);
  out.X = NavSaturateInt32(x);
  // X beyond 32 bits has its own result, so a saturated value is not mistaken for a real position.
  // The cell's far borders count as inside.
  if (std::isnan(x) || x >= 2147483648.0 || x < -2147483648.0) return kNavFineClamped;
  const bool inside = out.X >= 0 && out.X <= cell.FineWidth && out.Y >= 0 && out.Y <= cell.FineHeight;
  return inside ? kNavOk : kNavOutsideCell;
}

uint32_t NavCoreViewToFineUnits(NavChartContext& context, const NavViewExtent& view) {
  NavFinePoint lowerLeft;
  // The result is dropped because a view's corner may well lie outside the cell; the saturated
  // point is still the origin wanted.
  NavCoreWorldToFine(context, NavGeoPoint{view.X1, view.Y1}, view.X1, view.X2, lowerLeft);
  context.ViewOriginX = lowerLeft.X;
  context.ViewOriginY = lowerLeft.Y;
  NavZoomView& z = context.Zoom;
  const float across = static_cast<float>(static_cast<double>(view.X2) - view.X1) / context.MetresPerFineX;
  const float up = static_cast<float>(static_cast<double>(view.Y2) - view.Y1) / context.MetresPerFineY;
  z.RightX = NavSaturateInt32(std::trunc(lowerLeft.X + static_cast<double>(across) + 0.5));
  z.TopY = NavSaturateInt32(std::trunc(lowerLeft.Y + static_cast<double>(up) + 0.5));
  // Summed in 64 bits, since two saturated ends would overflow 32.
  z.CentreX = static_cast<int32_t>((int64_t{lowerLeft.X} + z.RightX) / 2);
  z.CentreY = static_cast<int32_t>((int64_t{lowerLeft.Y} + z.TopY) / 2);
  context.ViewFine = NavFinePointPair{lowerLeft.X, lowerLeft.Y, z.RightX, z.TopY};
  // The power of two actually chosen, times the cell's unit: a requested scale of 12 with unit 2
  // and level 3 becomes 16.
  z.EffectiveScale = static_cast<float>(static_cast<double>(context.Cell.Scale2) / kScaleUnit * z.ZoomFactor);
  context.ViewRect = NavRect{view.X1, view.Y1, view.X2, view.Y2};
  return kNavOk;
}

uint32_t NavCoreDeriveViewShifts(NavChartContext& context) {
  NavZoomView& z = context.Zoom;
  const double shift = std::floor(std::log2(static_cast<double>(z.EffectiveScale)) + 0.5) + 3;
  z.LevelShift = NavSaturateInt32(shift);
  z.CellShift = NavSaturateInt32(int64_t{context.ZoomShift} - 14);
  // A grid cell spans 16384 fine units. The shift rounds down, so an origin of 40000 falls in cell
  // 2 and -1 in cell -1, where a division would give 0.
  z.CellX0 = context.ViewOriginX >> 14;
  z.CellY0 = context.ViewOriginY >> 14;
  z.CellWidth = z.FineWidth >> 14;
  z.CellHeight = z.FineHeight >> 14;
  // Grid boxes in cell units meet the view's pixels through this frame.
  context.LevelFrame = NavLevelFrame{z.CellShift, z.CellX0, z.CellY0};
  return kNavOk;
}

// Raises each side to at least 512, while NavCoreSetZoom replaces only 0: a width of 300 counts as
// 512 here. ZoomFactor must already be set.
uint32_t NavCoreScaleViewSize(NavChartContext& context, int32_t width, int32_t height) {
  NavZoomView& z = context.Zoom;
  z.FineWidth = NavSaturateInt32(static_cast<double>(z.ZoomFactor) * std::max(width, 512));
  z.FineHeight = NavSaturateInt32(static_cast<double>(z.ZoomFactor) * std::max(height, 512));
  return kNavOk;
}

// Zeroes the NavZoomView fields that NavCoreDeriveViewShifts writes.
uint32_t NavCoreClearViewExtras(NavChartContext& context) {
  NavZoomView& z = context.Zoom;
  z.LevelShift = z.CellShift = z.CellX0 = z.CellY0 = z.CellWidth = z.CellHeight = 0;
  return kNavOk;
}

// Clears what NavCoreViewToFineUnits writes; the zoom and the metres per fine unit stay.
uint32_t NavCoreResetViewState(NavChartContext& context) {
  NavZoomView& z = context.Zoom;
  context.ViewOriginX = context.ViewOriginY = 0;
  context.ViewFine = NavFinePointPair{};
  z.RightX = z.TopY = z.CentreX = z.CentreY = 0;
  context.ViewRect = NavRect{};
  z.EffectiveScale = 0.0f;
  return kNavOk;
}

// Returns to shift 0 and its factor 1. The metres per fine unit become 0, so NavCoreSetZoom must
// run again before a conversion divides by them.
uint32_t NavCoreResetView(NavChartContext& context) {
  NavZoomView& z = context.Zoom;
  context.ZoomShift = 0;
  z.Constant = 0;
  z.FineWidth = z.FineHeight = 0;
  context.MetresPerFineX = context.MetresPerFineY = 0.0f;
  z.DegreesLeft = z.DegreesPerFineX = z.DegreesRight = 0.0f;
  z.ZoomFactor = 1.0f;
  return kNavOk;
}

// Works on a copy until the steps that can fail are done, so an error result leaves the caller's
// context unchanged.
uint32_t NavCorePositionCell(NavChartContext& context, const NavComponentSummary& summary,
                             const NavViewExtent& view, int32_t cellNumber) {
  if (summary.Cells == nullptr || cellNumber < 0 || cellNumber >= summary.Count) return kNavCellNoUnits;
  // The summary's cells are shared by every data set: the slot is written
  // into this context's own copy only.
  NavChartContext copy = context;
  NavCellDescriptor cell = summary.Cells[cellNumber];
  cell.Slot = static_cast<uint16_t>(summary.Slot);
  NavCoreSetCellDescriptor(copy, cell);
  // The floor of 2^-5 keeps the logarithm finite for a view whose detail scale is still 0.
  const float scale = std::max(view.DetailScale, 0.03125f);
  int32_t level = 0;
  const uint32_t levelResult = NavCoreZoomLevelForScale(copy, scale, level);
  if (NavIsError(levelResult)) return levelResult;
  const uint32_t zoom = NavCoreSetZoom(copy, level, view.PixelWidth, view.PixelHeight);
  if (NavIsError(zoom)) return zoom;
  NavCoreViewToFineUnits(copy, view);
  context = copy;
  NavCoreDeriveViewShifts(context);
  // NavCoreSetZoom tests the same level again, so this also tells the caller when the level is
  // above or below the range.
  return zoom;
}

uint32_t NavCorePrepareCell(NavChartContext& context, const NavComponentSummary& summary,
                            const NavViewExtent& view, int32_t cellNumber) {
  const uint32_t result = NavCorePositionCell(context, summary, view, cellNumber);
  // A level outside the range also ends here, without depth values, though the context may already
  // hold the new position.
  if (result != kNavOk) return result;
  return NavCoreCollectDepthValues(context);
}

uint32_t NavCorePixelTransform(NavPixelTransform& out, const NavChartContext& context,
                               const NavViewExtent& view) {
  if (!(view.MetresPerPixel > 0.0f) || !std::isfinite(view.MetresPerPixel)) {
    out = NavPixelTransform{};
    return kNavCellNoUnits;
  }
  const double c = 1.0 / view.MetresPerPixel;
  // Pixels per 16384 fine units: 0.01 m per fine unit and 8 m per pixel give 20.48. The 0.5 in the
  // offsets makes the later truncation round to the nearest pixel.
  out.XScale = 16384.0 * context.MetresPerFineX * c;
  out.YScale = 16384.0 * context.MetresPerFineY * c;
  out.YOffset = (static_cast<double>(context.Cell.Y0) - view.Y1) * c + 0.5;
  int64_t left = context.Cell.X0, right = context.Cell.X1;
  if (right < left) NavCoreUnwrapRange(view.X1, view.X2, left, right);
  out.XOffset = (static_cast<double>(left) - view.X1) * c + 0.5;
  out.InverseXScale = out.XScale != 0.0 ? 1.0 / out.XScale : 0.0;
  out.InverseYScale = out.YScale != 0.0 ? 1.0 / out.YScale : 0.0;

  const int32_t o = BitLength(std::max(out.XScale, out.YScale));
  const int32_t v = BitLength(std::max(std::fabs(out.XOffset), std::fabs(out.YOffset)));
  // Shares out the bits so that the shifted offset stays within 30 and the shifted scale within
  // 15. Scales of 20.48 and a largest offset of 50.5 give o = 5 and v = 6, so w = min(24, 10) = 10
  // and the offset is stored as 51712. A very far offset makes w negative, which FixedToPixel
  // handles by multiplying.
  const int32_t w = std::min(30 - v, 15 - o);
  // As w is at most 15 - o, this comes to 15. In the same example XMultiplier is 20971 and
  // XFraction 17039.
  const int32_t f = std::clamp(30 - w - o, 0, 15);
  out.OffsetShift = w;
  out.FractionBits = f;
  out.XOffsetFixed = NavSaturateInt32(std::trunc(std::ldexp(out.XOffset, w)));
  out.YOffsetFixed = NavSaturateInt32(std::trunc(std::ldexp(out.YOffset, w)));
  out.XMultiplier = FixedAxis(out.XScale, w, f, out.XFraction);
  out.YMultiplier = FixedAxis(out.YScale, w, f, out.YFraction);
  return kNavOk;
}

NavFinePoint NavPixelFromCellFixed(const NavPixelTransform& t, int32_t x, int32_t y) {
  return NavFinePoint{
      FixedToPixel(x, t.XMultiplier, t.XFraction, t.FractionBits, t.XOffsetFixed, t.OffsetShift),
      FixedToPixel(y, t.YMultiplier, t.YFraction, t.FractionBits, t.YOffsetFixed, t.OffsetShift)};
}

// Truncates toward zero, while the fixed form shifts and rounds down: a result of -0.5 is 0 here
// and -1 there.
NavFinePoint NavPixelFromCell(const NavPixelTransform& t, int32_t x, int32_t y) {
  return NavFinePoint{NavSaturateInt32(std::trunc(x * t.XScale + t.XOffset)),
                      NavSaturateInt32(std::trunc(y * t.YScale + t.YOffset))};
}

}  // namespace Orvane
