#pragma once
// Transforms between the chart's spaces: Mercator metres (x within one turn
// of 40076600 m around 0, |y| up to 15433198), a cell's fine units (its box
// mapped onto 0..A·16384 × 0..B·16384) and the view grid (fine units moved
// to the view origin and shifted right by the zoom shift); the x wrap and
// the rhumb-line distance.
//
// Plain functions over the chart context's view fields; its owner's thread.

#include <cstdint>

#include "chartlib/NavPositions.h"
#include "chartlib/core/NavChartContext.h"

namespace Orvane {

struct NavFinePoint {
  int32_t X = 0;
  int32_t Y = 0;
};

// kNavOk inside the cell, kNavOutsideCell outside it (the position is still
// given), kNavFineClamped when a value left int32, kNavWorldOutside with
// (0, 0) for a y beyond the limit.
uint32_t NavCoreWorldToScreen(const NavChartContext& context, const NavGeoPoint& point, NavFinePoint& out);
// kNavOk for a position inside the cell, else kNavOutsideCell.
uint32_t NavCoreScreenToWorld(const NavChartContext& context, const NavFinePoint& fine, NavGeoPoint& out);
uint32_t NavCoreCellToView(const NavChartContext& context, const NavFinePoint& fine, NavFinePoint& out);

// x into 0..40076600 (a negative multiple of a turn gives 40076600).
int64_t NavWrapX(int64_t x);

// Nautical miles along the rhumb line on the bearing; 8193 (latitude),
// 8194 (longitude) or kNavRhumbBearing with 0 for arguments out of range.
uint32_t NavRhumbDistance(const NavLatLon& from, const NavLatLon& to, double bearing, double& distance);

}  // namespace Orvane
