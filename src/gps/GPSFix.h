#pragma once
// The fix record that the GPS package publishes and that navigation, the
// event generator and the pages copy, and the satellite records that travel
// in its satellite broadcast.
//
// Plain values: whoever holds a copy owns it; the GPS state's own copies are
// guarded by its lock (gps/GPSState.h).

#include <cstdint>

inline constexpr int32_t kGPSSatelliteCount = 13;

struct tGPSFix {
  uint8_t Valid = 0;
  uint8_t PositionValid = 0;
  uint8_t AltitudeValid = 0;
  uint8_t HeadingValid = 0;
  uint8_t Differential = 0;
  uint8_t Simulated = 0;
  uint8_t SimulatorMarker = 0;
  double Latitude = 0.0;                // radians, north positive
  double Longitude = 0.0;               // radians, east positive
  double Altitude = 0.0;                // feet above mean sea level
  double SpeedOverGround = 0.0;         // knots
  double VerticalSpeed = 0.0;           // feet per minute
  double CourseOverGround = 0.0;        // radians true, [0, 2π)
  double EstimatedPositionError = 0.0;  // feet
  double RateOfTurn = 0.0;              // degrees per second
  double Heading = 0.0;                 // degrees true
  int32_t DifferentialMode = 0;
  // The GPS state's count of the fixes it sent (0: none, or not from it).
  // The satellite broadcast of the same report carries the same number, so
  // that whoever takes both can join them whichever arrives first.
  uint32_t ReportNumber = 0;
};

struct tGPSSatellite {
  uint8_t Tracked = 0;
  uint8_t UsedInSolution = 0;
  uint8_t DifferentialCorrectionsApplied = 0;
  int16_t SatelliteNumber = 0;
  int16_t SignalToNoiseRatio = 0;  // whole dB
};

struct tGPSSatelliteTrack {
  int16_t SatelliteNumber = 0;
  double Azimuth = 0.0;    // radians
  double Elevation = 0.0;  // radians
};

struct tGPSDops {
  int32_t Reserved = 0;
  float PositionDilution = 0.0f;
  float HorizontalDilution = 0.0f;
  float VerticalDilution = 0.0f;
  float TimeDilution = 0.0f;
};
