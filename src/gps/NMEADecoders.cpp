#include "gps/NMEADecoders.h"

#include <cmath>

#include "gps/NMEAInput.h"
#include "gps/Positions.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "kernel/String.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

constexpr float kRadiansPerDegreeSingle = static_cast<float>(kRadiansPerDegree);

struct tDistressText {
  int32_t code;
  const char* text;
};

constexpr tDistressText kNatureOfDistress[] = {
    {0, "Fire, explosion"},
    {1, "Flooding"},
    {2, "Collision"},
    {3, "Grounding"},
    {4, "Listing, in danger of capsizing"},
    {5, "Sinking"},
    {6, "Disabled and adrift"},
    {8, "Abandoning Ship"},
    {9, "Piracy/Armed robbery attack"},
    {10, "Man Over Board"},
    {12, "EPIRB emission"},
};
constexpr const char* kUndesignatedDistress = "Undesignated distress";

// BUDDY in the expansion's two-digit character code.
constexpr const char* kBuddyStation = "1231141435";

enum eExpansionCode : int32_t {
  kExpansionPosition = 0,
  kExpansionSpeed = 2,
  kExpansionCourse = 3,
  kExpansionStation = 4,
  kExpansionPeople = 6,
};

constexpr int32_t kLargestLatitude = 90;
constexpr int32_t kLargestLongitude = 180;

bool IsDigitCode(uint16_t c) { return c >= '0' && c <= '9'; }

// Whole degrees and minutes of one angle: within the largest degrees, the
// largest itself taking no minutes, and fewer than 60 minutes (a sender that
// writes 60 has lost count, and its degrees may be as wrong).
bool AngleInRange(int32_t degrees, double minutes, int32_t largest) {
  return degrees <= largest && minutes < 60.0 && (degrees < largest || minutes == 0.0);
}

// A latitude (ddmm.mmm) or longitude (dddmm.mmm) field into degrees: the
// degree digits, two minute digits, then a decimal point and its digits,
// which a sender may leave out. Anything else (a sign, an exponent, "nan",
// a blank, minutes out of range) is no position; the number readers would
// take its leading digits and place the boat somewhere else.
bool ReadAngleField(const tString& field, int32_t degreeDigits, int32_t largest, double& degrees) {
  const int32_t n = field.Length();
  const int32_t wholeDigits = degreeDigits + 2;
  if (n < wholeDigits) return false;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t c = field.CodeAt(i);
    if (!IsDigitCode(c) && !(i == wholeDigits && c == '.')) return false;
  }
  const int32_t whole = field.SubString(0, degreeDigits - 1).ParseInteger();
  const double minutes = field.SubString(degreeDigits, n - 1).ToDouble();
  if (!AngleInRange(whole, minutes, largest)) return false;
  degrees = whole + minutes / 60.0;
  return true;
}

// The digits of text from first to last as a number; false when any of
// them is not a digit.
bool ReadDigits(const tString& text, int32_t first, int32_t last, int32_t& value) {
  for (int32_t i = first; i <= last; ++i) {
    if (i >= text.Length() || !IsDigitCode(text.CodeAt(i))) return false;
  }
  value = text.SubString(first, last).ParseInteger();
  return true;
}

constexpr int32_t kLongestDecimal = 24;

// A plain decimal number from position first of text on: an optional minus
// sign where signed, then digits with at most one point among or around
// them. The number readers would take "1e308", "nan" or "-" as numbers;
// these are refused, as a position field that is no position is.
bool ReadDecimal(const tString& text, int32_t first, bool isSigned, double& value) {
  const int32_t n = text.Length();
  // The number reader takes no more than 25 characters; a longer field
  // would be read as its beginning.
  if (n - first > kLongestDecimal) return false;
  int32_t i = first;
  if (isSigned && i < n && text.CodeAt(i) == '-') ++i;
  int32_t digits = 0;
  while (i < n && IsDigitCode(text.CodeAt(i))) ++i, ++digits;
  if (i < n && text.CodeAt(i) == '.') ++i;
  while (i < n && IsDigitCode(text.CodeAt(i))) ++i, ++digits;
  if (digits == 0 || i != n) return false;
  value = text.SubString(first, n - 1).ToDouble();
  return std::isfinite(value);
}

// A field of digits only, from 0 to largest.
bool ReadWholeField(const tString& field, int32_t largest, int32_t& value) {
  // More digits than a 32-bit number holds are out of range whatever they say.
  if (field.IsEmpty() || field.Length() > 9 || !ReadDigits(field, 0, field.Length() - 1, value)) return false;
  return value <= largest;
}

constexpr int32_t kLargestSatelliteNumber = 999;
constexpr double kLargestElevation = 90.0;
constexpr double kDegreesPerTurn = 360.0;
constexpr int32_t kLargestSignalToNoise = 99;

// A course or heading into [0°, 360°): a talker's 360 or -10, or a heading
// pushed past north by its deviation, is a direction one turn away; a value
// further out is no direction, and the field is refused (false) before it
// reaches the whole-degree arithmetic of the course filter and the heading.
bool FoldDegrees(double& degrees) {
  if (degrees >= 0.0 && degrees < 360.0) return true;
  if (!(degrees > -360.0 && degrees < 720.0)) return false;
  degrees = std::fmod(degrees + 360.0, 360.0);
  return true;
}

}  // namespace

// An hour of 25 or a 61st minute would be carried into the next day by the
// clock's arithmetic and set the unit's clock there; second 60 is a leap
// second, or 59.5 and more rounded.
bool DecodeNMEATime(const tString& field, tDateTime& time) {
  int32_t hour = 0, minute = 0, wholeSeconds = 0;
  double seconds = 0.0;
  // Two digits of each, the seconds' decimals optional.
  if (!ReadDigits(field, 0, 1, hour) || !ReadDigits(field, 2, 3, minute) ||
      !ReadDigits(field, 4, 5, wholeSeconds) || !ReadDecimal(field, 4, false, seconds))
    return false;
  const int32_t second = RoundToInt(seconds);
  if (hour > 23 || minute > 59 || second > 60) return false;
  time.Hour = static_cast<int16_t>(hour);
  time.Minute = static_cast<int16_t>(minute);
  time.Second = static_cast<int16_t>(second);
  return true;
}

// A day the month does not have (31 February) would be carried into the
// next month; a year past 2067 is beyond the clock's count and would wrap it
// back to 2000.
bool DecodeNMEADate(const tString& field, tDateTime& date) {
  int32_t day = 0, month = 0, year = 0;
  if (field.Length() != 6 || !ReadDigits(field, 0, 1, day) || !ReadDigits(field, 2, 3, month) ||
      !ReadDigits(field, 4, 5, year))
    return false;
  year += 2000;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year)) return false;
  tDateTime midnight;
  midnight.Day = static_cast<int16_t>(day);
  midnight.Month = static_cast<int16_t>(month);
  midnight.Year = static_cast<int16_t>(year);
  if (midnight.ToSeconds() < 0) return false;
  date.Day = midnight.Day;
  date.Month = midnight.Month;
  date.Year = midnight.Year;
  return true;
}

bool DecodeNMEALatLon(tString& working, tLatLon& position) {
  const tString latitude = NextNMEAField(working);
  const tString north = NextNMEAField(working);
  const tString longitude = NextNMEAField(working);
  const tString east = NextNMEAField(working);
  double latitudeDegrees = 0.0, longitudeDegrees = 0.0;
  if (!ReadAngleField(latitude, 2, kLargestLatitude, latitudeDegrees) ||
      !ReadAngleField(longitude, 3, kLargestLongitude, longitudeDegrees))
    return true;
  double lat = latitudeDegrees * kRadiansPerDegree;
  double lon = longitudeDegrees * kRadiansPerDegree;
  if (north.Equals(tString("S"))) {
    lat = -lat;
  } else if (!north.Equals(tString("N"))) {
    return true;
  }
  if (east.Equals(tString("W"))) {
    lon = -lon;
  } else if (!east.Equals(tString("E"))) {
    return true;
  }
  if (lat == 0.0 && lon == 0.0) return true;
  position.latitude = lat;
  position.longitude = lon;
  return false;
}

bool DecodeNMEANumber(tString& working, double& value, double lowest, double highest) {
  const tString field = NextNMEAField(working);
  double number = 0.0;
  if (!ReadDecimal(field, 0, true, number) || number < lowest || number > highest) return false;
  value = number;
  return true;
}

bool DecodeNMEASatelliteNumber(const tString& field, int16_t& number) {
  int32_t value = 0;
  if (!ReadWholeField(field, kLargestSatelliteNumber, value) || value < 1) return false;
  number = static_cast<int16_t>(value);
  return true;
}

bool DecodeNMEASatellite(const tString& number, const tString& elevation, const tString& azimuth,
                         const tString& signalToNoise, tNMEASatelliteFields& satellite) {
  tNMEASatelliteFields read;
  if (!DecodeNMEASatelliteNumber(number, read.Number)) return false;
  if (!elevation.IsEmpty() &&
      (!ReadDecimal(elevation, 0, false, read.Elevation) || read.Elevation > kLargestElevation))
    return false;
  if (!azimuth.IsEmpty() &&
      (!ReadDecimal(azimuth, 0, false, read.Azimuth) || read.Azimuth >= kDegreesPerTurn))
    return false;
  int32_t ratio = 0;
  if (!signalToNoise.IsEmpty() && !ReadWholeField(signalToNoise, kLargestSignalToNoise, ratio)) return false;
  read.SignalToNoise = static_cast<int16_t>(ratio);
  satellite = read;
  return true;
}

void DecodeNMEADegrees(tString& working, double& value) {
  double degrees = 0.0;
  if (ReadDecimal(NextNMEAField(working), 0, true, degrees) && FoldDegrees(degrees))
    value = degrees * kRadiansPerDegree;
}

void DecodeHDG(const tString& sentence, float& heading, bool& valid) {
  tString working(sentence);
  const tString field = NextNMEAField(working);
  const tString deviation = NextNMEAField(working);
  const tString direction = NextNMEAField(working);
  double degrees = field.ToDouble();
  if (!deviation.IsEmpty() && !direction.IsEmpty()) {
    const uint16_t letter = direction.CodeAt(0);
    if (letter == 'E' || letter == 'e') degrees += deviation.ToDouble();
    if (letter == 'W' || letter == 'w') degrees -= deviation.ToDouble();
  }
  const bool folded = FoldDegrees(degrees);
  heading = folded ? static_cast<float>(degrees) * kRadiansPerDegreeSingle : 0.0f;
  valid = !field.IsEmpty() && folded;
}

void DecodeHDM(const tString& sentence, float& heading, bool& valid) {
  tString working(sentence);
  const tString field = NextNMEAField(working);
  double degrees = field.ToDouble();
  const bool folded = FoldDegrees(degrees);
  heading = folded ? static_cast<float>(degrees) * kRadiansPerDegreeSingle : 0.0f;
  valid = !field.IsEmpty() && folded;
}

eDSCResult DecodeDSC(tWaypointRecord& record, const tString& sentence, const tDateTime& now) {
  tString working(sentence);
  NextNMEAField(working);  // format specifier
  const tString address = NextNMEAField(working);
  const tString category = NextNMEAField(working);
  const tString nature = NextNMEAField(working);
  NextNMEAField(working);  // type of communication or second telecommand
  const tString position = NextNMEAField(working);
  const tString time = NextNMEAField(working);
  NextNMEAField(working);  // MMSI of the ship in distress
  NextNMEAField(working);  // nature of distress
  NextNMEAField(working);  // acknowledgement
  const tString expansion = NextNMEAField(working);
  if (address.IsEmpty()) return kDSCInvalid;

  record.Depth = kNoDepth;
  record.Elevation = 0;
  record.Name = address;
  record.Symbol = category.Equals(tString("12")) ? kDSCDistressSymbol : kDSCCallSymbol;
  record.Kind = 0;

  // Ten digits: the quadrant (0 to 3), then degrees and minutes of each.
  // Any other field (empty, nine digits, twelve) is no position, and a call
  // without one would be stored at 0° 0°.
  int32_t quadrant = 0, latitudeDegrees = 0, latitudeMinutes = 0, longitudeDegrees = 0, longitudeMinutes = 0;
  if (position.Length() != 10 || !ReadDigits(position, 0, 0, quadrant) ||
      !ReadDigits(position, 1, 2, latitudeDegrees) || !ReadDigits(position, 3, 4, latitudeMinutes) ||
      !ReadDigits(position, 5, 7, longitudeDegrees) || !ReadDigits(position, 8, 9, longitudeMinutes))
    return kDSCInvalid;
  if (quadrant > 3 || !AngleInRange(latitudeDegrees, latitudeMinutes, kLargestLatitude) ||
      !AngleInRange(longitudeDegrees, longitudeMinutes, kLargestLongitude))
    return kDSCInvalid;
  tLatLon place;
  place.latitude = (latitudeDegrees + latitudeMinutes / 60.0) * kRadiansPerDegree;
  place.longitude = (longitudeDegrees + longitudeMinutes / 60.0) * kRadiansPerDegree;
  if ((quadrant & 2) != 0) place.latitude = -place.latitude;
  if ((quadrant & 1) != 0) place.longitude = -place.longitude;
  record.Position = LatLonToMercator(place);

  if (time.Length() == 4) {
    tDateTime created = now;
    created.Hour = static_cast<int16_t>(time.SubString(0, 1).ParseInteger());
    created.Minute = static_cast<int16_t>(time.SubString(2, 3).ParseInteger());
    created.Second = 0;
    record.CreationTime = created.ToSeconds();
  }

  if (nature.Length() == 2) {
    const int32_t code = nature.ParseInteger();
    const char* text = kUndesignatedDistress;
    for (const tDistressText& entry : kNatureOfDistress) {
      if (entry.code == code) text = entry.text;
    }
    record.Comment = tString(text);
  }

  return expansion.Equals(tString("E")) ? kDSCExpansionFollows : kDSCComplete;
}

namespace {

// Code 0: the position's minutes gain four further decimals each, away from
// the equator and the prime meridian. Data that is not eight digits, or that
// would carry the position past a pole or the date line, refines nothing.
void RefinePosition(tWaypointRecord& record, const tString& data) {
  int32_t latitudeDigits = 0, longitudeDigits = 0;
  if (!ReadDigits(data, 0, 3, latitudeDigits) || !ReadDigits(data, 4, 7, longitudeDigits)) return;
  tLatLon position = MercatorToLatLon(record.Position);
  const double latitude = latitudeDigits / 10000.0 / 60.0 * kRadiansPerDegree;
  const double longitude = longitudeDigits / 10000.0 / 60.0 * kRadiansPerDegree;
  position.latitude += position.latitude > 0.0 ? latitude : -latitude;
  position.longitude += position.longitude > 0.0 ? longitude : -longitude;
  if (std::fabs(position.latitude) > kHalfPi || std::fabs(position.longitude) > kPi) return;
  record.Position = LatLonToMercator(position);
}

void AppendLine(tWaypointRecord& record, const char* label, const tString& data, const char* unit) {
  record.Comment.AppendChar('\n');
  record.Comment.Append(tString(label));
  record.Comment.Append(data);
  record.Comment.Append(tString(unit));
}

}  // namespace

eDSEResult DecodeDSE(tWaypointRecord& pending, const tString& sentence) {
  tString working(sentence);
  const int32_t total = NextNMEAField(working).ParseInteger();
  const int32_t number = NextNMEAField(working).ParseInteger();
  NextNMEAField(working);  // query or reply
  if (!NextNMEAField(working).Equals(pending.Name)) return kDSENotThisCall;

  for (int32_t pair = 0; pair < 10; ++pair) {
    const tString codeField = NextNMEAField(working);
    if (codeField.IsEmpty()) break;
    const int32_t code = codeField.ParseInteger();
    tString data = NextNMEAField(working);
    // Speed and course data end in a character that is not shown; an empty
    // field has none to lose.
    if ((code == kExpansionSpeed || code == kExpansionCourse) && !data.IsEmpty())
      data.Delete(data.Length() - 1, data.Length() - 1);
    switch (code) {
      case kExpansionPosition: RefinePosition(pending, data); break;
      case kExpansionSpeed: AppendLine(pending, "Vessel Speed:  ", data, " Knots"); break;
      case kExpansionCourse: AppendLine(pending, "Vessel Course(true):  ", data, " Degs"); break;
      case kExpansionStation:
        if (data.Equals(tString(kBuddyStation))) {
          AppendLine(pending, "Buddy", tString(), "");
          pending.Symbol = kDSCBuddySymbol;
        }
        break;
      case kExpansionPeople: AppendLine(pending, "Number of People on vessel:  ", data, ""); break;
      default: break;
    }
  }
  return number < total ? kDSEMoreFollow : kDSEComplete;
}

bool DecodeWPL(tWaypointRecord& record, const tString& sentence, const tDateTime& now) {
  tString working(sentence);
  tLatLon position;
  if (DecodeNMEALatLon(working, position)) return true;
  // Cut as the store keeps it, so that the same name sent again replaces
  // its waypoint before and after a restart alike.
  record.Name = LimitWaypointName(NextNMEAField(working));
  record.Position = LatLonToMercator(position);
  record.Depth = kNoDepth;
  record.Elevation = 0;
  record.Symbol = kWPLSymbol;
  record.Kind = 0;
  record.CreationTime = now.ToSeconds();
  return false;
}
