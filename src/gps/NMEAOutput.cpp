#include "gps/NMEAOutput.h"

#include <algorithm>
#include <cmath>

#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "kernel/String.h"
#include "kernel/UnitFactors.h"
#include "kernel/UnitOptions.h"

namespace {
// Kilometres per hour among the speed selector's units.
constexpr int32_t kKilometresPerHourUnit = 2;

// How far ahead along the leg the heading to steer aims when it turns back
// toward the leg: a boat that far off, or further, closes at 45°; one
// nearer closes at a finer angle, and one on the leg steers the leg.
constexpr double kInterceptLookaheadNm = 1.0;

// The same direction in -π..π.
double FoldAngle(double radians) {
  if (!std::isfinite(radians)) return 0.0;
  double folded = std::fmod(radians, kTwoPi);
  if (folded > kPi) folded -= kTwoPi;
  if (folded <= -kPi) folded += kTwoPi;
  return folded;
}
constexpr float kTwoPiSingle = 6.2831855f;

// Half away from zero; held inside ±1e15 (and 0 for a value that is not a
// number) so that any double stays a defined integer.
int64_t Round(double value) {
  if (!(value == value)) return 0;
  value = std::clamp(value, -1e15, 1e15);
  return static_cast<int64_t>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

// A non-negative number in at least width digits, zero-filled.
void AppendDigits(tString& out, int64_t value, int32_t width) {
  char digits[24];
  int32_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 20);
  for (int32_t i = n; i < width; ++i) out.AppendChar('0');
  while (n > 0) out.AppendChar(digits[--n]);
}

void AppendSigned(tString& out, int64_t value) {
  if (value < 0) {
    out.AppendChar('-');
    value = -value;
  }
  AppendDigits(out, value, 1);
}

// count / 10^decimals as "integer.fraction" from its magnitude.
void AppendFixed(tString& out, int64_t count, int32_t decimals) {
  int64_t scale = 1;
  for (int32_t i = 0; i < decimals; ++i) scale *= 10;
  if (count < 0) count = -count;
  AppendDigits(out, count / scale, 1);
  out.AppendChar('.');
  AppendDigits(out, count % scale, decimals);
}

void Append(tString& out, const char* text) { out.Append(tString(text)); }

void AppendField(tString& out, void (*format)(double, tString&), double value) {
  tString field;
  format(value, field);
  out.Append(field);
}

// Sounder values: the integer part and the first decimal, both truncated
// (12.39 gives 12.3); a negative value keeps its sign (-1.58 gives -1.5).
void AppendOneDecimal(tString& out, double value) {
  if (!(value == value)) value = 0.0;
  if (value < 0.0) out.AppendChar('-');
  // The small allowance keeps a value such as 2.3 from showing as 2.2 when
  // its tenths land just under a whole count.
  const auto tenths = static_cast<int64_t>(std::min(std::fabs(value), 1e15) * 10.0 + 1e-9);
  AppendFixed(out, tenths, 1);
}

void AppendTime(tString& out, const tDateTime& time) {
  AppendDigits(out, std::max<int32_t>(time.Hour, 0), 2);
  AppendDigits(out, std::max<int32_t>(time.Minute, 0), 2);
  AppendDigits(out, std::max<int32_t>(time.Second, 0), 2);
}

void AppendDate(tString& out, const tDateTime& time) {
  AppendDigits(out, std::max<int32_t>(time.Day, 0), 2);
  AppendDigits(out, std::max<int32_t>(time.Month, 0), 2);
  AppendDigits(out, ((time.Year % 100) + 100) % 100, 2);
}

// The destination's identifier: its number in the route plus 1, or its name
// for number -1 where names are allowed.
void AppendIdentifier(tString& out, int32_t number, const tString* name) {
  if (number == -1) {
    if (name != nullptr) out.Append(*name);
    return;
  }
  AppendSigned(out, static_cast<int64_t>(number) + 1);
}

const char* ModeLetter(const tGPSFix& fix, const char* notValid) {
  if (fix.Simulated != 0) return "S";
  if (fix.PositionValid == 0) return notValid;
  return fix.Differential != 0 ? "D" : "A";
}

}  // namespace

void FormatLatLonFields(double latitude, double longitude, tString& out) {
  out.Clear();
  const int64_t lat = Round(latitude * kDegreesPerRadian * 600000.0);
  const int64_t lon = Round(longitude * kDegreesPerRadian * 600000.0);
  const int64_t latMagnitude = lat < 0 ? -lat : lat;
  const int64_t lonMagnitude = lon < 0 ? -lon : lon;
  AppendDigits(out, latMagnitude / 600000, 2);
  AppendDigits(out, latMagnitude % 600000 / 10000, 2);
  out.AppendChar('.');
  AppendDigits(out, latMagnitude % 10000, 4);
  Append(out, lat >= 0 ? ",N," : ",S,");
  AppendDigits(out, lonMagnitude / 600000, 3);
  AppendDigits(out, lonMagnitude % 600000 / 10000, 2);
  out.AppendChar('.');
  AppendDigits(out, lonMagnitude % 10000, 4);
  Append(out, lon >= 0 ? ",E" : ",W");
}

void FormatCrossTrackField(double crossTrackError, tString& out) {
  out.Clear();
  AppendFixed(out, std::clamp<int64_t>(Round(crossTrackError * 100.0), -999, 999), 2);
  Append(out, crossTrackError >= 0.0 ? ",L" : ",R");
}

void FormatDistanceField(double distance, tString& out) {
  out.Clear();
  AppendFixed(out, std::min<int64_t>(Round(distance * 100.0), 99999), 2);
}

void FormatBearingField(double angle, tString& out) {
  out.Clear();
  int64_t tenths = Round(angle * kDegreesPerRadian * 10.0);
  if (tenths < 0) {
    tenths += 3600;
  } else if (tenths > 3600) {
    tenths -= 3600;
  }
  AppendFixed(out, tenths, 1);
}

void FormatSpeedField(double speed, tString& out) {
  out.Clear();
  AppendFixed(out, std::min<int64_t>(Round(speed * 10.0), 9999), 1);
}

void FormatSignedSpeedField(double speed, tString& out) {
  out.Clear();
  const int64_t tenths = std::clamp<int64_t>(Round(speed * 10.0), -9999, 9999);
  if (tenths < 0) out.AppendChar('-');
  AppendFixed(out, tenths, 1);
}

// A dilution the unit has not been given (0, the value it keeps for none) is
// an empty field: 0.00 would tell a listener of a perfect geometry.
void FormatDopField(float dilution, tString& out) {
  out.Clear();
  if (!(dilution > 0.0f)) return;
  AppendFixed(out, std::min<int64_t>(Round(static_cast<double>(dilution) * 100.0), 9999), 2);
}

void FormatTimeField(const tDateTime& time, tString& out) {
  out.Clear();
  AppendTime(out, time);
}

void FormatDateField(const tDateTime& time, tString& out) {
  out.Clear();
  AppendDate(out, time);
}

void FormatAltitudeField(double altitude, tString& out) {
  out.Clear();
  AppendSigned(out, std::min<int64_t>(Round(altitude / kFeetPerMetre), 99999));
}

void BuildGPAPB(const tNMEANavigation& navigation, const tString& destinationName, bool arrivalCircle,
                bool perpendicularPassed, int32_t destinationNumber, tString& out) {
  out.Clear();
  if (navigation.Navigating == 0) {
    Append(out, "$GPAPB,,,,,,,,,,,,,,");
    return;
  }
  const tGPSFix& fix = navigation.Fix;
  Append(out, "$GPAPB,");
  Append(out, fix.Simulated != 0 || fix.PositionValid == 0 ? "V" : "A");
  Append(out, fix.Simulated != 0 ? ",V," : ",A,");
  AppendField(out, FormatCrossTrackField, navigation.CrossTrackError);
  Append(out, ",N,");
  Append(out, arrivalCircle ? "A," : "V,");
  Append(out, perpendicularPassed ? "A," : "V,");
  AppendField(out, FormatBearingField, navigation.LegCourseAbeam);
  Append(out, ",T,");
  AppendIdentifier(out, destinationNumber, &destinationName);
  out.AppendChar(',');
  AppendField(out, FormatBearingField, navigation.BearingToDestination);
  Append(out, ",T,");
  double steer = navigation.BearingToDestination;
  // A positive error lies right of the leg and is written "L" (steer left):
  // the heading to steer turns back toward the leg the same way, by an
  // angle that grows with the error up to 45°. A fixed 45° would send a
  // boat that is on the leg off it, either side.
  if (std::fabs(navigation.CrossTrackError) <= navigation.DistanceToDestination) {
    const double intercept =
        std::min(std::atan(std::fabs(navigation.CrossTrackError) / kInterceptLookaheadNm), kQuarterPi);
    steer = navigation.LegCourseAbeam + (navigation.CrossTrackError >= 0.0 ? -intercept : intercept);
  }
  AppendField(out, FormatBearingField, steer);
  Append(out, ",T,");
  Append(out, ModeLetter(fix, "V"));
}

void BuildGPGLL(const tGPSFix& fix, const tDateTime& time, tString& out) {
  out.Clear();
  Append(out, "$GPGLL,");
  tString field;
  FormatLatLonFields(fix.Latitude, fix.Longitude, field);
  out.Append(field);
  out.AppendChar(',');
  AppendTime(out, time);
  Append(out, fix.PositionValid != 0 ? ",A" : ",V");
}

void BuildGPRMB(const tNMEANavigation& navigation, bool arrivalCircle, bool perpendicularPassed,
                int32_t originNumber, int32_t destinationNumber, double destinationLatitude,
                double destinationLongitude, tString& out) {
  out.Clear();
  if (navigation.Navigating == 0) {
    Append(out, "$GPRMB,,,,,,,,,,,,,");
    return;
  }
  Append(out, "$GPRMB,");
  Append(out, navigation.Fix.PositionValid != 0 ? "A," : "V,");
  AppendField(out, FormatCrossTrackField, navigation.CrossTrackError);
  out.AppendChar(',');
  AppendIdentifier(out, originNumber, nullptr);
  out.AppendChar(',');
  AppendIdentifier(out, destinationNumber, nullptr);
  out.AppendChar(',');
  tString field;
  FormatLatLonFields(destinationLatitude, destinationLongitude, field);
  out.Append(field);
  out.AppendChar(',');
  AppendField(out, FormatDistanceField, navigation.DistanceToDestination);
  out.AppendChar(',');
  AppendField(out, FormatBearingField, navigation.BearingToDestination);
  out.AppendChar(',');
  AppendField(out, FormatSignedSpeedField, navigation.VelocityMadeGood);
  Append(out, arrivalCircle || perpendicularPassed ? ",A" : ",V");
}

void BuildGPBWC(const tNMEANavigation& navigation, const tDateTime& time, const tLatLon& destination,
                const tString& destinationName, int32_t destinationNumber, tString& out) {
  out.Clear();
  if (navigation.Navigating == 0) return;
  Append(out, "$GPBWC,");
  AppendTime(out, time);
  out.AppendChar(',');
  tString field;
  FormatLatLonFields(destination.latitude, destination.longitude, field);
  out.Append(field);
  out.AppendChar(',');
  AppendField(out, FormatBearingField, navigation.BearingToDestination);
  Append(out, ",T,,M,");
  AppendField(out, FormatDistanceField, navigation.DistanceToDestination);
  Append(out, ",N,");
  AppendIdentifier(out, destinationNumber, &destinationName);
  out.AppendChar(',');
  Append(out, ModeLetter(navigation.Fix, "N"));
}

void BuildGPRMC(const tGPSFix& fix, const tDateTime& time, double variation, tString& out) {
  out.Clear();
  Append(out, "$GPRMC,");
  AppendTime(out, time);
  Append(out, fix.PositionValid != 0 ? ",A," : ",V,");
  tString field;
  FormatLatLonFields(fix.Latitude, fix.Longitude, field);
  out.Append(field);
  out.AppendChar(',');
  AppendField(out, FormatSpeedField, fix.SpeedOverGround);
  out.AppendChar(',');
  AppendField(out, FormatBearingField, fix.CourseOverGround);
  out.AppendChar(',');
  AppendDate(out, time);
  out.AppendChar(',');
  // An angle of 0..2π (357.2° for 2.8° west) is folded first, so that the
  // magnitude and the letter say the same variation.
  const double folded = FoldAngle(variation);
  AppendField(out, FormatBearingField, std::fabs(folded));
  Append(out, folded >= 0.0 ? ",E" : ",W");
}

void BuildGPGGA(const tGPSFix& fix, const tDateTime& time,
                const tGPSSatellite (&satellites)[kGPSSatelliteCount], int32_t reportedUsed,
                const tGPSDops& dops, int32_t correctionAge, int32_t referenceStation, tString& out) {
  out.Clear();
  Append(out, "$GPGGA,");
  AppendTime(out, time);
  out.AppendChar(',');
  tString field;
  FormatLatLonFields(fix.Latitude, fix.Longitude, field);
  out.Append(field);
  Append(out, fix.PositionValid == 0 ? ",0," : fix.Differential != 0 ? ",2," : ",1,");
  int32_t used = 0;
  for (const tGPSSatellite& satellite : satellites) used += satellite.UsedInSolution != 0 ? 1 : 0;
  // A receiver without GSA flags no satellite: its GGA's count stands.
  if (used == 0) used = std::max<int32_t>(reportedUsed, 0);
  // A fix is made of satellites: one whose source gave no count leaves the
  // field empty rather than say none.
  if (used > 0 || fix.PositionValid == 0) AppendDigits(out, used, 1);
  out.AppendChar(',');
  FormatDopField(dops.HorizontalDilution, field);
  out.Append(field);
  out.AppendChar(',');
  FormatAltitudeField(fix.Altitude, field);
  out.Append(field);
  Append(out, ",M,,,");
  if (fix.Differential != 0) AppendSigned(out, correctionAge);
  out.AppendChar(',');
  if (fix.Differential != 0) AppendSigned(out, referenceStation);
}

void BuildGPGSA(const tGPSFix& fix, const tGPSSatellite (&satellites)[kGPSSatelliteCount],
                const tGPSDops& dops, tString& out) {
  out.Clear();
  Append(out, "$GPGSA,A,");
  Append(out, fix.PositionValid == 0 ? "1" : fix.AltitudeValid != 0 ? "3" : "2");
  for (int32_t i = 0; i < 12; ++i) {
    out.AppendChar(',');
    if (satellites[i].UsedInSolution != 0) AppendSigned(out, satellites[i].SatelliteNumber);
  }
  tString field;
  for (const float dilution : {dops.PositionDilution, dops.HorizontalDilution, dops.VerticalDilution}) {
    out.AppendChar(',');
    FormatDopField(dilution, field);
    out.Append(field);
  }
}

void BuildGPGSV(int32_t satellitesInView, const tGPSSatellite (&satellites)[kGPSSatelliteCount],
                const tGPSSatelliteTrack (&skyView)[kGPSSatelliteCount], tString (&out)[kGSVSentenceCount]) {
  for (tString& text : out) text.Clear();
  // The count comes from outside; the arrays hold 13, and the total must
  // stay one digit.
  const int32_t n = std::clamp(satellitesInView, 0, kGPSSatelliteCount);
  if (n == 0) {
    Append(out[0], "$GPGSV,1,1,0");
    return;
  }
  const int32_t total = (n + 3) / 4;
  tString groups;
  int32_t sentence = 0;
  for (int32_t i = 0; i < n; ++i) {
    const tGPSSatelliteTrack& track = skyView[i];
    groups.AppendChar(',');
    AppendSigned(groups, track.SatelliteNumber);
    groups.AppendChar(',');
    if (track.Elevation > 0.0) AppendSigned(groups, Round(track.Elevation * kDegreesPerRadian));
    groups.AppendChar(',');
    const double azimuth = track.Azimuth < 0.0 ? track.Azimuth + kTwoPiSingle : track.Azimuth;
    AppendSigned(groups, Round(azimuth * kDegreesPerRadian));
    groups.AppendChar(',');
    for (const tGPSSatellite& satellite : satellites) {
      if (satellite.SatelliteNumber != track.SatelliteNumber) continue;
      if (satellite.Tracked != 0) AppendSigned(groups, satellite.SignalToNoiseRatio);
      break;
    }
    if (i % 4 == 3 || i == n - 1) {
      tString& text = out[sentence];
      Append(text, "$GPGSV,");
      text.AppendChar(static_cast<char>('0' + total));
      text.AppendChar(',');
      AppendDigits(text, sentence + 1, 1);
      text.AppendChar(',');
      AppendDigits(text, n, 1);
      text.Append(groups);
      groups.Clear();
      ++sentence;
    }
  }
}

void BuildSDVLW(double distance, tString& out) {
  out.Clear();
  Append(out, "$SDVLW,");
  AppendOneDecimal(out, distance);
  Append(out, ",N,");
  AppendOneDecimal(out, distance);
  Append(out, ",N");
}

void BuildSDVHW(bool valid, double speed, tString& out) {
  out.Clear();
  Append(out, "$SDVHW,,T,,M,");
  if (!valid) {
    Append(out, ",N,,K");
    return;
  }
  AppendOneDecimal(out, speed);
  Append(out, ",N,");
  AppendOneDecimal(out, speed * UnitsPerKnot(kKilometresPerHourUnit));
  Append(out, ",K");
}

void BuildSDMTW(bool valid, double temperature, tString& out) {
  out.Clear();
  Append(out, "$SDMTW,");
  if (valid) AppendOneDecimal(out, temperature);
  Append(out, ",C");
}

void BuildSDDBT(bool valid, double depth, tString& out) {
  out.Clear();
  Append(out, "$SDDBT,");
  if (!valid) {
    Append(out, ",,,,,");
    return;
  }
  AppendOneDecimal(out, depth);
  Append(out, ",f,");
  AppendOneDecimal(out, depth * kMetresPerFoot);
  Append(out, ",M,");
  AppendOneDecimal(out, depth * DepthUnitsPerFoot(kDepthSelectorFathoms));
  Append(out, ",F");
}

void BuildSDDPT(bool valid, double depth, double offset, tString& out) {
  out.Clear();
  Append(out, "$SDDPT,");
  if (!valid) {
    out.AppendChar(',');
    return;
  }
  AppendOneDecimal(out, depth * kMetresPerFoot);
  out.AppendChar(',');
  AppendOneDecimal(out, offset * kMetresPerFoot);
}

void BuildPSRF108(int32_t count, const uint8_t* bytes, tString& out) {
  out.Clear();
  Append(out, "$PSRF108,");
  AppendSigned(out, count);
  for (int32_t i = 0; i < count && bytes != nullptr; ++i) {
    out.AppendChar(',');
    AppendDigits(out, bytes[i], 1);
  }
}
