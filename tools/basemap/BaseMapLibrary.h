#pragma once
// The unit's world base map: the GSHHG shorelines of Debian's packages as a
// DA5 chart library of the built-in chart folder, in three levels (the
// low resolution for the widest views, the intermediate one for views of
// some hundred miles, the high one below that). Each level cuts the world
// into Mercator cells; a cell holds the land, lakes, islands in lakes and
// ponds that lie in it, cut to the cell, so a tile draws only what lies in
// its own square. The sea is left out: the renderer fills a base map's
// regions with open water first.

#include <cstdint>
#include <string>
#include <vector>

namespace basemap {

inline constexpr const char* kBaseMapFileName = "WorldBaseMap.da5";
// The name that marks a built-in library as the base map.
inline constexpr const char* kBaseMapLibraryName = "FennikBackgroundMap";

struct tBaseMapLevel {
  std::string File;                               // binned_GSHHS_<resolution>.nc
  uint8_t Level = 1;                              // 1 the most detailed
  double CellDegrees = 1;                         // a cell's side
  int32_t RegionCells = 1;                        // cells along a region's side
  int32_t Step = 10;                              // the coordinate grid, metres
  double Tolerance = 0;                           // metres a simplified shore may stray
  double PreferredLower = 0, PreferredUpper = 0;  // ground metres a pixel
};

// The three levels the unit carries, from the folder of the packages.
std::vector<tBaseMapLevel> UnitBaseMapLevels(const std::string& folder);

// The library's bytes; empty with a reason when a file cannot be read.
std::vector<uint8_t> WriteBaseMap(const std::vector<tBaseMapLevel>& levels, std::string& error);

}  // namespace basemap
