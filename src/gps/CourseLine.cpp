/*
 * Works out distance, bearings and steering values for a position on its way to a destination, and
 * finds the point of a segment nearest to a given point. A course line caches sines and cosines,
 * so Set must come first, then Prepare after each change of position or destination, then the
 * Compute methods; Update runs Prepare and adds the values that depend on Speed and Course. Among
 * the free functions, PerpendicularFoot projects onto the endless line and a clamp brings that
 * foot back onto the segment.
 */
#include "gps/CourseLine.h"

#include <cmath>
#include <cstdlib>

#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"

namespace {
constexpr int32_t kFarAway = 0x7FFFFFFF;

// A Mercator x difference brought into -19970325..19970325 by one step.
int64_t WrapDx(int64_t dx) {
  // One step is enough: two x values that each lie within half a circumference of zero differ by
  // at most one circumference.
  if (dx > kMercatorHalfCircumference) return dx - kMercatorCircumference;
  if (dx < -kMercatorHalfCircumference) return dx + kMercatorCircumference;
  return dx;
}

double Bearing(double y, double x) {
  // For equal points both arguments are zero, and atan2 would answer 0 or π depending on the signs
  // of the zeros.
  if (y == 0.0 && x == 0.0) return 0.0;
  double angle = std::atan2(y, x);
  return angle < 0.0 ? angle + kTwoPi : angle;
}

double PlaneOrSphereDistance(double sinLatP, double cosLatP, double sinLatB, double cosLatB,
                             double cosDeltaLon, double latP, double lonP, double latB, double lonB) {
  double d = CachedAcos(cosLatB * cosLatP * cosDeltaLon + sinLatB * sinLatP) * kNauticalMilesPerRadian;
  // Rounding can lift the cosine of equal points just above 1, where the arc cosine is not a
  // number. Taking 0 sends them into the plane branch, which a NaN would skip because it compares
  // false.
  if (std::isnan(d)) d = 0.0;
  // At 0.1 nautical miles the cosine is only about 4e-10 short of 1.
  if (d < 0.1) {
    // Close by, the arc cosine has lost its precision: a plane is exact enough.
    double dLat = latP - latB;
    double dLon = lonP - lonB;
    if (dLon > kPi)
      dLon -= kTwoPi;
    else if (dLon < -kPi)
      dLon += kTwoPi;
    double east = dLon * cosLatP;
    d = std::sqrt(east * east + dLat * dLat) * kNauticalMilesPerRadian;
  }
  return d;
}

bool Between(int64_t v, int64_t a, int64_t b) { return (a <= v && v <= b) || (b <= v && v <= a); }

}  // namespace

// The sine and cosine of B's latitude are cached here alone, so writing Destination directly would
// leave the Compute methods on the old latitude.
void tCourseLine::Set(double latitude, double longitude) {
  Destination = {latitude, longitude};
  sinLatB_ = CachedSin(latitude);
  cosLatB_ = CachedCos(latitude);
}

void tCourseLine::SetAndComputeBearing(double startLatitude, double startLongitude, double latitude,
                                       double longitude) {
  LegStart = {startLatitude, startLongitude};
  // Set comes first because the bearing below reads sinLatB_ and cosLatB_.
  Set(latitude, longitude);
  double cosLatA = CachedCos(startLatitude);
  double dLon = startLongitude - longitude;
  LegCourseFromDestination = Bearing(
      CachedSin(dLon) * cosLatA, cosLatB_ * CachedSin(startLatitude) - CachedCos(dLon) * sinLatB_ * cosLatA);
}

void tCourseLine::Prepare() {
  sinLatP_ = CachedSin(Position.latitude);
  cosLatP_ = CachedCos(Position.latitude);
  double dLon = Destination.longitude - Position.longitude;
  cosDeltaLon_ = CachedCos(dLon);
  sinDeltaLon_ = CachedSin(dLon);
  Valid = 1;
}

void tCourseLine::ComputeDistance() {
  DistanceToGo =
      PlaneOrSphereDistance(sinLatP_, cosLatP_, sinLatB_, cosLatB_, cosDeltaLon_, Position.latitude,
                            Position.longitude, Destination.latitude, Destination.longitude);
}

void tCourseLine::ComputeBearing() {
  BearingToDestination =
      Bearing(cosLatB_ * sinDeltaLon_, cosLatP_ * sinLatB_ - sinLatP_ * cosLatB_ * cosDeltaLon_);
}

// P and B swap roles, so the sine of the longitude difference changes sign while the cosine does
// not. Adding π to BearingToDestination would not do, since the course along a great circle
// changes on the way.
void tCourseLine::ComputeBearing2() {
  BearingFromDestination =
      Bearing(-cosLatP_ * sinDeltaLon_, cosLatB_ * sinLatP_ - cosLatP_ * sinLatB_ * cosDeltaLon_);
}

// Needs DistanceToGo and BearingFromDestination for the current position, so ComputeDistance and
// ComputeBearing2 go first.
void tCourseLine::ComputeAlongTrack() {
  AlongTrack = CachedCos(LegCourseFromDestination - BearingFromDestination) * DistanceToGo;
}

void tCourseLine::Update() {
  Prepare();
  ComputeDistance();
  ComputeBearing();
  ComputeBearing2();

  // The point of the leg abeam of P, from the along-track distance of the
  // previous update.
  tLatLon q = Destination;
  // The point is kept at least one mile back from B: with q on B the bearing would have no
  // direction and come out as 0. An AlongTrack of 0.3, or of -2 after passing B, gives 1.
  MovePosition(q, AlongTrack > 1.0 ? AlongTrack : 1.0, LegCourseFromDestination);
  double sinLatQ = CachedSin(q.latitude);
  double cosLatQ = CachedCos(q.latitude);
  double dLon = Destination.longitude - q.longitude;
  TrackAtAbeam =
      Bearing(cosLatB_ * CachedSin(dLon), cosLatQ * sinLatB_ - sinLatQ * cosLatB_ * CachedCos(dLon));

  // The sign of this angle gives the side. On a leg due north the course from B to A is 180°; a
  // position to the east bears, say, 135° from B, so the angle is +45° and CrossTrack is positive,
  // to the right of the track. Beyond 90° AlongTrack turns negative: B has been passed.
  double angle = LegCourseFromDestination - BearingFromDestination;
  CrossTrack = CachedAsin(CachedSin(DistanceToGo / kNauticalMilesPerRadian) * CachedSin(angle)) *
               kNauticalMilesPerRadian;
  AlongTrack = CachedCos(angle) * DistanceToGo;
  VelocityMadeGood = CachedCos(BearingToDestination - Course) * Speed;
  TimeToGo = kNoTimeToGo;
  if (VelocityMadeGood != 0.0) {
    // With 5 miles to go at 10 knots and a course 60° off the bearing, the speed made good is 5
    // knots and the time 3600 s. Moving away makes the seconds negative, and kNoTimeToGo stays.
    double seconds = DistanceToGo / VelocityMadeGood * 3600.0;
    if (seconds >= 0.0) TimeToGo = RoundToInt(seconds);
  }
}

double GreatCircleDistanceNm(double latitude1, double longitude1, double latitude2, double longitude2) {
  return PlaneOrSphereDistance(CachedSin(latitude1), CachedCos(latitude1), CachedSin(latitude2),
                               CachedCos(latitude2), CachedCos(longitude2 - longitude1), latitude1,
                               longitude1, latitude2, longitude2);
}

double MercatorDistanceNm(const tLatLon& a, const tLatLon& b) {
  tMercatorPoint pa = LatLonToMercator(a);
  tMercatorPoint pb = LatLonToMercator(b);
  double dx = static_cast<double>(WrapDx(static_cast<int64_t>(pb.x) - pa.x));
  double dy = static_cast<double>(static_cast<int64_t>(pb.y) - pa.y);
  // Mercator stretches lengths by 1/cos φ, undone here with a's latitude only, so swapping a and b
  // changes the result when their latitudes differ.
  return std::sqrt(dx * dx + dy * dy) * CachedCos(a.latitude) / kMetresPerNauticalMile;
}

int32_t LongitudeMinutesToMercatorX(const tMercatorPoint& point, double minutes) {
  tLatLon position = MercatorToLatLon(point);
  // The start is projected again instead of using point.x, so both ends go through the same
  // conversion.
  tMercatorPoint before = LatLonToMercator(position);
  position.longitude += minutes / kNauticalMilesPerRadian;
  tMercatorPoint after = LatLonToMercator(position);
  return after.x - before.x;
}

tMercatorPoint PerpendicularFoot(const tMercatorPoint& p1, const tMercatorPoint& p2,
                                 const tMercatorPoint& q) {
  // A vertical line has no finite slope; its foot has q's y and the line's x. The point's fields
  // are y first, then x.
  if (p1.x == p2.x) return {q.y, p2.x};
  double k = static_cast<double>(static_cast<int64_t>(p2.y) - p1.y) /
             static_cast<double>(WrapDx(static_cast<int64_t>(p2.x) - p1.x));
  double e = static_cast<double>(WrapDx(static_cast<int64_t>(q.x) - p2.x));
  // Solves the line through p2 together with its perpendicular through q. For p1 at x 0, y 0, p2
  // at x 10, y 10 and q at x 10, y 0: k is 1, e is 0, y is 5 and x is 10 - 5 = 5.
  double y = (e * k + q.y * k * k + p2.y) / (k * k + 1.0);
  return {RoundToInt(y), RoundToInt(q.x - (y - q.y) * k)};
}

tMercatorPoint ClampToSegmentWrapped(const tMercatorPoint& p1, const tMercatorPoint& p2,
                                     const tMercatorPoint& foot) {
  int64_t extentX = std::llabs(WrapDx(static_cast<int64_t>(p2.x) - p1.x));
  int64_t extentY = std::llabs(static_cast<int64_t>(p2.y) - p1.y);
  // The longer axis decides whether the foot lies inside, since on a nearly level segment rounding
  // to whole units could push y out of its tiny range.
  if (extentX < extentY && Between(foot.y, p1.y, p2.y)) return foot;
  if (extentY < extentX) {
    int64_t fromP1 = WrapDx(static_cast<int64_t>(foot.x) - p1.x);
    int64_t fromP2 = WrapDx(static_cast<int64_t>(foot.x) - p2.x);
    // Opposite signs, or a zero, put the foot between the ends even when the segment crosses the
    // date line.
    if ((fromP1 >= 0 && fromP2 <= 0) || (fromP1 <= 0 && fromP2 >= 0)) return foot;
  }
  int64_t toP1, toP2;
  if (p1.y == p2.y) {
    toP1 = std::llabs(WrapDx(static_cast<int64_t>(foot.x) - p1.x));
    toP2 = std::llabs(WrapDx(static_cast<int64_t>(foot.x) - p2.x));
  } else {
    toP1 = std::llabs(static_cast<int64_t>(foot.y) - p1.y);
    toP2 = std::llabs(static_cast<int64_t>(foot.y) - p2.y);
  }
  return toP2 < toP1 ? p2 : p1;
}

// Nothing is wrapped here, so a segment across the date line counts as running the long way round.
tMercatorPoint ClampToSegment(const tMercatorPoint& p1, const tMercatorPoint& p2,
                              const tMercatorPoint& foot) {
  int64_t extentX = std::llabs(static_cast<int64_t>(p2.x) - p1.x);
  int64_t extentY = std::llabs(static_cast<int64_t>(p2.y) - p1.y);
  if (extentX < extentY && Between(foot.y, p1.y, p2.y)) return foot;
  if (extentY < extentX && Between(foot.x, p1.x, p2.x)) return foot;
  int64_t toP1, toP2;
  if (p1.x == p2.x) {
    toP1 = std::llabs(static_cast<int64_t>(foot.y) - p1.y);
    toP2 = std::llabs(static_cast<int64_t>(foot.y) - p2.y);
  } else {
    toP1 = std::llabs(static_cast<int64_t>(foot.x) - p1.x);
    toP2 = std::llabs(static_cast<int64_t>(foot.x) - p2.x);
  }
  return toP2 < toP1 ? p2 : p1;
}

void SegmentDistanceSquared(int32_t shift, const tMercatorPoint& p1, const tMercatorPoint& p2,
                            const tMercatorPoint& q, int32_t* squaredDistance, tMercatorPoint* nearest) {
  if (shift < 0) shift = 0;
  if (shift > 30) shift = 30;
  // An end more than 0x8000 units off cannot pass the 0x7FFF test below. With both ends that far
  // off on the same side, the foot need not be computed and the squared distance stays kFarAway.
  const int64_t limit = int64_t{0x8000} << shift;
  tMercatorPoint found;
  int32_t squared = kFarAway;

  int64_t dy1 = static_cast<int64_t>(q.y) - p1.y;
  int64_t dy2 = static_cast<int64_t>(q.y) - p2.y;
  int64_t dx1 = WrapDx(static_cast<int64_t>(q.x) - p1.x);
  int64_t dx2 = WrapDx(static_cast<int64_t>(q.x) - p2.x);
  if (((dy1 > 0 && dy2 > 0) || (dy1 < 0 && dy2 < 0)) && std::llabs(dy1) > limit && std::llabs(dy2) > limit) {
    found = std::llabs(dy2) < std::llabs(dy1) ? p2 : p1;
  } else if (((dx1 > 0 && dx2 > 0) || (dx1 < 0 && dx2 < 0)) && std::llabs(dx1) > limit &&
             std::llabs(dx2) > limit) {
    found = std::llabs(dx2) < std::llabs(dx1) ? p2 : p1;
  } else {
    found = ClampToSegmentWrapped(p1, p2, PerpendicularFoot(p1, p2, q));
    int64_t du = std::llabs(static_cast<int64_t>(found.y) - q.y) >> shift;
    int64_t dv = std::llabs(WrapDx(static_cast<int64_t>(found.x) - q.x)) >> shift;
    // The bound keeps the sum within 32 bits: 2 * 32767² is 2147352578, still below kFarAway. At
    // shift 1, offsets of 3 and 4 become 1 and 2, giving 5.
    if (du <= 0x7FFF && dv <= 0x7FFF) squared = static_cast<int32_t>(du * du + dv * dv);
  }
  if (squaredDistance != nullptr) *squaredDistance = squared;
  if (nearest != nullptr) *nearest = found;
}

tMercatorPoint SegmentDistance(const tMercatorPoint& p1, const tMercatorPoint& p2, const tMercatorPoint& q,
                               int32_t* distance, bool* atStart) {
  tMercatorPoint found = ClampToSegmentWrapped(p1, p2, PerpendicularFoot(p1, p2, q));
  // Also true when the foot itself rounds to p1, not only when it was clamped there.
  if (atStart != nullptr) *atStart = found == p1;
  double dy = static_cast<double>(static_cast<int64_t>(found.y) - q.y);
  double dx = static_cast<double>(static_cast<int64_t>(found.x) - q.x);
  if (distance != nullptr) *distance = RoundToInt(std::sqrt(dy * dy + dx * dx));
  return found;
}
