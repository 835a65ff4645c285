#include "settings/ClockOffset.h"

#include <cmath>

#include "kernel/Maths.h"
#include "kernel/Serialize.h"

namespace {

constexpr double kZoneHalfZoneDegrees = 7.5;
constexpr double kZoneDegrees = 15.0;
constexpr int32_t kZoneSecondsPerHour = 3600;

}  // namespace

int16_t OffsetSliderValue(int32_t offsetSeconds) {
  return int16_t((int64_t(offsetSeconds) + kLargestShownOffset) / kOffsetStepSeconds);
}

int32_t SliderOffsetSeconds(int32_t value) { return (value - kOffsetSliderMiddle) * kOffsetStepSeconds; }

int32_t LongitudeTimeZoneSeconds(double longitudeRadians) {
  // In whole micro-degrees: a longitude given as 7.5 degrees is 7.5 again,
  // not a hair more or less after the trip through radians.
  const double degrees = std::round(longitudeRadians / kRadiansPerDegree * 1e6) / 1e6;
  // A longitude off the globe (or not a number) suggests no zone.
  if (!(degrees >= -180.0 && degrees <= 180.0)) return 0;
  int32_t hours = 0;
  if (degrees > kZoneHalfZoneDegrees)
    hours = int32_t((degrees + kZoneHalfZoneDegrees) / kZoneDegrees);
  else if (degrees < -kZoneHalfZoneDegrees)
    hours = int32_t((degrees - kZoneHalfZoneDegrees) / kZoneDegrees);
  return hours * kZoneSecondsPerHour;
}

bool ReadStoredClockOffset(tPackedOptions& record, int32_t& offsetSeconds) {
  int32_t offset = 0;
  bool learned = false;
  record.ReadInt32(offset).ReadBool(learned);
  if (record.ReadPastEnd) return false;
  if (offset < -kLargestShownOffset || offset > kLargestShownOffset) return false;
  offsetSeconds = offset;
  return true;
}
