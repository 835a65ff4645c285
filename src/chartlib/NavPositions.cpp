/*
 * Converts between latitude/longitude and whole Mercator metres, takes bearings between metre
 * points, reads decimal numbers and copies bounded text. Forward and inverse conversion apply the
 * same latitude factor in opposite directions, and metres are truncated toward zero. The functions
 * share no state and need no call order. Converters and bearing report through a result code while
 * writing their outputs by reference.
 */
#include "chartlib/NavPositions.h"

#include <cfloat>
#include <cmath>

#include "chartlib/core/NavAngles.h"

namespace Orvane {

namespace {

// trunc, held to the 32-bit range (the limits are reported by the caller).
int32_t TruncatedMetres(double value) {
  // Limits are tested before the cast, since converting a double outside the int32_t range is
  // undefined in C++.
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

uint32_t NavMercatorFromLatLon(const NavLatLon& in, NavGeoPoint& out) {
  // Neither a latitude nor a longitude that is not a number can be
  // converted (an infinite latitude is held at ±80 like any other).
  if (std::isnan(in.Latitude) || !std::isfinite(in.Longitude)) {
    out = NavGeoPoint{};
    return kNavPositionOutOfRange;
  }
  uint32_t result = kNavOk;
  double latitude = in.Latitude;
  if (latitude > kNavLatitudeLimit) {
    latitude = kNavLatitudeLimit;
    result = kNavPositionLimited;
  } else if (latitude < -kNavLatitudeLimit) {
    latitude = -kNavLatitudeLimit;
    result = kNavPositionLimited;
  }
  const double converted = std::atan(std::tan(latitude / kNavDegreesPerRadian) / kNavLatitudeFactor);
  // At latitude 0 the rounded half pi leaves about a millimetre, which truncation turns into Y =
  // 0.
  out.Y = TruncatedMetres(kNavEarthRadius * std::log(std::tan((converted + 1.570796327) * 0.5)));
  out.X = TruncatedMetres(in.Longitude * kNavEarthRadius / kNavDegreesPerRadian);
  // 180 degrees gives X = 20038296, just inside the limit of 20038300. A larger X is still stored;
  // only the result tells.
  if (out.X > kNavHalfTurn || out.X < -kNavHalfTurn) result = kNavPositionLimited;
  return result;
}

uint32_t NavMercatorToLatLon(const NavGeoPoint& in, NavLatLon& out) {
  if (in.Y >= kNavYLimit || in.Y <= -kNavYLimit) {
    out.Latitude = 0.0;
    return kNavPositionOutOfRange;
  }
  // Y = 0 is answered directly: the rounded half pi would otherwise yield a tiny negative
  // latitude.
  out.Latitude = in.Y == 0
                     ? 0.0
                     : std::atan(std::tan(2.0 * std::atan(std::exp(in.Y / kNavEarthRadius)) - 1.570796327) *
                                 kNavLatitudeFactor) *
                           kNavDegreesPerRadian;
  // One turn at most is added or taken off: X = 20038400 becomes -20038200, just east of -180
  // degrees. Whatever still lies beyond is held at 180 below.
  int64_t x = in.X;
  if (x < -kNavHalfTurn)
    x += kNavTurn;
  else if (x > kNavHalfTurn)
    x -= kNavTurn;
  double longitude = static_cast<double>(x) * kNavDegreesPerRadian / kNavEarthRadius;
  if (longitude > 180.0) longitude = 180.0;
  if (longitude < -180.0) longitude = -180.0;
  out.Longitude = longitude;
  return kNavOk;
}

uint32_t NavMercatorBearing(const NavGeoPoint& from, const NavGeoPoint& to, float& out) {
  const auto outside = [](const NavGeoPoint& p) {
    return p.Y > kNavYLimit || p.Y < -kNavYLimit || p.X > kNavHalfTurn || p.X < -kNavHalfTurn;
  };
  if (outside(from) || outside(to)) {
    out = 0.0f;
    return kNavBearingOutOfRange;
  }
  double dx = static_cast<double>(static_cast<int64_t>(to.X) - from.X);
  // From X = 20000000 to X = -20000000, dx is -40000000; the other way round is 76600 metres
  // eastward, so dx becomes +76600.
  if (std::fabs(dx) >= kNavHalfTurn + 1) {
    const double across = kNavTurn - std::fabs(dx);
    dx = dx >= 0 ? -across : across;
  }
  const double dy = static_cast<double>(static_cast<int64_t>(to.Y) - from.Y);
  constexpr double kEpsilon = DBL_EPSILON;
  if (std::fabs(dy) < kEpsilon) {
    if (std::fabs(dx) < kEpsilon) {
      out = 0.0f;
      return kNavBearingCoincident;
    }
    out = dx > kEpsilon ? 90.0f : 270.0f;
    return kNavOk;
  }
  // atan covers only -90 to 90 degrees, so the sign of dy picks the half. dx = 100, dy = -100
  // gives -45 + 180 = 135; dx = -100, dy = 100 gives -45 + 360 = 315. Due north becomes a full
  // turn, left to NavNormalizeDegrees.
  double a = std::atan(dx / dy);
  if (dy < kEpsilon)
    a += 3.141592654;
  else if (a < kEpsilon)
    a += 6.283185308;
  out = static_cast<float>(NavNormalizeDegrees(a * kNavDegreesPerRadian));
  return kNavOk;
}

double NavParseNumber(const char* text) {
  if (text == nullptr) return 0.0;
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  if (*p == '+') ++p;
  double integer = 0.0;
  for (; IsDigit(*p); ++p) integer = integer * 10.0 + (*p - '0');
  const auto sign = [negative](double v) { return negative ? -v : v; };
  if (*p == '\0') return sign(integer);

  double fraction = 0.0;
  if (*p == '.') {
    const char* first = ++p;
    while (IsDigit(*p)) ++p;
    // Digits are taken from the last back to the point: ".25" goes 0.5, then 0.25.
    for (const char* q = p; q != first;) fraction = (fraction + (*--q - '0')) * 0.1;
    if (*p == '\0') return sign(integer + fraction);
  }

  // Any character is the exponent mark. A sign or a leading zero after it
  // is passed over; then one digit, or two (the rest ignored).
  const char afterMark = p[1];
  // A lone trailing character counts as a mark without exponent, so "12 " gives 0, not 12.
  if (afterMark == '\0') return 0.0;
  const char* digits = p + 1;
  if (afterMark < '1' || afterMark > '9') {
    ++digits;
    if (*digits == '\0') return 0.0;
  }
  if (!IsDigit(digits[0])) return 0.0;
  int32_t exponent = digits[0] - '0';
  if (digits[1] != '\0') {
    if (!IsDigit(digits[1])) return 0.0;
    exponent = exponent * 10 + (digits[1] - '0');
  }
  // Tens and units are raised separately: exponent 12 is 10^2 times 10^10.
  const double factor = std::pow(10.0, exponent % 10) * std::pow(10.0, 10 * (exponent / 10));
  const double value = integer + fraction;
  return sign(afterMark == '-' ? value / factor : value * factor);
}

char* NavCopyText(char* destination, const char* source, int32_t n) {
  if (n <= 0 || destination == nullptr) return destination;
  int32_t i = 0;
  if (source != nullptr)
    for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
  // i is at most n here, hence the n + 1 bytes. A null source leaves an empty text.
  destination[i] = '\0';
  return destination;
}

}  // namespace Orvane
