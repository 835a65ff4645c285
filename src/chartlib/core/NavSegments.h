#pragma once
// Point and segment geometry of the searches near a point: the foot of the
// perpendicular, the squared distance from a point to a segment with the
// nearest point on it, whether a segment meets a rectangle (borders
// included), and the distance in nautical miles between two positions
// along their course.
//
// Plain functions; any thread. Coordinates are integers of one frame
// (grid units of a cell, or pixels); products are taken in 64 bits and
// doubles so that no frame's range overflows.

#include <cstdint>

#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavRect.h"
#include "chartlib/core/NavTransforms.h"

namespace Orvane {

struct NavPoint32 {
  int32_t X = 0;
  int32_t Y = 0;
};

// 1 when the foot of the perpendicular from p onto the line through a and b
// lies in the box spanned by a and b (ends included), else 0; the foot is
// rounded half away from zero. A segment of one point has its point as
// the foot.
int32_t NavSegmentFoot(NavPoint32 p, NavPoint32 a, NavPoint32 b, NavPoint32& foot);

// The squared distance from p to the segment a-b; a becomes the nearest
// point (the foot, or the end nearer to the foot by |dx| + |dy|, a on a
// tie).
int64_t NavPointSegmentDistance2(NavPoint32 p, NavPoint32 b, NavPoint32& a);

// 1 when the segment meets the rectangle; a segment of one point gives 0.
int32_t NavSegmentMeetsRect(const NavRect& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Nautical miles along the course from p to q. Without the Mercator flag
// both are fine units of the context's cell, converted first. 8193, 8194
// or 8197 (arguments out of range) leave the distance 0.
uint32_t NavScreenDistance(const NavChartContext& context, NavGeoPoint p, NavGeoPoint q, int32_t mercator,
                           double& distance);

}  // namespace Orvane
