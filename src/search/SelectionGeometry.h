#pragma once
// How near the cursor a candidate lies, in the two measures the cursor
// selections use: screen pixels for points (waypoints, route points,
// icons) and Mercator metres for lines (route legs, trail segments).
//
// Pixels are worked out in 32 bits, and only for candidates inside the view
// widened by the radius: a 16-bit difference would wrap a candidate some
// 65,536 pixels away back onto the cursor.
//
// Plain values of the caller's task; they read the view they were made
// from, which must outlive them.

#include <cstdint>

#include "kernel/MercatorPoint.h"

struct tViewport;

class tScreenProximity {
public:
  tScreenProximity(const tViewport& view, const tMercatorPoint& cursor, int32_t radius);

  // radius², the distance a candidate must not exceed to be taken at all.
  int64_t RadiusSquared() const { return radiusSquared_; }
  // The squared pixel distance from the cursor; false for a candidate
  // outside the view grown by the radius on every side (and for any
  // candidate of an empty view, or of a cursor off the view by more than
  // twice the radius).
  bool SquaredDistance(const tMercatorPoint& world, int64_t& squared) const;

private:
  // False for a point further off the view than margins times the radius.
  bool Project(const tMercatorPoint& world, double margins, int64_t& x, int64_t& y) const;

  const tViewport& view_;
  bool usable_ = false;
  int64_t radiusSquared_ = 0;
  double marginX_ = 0.0;  // metres
  double marginY_ = 0.0;
  int64_t cursorX_ = 0;
  int64_t cursorY_ = 0;
};

// The radius in metres, squared, in units of 2^Shift metres so that it fits
// below 2^30: what segment distances are compared with. Best is -1 (nothing
// qualifies) for a view without a scale.
struct tMetricRadius {
  int32_t Best = -1;
  int32_t Shift = 0;
};
tMetricRadius MetricRadius(const tViewport& view, int32_t radius);

// The squared distance from the cursor to a lone point in units of 2^shift
// metres; false when the point lies 32768 units or more away on either axis.
bool PointDistanceSquared(const tMercatorPoint& point, const tMercatorPoint& cursor, int32_t shift,
                          int64_t& squared);
