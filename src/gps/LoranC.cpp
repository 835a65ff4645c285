/*
 * Turns a position into two Loran-C time differences, and two time differences back into a
 * position, for a chosen chain and pair of secondaries. Both directions first call Stations, which
 * moves the stations into the selected datum and measures the baselines, and then take their
 * travel times from LoranGeodesic. The forward direction is a plain sum; the inverse repeats that
 * sum at a trial position and corrects the position until the steps become small.
 */
#include "gps/LoranC.h"

#include <algorithm>
#include <cmath>

#include "gps/Datums.h"
#include "gps/Positions.h"
#include "gps/Projections.h"
#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"

namespace {
constexpr int kPositionIterations = 25;
constexpr double kSettledMetres = 2.0;

// The secondary phase correction (microseconds) of a travel time over sea
// water.
double SecondaryPhaseCorrection(double microseconds) {
  // 1000 microseconds gives 0.129 - 0.408 + 0.646 = 0.367. At 11 or less nothing is added, which
  // also keeps a zero time out of the division.
  if (microseconds > 537.0) return 129.04398 / microseconds - 0.40758 + 0.00064576438 * microseconds;
  if (microseconds > 11.0) return 2.7412979 / microseconds - 0.011402 + 0.00032774624 * microseconds;
  return 0.0;
}

const tLoranSecondary* FindSecondary(const tLoranChain& chain, char letter) {
  for (int16_t i = 0; i < chain.secondaryCount; ++i)
    if (chain.secondaries[i].letter == letter) return &chain.secondaries[i];
  return nullptr;
}

// The three stations of a selection in its datum, with the baselines and
// coding delays.
struct tStations {
  const tEllipsoid* ellipsoid;
  tLatLon master;
  tLatLon secondary[2];
  double codingDelay[2];
  double baseline[2];  // microseconds from the master
  double baselineAzimuth[2];
};

bool Stations(const tLoranSelection& selection, tStations& stations) {
  const tLoranChain* chain = FindLoranChain(selection.gri);
  if (chain == nullptr) return false;
  const tLoranSecondary* secondaries[2] = {FindSecondary(*chain, selection.firstSecondary),
                                           FindSecondary(*chain, selection.secondSecondary)};
  if (secondaries[0] == nullptr || secondaries[1] == nullptr) return false;
  stations.ellipsoid = &DatumEllipsoid(selection.datumRow);
  stations.master = {chain->masterLatitude, chain->masterLongitude};
  // Shifting each station before measuring keeps baselines and ranges in the same datum as the
  // caller's position.
  ShiftDatumFromWGS84(selection.datumRow, stations.master);
  for (int i = 0; i < 2; ++i) {
    stations.secondary[i] = {secondaries[i]->latitude, secondaries[i]->longitude};
    ShiftDatumFromWGS84(selection.datumRow, stations.secondary[i]);
    stations.codingDelay[i] = secondaries[i]->codingDelay;
    LoranGeodesic(*stations.ellipsoid, stations.master, stations.secondary[i], stations.baseline[i],
                  stations.baselineAzimuth[i]);
  }
  return true;
}

}  // namespace

const tLoranChain* FindLoranChain(int16_t gri) {
  for (const tLoranChain& chain : LoranChains)
    if (chain.gri == gri) return &chain;
  return nullptr;
}

void GeodesicInverse(const tEllipsoid& ellipsoid, const tLatLon& from, const tLatLon& to, double& metres,
                     double& azimuth) {
  const double f = 1.0 / ellipsoid.inverseFlattening;
  const double f2 = f * f;
  // Reduced latitudes.
  const double beta1 = std::atan((1.0 - f) * std::tan(from.latitude));
  const double beta2 = std::atan((1.0 - f) * std::tan(to.latitude));
  const double sinB1 = std::sin(beta1), cosB1 = std::cos(beta1);
  const double sinB2 = std::sin(beta2), cosB2 = std::cos(beta2);
  const double L = WrapAngle(to.longitude - from.longitude);  // the short way round
  const double sinL = std::sin(L), cosL = std::cos(L);
  // Here a is the product of the sines; the semi-major axis is ellipsoid.a.
  const double a = sinB1 * sinB2;
  const double b = cosB1 * cosB2;
  const double cosS = a + b * cosL;
  const double across = sinB2 * cosB1 - sinB1 * cosB2 * cosL;
  // Built from two components rather than from cosS, which keeps short distances precise.
  const double sinS = std::sqrt(sinL * cosB2 * sinL * cosB2 + across * across);
  // Points that coincide or lie opposite each other have no single direction, and the divisions by
  // sinS below would fail.
  if (sinS == 0.0) {
    metres = cosS < 0.0 ? kPi * ellipsoid.a * (1.0 - f) : 0.0;
    azimuth = 0.0;
    return;
  }
  // The minimum stops a value rounded to just above 1 from giving NaN. The arcsine reaches only a
  // quarter turn, so a negative cosS selects the far half: 60 degrees becomes 120.
  double s = std::asin(std::min(sinS, 1.0));
  if (cosS < 0.0) s = kPi - s;
  const double c = b * sinL / sinS;  // sine of the equatorial azimuth
  const double m = 1.0 - c * c;      // its cosine squared
  const double s2 = s * s;
  const double cotS = cosS / sinS;
  // The series is in units of the semi-minor axis. With a flattening of zero only the arc s is
  // left, the distance on a sphere.
  const double distance =
      (1.0 + f + f2) * s + a * ((f + f2) * sinS - f2 / 2.0 * s2 / sinS) -
      m / 2.0 * ((f + f2) * (s + sinS * cosS) - f2 * s2 * cotS) - a * a / 2.0 * f2 * sinS * cosS +
      m * m * f2 / 16.0 * (s + sinS * cosS - 2.0 * sinS * cosS * cosS * cosS - 8.0 * s2 * cotS) +
      a * m * f2 / 2.0 * (sinS * cosS * cosS + s2 / sinS);
  metres = distance * ellipsoid.a * (1.0 - f);
  // The longitude difference on the auxiliary sphere gives the azimuth.
  const double lambda = L + c * ((f + f2) * s - a * f2 / 2.0 * (sinS + 2.0 * s2 / sinS) +
                                 m * f2 / 4.0 * (sinS * cosS - 5.0 * s + 4.0 * s2 * cotS));
  azimuth = std::atan2(cosB2 * std::sin(lambda), cosB1 * sinB2 - sinB1 * cosB2 * std::cos(lambda));
  if (azimuth < 0.0) azimuth += kTwoPi;
}

void LoranGeodesic(const tEllipsoid& ellipsoid, const tLatLon& from, const tLatLon& to, double& microseconds,
                   double& azimuth) {
  double metres = 0.0;
  GeodesicInverse(ellipsoid, from, to, metres, azimuth);
  microseconds = metres / kLoranMetresPerMicrosecond;
  microseconds += SecondaryPhaseCorrection(microseconds);
}

bool LoranTimeDifferences(const tLoranSelection& selection, double latitude, double longitude, double& td1,
                          double& td2) {
  tStations stations;
  if (!Stations(selection, stations)) return false;
  const tLatLon here{latitude, longitude};
  double tm = 0.0, t1 = 0.0, t2 = 0.0, azimuth = 0.0;
  LoranGeodesic(*stations.ellipsoid, stations.master, here, tm, azimuth);
  LoranGeodesic(*stations.ellipsoid, stations.secondary[0], here, t1, azimuth);
  LoranGeodesic(*stations.ellipsoid, stations.secondary[1], here, t2, azimuth);
  // The secondary transmits once the master's signal has travelled the baseline and the coding
  // delay has passed. With t1 5000, delay 11000, baseline 3000 and tm 4000 the difference is
  // 15000.
  td1 = t1 + stations.codingDelay[0] + stations.baseline[0] - tm;
  td2 = t2 + stations.codingDelay[1] + stations.baseline[1] - tm;
  return true;
}

bool LoranPosition(const tLoranSelection& selection, double td1, double td2, double& latitude,
                   double& longitude) {
  tStations stations;
  if (!Stations(selection, stations)) return false;
  const tEllipsoid& ellipsoid = *stations.ellipsoid;
  const double f = 1.0 / ellipsoid.inverseFlattening;
  const double e2 = 2.0 * f - f * f;

  // Start between the baselines, as far out as the shorter one.
  double bearing = (stations.baselineAzimuth[0] + stations.baselineAzimuth[1]) / 2.0;
  // A plain average fails across north: 350 and 30 degrees average to 190, and the added half turn
  // makes it 370, which is 10.
  if (std::fabs(stations.baselineAzimuth[0] - stations.baselineAzimuth[1]) > kPi) bearing += kPi;
  tLatLon here = stations.master;
  const double shorter = std::min(stations.baseline[0], stations.baseline[1]);
  // The start matters because two time-difference curves can cross twice, and the iteration tends
  // towards a crossing near it.
  MovePosition(here, shorter * kLoranMetresPerMicrosecond / kMetresPerNauticalMile, bearing);

  const double td[2] = {td1, td2};
  for (int iteration = 0; iteration < kPositionIterations; ++iteration) {
    double tm = 0.0, masterAzimuth = 0.0;
    LoranGeodesic(ellipsoid, here, stations.master, tm, masterAzimuth);
    double residual[2], north[2], east[2];
    for (int i = 0; i < 2; ++i) {
      double t = 0.0, azimuth = 0.0;
      LoranGeodesic(ellipsoid, here, stations.secondary[i], t, azimuth);
      // The excess of the computed time difference over the given one, in metres: 1 microsecond
      // too much is about 300 m.
      residual[i] =
          (t - tm + stations.baseline[i] + stations.codingDelay[i] - td[i]) * kLoranMetresPerMicrosecond;
      // Moving by (dn, de) changes the range difference by
      // -(north[i] dn + east[i] de).
      north[i] = std::cos(azimuth) - std::cos(masterAzimuth);
      east[i] = std::sin(azimuth) - std::sin(masterAzimuth);
    }
    const double determinant = north[0] * east[1] - north[1] * east[0];
    // Zero means the two rows are not independent, as when one secondary is selected twice, so no
    // single step solves them.
    if (determinant == 0.0 || !std::isfinite(determinant)) return false;
    const double dn = (residual[0] * east[1] - residual[1] * east[0]) / determinant;
    const double de = (north[0] * residual[1] - north[1] * residual[0]) / determinant;
    const double sinLat = std::sin(here.latitude), cosLat = std::cos(here.latitude);
    // Metres become radians through the ellipsoid's radii of curvature, along the meridian for dn
    // and along the parallel for de, both at the latitude before the step.
    const double w = 1.0 - e2 * sinLat * sinLat;
    here.latitude += dn * w * std::sqrt(w) / (ellipsoid.a * (1.0 - e2));
    here.longitude = WrapAngle(here.longitude + de * std::sqrt(w) / (ellipsoid.a * cosLat));
    if (!std::isfinite(here.latitude) || !std::isfinite(here.longitude)) return false;
    // The step is applied before it is tested, so the answer includes the last correction. The
    // outputs are written only here and stay untouched on failure.
    if (std::fabs(dn) <= kSettledMetres && std::fabs(de) <= kSettledMetres) {
      latitude = here.latitude;
      longitude = here.longitude;
      return true;
    }
  }
  return false;
}
