#include "gps/Positions.h"

#include <algorithm>
#include <cmath>

#include "kernel/Maths.h"

namespace {
// Past this many radians a longitude is reduced with fmod before the loops.
constexpr double kLongitudeReduction = 100.0;
}  // namespace

tMercatorPoint LatLonToMercator(const tLatLon& position) {
  tMercatorPoint point;
  // x is not wrapped: a longitude of exactly π gives 19970326.
  point.x = RoundToInt(position.longitude * kMercatorRadius);
  if (position.latitude >= kHalfPi) {
    point.y = kMercatorPoleY;
  } else if (position.latitude <= -kHalfPi) {
    point.y = -kMercatorPoleY;
  } else {
    point.y = RoundToInt(kMercatorRadius * std::log(CachedTan((position.latitude + kHalfPi) * 0.5)));
  }
  return point;
}

tLatLon MercatorToLatLon(const tMercatorPoint& point) {
  tLatLon position;
  position.longitude = point.x / kMercatorRadius;
  position.latitude = 2.0 * CachedAtan(std::exp(point.y / kMercatorRadius)) - kHalfPi;
  return position;
}

int32_t WrapMercatorX(tMercatorPoint& point) {
  if (point.x > kMercatorHalfCircumference)
    point.x -= kMercatorCircumference;
  else if (point.x < -kMercatorHalfCircumference)
    point.x += kMercatorCircumference;
  return point.x;
}

void WrapLongitude(tLatLon& position) {
  if (position.longitude > kPi) position.longitude -= kTwoPi;
  if (position.longitude < -kPi) position.longitude += kTwoPi;
}

void NormaliseLatLon(tLatLon& position) {
  if (position.latitude > kHalfPi) {
    position.latitude = kPi - position.latitude;
    position.longitude += kPi;
  }
  if (position.latitude < -kHalfPi) {
    position.latitude = -kPi - position.latitude;
    position.longitude += kPi;
  }
  if (position.longitude > kLongitudeReduction || position.longitude < -kLongitudeReduction)
    position.longitude = std::fmod(position.longitude, kTwoPi);
  while (position.longitude > kPi) position.longitude -= kTwoPi;
  while (position.longitude < -kPi) position.longitude += kTwoPi;
}

void MovePosition(tLatLon& position, double distance, double bearing) {
  if (bearing < 0.0) bearing += kTwoPi;
  double delta = distance / kNauticalMilesPerRadian;
  // cos(±π/2) is not 0 in doubles, so a start at a pole is told by its
  // latitude: every way from there is a meridian, and the longitude stays.
  const bool atPole = std::fabs(position.latitude) >= kHalfPi;
  double sinLat1 = CachedSin(position.latitude);
  double cosLat1 = CachedCos(position.latitude);
  double lat2 = CachedAsin(sinLat1 * CachedCos(delta) + cosLat1 * CachedSin(delta) * CachedCos(bearing));
  position.latitude = lat2;
  double cosLat2 = CachedCos(lat2);
  double deltaLon = 0.0;
  if (!atPole && cosLat1 != 0.0 && cosLat2 != 0.0) {
    // Rounding can push the cosine just past ±1; past -1 is a way over the
    // pole (half a turn), which a NaN would have turned into no turn at all.
    const double cosDeltaLon = (CachedCos(delta) - CachedSin(lat2) * sinLat1) / (cosLat2 * cosLat1);
    deltaLon = CachedAcos(std::clamp(cosDeltaLon, -1.0, 1.0));
  }
  if (std::isnan(deltaLon) || deltaLon > kTwoPi || deltaLon < -kTwoPi) deltaLon = 0.0;
  // The arc cosine takes the smaller way round; the side comes from the bearing.
  if (bearing > kPi)
    position.longitude -= deltaLon;
  else
    position.longitude += deltaLon;
  if (position.longitude > kPi) position.longitude -= kTwoPi;
  if (position.longitude < -kPi) position.longitude += kTwoPi;
}
