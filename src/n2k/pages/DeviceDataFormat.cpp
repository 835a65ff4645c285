/*
 * Turns one reading into the texts of its row: value, unit, caption and instance suffix. The
 * numeric data type picks the rule, through the short type lists below; types in no list are
 * written as plain numbers. Callers are expected to drop readings that fail DeviceDataHasValue,
 * but the conversions to integers are clamped all the same. The functions share no state, so they
 * can be called in any order.
 */
#include "n2k/pages/DeviceDataFormat.h"

#include <algorithm>
#include <cmath>

#include "format/DataCatalogue.h"
#include "kernel/DateTime.h"
#include "kernel/Phrase.h"
#include "kernel/StringNumbers.h"

namespace {

constexpr int32_t kEastPhrase = 1566;
constexpr int32_t kWestPhrase = 1567;
constexpr int32_t kNoCaption = 161;
constexpr int32_t kVariationType = 59;
constexpr int32_t kSpeedType = 30;
constexpr int32_t kTemperatureType = 31;
constexpr int32_t kDurationType = 72;
constexpr int32_t kAngleUnitClass = 4;
constexpr int32_t kDegreeUnitClass = 16;
constexpr int32_t kSecondsPerDay = 86400;

constexpr int32_t kHeadingTypes[] = {5, 6, 8, 54, 76, 99, 101, 104, 107, 126, 141, 142, 147};
constexpr int32_t kSignedAngleTypes[] = {77, 78, 102, 143, 144};
constexpr int32_t kTimeTypes[] = {13, 14, 15, 24, 25};
constexpr int32_t kDateTypes[] = {23, 96, 139};
constexpr int32_t kSpeedLikeTypes[] = {30, 79, 140, 145, 146, 148, 149, 150};
constexpr int32_t kWholeTypes[] = {78, 81, 83, 113};

template <size_t N>
bool OneOf(int32_t type, const int32_t (&types)[N]) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// Whole degrees 0..359 of an angle in degrees, rounded half up. A reading
// below zero still lands inside the circle.
int32_t WholeDegrees(double value) {
  // Converting a double outside the int32_t range is undefined, so the value is clamped first, and
  // a NaN or infinity becomes 0. The remainder comes after the rounding, so that 359.6 gives 0 and
  // not 360.
  const double clamped = std::isfinite(value) ? std::clamp(value, -1.0e9, 1.0e9) : 0.0;
  const int32_t n = static_cast<int32_t>(clamped + 0.5) % 360;
  return n < 0 ? n + 360 : n;
}

tDateTime CalendarOf(double seconds) {
  tDateTime time;
  // The clamp keeps the cast within int32_t; the cast then drops the fraction of a second.
  const double clamped = std::isfinite(seconds) ? std::clamp(seconds, -2147483648.0, 2147483647.0) : 0.0;
  time.FromSeconds(static_cast<int32_t>(clamped));
  return time;
}

}  // namespace

int32_t DeviceDataDecimals(int32_t dataType, double value, const tDeviceDataFormat& format) {
  // Only speeds below 10 follow the user's setting: with SpeedDecimals 2, 9.5 gets two decimals
  // and 12.5 gets one.
  if (OneOf(dataType, kSpeedLikeTypes)) return value < 10.0 ? format.SpeedDecimals : 1;
  if (dataType == kTemperatureType) return format.TemperatureDecimals;
  if (dataType == 33) return 1;
  if (OneOf(dataType, kWholeTypes)) return 0;
  const int32_t unitClass = GetDataTypeUnitClass(dataType);
  return unitClass == kAngleUnitClass || unitClass == kDegreeUnitClass ? 0 : 1;
}

tString DeviceDataValueText(const tDataIdent& ident, double value, const tDeviceDataFormat& format,
                            const tString& positionText) {
  const int32_t type = ident.DataType;
  const int32_t decimals = DeviceDataDecimals(type, value, format);
  if (type == 2 || type == 3) return positionText;
  if (OneOf(type, kHeadingTypes)) {
    tString text;
    FormatInteger(text, WholeDegrees(value), 3, MakeUnit('0'));
    return text;
  }
  // The hour is padded with zeros only in style 0; the other styles pass 0 as the fill.
  if (OneOf(type, kTimeTypes)) {
    const tUnit fill = format.TimeStyle == 0 ? MakeUnit('0') : 0;
    return CalendarOf(value).FormatTimeOfDay(format.TimeStyle, fill, true);
  }
  // Dates are held in days and the calendar takes seconds: day 10 becomes 864000.
  if (OneOf(type, kDateTypes))
    return CalendarOf(value * kSecondsPerDay).FormatDate(format.DateOrder, type != 96);
  // The sign is dropped because DeviceDataUnitText tells the side: -3.5 is written 3.5 with the
  // west phrase after the unit.
  if (type == kVariationType) return tString(std::fabs(value), decimals);
  if (type == kDurationType)
    return CalendarOf(value).FormatTimeOfDay(tDateTime::kStyleDurationNoSeconds, MakeUnit('0'), false);
  if (OneOf(type, kSignedAngleTypes)) {
    int32_t n = WholeDegrees(value);
    // Folds the circle to -179..180: 270 becomes -90, while 180 stays as it is.
    if (n > 180) n -= 360;
    return tString(double(n), decimals);
  }
  return tString(value, decimals);
}

tString DeviceDataUnitText(const tDataIdent& ident, double value, const tString& formattedUnit,
                           const tDeviceDataFormat& format) {
  tString unit = formattedUnit;
  // A variation of exactly zero lies on neither side, so its unit stays bare.
  if (ident.DataType == kVariationType && value != 0.0)
    unit.Append(tString(GetPhrase(value < 0.0 ? kWestPhrase : kEastPhrase, format.Language)));
  return unit;
}

tString DeviceDataCaption(const tDataIdent& ident, const tDeviceDataFormat& format) {
  const int32_t type = ident.DataType;
  // The type indexes DataTypeCatalogue below, so this range test must come first.
  if (type > kNoCaption || type < 0) return tString("---");
  if (type == kSpeedType) return tString(PhraseOfChoice10(ident.Modifier));
  if (type == kTemperatureType) return tString(PhraseOfChoice180(ident.Modifier));
  return tString(GetPhrase(DataTypeCatalogue[type].LongName, format.Language));
}

tString DeviceDataInstanceSuffix(uint8_t instance) {
  if (instance == 0) return tString();
  tString suffix(" [");
  suffix.Append(tString(int32_t(instance), false));
  suffix.AppendChar(']');
  return suffix;
}

tString DeviceDataRawNumber(double value) {
  const bool whole = std::isfinite(value) && value == std::floor(value);
  return tString(value, whole ? 0 : 1);
}

// The limit itself is refused, with either sign: 4294967292 is a value, 4294967293 and -4294967293
// are not.
bool DeviceDataHasValue(double value) { return std::isfinite(value) && std::fabs(value) < 4294967293.0; }
