#pragma once
// The chart core's angle and unit helpers, shared by the symbolisation, the
// queries and the class layer's bearing.
//
// Plain functions; any thread.

namespace Orvane {

// The library's own roundings: the depths of its chart files convert by
// them (truncated to whole units), so they stay; the rest of the unit
// converts by kernel/UnitFactors.h.
inline constexpr double kNavFeetPerMetre = 3.280839895;
inline constexpr double kNavFathomsPerMetre = 0.54701999;
inline constexpr double kNavKilometresPerMile = 1.8522700032;  // per nautical mile
inline constexpr double kNavStatuteMilesPerMile = 1.1511900425;

// a modulo 360, plus 360 when negative (0 ≤ result < 360 for finite a).
double NavNormalizeDegrees(double a);
// a modulo 360 brought into -180..180.
double NavSignedDegrees(double a);

// value × the factor, or value ÷ it when inverse is set.
double NavFeetFactor(double value, int inverse);
double NavFathomFactor(double value, int inverse);
double NavConvertFactorKm(double value, int inverse);
double NavConvertFactorMiles(double value, int inverse);

// 1 when a lies strictly inside the clockwise sector from → to (which may
// cross 0), else 0.
int NavAngleInSector(double a, double from, double to);
// to − from, with 360 added to to when it is below from.
double NavSectorWidth(double from, double to);

}  // namespace Orvane
