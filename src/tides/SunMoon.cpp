/*
 * Works out rise and set of sun and moon, and the moon's phase, for a date and position.
 * ComputeSunInformation and ComputeMoonInformation convert the position, run SunRiseSet or
 * MoonRiseSetPhase, and pass the times through EventTimeFromHours into the answer, with flags for
 * missing events. The sun's path counts in degrees and hours, the moon's in radians, where 2π is a
 * day. The moon's steps pass one tMoonDay along, whose MeanLongitude changes on the way, so their
 * order matters.
 */
#include "tides/SunMoon.h"

#include <cmath>

#include "gps/Positions.h"
#include "kernel/Maths.h"

namespace {
constexpr double kHoursPerRadian = 3.819718634205488;  // 12 / π
// The sun's radius is not in it; SunRiseSet takes that off for the upper limb, which makes about
// -0.833.
constexpr double kSunAltitude = -0.5666666666666667;   // degrees: refraction at the horizon
constexpr double kCosObliquity = 0.917481188636773;
constexpr double kSinObliquity = 0.39777917051758;

double SinDeg(double degrees) { return std::sin(degrees * kRadiansPerDegree); }
double CosDeg(double degrees) { return std::cos(degrees * kRadiansPerDegree); }
double Atan2Deg(double y, double x) { return (x == 0 && y == 0) ? 0 : std::atan2(y, x) * kDegreesPerRadian; }

// --- the sun ---------------------------------------------------------------

struct tSunPosition {
  double Longitude = 0;  // degrees
  double Distance = 0;   // astronomical units
};

tSunPosition SunPosition(double d) {
  double m = 356.047 + 0.9856002585 * d;
  m -= 360 * std::floor(m / 360);
  const double e = 0.016709 - 1.151e-9 * d;
  const double ecc = m + e * kDegreesPerRadian * SinDeg(m) * (1 + e * CosDeg(m));
  const double x = CosDeg(ecc) - e;
  const double y = std::sqrt(1 - e * e) * SinDeg(ecc);
  tSunPosition sun;
  sun.Distance = std::sqrt(x * x + y * y);
  sun.Longitude = Atan2Deg(y, x) + 282.9404 + 4.70935e-5 * d;
  if (sun.Longitude >= 360) sun.Longitude -= 360;
  return sun;
}

struct tSunEquatorial {
  double RightAscension = 0;  // degrees
  double Declination = 0;     // degrees
  double Distance = 0;
};

tSunEquatorial SunRightAscensionDeclination(double d) {
  const tSunPosition sun = SunPosition(d);
  const double x = sun.Distance * CosDeg(sun.Longitude);
  const double y = sun.Distance * SinDeg(sun.Longitude);
  const double obliquity = 23.4393 - 3.563e-7 * d;
  const double z = y * SinDeg(obliquity);
  const double y2 = y * CosDeg(obliquity);
  return {Atan2Deg(y2, x), Atan2Deg(z, std::sqrt(x * x + y2 * y2)), sun.Distance};
}

// --- the moon ---------------------------------------------------------------

double Sin(double a) { return CachedSin(a); }
double Cos(double a) { return CachedCos(a); }

// The angle of (x, y) in [0, 2π).
double AngleOf(double x, double y) {
  if (x == 0) return y < 0 ? 3 * kHalfPi : kHalfPi;
  double a = std::atan(y / x);
  // atan cannot tell opposite quadrants apart: (-1, -1) gives π/4 and needs π more, while (1, -1)
  // gives -π/4 and needs a full turn.
  if (x < 0) a += kPi;
  if (a < 0) a += kTwoPi;
  return a;
}

// The divisions must stay integer ones. 1 January 1980 gives -3449.5, so adding 3449.5 counts days
// from that date, and adding 2447689 gives its Julian date, 2444239.5.
double JulianDayOffset(int32_t y, int32_t m, int32_t d) {
  const int32_t days =
      367 * y - 726660 - 7 * (y + (m + 9) / 12) / 4 - 3 * ((y + (m - 9) / 7) / 100 + 1) / 4 + 275 * m / 9 + d;
  return days - 0.5;
}

struct tSunForMoon {
  double MeanLongitude = 0;
  double RightAscension = 0;
  double Longitude = 0;
};

tSunForMoon SunForMoon(double t) {
  const double a = 0.017202791 * t + 4.88376619;
  tSunForMoon sun;
  sun.MeanLongitude = AngleOf(Cos(a), Sin(a));
  const double ms = 0.01720197 * t + 6.23471229;
  sun.Longitude = sun.MeanLongitude + 0.033456 * Sin(ms) + 0.00034978248 * Sin(2 * ms);
  sun.RightAscension = AngleOf(Cos(sun.Longitude), kCosObliquity * Sin(sun.Longitude));
  return sun;
}

// What the moon's computations share for one date.
struct tMoonDay {
  double W = 0;  // west longitude
  double Z = 0;  // zone angle
  double T = 0;  // days since 1980 at the observer's noon
  // Universal time of the observer's mean noon as a part of a day: 0.75 at 90 degrees west. T - F
  // takes it off the date again.
  double F = 0;
  double Latitude = 0;
  double MeanLongitude = 0;  // the sun's, carried from one use to the next
};

// The zone time at which a body of right ascension alpha stands at hour
// angle h.
double ZoneTimeOfHourAngle(tMoonDay& day, double h, double alpha) {
  const double g = h + alpha + day.W - day.Z;
  const double delta = day.T - day.F;
  double t = 0;
  // The time depends on the sun's mean longitude and that on the time, so five rounds bring them
  // together. They start from the longitude the last call left and leave the new one in day; its
  // formula must match SunForMoon's.
  for (int32_t i = 0; i < 5; ++i) {
    t = AngleOf(Cos(g - day.MeanLongitude - kPi), Sin(g - day.MeanLongitude - kPi));
    day.MeanLongitude = ((day.Z + t) / kTwoPi + delta) * 0.017202791 + 4.88376619;
  }
  return t;
}

struct tMoonPosition {
  double Anomaly = 0;  // M'
  double RightAscension = 0;
  double Declination = 0;
  double Longitude = 0;
  double Elongation = 0;  // D'
};

tMoonPosition MoonPosition(double t) {
  tMoonPosition moon;
  const double mp = 0.228027146 * t + 1.5473615;
  const double dp = 0.212768711 * t + 2.7634272;
  const double ms = 0.01720197 * t + 6.23471229;
  const double f = 0.230895721 * t + 4.9960811;
  moon.Anomaly = mp;
  moon.Elongation = dp;
  moon.Longitude = 0.229971502 * t + 1.3640104 +
                   1e-6 * (109760 * Sin(mp) - 22236 * Sin(mp - 2 * dp) + 11490 * Sin(2 * dp) +
                           3728 * Sin(2 * mp) - 3232 * Sin(ms) - 1996 * Sin(2 * f));
  const double beta =
      1e-6 * (89503 * Sin(f) + 4897 * Sin(f + mp) + 4847 * Sin(mp - f) - 3023 * Sin(f - 2 * dp));
  const double cosBeta = Cos(beta), sinBeta = Sin(beta);
  const double sinLongitude = Sin(moon.Longitude), cosLongitude = Cos(moon.Longitude);
  moon.RightAscension =
      AngleOf(cosBeta * cosLongitude, kCosObliquity * cosBeta * sinLongitude - kSinObliquity * sinBeta);
  const double s = kCosObliquity * sinBeta + kSinObliquity * cosBeta * sinLongitude;
  // The quotient is the cosine of the declination and s its sine. AngleOf answers from 0 up, so
  // -0.3 arrives as 5.983 and the next line brings it back.
  moon.Declination = AngleOf(cosBeta * cosLongitude / Cos(moon.RightAscension), s);
  if (moon.Declination > kPi) moon.Declination -= kTwoPi;
  return moon;
}

// sign −1 for the rise, +1 for the set; t is the starting zone time and
// receives the event's.
bool MoonRiseSetIteration(tMoonDay& day, double sign, double& t) {
  const double base = day.T - day.F;
  for (int32_t pass = 0; pass < 5; ++pass) {
    const double t0 = t;
    const tMoonPosition moon = MoonPosition(base + (t + day.Z) / kTwoPi);
    if (std::fabs(day.Latitude - moon.Declination) > kHalfPi) return false;
    const double parallax = 3423 + 187 * Cos(moon.Anomaly) + 34 * Cos(moon.Anomaly - 2 * moon.Elongation) +
                            28 * Cos(2 * moon.Elongation);
    const double h0 = 0.0118 * parallax / 3423 - 0.009890001;
    const double cosH =
        (h0 - Sin(moon.Declination) * Sin(day.Latitude)) / (Cos(moon.Declination) * Cos(day.Latitude));
    // Beyond 1 the moon does not cross the altitude sought. The negation makes a NaN fail as well,
    // and the square root below needs this limit.
    if (!(std::fabs(cosH) <= 1)) return false;
    const double hourAngle = AngleOf(cosH, std::sqrt(1 - cosH * cosH));
    t = ZoneTimeOfHourAngle(day, sign * hourAngle, moon.RightAscension);
    if (std::fabs(t - t0) < 0.0001) return true;
    // The moon moves on while the time is corrected, so the step is stretched: after going from 3
    // to 4, the next pass starts at 4.035.
    t = t0 + (t - t0) * 1.035;
    while (t < 0) t += kTwoPi;
  }
  // Not settling counts as no event, as when t keeps jumping across midnight, where it wraps by
  // 2π.
  return false;
}

// Julian date of a phase: q is 0 or 4 for new moon, 1 for first quarter, 2 for full and 3 for
// last; k counts lunations with q / 4 already in it.
double PhaseDate(int32_t q, double k) {
  const double ms = 0.507984294 * k + 6.2696444;
  const double mp = 6.73377553 * k + 5.3413366;
  const double f = 6.818486628 * k + 0.3716634;
  const double jd = 29.53058868 * k + 2415020.75911;
  if (q == 1 || q == 3) {
    const double b = 0.00317 - 0.0004 * Cos(ms) + 0.0003 * Cos(mp);
    return jd + (q == 1 ? b : -b) + 0.1717 * Sin(ms) + 0.0021 * Sin(2 * ms) - 0.628 * Sin(mp) +
           0.0089 * Sin(2 * mp) + 0.0079 * Sin(2 * f) - 0.0119 * Sin(mp + ms) - 0.0047 * Sin(ms - mp);
  }
  return jd + 0.1734 * Sin(ms) + 0.0021 * Sin(2 * ms) - 0.4068 * Sin(mp) + 0.0161 * Sin(2 * mp) +
         0.0104 * Sin(2 * f) - 0.0051 * Sin(mp + ms) - 0.0074 * Sin(ms - mp);
}

// The first principal phase whose local day is not before the date. The
// estimate of the lunation from the day of the year is a day or more off
// the true phases, and rounding it up to the next quarter can pass over a
// full moon on the day itself: the walk starts two quarters earlier and
// takes the first candidate whose local day is not before the date.
int32_t NextMoonPhase(int32_t year, double dayOfYear, double julianDay, double zone) {
  const double e = zone / kTwoPi;
  double k = ((dayOfYear - e - 2.5) / 365.25 + year - 1900) * 12.3685 - 0.5;
  int32_t q = 0;
  for (int32_t candidate = 0; candidate < 8; ++candidate) {
    const double k0 = std::floor(k);
    // Rounds up to a quarter but leaves an exact one alone: a fraction of 0.3 gives trunc(2.19999)
    // = 2, and 0.25 gives 1. A fraction of 0.9 gives 4, the next new moon, hence q % 4 in the
    // result.
    q = static_cast<int32_t>(std::trunc((k - k0) * 4 + 0.99999));
    const double K = k0 + q / 4.0;
    k = K + 0.25;
    // The phase's local day as a whole number. In zone 0, noon on 1 January 1980, 2444240.0, gives
    // 2444240, not below that date's julianDay of 2444239.5; an hour before its midnight gives
    // 2444239 and the walk goes on.
    const double day = std::trunc(PhaseDate(q, K) - 0.5 - e + 1);
    if (!(julianDay > day)) return q % 4;
  }
  return q % 4;
}

}  // namespace

tSunRiseSet SunRiseSet(int32_t year, int32_t month, int32_t day, double latitude, double longitude,
                       double altitude, bool upperLimb) {
  const double phi = latitude * kDegreesPerRadian, lambda = longitude * kDegreesPerRadian;
  const int32_t days = 367 * year - 7 * (year + (month + 9) / 12) / 4 + 275 * month / 9 + day - 730530;
  const double d = days + 0.5 - lambda / 360;
  double g = 818.9874 + 0.985647352 * d;
  g -= 360 * std::floor(g / 360);
  const double sidereal = g + 180 + lambda;
  const tSunEquatorial sun = SunRightAscensionDeclination(d);
  const double a = sidereal - 360 * std::floor(sidereal / 360) - sun.RightAscension;
  // The difference is brought to -180 to 180 before 15 degrees count as an hour: 345 becomes -15,
  // so the sun stands south at 13 hours universal time.
  const double south = 12 - (a - 360 * std::floor(a / 360 + 0.5)) / 15;
  if (upperLimb) altitude -= 0.2666 / sun.Distance;
  const double c =
      (SinDeg(altitude) - SinDeg(phi) * SinDeg(sun.Declination)) / (CosDeg(phi) * CosDeg(sun.Declination));
  tSunRiseSet result;
  double t = 0;
  // With no crossing, a t of 0 puts rise and set both on noon and a t of 12 puts them half a day
  // to each side, so the flags must be read before the times.
  if (c >= 1) {
    result.Flags = kSunMoonBelowAllDay;
  } else if (c <= -1) {
    result.Flags = kSunMoonAboveAllDay;
    t = 12;
  } else {
    t = std::acos(c) * kDegreesPerRadian / 15;
  }
  result.Rise = south - t;
  result.Set = south + t;
  // A NaN passes both tests unflagged; EventTimeFromHours refuses it later.
  if (result.Rise < -24 || result.Rise > 48) result.Flags |= kSunMoonNoRise;
  if (result.Set < -24 || result.Set > 48) result.Flags |= kSunMoonNoSet;
  return result;
}

tMoonRiseSetPhase MoonRiseSetPhase(int32_t utcOffset, int32_t year, int32_t month, int32_t day,
                                   double latitude, double longitude) {
  tMoonDay moon;
  moon.W = -longitude;
  // Whole hours: 19800 seconds gives 5, so -75 degrees. Adding Z to the results below turns them
  // into universal time, and EventTimeFromHours then applies the full offset.
  moon.Z = (utcOffset / 3600) * -15 * kRadiansPerDegree;
  moon.F = moon.W / kTwoPi + 0.5;
  moon.Latitude = latitude;
  const double x1 = JulianDayOffset(year, 1, 1);
  const double x = JulianDayOffset(year, month, day);
  const double julianDay = x + 2447689;
  const double dayOfYear = x - x1 + 1;
  moon.T = x + 3449.5 + moon.F;
  moon.T = moon.T + moon.T * 2.2e-8 + 0.00059;
  const tSunForMoon sun = SunForMoon(moon.T);
  moon.MeanLongitude = sun.MeanLongitude;
  // Called for the MeanLongitude it leaves in moon, from which the rise starts; the time it
  // returns is not needed.
  ZoneTimeOfHourAngle(moon, 0, sun.RightAscension);
  tMoonRiseSetPhase result;
  double t = kPi;
  if (MoonRiseSetIteration(moon, -1, t)) result.Rise = t + 0.00218 + moon.Z;
  t = kPi;
  if (MoonRiseSetIteration(moon, 1, t)) result.Set = t + 0.00218 + moon.Z;
  const tMoonPosition position = MoonPosition(moon.T);
  result.IlluminatedFraction = (1 + Cos(kPi - (position.Longitude - sun.Longitude))) / 2;
  result.Phase = NextMoonPhase(year, dayOfYear, julianDay, moon.Z);
  return result;
}

bool EventTimeFromHours(const tDateTime& date, int32_t utcOffset, double hours, tDateTime& out) {
  // A time that is no number is missing: rounding it would make one up.
  if (!std::isfinite(hours)) return false;
  const int64_t midnight = int64_t{date.ToSeconds()} / 86400 * 86400;
  // hours is universal time and may fall on a neighbouring day. Adding 30 seconds and then
  // clearing the seconds rounds to the nearest minute: 06:12:40 becomes 06:13.
  const int64_t s = midnight + utcOffset + RoundToInt(hours * 3600) + 30;
  out.FromSeconds(static_cast<int32_t>(s));
  out.Second = 0;
  return true;
}

void ComputeSunInformation(const tSunMoonQuery& query, tMsgSMSunInformation& answer) {
  const tLatLon position = MercatorToLatLon(query.Position);
  const tDateTime& date = query.Date;
  const tSunRiseSet sun =
      SunRiseSet(date.Year, date.Month, date.Day, position.latitude, position.longitude, kSunAltitude, true);
  answer.flags = sun.Flags;
  if (!(answer.flags & kSunMoonNoRise) && !EventTimeFromHours(date, query.UtcOffset, sun.Rise, answer.rise))
    answer.flags |= kSunMoonNoRise;
  if (!(answer.flags & kSunMoonNoSet) && !EventTimeFromHours(date, query.UtcOffset, sun.Set, answer.set))
    answer.flags |= kSunMoonNoSet;
}

void ComputeMoonInformation(const tSunMoonQuery& query, tMsgSMMoonInformation& answer) {
  const tLatLon position = MercatorToLatLon(query.Position);
  const tDateTime& date = query.Date;
  const tMoonRiseSetPhase moon = MoonRiseSetPhase(query.UtcOffset, date.Year, date.Month, date.Day,
                                                  position.latitude, position.longitude);
  answer.flags = 0;
  // -1 stands for an event that was not found; other values are angles, turned into hours here.
  if (moon.Rise == -1 || !EventTimeFromHours(date, query.UtcOffset, moon.Rise * kHoursPerRadian, answer.rise))
    answer.flags |= kSunMoonNoRise;
  if (moon.Set == -1 || !EventTimeFromHours(date, query.UtcOffset, moon.Set * kHoursPerRadian, answer.set))
    answer.flags |= kSunMoonNoSet;
  answer.illuminatedFraction = moon.IlluminatedFraction;
  // Phase is the next one due, so a first quarter or full moon ahead means the lit part is
  // growing.
  answer.waxing = moon.Phase == 1 || moon.Phase == 2;
}
