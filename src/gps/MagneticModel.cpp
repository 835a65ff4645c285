/*
 * Computes the magnetic declination at a position and time from the World Magnetic Model's
 * coefficients. Prepare scales the coefficients once for all model objects, MagneticModelSetTime
 * projects them to a date in the object's own table, and Synthesise sums the series over that
 * table. Setting a position stores the declination and skips the work when position and height are
 * unchanged, so the time has to be set before the position it should apply to.
 */
#include "gps/MagneticModel.h"

#include <cmath>
#include <limits>

#include "kernel/Maths.h"
#include "kernel/Trace.h"

namespace {

// One term of degree n and order m: g weighs the cosine of m times the longitude, h the sine, and
// the two rates are changes per year.
struct tWmmCoefficient {
  int n;
  int m;
  double g;
  double h;
  double gDot;
  double hDot;
};

#include "gps/WMM2025Coefficients.inc"

constexpr int kMaxDegree = kMagneticModelSize - 1;
constexpr double kSecondsPerYear = 3.1536e7;  // 365 days
constexpr double kTimeBase = 2000.0;
constexpr double kLifeYears = 5.0;
// WGS 84 semi-axes and the geomagnetic reference radius, km.
constexpr double kA = 6378.137;
constexpr double kB = 6356.7523142;
constexpr double kReferenceRadius = 6371.2;

// The model in the packed layout, Schmidt factors applied, with the
// recurrence constants of the Legendre functions.
struct tPreparedModel {
  double main[kMagneticModelSize][kMagneticModelSize] = {};
  double secular[kMagneticModelSize][kMagneticModelSize] = {};
  double k[kMagneticModelSize][kMagneticModelSize] = {};
};

tPreparedModel Prepare() {
  tPreparedModel model;
  for (const tWmmCoefficient& c : kWmmCoefficients) {
    // One square table holds both sets: as m never exceeds n, g at [m][n] lies on or above the
    // diagonal and h at [n][m - 1] below it. For n = 2, m = 1 these are [1][2] and [2][0].
    model.main[c.m][c.n] = c.g;
    model.secular[c.m][c.n] = c.gDot;
    if (c.m > 0) {
      model.main[c.n][c.m - 1] = c.h;
      model.secular[c.n][c.m - 1] = c.hDot;
    }
  }
  double snorm[kMagneticModelSize][kMagneticModelSize] = {};  // [m][n]
  snorm[0][0] = 1.0;
  for (int n = 1; n <= kMaxDegree; ++n) {
    snorm[0][n] = snorm[0][n - 1] * (2.0 * n - 1.0) / n;
    int j = 2;
    for (int m = 0; m <= n; ++m) {
      model.k[m][n] = static_cast<double>((n - 1) * (n - 1) - m * m) / ((2 * n - 1) * (2 * n - 3));
      if (m > 0) {
        // j is 2 only for m = 1, so orders above zero carry an extra factor of √2. For degree 2
        // the factors are 1.5, 1.732 and 0.866.
        snorm[m][n] = snorm[m - 1][n] * std::sqrt(static_cast<double>((n - m + 1) * j) / (n + m));
        j = 1;
        model.main[n][m - 1] *= snorm[m][n];
        model.secular[n][m - 1] *= snorm[m][n];
      }
      model.main[m][n] *= snorm[m][n];
      model.secular[m][n] *= snorm[m][n];
    }
  }
  model.k[1][1] = 0.0;
  return model;
}

const tPreparedModel& PreparedModel() {
  // Built on first use, once even when several threads arrive together, and constant after that.
  static const tPreparedModel model = Prepare();
  return model;
}

void TraceExpiry() {
  DebugPrint("WARNING - TIME EXTENDS BEYOND MODEL 5-YEAR LIFE SPAN");
  DebugPrint("CONTACT THE MODEL'S PUBLISHERS FOR A NEWER MODEL:");
  DebugPrint("    NOAA National Centers for Environmental Information");
  DebugPrint("    325 Broadway, Boulder, CO 80305, USA");
  DebugPrint("    British Geological Survey");
  DebugPrint("    The Lyell Centre, Research Avenue South, Edinburgh EH14 4AP, UK");
  DebugPrint("    https://www.ncei.noaa.gov/products/world-magnetic-model");
}

// The northward and eastward field at a geodetic position and height (the
// model's spherical-harmonic synthesis); answers the declination.
double Synthesise(const double (&tc)[kMagneticModelSize][kMagneticModelSize], const tLatLon& position,
                  double height) {
  const tPreparedModel& model = PreparedModel();
  const double a2 = kA * kA, b2 = kB * kB, c2 = a2 - b2;
  const double a4 = a2 * a2, c4 = a4 - b2 * b2;

  const double srlat = CachedSin(position.latitude), crlat = CachedCos(position.latitude);
  const double srlat2 = srlat * srlat, crlat2 = crlat * crlat;
  double sp[kMagneticModelSize], cp[kMagneticModelSize];
  sp[0] = 0.0;
  cp[0] = 1.0;
  sp[1] = CachedSin(position.longitude);
  cp[1] = CachedCos(position.longitude);
  for (int m = 2; m <= kMaxDegree; ++m) {
    // Angle addition gives the sine and cosine of m times the longitude without further
    // trigonometric calls.
    sp[m] = sp[1] * cp[m - 1] + cp[1] * sp[m - 1];
    cp[m] = cp[1] * cp[m - 1] - sp[1] * sp[m - 1];
  }

  // Geodetic to geocentric: colatitude (ct, st), radius r and the rotation
  // (ca, sa) between the two frames.
  const double q = std::sqrt(a2 - c2 * srlat2);
  const double q1 = height * q;
  const double q2 = ((q1 + a2) / (q1 + b2)) * ((q1 + a2) / (q1 + b2));
  const double ct = srlat / std::sqrt(q2 * crlat2 + srlat2);
  const double st = std::sqrt(1.0 - ct * ct);
  const double r = std::sqrt(height * height + 2.0 * q1 + (a4 - c4 * srlat2) / (q * q));
  const double d = std::sqrt(a2 * crlat2 + b2 * srlat2);
  const double ca = (height + d) / r;
  const double sa = c2 * crlat * srlat / (r * d);

  double p[kMagneticModelSize][kMagneticModelSize] = {};   // [m][n]
  double dp[kMagneticModelSize][kMagneticModelSize] = {};  // [m][n]
  double pp[kMagneticModelSize] = {};
  p[0][0] = 1.0;
  pp[0] = 1.0;
  const double aor = kReferenceRadius / r;
  double ar = aor * aor;
  double br = 0.0, bt = 0.0, bp = 0.0, bpp = 0.0;
  for (int n = 1; n <= kMaxDegree; ++n) {
    // Makes ar the power n + 2 of aor, so the cube for degree 1.
    ar *= aor;
    for (int m = 0; m <= n; ++m) {
      if (n == m) {
        // dp is the derivative by colatitude. Entries build on lower degrees, so n has to rise.
        p[m][n] = st * p[m - 1][n - 1];
        dp[m][n] = st * dp[m - 1][n - 1] + ct * p[m - 1][n - 1];
      } else if (n == 1 && m == 0) {
        p[m][n] = ct * p[m][n - 1];
        dp[m][n] = ct * dp[m][n - 1] - st * p[m][n - 1];
      } else {
        if (m > n - 2) {
          p[m][n - 2] = 0.0;
          dp[m][n - 2] = 0.0;
        }
        p[m][n] = ct * p[m][n - 1] - model.k[m][n] * p[m][n - 2];
        dp[m][n] = ct * dp[m][n - 1] - st * p[m][n - 1] - model.k[m][n] * dp[m][n - 2];
      }
      const double par = ar * p[m][n];
      double temp1 = 0.0, temp2 = 0.0;
      if (m == 0) {
        temp1 = tc[m][n] * cp[m];
        temp2 = tc[m][n] * sp[m];
      } else {
        temp1 = tc[m][n] * cp[m] + tc[n][m - 1] * sp[m];
        temp2 = tc[m][n] * sp[m] - tc[n][m - 1] * cp[m];
      }
      bt -= ar * temp1 * dp[m][n];
      bp += m * temp2 * par;
      br += (n + 1) * temp1 * par;
      // At a geographic pole the eastward sum has its own recurrence.
      if (st == 0.0 && m == 1) {
        // pp is the order 1 function with its factor st divided out, which keeps the eastward
        // limit where bp / st would be 0 / 0.
        pp[n] = n == 1 ? pp[n - 1] : ct * pp[n - 1] - model.k[m][n] * pp[n - 2];
        bpp += m * temp2 * ar * pp[n];
      }
    }
  }
  bp = st == 0.0 ? bpp : bp / st;
  // Turns the field from the geocentric frame back to the geodetic one; the eastward part is the
  // same in both.
  const double bx = -bt * ca - br * sa;
  const double by = bp;
  if (bx == 0.0 && by == 0.0) return 0.0;
  return std::atan2(by, bx);
}

}  // namespace

tMagneticModel::tMagneticModel() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  LastPosition = {nan, nan};
  const tPreparedModel& model = PreparedModel();
  // Until a time is set the object holds the field of the model's epoch.
  for (int i = 0; i < kMagneticModelSize; ++i)
    for (int j = 0; j < kMagneticModelSize; ++j) Coefficients[i][j] = model.main[i][j];
}

void MagneticModelSetTime(tMagneticModel& model, int32_t seconds) {
  // Years since the model's epoch: 788400000 seconds is 25 years, decimal year 2025.0, before the
  // epoch is taken off.
  const double t = seconds / kSecondsPerYear + kTimeBase - kWmmEpoch;
  const tPreparedModel& prepared = PreparedModel();
  // Starts from the prepared values, not the current ones, so repeated calls do not add up.
  // Declination keeps its old value until it is next computed.
  for (int i = 0; i < kMagneticModelSize; ++i)
    for (int j = 0; j < kMagneticModelSize; ++j)
      model.Coefficients[i][j] = prepared.main[i][j] + t * prepared.secular[i][j];
  // Past five years the coefficients are still extrapolated; the notice is traced once per model
  // object.
  if (t > kLifeYears && !model.ExpiryReported) {
    model.ExpiryReported = true;
    TraceExpiry();
  }
}

void MagneticModelSetPosition(tMagneticModel& model, const tLatLon& position) {
  MagneticModelSetPositionAtHeight(model, position, 0.0);
}

void MagneticModelSetTimeAndPosition(tMagneticModel& model, int32_t seconds, const tLatLon& position) {
  MagneticModelSetTime(model, seconds);
  model.LastPosition = position;
  model.LastHeight = 0.0;
  // Computed without comparing positions, because a new time changes the declination even at the
  // same place.
  model.Declination = Synthesise(model.Coefficients, position, 0.0);
}

void MagneticModelSetPositionAtHeight(tMagneticModel& model, const tLatLon& position,
                                      double heightKilometres) {
  if (position.Equals(model.LastPosition) && heightKilometres == model.LastHeight) return;
  model.LastPosition = position;
  model.LastHeight = heightKilometres;
  model.Declination = Synthesise(model.Coefficients, position, heightKilometres);
}
