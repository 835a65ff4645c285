#pragma once
// The factors and names of the display units that the unit options
// (kernel/UnitOptions.h) choose, for every floor that converts a value
// itself: the data values (format/Units.h), the chart and GPS pages, the
// plotter, the renderer, the sonar and its pages. Values are kept in
// nautical miles, knots and feet; the screen shows them in these units.
//
// Plain constants and functions of their arguments.

#include <cstdint>

// The lengths and speeds behind every conversion below: the international
// foot and nautical mile, the fathom of six feet, the knot of one nautical
// mile an hour, the statute mile. The reciprocals are the nearest doubles to
// the exact values (not 1.0 / x, which can be one bit off), so that a value
// converted in two places gives the same bits.
inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kFeetPerMetre = 3.2808398950131235;
inline constexpr double kMetresPerNauticalMile = 1852.0;
inline constexpr double kNauticalMilesPerMetre = 0.0005399568034557236;
inline constexpr double kMetresPerFathom = 1.8288;
inline constexpr double kFathomsPerMetre = 0.5468066491688539;
inline constexpr double kFeetPerFathom = 6.0;
inline constexpr double kFathomsPerFoot = 1.0 / kFeetPerFathom;
inline constexpr double kMetresPerStatuteMile = 1609.344;
inline constexpr double kMetresPerKilometre = 1000.0;
inline constexpr double kFeetPerYard = 3.0;
inline constexpr double kMetresPerSecondPerKnot = kMetresPerNauticalMile / 3600.0;
inline constexpr double kKnotsPerMetrePerSecond = 3600.0 / kMetresPerNauticalMile;
inline constexpr double kNauticalMilesPerFoot = kMetresPerFoot / kMetresPerNauticalMile;
static_assert(kNauticalMilesPerFoot == kMetresPerFoot * kNauticalMilesPerMetre);
static_assert(kFathomsPerMetre == 1.0 / kMetresPerFathom &&
              kNauticalMilesPerMetre == 1.0 / kMetresPerNauticalMile);

constexpr double MetresToFeet(double metres) { return metres * kFeetPerMetre; }
constexpr double FeetToMetres(double feet) { return feet * kMetresPerFoot; }
constexpr double MetresToFathoms(double metres) { return metres * kFathomsPerMetre; }
constexpr double MetresToNauticalMiles(double metres) { return metres / kMetresPerNauticalMile; }
constexpr double NauticalMilesToMetres(double miles) { return miles * kMetresPerNauticalMile; }
constexpr double KnotsToMetresPerSecond(double knots) { return knots * kMetresPerSecondPerKnot; }
constexpr double MetresPerSecondToKnots(double speed) { return speed * kKnotsPerMetrePerSecond; }

// Distance units 0..5: statute miles, nautical miles, kilometres, feet,
// yards, metres. 0..2 are those of the distance selector (S0), 3..5 the
// short units of 0..2 (S1). As units per knot, 0..2 are also those of the
// speed selector (S2): miles per hour, knots, kilometres per hour.
inline constexpr int32_t kDistanceUnitCount = 6;

// Metres in distance unit 0..5, each unit by its own definition (feet by
// MetresToFeet, nautical miles by MetresToNauticalMiles: the same bits);
// another unit counts as nautical miles.
constexpr double MetresToDisplayDistance(double metres, int32_t unit) {
  switch (unit) {
    case 0: return metres / kMetresPerStatuteMile;
    case 2: return metres / kMetresPerKilometre;
    case 3: return MetresToFeet(metres);
    case 4: return MetresToFeet(metres) / kFeetPerYard;
    case 5: return metres;
    default: return MetresToNauticalMiles(metres);
  }
}
// A length in distance unit 0..5 in metres, the inverse of the above by the
// same definition, so that a length goes to metres and back with no more
// than its last bit changed (a chart range in kilometres went there by
// 1.852 km a mile and came back by 1852 m, a hair off).
constexpr double DisplayDistanceToMetres(double value, int32_t unit) {
  switch (unit) {
    case 0: return value * kMetresPerStatuteMile;
    case 2: return value * kMetresPerKilometre;
    case 3: return FeetToMetres(value);
    case 4: return FeetToMetres(value * kFeetPerYard);
    case 5: return value;
    default: return NauticalMilesToMetres(value);
  }
}

// Units per nautical mile of each distance unit: a nautical mile converted
// as any other length is.
inline constexpr double kUnitsPerNauticalMile[kDistanceUnitCount] = {
    MetresToDisplayDistance(kMetresPerNauticalMile, 0), MetresToDisplayDistance(kMetresPerNauticalMile, 1),
    MetresToDisplayDistance(kMetresPerNauticalMile, 2), MetresToDisplayDistance(kMetresPerNauticalMile, 3),
    MetresToDisplayDistance(kMetresPerNauticalMile, 4), MetresToDisplayDistance(kMetresPerNauticalMile, 5)};
// The feet of a nautical mile are the nearest double to 1852 / 0.3048.
static_assert(kUnitsPerNauticalMile[3] == kMetresPerNauticalMile / kMetresPerFoot &&
              kUnitsPerNauticalMile[1] == 1.0 && kUnitsPerNauticalMile[5] == kMetresPerNauticalMile);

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
// Metres in the short unit of distance unit 0..2.
constexpr double MetresToSmallDisplayDistance(double metres, int32_t unit) {
  return MetresToDisplayDistance(metres, 3 + DistanceSelectorIndex(unit));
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
inline constexpr double kDepthUnitsPerFoot[kDepthUnitCount] = {1.0, kFathomsPerFoot, kMetresPerFoot};
// Another unit counts as feet.
constexpr double DepthUnitsPerFoot(int32_t unit) {
  return unit >= 0 && unit < kDepthUnitCount ? kDepthUnitsPerFoot[unit] : 1.0;
}
// The pages that draw depths in single precision round the same factors.
static_assert(float(kDepthUnitsPerFoot[1]) == 1.0f / 6.0f && float(kDepthUnitsPerFoot[2]) == 0.3048f);
