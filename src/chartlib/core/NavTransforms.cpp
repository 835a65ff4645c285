/*
 * Converts a position between Mercator metres, a cell's fine units and view pixels, and measures a
 * rhumb line whose bearing is already known. NavCoreWorldToScreen and NavCoreScreenToWorld undo
 * each other up to rounding, using the origin and metres per unit of the same context;
 * NavCoreCellToView takes fine units on to the view. Both world transforms still fill in a point
 * that lies outside the cell, so the result code has to be read along with it.
 */
#include "chartlib/core/NavTransforms.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "chartlib/core/NavAngles.h"
#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace {

constexpr int64_t kWorldYLimit = kNavYLimit - 1;

// trunc(v + 0.5) held to int32; clamped is set when it had to be held.
int32_t FineUnitsOf(double v, bool& clamped) {
  const double r = std::trunc(v + 0.5);
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (std::isnan(r)) {
    clamped = true;
    return 0;
  }
  if (r > 2147483647.0) {
    clamped = true;
    return std::numeric_limits<int32_t>::max();
  }
  if (r < -2147483648.0) {
    clamped = true;
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(r);
}

// Half away from zero, held to int32.
int64_t MetresRounded(double v) {
  const double r = std::trunc(v < 0 ? v - 0.5 : v + 0.5);
  if (!(r == r)) return 0;
  return static_cast<int64_t>(std::fmax(-2147483648.0, std::fmin(2147483647.0, r)));
}

bool InsideCellGrid(const NavChartContext& c, const NavFinePoint& p) {
  return p.X >= 0 && p.X <= c.Cell.FineWidth && p.Y >= 0 && p.Y <= c.Cell.FineHeight;
}

}  // namespace

// Works on the magnitude because % keeps the sign of its left side: -1 gives 40076599.
int64_t NavWrapX(int64_t x) {
  const int64_t r = std::llabs(x) % kNavTurn;
  return x >= 0 ? r : kNavTurn - r;
}

uint32_t NavCoreWorldToScreen(const NavChartContext& context, const NavGeoPoint& point, NavFinePoint& out) {
  if (std::llabs(point.Y) > kWorldYLimit) {
    out = NavFinePoint{};
    return kNavWorldOutside;
  }
  bool clamped = false;
  out.Y = FineUnitsOf((static_cast<double>(point.Y) - context.YOrigin) / context.MetresPerFineY, clamped);
  int64_t x = point.X;
  if (x < -kNavHalfTurn) x += kNavTurn;
  if (x > kNavHalfTurn) x -= kNavTurn;
  int64_t origin = context.XOrigin;
  // With both on 0..turn the cell becomes one unbroken stretch: origin 20000000 and x -20030000
  // (wrapped to 20046600) lie 46600 m apart, not -40030000.
  if (context.XEnd < context.XOrigin) {  // the cell crosses the date line
    x = NavWrapX(x);
    origin = NavWrapX(origin);
  }
  out.X = FineUnitsOf(static_cast<double>(x - origin) / context.MetresPerFineX, clamped);
  if (clamped) return kNavFineClamped;
  return InsideCellGrid(context, out) ? kNavOk : kNavOutsideCell;
}

uint32_t NavCoreScreenToWorld(const NavChartContext& context, const NavFinePoint& fine, NavGeoPoint& out) {
  out.Y = static_cast<int32_t>(
      MetresRounded(static_cast<double>(context.MetresPerFineY) * fine.Y + context.YOrigin));
  int64_t x = MetresRounded(static_cast<double>(context.MetresPerFineX) * fine.X + context.XOrigin);
  // Undoes the wrap for a cell across the date line: 20046600 comes back as -20030000.
  if (x > kNavHalfTurn) x -= kNavTurn;
  if (x < -kNavHalfTurn) x += kNavTurn;
  out.X = static_cast<int32_t>(x);
  return InsideCellGrid(context, fine) ? kNavOk : kNavOutsideCell;
}

uint32_t NavCoreCellToView(const NavChartContext& context, const NavFinePoint& fine, NavFinePoint& out) {
  // The mask keeps the shift count within what an int64 allows; the shift rounds down, so -3
  // shifted by 1 is -2.
  const int shift = context.ZoomShift & 63;
  out.X = static_cast<int32_t>((static_cast<int64_t>(fine.X) - context.ViewOriginX) >> shift);
  out.Y = static_cast<int32_t>((static_cast<int64_t>(fine.Y) - context.ViewOriginY) >> shift);
  return kNavOk;
}

uint32_t NavRhumbDistance(const NavLatLon& from, const NavLatLon& to, double bearing, double& distance) {
  distance = 0.0;
  if (!(std::fabs(from.Latitude) <= kNavLatitudeLimit && std::fabs(to.Latitude) <= kNavLatitudeLimit))
    return kNavPositionOutOfRange;
  if (!(std::fabs(from.Longitude) <= 180.0 && std::fabs(to.Longitude) <= 180.0)) return kNavPositionLimited;
  if (!(std::fabs(bearing) <= 360.0)) return kNavRhumbBearing;
  const double b = NavNormalizeDegrees(bearing);
  const double radians = bearing / kNavDegreesPerRadian;
  // Within 5 degrees of east or west the cosine nears 0, so the longitude difference is used there
  // instead. From 50 to 51 north on 60 degrees this branch gives 60 / 0.5 = 120 miles.
  if (std::fabs(b - 90.0) > 5.0 && std::fabs(b - 270.0) > 5.0) {
    distance = std::fabs((to.Latitude - from.Latitude) * 60.0 / std::cos(radians));
    return kNavOk;
  }
  const double delta =
      NavSignedDegrees(NavNormalizeDegrees(to.Longitude) - NavNormalizeDegrees(from.Longitude));
  const double meanLatitude = (from.Latitude + to.Latitude) / 2.0 / kNavDegreesPerRadian;
  // Two degrees of longitude along 60 north on 90 degrees: 0.5 · 2 · 60 / 1 = 60 miles.
  distance = std::fabs(std::cos(meanLatitude) * delta * 60.0 / std::sin(radians));
  return kNavOk;
}

}  // namespace Orvane
