#pragma once
// The fix record the GPS package publishes and that navigation, the event
// generator, the NMEA 0183 input and output and the pages copy, with the
// satellite entries and dilutions of precision that travel beside it.
//
// Plain values; each copy belongs to its holder (the GPS state's copies are
// guarded by the GPS lock).

#include <cstdint>

struct tGPSFix {
  uint8_t Valid = 0;          // a fix was published since the last loss of data
  uint8_t PositionValid = 0;  // latitude and longitude are usable
  uint8_t AltitudeValid = 0;  // three-dimensional fix with altitude
  uint8_t HeadingValid = 0;   // Heading holds a heading from the selected GPS source
  uint8_t Differential = 0;   // differential (DGPS/SBAS) fix
  uint8_t Simulated = 0;      // from the built-in simulator
  uint8_t SimulatorMarker = 0;
  double Latitude = 0.0;                // radians, north positive
  double Longitude = 0.0;               // radians, east positive
  double Altitude = 0.0;                // feet above mean sea level
  double SpeedOverGround = 0.0;         // knots
  double VerticalSpeed = 0.0;           // feet per minute
  double CourseOverGround = 0.0;        // radians true, 0 up to 2π
  double EstimatedPositionError = 0.0;  // feet
  double RateOfTurn = 0.0;              // degrees per second
  double Heading = 0.0;                 // degrees true
  int32_t DifferentialMode = 0;         // 0 none, 1 or 2 the differential source
};

// One of the 13 satellites of a fix (satellite list and signal bars).
struct tGPSSatellite {
  uint8_t Tracked = 0;
  uint8_t Used = 0;          // used in the solution
  uint8_t Differential = 0;  // differential corrections applied
  int16_t SatelliteNumber = 0;
  int16_t SignalToNoiseRatio = 0;  // whole dB
};

// One of the 13 entries of the sky view.
struct tGPSSatelliteTrack {
  int16_t SatelliteNumber = 0;
  double Azimuth = 0.0;    // radians
  double Elevation = 0.0;  // radians
};

struct tGPSDops {
  int32_t Reserved = 0;  // always 0
  float PositionDilution = 0.0f;
  float HorizontalDilution = 0.0f;
  float VerticalDilution = 0.0f;
  float TimeDilution = 0.0f;
};

inline constexpr int32_t kGPSSatelliteCount = 13;
