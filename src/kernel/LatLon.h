#pragma once
// A geographic position in radians, as geodesy, navigation and the position
// texts hold it. The kernel's streams read and write it (Serialize.h), so it
// sits on this floor; the conversions live in gps/Positions.h.
//
// A plain value; any thread.

struct tLatLon {
  double latitude = 0.0;   // radians, north positive, meant to lie in -π/2..π/2
  double longitude = 0.0;  // radians, east positive, meant to lie in -π..π

  // Both doubles compared exactly.
  bool Equals(const tLatLon& other) const {
    return latitude == other.latitude && longitude == other.longitude;
  }
  bool NotEquals(const tLatLon& other) const { return !Equals(other); }
};
