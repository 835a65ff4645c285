/*
 * Turns pixel points about the view's rotation centre and switches the raster between normal and
 * double size. NavTurnPoints runs each pair through NavTurnPoint, which picks the forward or the
 * back transform; NavTurnPointsOversampled wraps that in two calls of NavViewSetScaleMode so that
 * the turning is done at normal size. The rotation record carries centre, limits and offsets
 * between these steps, so a size switch must come before the turning that depends on it.
 */
#include "chartlib/core/NavViewTurn.h"

#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace {

NavRotationPair PairOf(const NavRotationRecord& r) { return NavRotationPair{r.Sine, r.Cosine}; }

// Offsets and centres are pixels; the sums are taken wide and saturated so
// that a position from chart data far off the raster cannot overflow.
int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// NavRotatePoint multiplies by at most 1024 twice; keep its inputs where
// that fits.
constexpr int64_t kTurnLimit = 1 << 20;
// A sine and cosine scaled by 1024 add up to at most about 1449, and 1449 · 2^20 is about 1.52e9,
// within int32. Each axis is held by itself, so a point farther out than 2^20 pixels may also
// change direction.
int32_t TurnInput(int64_t v) {
  if (v > kTurnLimit) return static_cast<int32_t>(kTurnLimit);
  if (v < -kTurnLimit) return static_cast<int32_t>(-kTurnLimit);
  return static_cast<int32_t>(v);
}

}  // namespace

uint32_t NavViewToScreen(const NavRotationRecord& p, int32_t x, int32_t y, int32_t& outX, int32_t& outY) {
  int32_t tx = TurnInput(static_cast<int64_t>(x) - p.CentreX);
  int32_t ty = TurnInput(static_cast<int64_t>(y) - p.CentreY);
  NavRotatePoint(PairOf(p), tx, ty);
  outX = Saturate(static_cast<int64_t>(tx) + p.CentreX + p.OffsetX);
  outY = Saturate(static_cast<int64_t>(ty) + p.CentreY + p.OffsetY);
  return kNavOk;
}

uint32_t NavViewFromScreen(const NavRotationRecord& p, int32_t x, int32_t y, int32_t& outX, int32_t& outY) {
  int32_t tx = TurnInput(static_cast<int64_t>(x) - p.OffsetX - p.CentreX);
  int32_t ty = TurnInput(static_cast<int64_t>(y) - p.OffsetY - p.CentreY);
  NavUnrotatePoint(PairOf(p), tx, ty);
  outX = Saturate(static_cast<int64_t>(tx) + p.CentreX);
  outY = Saturate(static_cast<int64_t>(ty) + p.CentreY);
  return kNavOk;
}

uint32_t NavViewDoublePoint(const NavViewBlock& view, int32_t& x, int32_t& y) {
  if (view.ScaleMode == kNavScaleDouble) {
    x = Saturate(static_cast<int64_t>(x) * 2);
    y = Saturate(static_cast<int64_t>(y) * 2);
  }
  return kNavOk;
}

uint32_t NavViewHalvePoint(const NavViewBlock& view, int32_t& x, int32_t& y) {
  if (view.ScaleMode == kNavScaleDouble) {
    // Undoes a doubling exactly, but not the reverse: 7 becomes 3, and doubling that gives 6.
    x /= 2;
    y /= 2;
  }
  return kNavOk;
}

uint32_t NavViewSetScaleMode(NavViewBlock& view, NavRasterContext& raster, int32_t mode,
                             int32_t resizeStore) {
  const bool twice = mode == kNavScaleDouble;
  const int32_t width = twice ? view.DoubleWidth : view.NormalWidth;
  const int32_t height = twice ? view.DoubleHeight : view.NormalHeight;
  NavRotationRecord& p = view.Projection;
  // Scales the present offsets, so calling twice with mode 2 doubles them twice: 5, 10, 20.
  if (resizeStore != 1) {
    p.OffsetX = twice ? Saturate(static_cast<int64_t>(p.OffsetX) * 2) : p.OffsetX / 2;
    p.OffsetY = twice ? Saturate(static_cast<int64_t>(p.OffsetY) * 2) : p.OffsetY / 2;
  }
  const uint32_t result = NavRasterInit(raster, width, height, raster.pixels);
  if (result != kNavOk) return result;
  NavRotationSetCentre(p, width / 2, height / 2);
  NavRotationSetLimits(p, width, height);
  if (resizeStore == 1) view.SecondStore.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  return kNavOk;
}

uint32_t NavTurnPoint(const NavRotationRecord& p, int32_t x, int32_t y, int32_t direction, int32_t& outX,
                      int32_t& outY) {
  return direction == kNavTurnForward ? NavViewToScreen(p, x, y, outX, outY)
                                      : NavViewFromScreen(p, x, y, outX, outY);
}

uint32_t NavTurnPoints(const NavRotationRecord& p, int32_t* points, int32_t pairs, int32_t direction) {
  // At 0 whole degrees the view offsets are not applied either, while NavTurnPoint by itself does
  // apply them.
  if (points == nullptr || pairs <= 0 || NavRotationWholeDegrees(p) == 0) return kNavOk;
  for (int32_t i = 0; i < pairs; ++i) {
    int32_t& x = points[2 * i];
    int32_t& y = points[2 * i + 1];
    // Reading and writing the same pair works because x and y go in by value.
    NavTurnPoint(p, x, y, direction, x, y);
  }
  return kNavOk;
}

uint32_t NavTurnPointsOversampled(NavViewBlock& view, NavRasterContext& raster, int32_t* points,
                                  int32_t pairs, int32_t direction) {
  if (points == nullptr || pairs <= 0 || NavRotationWholeDegrees(view.Projection) == 0) return kNavOk;
  if (view.ScaleMode != kNavScaleDouble) return NavTurnPoints(view.Projection, points, pairs, direction);
  // Halving and doubling would turn an offset of 5 into 4, so the originals are put back at the
  // end.
  const int32_t offsetX = view.Projection.OffsetX;
  const int32_t offsetY = view.Projection.OffsetY;
  uint32_t result = NavViewSetScaleMode(view, raster, kNavScaleNormal, 0);
  if (result != kNavOk) return result;
  // view.ScaleMode still says double here, as NavViewSetScaleMode leaves it alone; the halving
  // here and the doubling below act only because of that.
  if (pairs == 1 && direction != kNavTurnForward) NavViewHalvePoint(view, points[0], points[1]);
  NavTurnPoints(view.Projection, points, pairs, direction);
  if (pairs == 1 && direction == kNavTurnForward) NavViewDoublePoint(view, points[0], points[1]);
  result = NavViewSetScaleMode(view, raster, kNavScaleDouble, 0);
  view.Projection.OffsetX = offsetX;
  view.Projection.OffsetY = offsetY;
  return result;
}

}  // namespace Orvane
