/*
 * Converts latitude and longitude to plane metres and back on a caller's ellipsoid, in forward and
 * inverse pairs that undo each other only when given the same ellipsoid, origin latitude and
 * central longitude. The transverse Mercator pair evaluates truncated series, and the zoned pair
 * picks a meridian before handing over to it. The New Zealand pair evaluates fixed polynomials,
 * while the Swiss pair goes through an intermediate sphere. The inverses of these last two refine
 * their answer by Newton steps. Longitude differences pass through WrapAngle before projection,
 * and inverse longitudes pass through it on return.
 */
#include "gps/Projections.h"

#include <cmath>
#include <complex>

#include "gps/Datums.h"
#include "kernel/Maths.h"

namespace {

struct tShape {
  double a;
  double e2;   // first eccentricity squared
  double ep2;  // second eccentricity squared
};

// Derives both eccentricities from the flattening: an inverse flattening of 298.257 gives f =
// 0.0033528, e2 = 0.0066944 and ep2 = 0.0067395. The inverse flattening must not be zero, as f
// would be infinite and e2 NaN.
tShape ShapeOf(const tEllipsoid& ellipsoid) {
  const double f = 1.0 / ellipsoid.inverseFlattening;
  const double e2 = 2.0 * f - f * f;
  return {ellipsoid.a, e2, e2 / (1.0 - e2)};
}

// Meridian distance from the equator (Snyder 3-21).
double MeridianDistance(const tShape& s, double latitude) {
  const double e4 = s.e2 * s.e2, e6 = e4 * s.e2;
  // The factor of the plain latitude term also stands in TransverseMercatorInverse, which divides
  // by it; the two must stay alike.
  return s.a * ((1.0 - s.e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * latitude -
                (3.0 * s.e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * latitude) +
                (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * latitude) -
                (35.0 * e6 / 3072.0) * std::sin(6.0 * latitude));
}

}  // namespace

// Angles already in range, both ends included, come back untouched; 7.0 becomes 7.0 - 2π = 0.7168.
// NaN fails both comparisons and is returned as it is.
double WrapAngle(double radians) {
  // The remainder is exact and brings an angle of any number of turns (an
  // inverse evaluated far from its meridian gives such) into -pi..pi.
  if (radians > kPi || radians < -kPi) radians = std::remainder(radians, 2.0 * kPi);
  return radians;
}

void TransverseMercatorForward(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude,
                               double latitude, double longitude, double& x, double& y) {
  const tShape s = ShapeOf(ellipsoid);
  const double sinLat = std::sin(latitude), cosLat = std::cos(latitude), tanLat = std::tan(latitude);
  const double n = s.a / std::sqrt(1.0 - s.e2 * sinLat * sinLat);
  const double t = tanLat * tanLat;
  const double c = s.ep2 * cosLat * cosLat;
  // The wrap keeps the series near its meridian across the 180° line: longitude 179° with a
  // central longitude of -179° differs by 358°, which becomes -2°.
  const double A = WrapAngle(longitude - centralLongitude) * cosLat;
  const double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
  x = n * (A + (1.0 - t + c) * A3 / 6.0 + (5.0 - 18.0 * t + t * t + 72.0 * c - 58.0 * s.ep2) * A5 / 120.0);
  // Subtracting the origin's meridian distance makes y zero at originLatitude on the central
  // meridian. The remaining terms hold even powers of A, so points equally far east and west get
  // the same y.
  y = MeridianDistance(s, latitude) - MeridianDistance(s, originLatitude) +
      n * tanLat *
          (A2 / 2.0 + (5.0 - t + 9.0 * c + 4.0 * c * c) * A4 / 24.0 +
           (61.0 - 58.0 * t + t * t + 600.0 * c - 330.0 * s.ep2) * A6 / 720.0);
}

void TransverseMercatorInverse(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude,
                               double x, double y, double& latitude, double& longitude) {
  const tShape s = ShapeOf(ellipsoid);
  const double e4 = s.e2 * s.e2, e6 = e4 * s.e2;
  // The meridian distance from the equator, scaled to an angle that grows evenly with distance;
  // the true latitude does not, because of the flattening.
  const double mu = (MeridianDistance(s, originLatitude) + y) /
                    (s.a * (1.0 - s.e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0));
  const double root = std::sqrt(1.0 - s.e2);
  const double e1 = (1.0 - root) / (1.0 + root);
  const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
  // The footpoint latitude: the one on the central meridian whose meridian distance matches y.
  // This series reverses MeridianDistance without iterating.
  const double lat1 = mu + (3.0 * e1 / 2.0 - 27.0 * e1_3 / 32.0) * std::sin(2.0 * mu) +
                      (21.0 * e1_2 / 16.0 - 55.0 * e1_4 / 32.0) * std::sin(4.0 * mu) +
                      (151.0 * e1_3 / 96.0) * std::sin(6.0 * mu) +
                      (1097.0 * e1_4 / 512.0) * std::sin(8.0 * mu);
  const double sin1 = std::sin(lat1), cos1 = std::cos(lat1), tan1 = std::tan(lat1);
  const double c1 = s.ep2 * cos1 * cos1;
  const double t1 = tan1 * tan1;
  const double w = 1.0 - s.e2 * sin1 * sin1;
  const double n1 = s.a / std::sqrt(w);
  // Radius of curvature along the meridian, against n1 across it; their ratio scales the latitude
  // correction below.
  const double r1 = s.a * (1.0 - s.e2) / (w * std::sqrt(w));
  const double d = x / n1;
  const double d2 = d * d, d3 = d2 * d, d4 = d3 * d, d5 = d4 * d, d6 = d5 * d;
  // Off the central meridian a point lies nearer the equator than its footpoint, so the correction
  // is subtracted. It vanishes at x = 0.
  latitude = lat1 - (n1 * tan1 / r1) *
                        (d2 / 2.0 - (5.0 + 3.0 * t1 + 10.0 * c1 - 4.0 * c1 * c1 - 9.0 * s.ep2) * d4 / 24.0 +
                         (61.0 + 90.0 * t1 + 298.0 * c1 + 45.0 * t1 * t1 - 252.0 * s.ep2 - 3.0 * c1 * c1) *
                             d6 / 720.0);
  longitude =
      WrapAngle(centralLongitude +
                (d - (1.0 + 2.0 * t1 + c1) * d3 / 6.0 +
                 (5.0 - 2.0 * c1 + 28.0 * t1 - 3.0 * c1 * c1 + 8.0 * s.ep2 + 24.0 * t1 * t1) * d5 / 120.0) /
                    cos1);
}

namespace {
constexpr double kZoneWidth = 3.0 * kRadiansPerDegree;
constexpr double kZoneHalfWidth = 1.5 * kRadiansPerDegree;
constexpr double kZoneOffset = 1000000.0;
// Tested before a step is taken, so the offset can still go from 9000000 to 10000000, the tenth
// zone.
constexpr double kLastZoneOffset = 9000000.0;
}  // namespace

void GaussKrugerForward(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude,
                        double latitude, double longitude, double& x, double& y) {
  double offset = 0.0;
  // Steps east only; a longitude west of centralLongitude stays in zone 0. At 4.6° east the
  // difference falls to 1.6° and then -1.4°, giving zone 2 and an offset of 2000000.
  while (longitude - centralLongitude >= kZoneHalfWidth && offset <= kLastZoneOffset) {
    centralLongitude += kZoneWidth;
    offset += kZoneOffset;
  }
  TransverseMercatorForward(ellipsoid, originLatitude, centralLongitude, latitude, longitude, x, y);
  x += offset;
}

void GaussKrugerInverse(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude, double x,
                        double y, double& latitude, double& longitude) {
  // Half an offset separates neighbouring zones, since 1.5° is at most about 167 km. An x of
  // 1900000 takes two steps, leaving -100000 in zone 2; negative x stays in zone 0.
  while (x >= kZoneOffset / 2.0) {
    centralLongitude += kZoneWidth;
    x -= kZoneOffset;
  }
  TransverseMercatorInverse(ellipsoid, originLatitude, centralLongitude, x, y, latitude, longitude);
}

namespace {

// The published NZMG polynomials.
constexpr double kNZMGA[10] = {0.6399175073, -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                               -0.0055161,   0.0026906,     -0.001333,   0.00067,     -0.00034};
// Element n multiplies power n + 1. There is no constant term, so the origin maps to zero.
const std::complex<double> kNZMGB[6] = {{0.7557853228, 0.0},        {0.249204646, 0.003371507},
                                        {-0.001541739, 0.04105856}, {-0.10162907, 0.01727609},
                                        {-0.26623489, -0.36249218}, {-0.6870983, -1.1651967}};
constexpr double kNZMGD[9] = {1.5627014243, 0.5185406398, -0.03333098, -0.1052906, -0.0368594,
                              0.007317,     0.0122,       0.00394,     -0.0013};
// Radians to units of 1e5 arc-seconds, and back.
constexpr double kToNZMGUnits = 2.0626480624709638;
constexpr double kFromNZMGUnits = 0.4848136811095359877;
constexpr double kNZMGNorthLimit = -0.17453292519943295;  // 10° S
constexpr int kNZMGIterations = 20;
constexpr double kNZMGTolerance = 1e-10;

}  // namespace

void NZMGForward(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude, double latitude,
                 double longitude, double& x, double& y) {
  // Written as a negation so that a NaN latitude is refused too; exactly 10° S is also refused.
  if (!(latitude < kNZMGNorthLimit)) {
    x = y = kNoProjection;
    return;
  }
  const double dLat = (latitude - originLatitude) * kToNZMGUnits;
  double dPsi = 0.0, power = 1.0;
  for (double coefficient : kNZMGA) {
    power *= dLat;
    dPsi += coefficient * power;
  }
  // The real part carries latitude and the imaginary part longitude, so one complex polynomial
  // yields northing and easting together.
  const std::complex<double> zeta(dPsi, WrapAngle(longitude - centralLongitude));
  std::complex<double> z = 0.0, zetaPower = 1.0;
  for (const std::complex<double>& b : kNZMGB) {
    zetaPower *= zeta;
    z += b * zetaPower;
  }
  x = ellipsoid.a * z.imag();
  y = ellipsoid.a * z.real();
}

void NZMGInverse(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude, double x,
                 double y, double& latitude, double& longitude) {
  const std::complex<double> z(y / ellipsoid.a, x / ellipsoid.a);
  // z itself is only a rough start, as the first coefficient is about 0.756; the Newton steps
  // close the gap.
  std::complex<double> zeta = z;
  for (int i = 0; i < kNZMGIterations; ++i) {
    // Horner's scheme for the polynomial and its derivative (no constant term).
    std::complex<double> value = 0.0, slope = 0.0;
    for (int n = 5; n >= 0; --n) {
      value = value * zeta + kNZMGB[n];
      // Multiplying by n + 1 differentiates the term of power n + 1. The slope therefore needs no
      // final factor of zeta, unlike the value.
      slope = slope * zeta + static_cast<double>(n + 1) * kNZMGB[n];
    }
    value *= zeta;
    const std::complex<double> step = (value - z) / slope;
    zeta -= step;
    // Tested after the step is applied, so the last correction is kept. Without convergence the
    // loop ends after 20 rounds with the latest zeta.
    if (std::fabs(step.real()) + std::fabs(step.imag()) <= kNZMGTolerance) break;
  }
  double dLat = 0.0, power = 1.0;
  // A separate polynomial approximating the reverse of kNZMGA, not an exact inverse: the leading
  // coefficients 1.5627 and 0.6399 multiply to 1. Changing one table requires changing the other.
  for (double coefficient : kNZMGD) {
    power *= zeta.real();
    dLat += coefficient * power;
  }
  latitude = originLatitude + dLat * kFromNZMGUnits;
  longitude = WrapAngle(centralLongitude + zeta.imag());
}

namespace {

// The conformal double projection through the sphere of the Swiss grid.
struct tSwissSphere {
  double e;
  double alpha;
  double b0;
  double k;
  double radius;
};

// The latitude stretched so that equal steps keep angles true on the ellipsoid: zero at the
// equator and growing without bound towards the poles. With e = 0 only the sphere's term remains.
double IsometricLatitude(double e, double latitude) {
  const double es = e * std::sin(latitude);
  return std::log(std::tan(kPi / 4.0 + latitude / 2.0)) - e / 2.0 * std::log((1.0 + es) / (1.0 - es));
}

tSwissSphere SwissSphere(const tEllipsoid& ellipsoid, double originLatitude) {
  const tShape s = ShapeOf(ellipsoid);
  tSwissSphere sphere;
  sphere.e = std::sqrt(s.e2);
  const double cos0 = std::cos(originLatitude), sin0 = std::sin(originLatitude);
  sphere.alpha = std::sqrt(1.0 + s.ep2 * cos0 * cos0 * cos0 * cos0);
  sphere.b0 = std::asin(sin0 / sphere.alpha);
  // Chosen so that originLatitude lands exactly on b0 on the sphere.
  sphere.k = std::log(std::tan(kPi / 4.0 + sphere.b0 / 2.0)) -
             sphere.alpha * IsometricLatitude(sphere.e, originLatitude);
  // The geometric mean of the ellipsoid's two radii of curvature at the origin, so the sphere fits
  // it there.
  sphere.radius = s.a * std::sqrt(1.0 - s.e2) / (1.0 - s.e2 * sin0 * sin0);
  return sphere;
}

constexpr int kSwissIterations = 6;
constexpr double kSwissTolerance = 1e-10;

}  // namespace

void SwissForward(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude,
                  double latitude, double longitude, double& x, double& y) {
  const tSwissSphere sphere = SwissSphere(ellipsoid, originLatitude);
  const double S = sphere.alpha * IsometricLatitude(sphere.e, latitude) + sphere.k;
  const double b = 2.0 * std::atan(std::exp(S)) - kPi / 2.0;
  const double l = sphere.alpha * WrapAngle(longitude - centralLongitude);
  // Turns the sphere so that the origin lies on the new equator. At the origin b = b0 and l = 0,
  // the two products cancel, and both x and y come out zero.
  const double bBar =
      std::asin(std::cos(sphere.b0) * std::sin(b) - std::sin(sphere.b0) * std::cos(b) * std::cos(l));
  const double lBar = std::asin(std::cos(b) * std::sin(l) / std::cos(bBar));
  x = sphere.radius * lBar;
  y = sphere.radius * std::log(std::tan(kPi / 4.0 + bBar / 2.0));
}

void SwissInverse(const tEllipsoid& ellipsoid, double originLatitude, double centralLongitude, double x,
                  double y, double& latitude, double& longitude) {
  const tSwissSphere sphere = SwissSphere(ellipsoid, originLatitude);
  const double bBar = 2.0 * std::atan(std::exp(y / sphere.radius)) - kPi / 2.0;
  const double lBar = x / sphere.radius;
  // The same rotation as in SwissForward taken backwards, hence the plus sign.
  const double b =
      std::asin(std::cos(sphere.b0) * std::sin(bBar) + std::sin(sphere.b0) * std::cos(bBar) * std::cos(lBar));
  const double l = std::asin(std::cos(bBar) * std::sin(lBar) / std::cos(b));
  longitude = WrapAngle(centralLongitude + l / sphere.alpha);
  // Newton's method on the isometric latitude, from the sphere's latitude.
  const double target = (std::log(std::tan(kPi / 4.0 + b / 2.0)) - sphere.k) / sphere.alpha;
  const double e2 = sphere.e * sphere.e;
  double phi = b;
  for (int i = 0; i < kSwissIterations; ++i) {
    const double sinPhi = std::sin(phi);
    // Derivative of IsometricLatitude with respect to latitude; it must follow any change to that
    // function.
    const double slope = (1.0 - e2) / (std::cos(phi) * (1.0 - e2 * sinPhi * sinPhi));
    const double step = (IsometricLatitude(sphere.e, phi) - target) / slope;
    phi -= step;
    // A step of 1e-10 radians is about 0.6 mm on the ground. The sphere's latitude is already
    // close, so six rounds are the cap.
    if (std::fabs(step) < kSwissTolerance) break;
  }
  latitude = phi;
}
