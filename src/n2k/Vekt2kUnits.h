#pragma once
// The conversion factors the node's shared settings and simulator use
// between the bus's units and the unit's own.

inline constexpr double kFeetPerMetre = 3.2808398950131235;
inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kKnotsPerMetrePerSecond = 1.9438444924406046;
inline constexpr double kNauticalMilesPerMetre = 0.0005399568034557236;
inline constexpr double kMetresPerNauticalMile = 1852.0;
inline constexpr double kDegreesPerRadian = 57.29577951308232;
