#pragma once
// The factors and names of the display units that the unit options
// (kernel/UnitOptions.h) choose, for every floor that converts a value
// itself: the data values (format/Units.h), the chart and GPS pages, the
// plotter, the renderer, the sonar and its pages. Values are kept in
// nautical miles, knots and feet; the screen shows them in these units.
//
// Plain constants and functions of their arguments.

#include <cstdint>

// Distance units 0..5: statute miles, nautical miles, kilometres, feet,
// yards, metres. 0..2 are those of the distance selector (S0), 3..5 the
// short units of 0..2 (S1). As units per knot, 0..2 are also those of the
// speed selector (S2): miles per hour, knots, kilometres per hour.
inline constexpr int32_t kDistanceUnitCount = 6;
inline constexpr double kUnitsPerNauticalMile[kDistanceUnitCount] = {
    1.15077944802, 1.0, 1.852, 6076.1154855456, 2025.3718285152, 1852.0};

// Units per nautical mile of distance unit 0..5; another unit counts as
// nautical miles.
constexpr double UnitsPerNauticalMile(int32_t unit) {
  return unit >= 0 && unit < kDistanceUnitCount ? kUnitsPerNauticalMile[unit] : 1.0;
}
// Units per knot of speed unit 0..2; another unit counts as knots.
constexpr double UnitsPerKnot(int32_t unit) {
  return unit >= 0 && unit < 3 ? kUnitsPerNauticalMile[unit] : 1.0;
}

// Distance unit 0..2 as itself; another counts as nautical miles (1).
constexpr int32_t DistanceSelectorIndex(int32_t unit) { return unit >= 0 && unit < 3 ? unit : 1; }
// The short unit of distance unit 0..2 (feet, yards, metres): units per
// nautical mile.
constexpr double SmallUnitsPerNauticalMile(int32_t unit) {
  return kUnitsPerNauticalMile[3 + DistanceSelectorIndex(unit)];
}
// Phrase ids of the long names of distance unit 0..2 and of its short
// unit.
constexpr int32_t DistanceUnitPhrase(int32_t unit) {
  constexpr int32_t phrases[3] = {146, 1323, 147};
  return phrases[DistanceSelectorIndex(unit)];
}
constexpr int32_t SmallUnitPhrase(int32_t unit) {
  constexpr int32_t phrases[3] = {1324, 174, 148};
  return phrases[DistanceSelectorIndex(unit)];
}
// Phrase id of the long name of speed unit 0..2; another counts as knots.
constexpr int32_t SpeedUnitPhrase(int32_t unit) {
  constexpr int32_t phrases[3] = {151, 152, 1325};
  return phrases[DistanceSelectorIndex(unit)];
}

// Depth units 0..2 of the depth selector (S6) per foot: feet, fathoms,
// metres.
inline constexpr int32_t kDepthUnitCount = 3;
inline constexpr double kDepthUnitsPerFoot[kDepthUnitCount] = {1.0, 1.0 / 6.0, 0.3048};
// Another unit counts as feet.
constexpr double DepthUnitsPerFoot(int32_t unit) {
  return unit >= 0 && unit < kDepthUnitCount ? kDepthUnitsPerFoot[unit] : 1.0;
}
// The pages that draw depths in single precision round the same factors.
static_assert(float(kDepthUnitsPerFoot[1]) == 1.0f / 6.0f && float(kDepthUnitsPerFoot[2]) == 0.3048f);
