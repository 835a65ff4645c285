#pragma once
// Where the demo lake's harbour lies and the lake's east shore around it,
// shared by the two demo chart writers (the DA5 library and the chart set
// of the second format) so that both draw one coastline there. Header only:
// the second format's writer links nothing of the DA5 writer.

#include <cmath>

namespace demolake {

// The harbour point, where the simulated boat starts (36.1495 N,
// 95.8430 W), in Mercator metres of the unit's 6356752.3142 m sphere.
inline constexpr double kHarbourE = -10633420, kHarbourN = 4306726;

// Northings from the harbour within which the east shore below holds;
// beyond them the lake's own shape takes over.
inline constexpr double kEastShoreReach = 8500;

// The easting of the east shore at a northing (land east of it). The boat's
// demo loop runs up to 1.5 km east of the harbour point, so the shore keeps
// well clear of it there.
inline double EastShoreEasting(double northing) {
  const double y = northing - kHarbourN;
  return kHarbourE + 2400 + 200 * std::sin(y / 470.0) + 60 * std::sin(y / 173.0 + 1.0) +
         900 * std::sin(y / 3100.0);
}

}  // namespace demolake
