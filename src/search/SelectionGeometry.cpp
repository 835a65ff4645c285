/*
 * Measures how far candidates lie from the cursor, in squared pixels for points and in squared,
 * scaled-down metres for lines. A tScreenProximity projects the cursor once when it is made and
 * each candidate on request; the metric functions keep no state, so the Shift from MetricRadius
 * has to go with every distance compared with its Best.
 */
#include "search/SelectionGeometry.h"

#include <cmath>
#include <cstdlib>

#include "plotter/Viewport.h"

namespace {

constexpr float kLargestMetricBest = 1073741824.0f;  // 2^30
constexpr int32_t kLargestShift = 30;
constexpr int64_t kAxisLimit = 32768;

int64_t RoundToScreen(float value) { return std::llround(double(value)); }

}  // namespace

tScreenProximity::tScreenProximity(const tViewport& view, const tMercatorPoint& cursor, int32_t radius)
    : view_(view) {
  const int64_t r = radius < 0 ? 0 : radius;
  radiusSquared_ = r * r;
  usable_ = !view.IsEmpty() && view.pixelsPerMetreX > 0.0f && view.pixelsPerMetreY > 0.0f;
  if (!usable_) return;
  // One metre more than the radius covers the rounding to whole pixels.
  marginX_ = double(r) / view.pixelsPerMetreX + 1.0;
  marginY_ = double(r) / view.pixelsPerMetreY + 1.0;
  // A cursor further off the view than the radius has no candidate within
  // it; the bound also keeps every product below within 64 bits.
  usable_ = Project(cursor, 2.0, cursorX_, cursorY_);
}

bool tScreenProximity::Project(const tMercatorPoint& world, double margins, int64_t& x, int64_t& y) const {
  tMercatorPoint p = world;
  // Shifted to the view's origin first, then turned, so that the extent test runs along the view's
  // own axes.
  MakeRelative(p, view_.origin);
  view_.Rotate(p);
  const double mx = margins * marginX_, my = margins * marginY_;
  if (p.x < -mx || p.x > view_.extent.x + mx || p.y < -my || p.y > view_.extent.y + my) return false;
  // The same products the drawing's projection rounds, without its 16 bits.
  x = RoundToScreen(float(p.x) * view_.pixelsPerMetreX);
  y = RoundToScreen(float(int64_t(view_.extent.y) - p.y) * view_.pixelsPerMetreY);
  return true;
}

bool tScreenProximity::SquaredDistance(const tMercatorPoint& world, int64_t& squared) const {
  int64_t x = 0, y = 0;
  // True does not yet mean within reach: a candidate in the far corner of the view passes too, so
  // the result still needs comparing with RadiusSquared.
  if (!usable_ || !Project(world, 1.0, x, y)) return false;
  const int64_t dx = x - cursorX_, dy = y - cursorY_;
  squared = dx * dx + dy * dy;
  return true;
}

tMetricRadius MetricRadius(const tViewport& view, int32_t radius) {
  tMetricRadius result;
  const float s = view.pixelsPerMetreX;
  if (!(s > 0.0f)) return result;
  float r2 = float(radius) * float(radius) / (s * s);
  // A quarter of the square is half the length, hence one Shift. Radius 10 at 0.0001 pixels per
  // metre is 100,000 m, squared 10^10; two rounds leave about 625,000,000 with Shift 2.
  while (r2 > kLargestMetricBest && result.Shift < kLargestShift) {
    r2 *= 0.25f;
    ++result.Shift;
  }
  result.Best = r2 > kLargestMetricBest ? int32_t(kLargestMetricBest) : int32_t(std::lround(double(r2)));
  return result;
}

bool PointDistanceSquared(const tMercatorPoint& point, const tMercatorPoint& cursor, int32_t shift,
                          int64_t& squared) {
  const int64_t dy = std::llabs(int64_t(cursor.y) - point.y) >> shift;
  const int64_t dx = std::llabs(int64_t(WrapEasting(int64_t(cursor.x) - point.x))) >> shift;
  // Both axes below 2^15 keep the sum of squares below 2^31.
  if (dx >= kAxisLimit || dy >= kAxisLimit) return false;
  squared = dx * dx + dy * dy;
  return true;
}
