/*
 * Converts between Mercator metres and screen pixels for a chart view that may be turned and may
 * cross the line where eastings wrap. World points are first made relative to the origin, then
 * rotated about rotationCentre, then scaled with y flipped; the way back runs the same steps in
 * reverse. The constructor derives the scales, the sine and cosine and the two bounding rectangles
 * once, and the const queries rely on them. Rectangle tests work on the relative plane before
 * rotation.
 */
#include "plotter/Viewport.h"

#include <cmath>

#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/Serialize.h"
#include "plotter/ViewportMath.h"

using namespace viewport_math;

namespace {

bool RectContains(const tMercatorRect& r, const tMercatorPoint& p) {
  return r.y1 <= p.y && p.y <= r.y2 && r.x1 <= p.x && p.x <= r.x2;
}

// Edges touching count as overlap.
bool RectsTouch(const tMercatorRect& a, const tMercatorRect& b) {
  return !(a.x2 < b.x1 || a.x1 > b.x2 || a.y2 < b.y1 || a.y1 > b.y2);
}

// Both edges are shifted by the same amount and never wrapped one by one, as that could put the
// west edge east of the east edge.
tMercatorRect Relative(const tMercatorRect& world, const tMercatorPoint& origin) {
  tMercatorPoint first{world.y1, world.x1}, second{world.y2, world.x2};
  MakeRelativeNoWrap(first, origin);
  MakeRelativeNoWrap(second, origin);
  return {first.y, first.x, second.y, second.x};
}

// The rectangle moved by one circumference: up when its west edge lies
// below 1, else down.
tMercatorRect MovedAcrossTheWrap(tMercatorRect r) {
  const int64_t step = r.x1 < 1 ? kMercatorCircumference : -int64_t(kMercatorCircumference);
  r.x1 = SaturateToInt32(r.x1 + step);
  r.x2 = SaturateToInt32(r.x2 + step);
  return r;
}
}  // namespace

// Wraps once at most. That is enough for the sum or difference of two eastings that each lie
// within half a circumference of zero.
int32_t WrapEasting(int64_t x) {
  if (x > kMercatorHalfCircumference)
    x -= kMercatorCircumference;
  else if (x < -kMercatorHalfCircumference)
    x += kMercatorCircumference;
  return SaturateToInt32(x);
}

void MakeRelative(tMercatorPoint& point, const tMercatorPoint& origin) {
  point.x = WrapEasting(int64_t(point.x) - origin.x);
  point.y = SaturateToInt32(int64_t(point.y) - origin.y);
}

void MakeAbsolute(tMercatorPoint& point, const tMercatorPoint& origin) {
  point.x = WrapEasting(int64_t(point.x) + origin.x);
  point.y = SaturateToInt32(int64_t(point.y) + origin.y);
}

void MakeRelativeNoWrap(tMercatorPoint& point, const tMercatorPoint& origin) {
  point.x = SaturateToInt32(int64_t(point.x) - origin.x);
  point.y = SaturateToInt32(int64_t(point.y) - origin.y);
}

void MakeAbsoluteNoWrap(tMercatorPoint& point, const tMercatorPoint& origin) {
  point.x = SaturateToInt32(int64_t(point.x) + origin.x);
  point.y = SaturateToInt32(int64_t(point.y) + origin.y);
}

tViewport::tViewport(int32_t originY, int32_t originX, int32_t farY, int32_t farX, uint32_t packedSize,
                     int16_t rotation, int32_t centreY, int32_t centreX, float scaleDivisor,
                     bool perspectiveView, tShortPair perspectivePicture)
    : origin{originY, originX},
      farCorner{farY, farX},
      screenSize{int16_t(packedSize & 0xFFFF), int16_t(packedSize >> 16)},
      rotationDegrees(rotation),
      perspective(perspectiveView ? 1 : 0),
      perspectiveSize(perspectivePicture) {
  // Wrapped, so a view across the seam, with farX below originX, still gets a positive width.
  extent.x = WrapEasting(int64_t(farX) - originX);
  extent.y = SaturateToInt32(int64_t(farY) - originY);
  const double angle = rotation / kDegreesPerRadian;
  rotationCos = float(CachedCos(angle));
  rotationSin = float(CachedSin(angle));
  rotationCentre = {centreY, centreX};
  // Rotate and Unrotate take points relative to the origin, so the centre is kept in the same
  // terms.
  MakeRelative(rotationCentre, origin);
  if (!IsEmpty()) {
    const int32_t width = screenSize.first, height = screenSize.second;
    // IsEmpty has ruled out a width or height of 1, so the divisors aren't zero. The last pixel
    // falls on the far edge: 101 pixels over 1000 m give 0.1 pixels per metre, and 1000 m maps to
    // pixel 100.
    pixelsPerMetreX = float(width - 1) / float(extent.x);
    metresPerPixelX = extent.x / (width - 1);
    pixelsPerMetreY = float(height - 1) / float(extent.y);
    // Mercator metres shrink on the ground by the cosine of the latitude, taken at the view's
    // middle: at 60 degrees, 1000 m over 100 pixels with divisor 1 are 5 ground metres per pixel.
    tMercatorPoint centre{SaturateToInt32(int64_t(origin.y) + (extent.y >> 1)), 0};
    centre.x = WrapEasting(int64_t(origin.x) + (extent.x >> 1));
    const tLatLon position = MercatorToLatLon(centre);
    if (scaleDivisor != 0.0f)
      groundMetresPerPixel =
          float(std::cos(position.latitude)) * float(extent.x) / float(width) / scaleDivisor;
  }
  // Comes last because it needs the extent, the rotation terms and the relative centre.
  WorkOutViewBounds();
}

bool tViewport::IsEmpty() const {
  return screenSize.first <= 1 || screenSize.second <= 1 || extent.x <= 0 || extent.y <= 0 ||
         (perspective && perspectiveSize.second <= 1);
}

void tViewport::WorkOutViewBounds() {
  // The view is upright on the turned plane, so it is turned backwards to get bounds that
  // unrotated points can be tested against.
  viewBounds = {0, 0, extent.y, extent.x};
  RotateBounds(viewBounds, true);
  const int32_t halfY = extent.y / 2, halfX = extent.x / 2;
  // Half an extent wider on every side: an extent of 1000 gives -500 to 1500.
  nearBounds = {-halfY, -halfX, SaturateToInt32(int64_t(extent.y) + halfY),
                SaturateToInt32(int64_t(extent.x) + halfX)};
  RotateBounds(nearBounds, true);
}

void tViewport::Rotate(tMercatorPoint& p) const {
  // Besides saving work, this keeps an unturned view's coordinates exact; float can't hold every
  // whole number above 16777216.
  if (rotationDegrees == 0) return;
  const float dx = float(int64_t(p.x) - rotationCentre.x), dy = float(int64_t(p.y) - rotationCentre.y);
  // A positive angle turns counterclockwise: with sine 1 and cosine 0, a point 10 m east of the
  // centre ends 10 m north of it.
  p.y = SaturateToInt32(rotationCentre.y + int64_t(Truncate(dx * rotationSin + dy * rotationCos)));
  p.x = SaturateToInt32(rotationCentre.x + int64_t(Truncate(dx * rotationCos - dy * rotationSin)));
}

void tViewport::Unrotate(tMercatorPoint& p) const {
  if (rotationDegrees == 0) return;
  const float dx = float(int64_t(p.x) - rotationCentre.x), dy = float(int64_t(p.y) - rotationCentre.y);
  // The inverse turn, with the sine's signs swapped. Both turns truncate to whole metres, so a
  // round trip may not return the exact point.
  p.x = SaturateToInt32(rotationCentre.x + int64_t(Truncate(dx * rotationCos + dy * rotationSin)));
  p.y = SaturateToInt32(rotationCentre.y + int64_t(Truncate(dy * rotationCos - dx * rotationSin)));
}

tScreenPoint tViewport::RelativeToScreen(const tMercatorPoint& rotated) const {
  // Northing grows upwards and screen y downwards, so y is measured from the top edge. Results
  // beyond 16 bits stick at the limit.
  const float down = float(int64_t(extent.y) - rotated.y);
  return {SaturateToInt16(Nearest(float(rotated.x) * pixelsPerMetreX)),
          SaturateToInt16(Nearest(down * pixelsPerMetreY))};
}

tMercatorPoint tViewport::ScreenToRelative(tScreenPoint screen) const {
  if (IsEmpty() || pixelsPerMetreX == 0.0f || pixelsPerMetreY == 0.0f) return {};
  const int32_t x = Nearest(float(screen.x) / pixelsPerMetreX);
  return {SaturateToInt32(int64_t(extent.y) - Nearest(float(screen.y) / pixelsPerMetreY)), x};
}

tScreenPoint tViewport::WorldToScreen(const tMercatorPoint& world) const {
  tMercatorPoint p = world;
  MakeRelative(p, origin);
  Rotate(p);
  return RelativeToScreen(p);
}

tMercatorPoint tViewport::ScreenToWorld(uint32_t packed) const {
  // The low half is x and the high half y: 0x000A0005 is x 5, y 10, and 0 is the top left pixel.
  tMercatorPoint p = ScreenToRelative({int16_t(packed & 0xFFFF), int16_t(packed >> 16)});
  Unrotate(p);
  MakeAbsolute(p, origin);
  return p;
}

bool tViewport::ContainsPoint(const tMercatorPoint& world, tScreenPoint& screen) const {
  if (IsEmpty()) return false;
  tMercatorPoint p = world;
  MakeRelative(p, origin);
  // Tested before rotation, since nearBounds lies on the unrotated plane. The bounds reach past
  // the screen, so true doesn't mean the pixel is visible; on false, screen is left as it was.
  if (!RectContains(nearBounds, p)) return false;
  Rotate(p);
  screen = RelativeToScreen(p);
  return true;
}

void tViewport::SegmentToScreen(const tMercatorPoint& a, const tMercatorPoint& b, tScreenPoint32& delta,
                                tScreenPoint32& start) const {
  tMercatorPoint p = a, q = b;
  MakeRelative(p, origin);
  MakeRelative(q, origin);
  Rotate(p);
  Rotate(q);
  // Taken from the difference in metres, not from two rounded ends, and kept in 32 bits, so a long
  // segment keeps its direction where 16-bit ends would saturate.
  delta.x = Nearest(float(int64_t(q.x) - p.x) * pixelsPerMetreX);
  delta.y = Nearest(float(int64_t(p.y) - q.y) * pixelsPerMetreY);
  start.x = Nearest(float(p.x) * pixelsPerMetreX);
  start.y = Nearest(float(int64_t(extent.y) - p.y) * pixelsPerMetreY);
}

bool tViewport::SquaredScreenDistance(const tMercatorPoint& world, tScreenPoint offset, tScreenPoint screen,
                                      int32_t& distance) const {
  if (IsEmpty()) return false;
  tMercatorPoint p = world;
  MakeRelative(p, origin);
  if (!RectContains(nearBounds, p)) return false;
  Rotate(p);
  const tScreenPoint mapped = RelativeToScreen(p);
  tScreenPoint32 moved{int32_t(mapped.x) + offset.x, int32_t(mapped.y) + offset.y};
  if (!FlatToPerspective(moved)) return false;
  const int64_t dx = int16_t(moved.x - screen.x), dy = int16_t(moved.y - screen.y);
  // Two differences of -32768 square and add up to 2147483648, one more than 32 bits can hold,
  // hence the 64-bit sum and the saturation.
  distance = SaturateToInt32(dx * dx + dy * dy);
  return true;
}

bool tViewport::ClampToPerspective(tScreenPoint32& point) const {
  // Points more than 1999 pixels out are refused, not pulled in. The mapping runs on a copy, so
  // point changes only when true is returned.
  if (point.x < -1999 || point.x > 1999 || point.y < -1999 || point.y > 1999) return false;
  tScreenPoint32 mapped = point;
  if (!FlatToPerspective(mapped)) return false;
  point = mapped;
  return true;
}

void tViewport::RotateBounds(tMercatorRect& r, bool backwards) const {
  if (rotationDegrees == 0) return;
  // After a turn any corner may be the outermost, so all four are turned and boxed again. A 1000 m
  // square turned by 45 degrees needs a box about 1414 m wide.
  tMercatorPoint corners[4] = {{r.y1, r.x1}, {r.y1, r.x2}, {r.y2, r.x1}, {r.y2, r.x2}};
  for (tMercatorPoint& c : corners) backwards ? Unrotate(c) : Rotate(c);
  r = {corners[0].y, corners[0].x, corners[0].y, corners[0].x};
  for (const tMercatorPoint& c : corners) r.Extend(c);
}

bool tViewport::IntersectsRect(const tMercatorRect& world) const {
  if (IsEmpty()) return false;
  tMercatorPoint first{world.y1, world.x1}, second{world.y2, world.x2};
  MakeRelative(first, origin);
  MakeRelative(second, origin);
  return RectsTouch({first.y, first.x, second.y, second.x}, viewBounds);
}

bool tViewport::IntersectsRectWrapped(const tMercatorRect& world) const {
  if (IsEmpty()) return false;
  const tMercatorRect r = Relative(world, origin);
  // The second test catches a rectangle that meets the view only from the other side of the seam.
  return RectsTouch(r, viewBounds) || RectsTouch(MovedAcrossTheWrap(r), viewBounds);
}

bool tViewport::ContainsRotationCentre(const tMercatorRect& world) const {
  if (IsEmpty()) return false;
  const tMercatorRect r = Relative(world, origin);
  return RectContains(r, rotationCentre) || RectContains(MovedAcrossTheWrap(r), rotationCentre);
}

void tViewport::Write(tSerialize& s) const {
  // Read must take the fields in this same order. viewBounds isn't written, as Read can rebuild it
  // from the others.
  s.WritePoint(origin).WritePoint(farCorner).WritePoint(extent);
  s.WriteInt16(screenSize.first).WriteInt16(screenSize.second).WriteInt16(rotationDegrees);
  s.WriteFloat(rotationCos).WriteFloat(rotationSin).WritePoint(rotationCentre);
  s.WriteFloat(pixelsPerMetreX).WriteFloat(pixelsPerMetreY).WriteInt32(metresPerPixelX);
  s.WriteFloat(groundMetresPerPixel).WriteRect(nearBounds);
}

void tViewport::Read(tSerialize& s) {
  s.ReadPoint(origin).ReadPoint(farCorner).ReadPoint(extent);
  s.ReadInt16(screenSize.first).ReadInt16(screenSize.second).ReadInt16(rotationDegrees);
  s.ReadFloat(rotationCos).ReadFloat(rotationSin).ReadPoint(rotationCentre);
  s.ReadFloat(pixelsPerMetreX).ReadFloat(pixelsPerMetreY).ReadInt32(metresPerPixelX);
  s.ReadFloat(groundMetresPerPixel);
  // WorkOutViewBounds sets both rectangles, so nearBounds is kept aside and put back before the
  // stored one is read. The call has to follow the extent and rotation fields it uses.
  const tMercatorRect read = nearBounds;
  WorkOutViewBounds();
  nearBounds = read;
  s.ReadRect(nearBounds);
}
