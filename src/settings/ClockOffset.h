#pragma once
// The local time offset as the time settings dialog shows and reads it: a
// slider of 105 steps of a quarter of an hour from 13 hours behind to 13
// hours ahead of the clock, the offset stored by the GPS package (settings
// object 22: an int32 in seconds and a flag byte), and the time zone a
// longitude suggests.
//
// Plain functions on the caller's values; any task.

#include <cstdint>

class tPackedOptions;

inline constexpr int16_t kOffsetSliderLowest = 0;
inline constexpr int16_t kOffsetSliderHighest = 104;
inline constexpr int16_t kOffsetSliderMiddle = 52;
inline constexpr int32_t kOffsetStepSeconds = 900;
// The largest offset the slider shows, either way: 13 hours.
inline constexpr int32_t kLargestShownOffset = 46800;

// The slider value of an offset in seconds (cut toward zero); an offset
// outside 13 hours either way lands outside 0..104.
int16_t OffsetSliderValue(int32_t offsetSeconds);
// The offset in seconds a slider value stands for.
int32_t SliderOffsetSeconds(int32_t value);
// Whole hours east (positive) of Greenwich, in seconds: the zone whose
// middle meridian lies nearest, 7.5 degrees either way of 0 being zone 0.
int32_t LongitudeTimeZoneSeconds(double longitudeRadians);
// The offset object 22 holds, when the record is whole and the offset lies
// within 13 hours either way; false otherwise (offset then unchanged).
bool ReadStoredClockOffset(tPackedOptions& record, int32_t& offsetSeconds);
