#pragma once
// The chart library's positions: Mercator metres on a sphere of 6378388 m,
// whose latitude first goes through the factor 1.0067642927 (tan of the
// converted latitude = tan(latitude) / 1.0067642927). Coordinates are signed
// 32-bit metres: |latitude| ≤ 80°, |x| ≤ 20038300 (one turn 40076600),
// |y| < 15433199. Also the bearing between two such points, the decimal
// reader and the bounded text copy that the host and the chart core share.
//
// Results: kNavOk, or
//   8193        position out of range (a latitude or longitude that is not a
//               number, a y beyond the limit): not converted, outputs 0;
//   8194        latitude held at ±80 or x beyond the limit (values stored);
//   8195        bearing of a point beyond the limits;
//   0x10002007  bearing between coincident points.
//
// Plain functions; any thread.

#include <cstdint>

namespace Orvane {

inline constexpr uint32_t kNavOk = 0x80000000u;
inline constexpr uint32_t kNavPositionOutOfRange = 8193;
inline constexpr uint32_t kNavPositionLimited = 8194;
inline constexpr uint32_t kNavBearingOutOfRange = 8195;
inline constexpr uint32_t kNavBearingCoincident = 0x10002007u;

inline constexpr double kNavEarthRadius = 6378388.0;
inline constexpr double kNavLatitudeFactor = 1.0067642927;
// The library's own rounding of 180 / pi: the positions of its chart files
// were made with it (whole metres, truncated), so it stays.
inline constexpr double kNavDegreesPerRadian = 57.29577951308;
inline constexpr int32_t kNavHalfTurn = 20038300;
inline constexpr int32_t kNavTurn = 40076600;
inline constexpr int32_t kNavYLimit = 15433199;  // |y| stays below
inline constexpr double kNavLatitudeLimit = 80.0;

// A chart position in the library's Mercator metres.
struct NavGeoPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

// Degrees.
struct NavLatLon {
  double Latitude = 0.0;
  double Longitude = 0.0;
};

uint32_t NavMercatorFromLatLon(const NavLatLon& in, NavGeoPoint& out);
// Beyond the y limit only the latitude is written (0).
uint32_t NavMercatorToLatLon(const NavGeoPoint& in, NavLatLon& out);
// Degrees clockwise from north, 0 to 360, the short way across ±180°.
uint32_t NavMercatorBearing(const NavGeoPoint& from, const NavGeoPoint& to, float& out);

// A decimal number: optional '-' then '+', digits, an optional fraction
// and an optional exponent of one or two digits after any one mark
// character ("1.5e+03", "2E-2"). A malformed exponent gives 0.
double NavParseNumber(const char* text);

// Copies source bytes up to its terminating 0 or n bytes, whichever comes
// first, then writes a 0 after them (destination holds n + 1 bytes); n ≤ 0
// changes nothing.
char* NavCopyText(char* destination, const char* source, int32_t n);

}  // namespace Orvane
