#pragma once
// The demo harbour the demonstration's chart steps show (its tour table's
// place, N 25°47.330' W 80°10.254'): a chart library of the built-in
// folder in three levels (the harbour, its approach and the coast around)
// whose shore is the GSHHG high-resolution coast of the place, so that it
// meets the world base map around it, with the marks the demonstration's
// captions name: a buoyed channel, lights at its ends, soundings and a
// marina. Made at build time with the base map.

#include <cstdint>
#include <string>
#include <vector>

namespace basemap {

inline constexpr const char* kHarbourChartFileName = "HarbourDemo.da5";
// The harbour, in degrees.
inline constexpr double kHarbourLatitude = 25.0 + 47.330 / 60, kHarbourLongitude = -(80.0 + 10.254 / 60);

// From the high-resolution shoreline file; empty with a reason when it
// cannot be read.
std::vector<uint8_t> WriteHarbourChart(const std::string& shorelineFile, std::string& error);

}  // namespace basemap
