#pragma once
// The coastlines of Debian's GSHHG packages (gmt-gshhg-low, -high) as the
// mapping tools keep them: the world cut into square bins of whole
// minutes, each bin holding the pieces of shoreline that cross it. A piece
// either closes inside its bin or enters and leaves it through its sides;
// every piece carries the level of the area it bounds (1 land, 2 lake,
// 3 island in a lake, 4 pond), and each bin the levels at its corners,
// which give a bin without pieces its level.

#include <cstdint>
#include <string>
#include <vector>

namespace basemap {

// A side of a bin, counted anticlockwise from the south; kInside for a
// piece that closes inside its bin.
enum eBinSide : int8_t { kSouth = 0, kEast = 1, kNorth = 2, kWest = 3, kInside = 4 };

struct tLonLat {
  double Lon = 0, Lat = 0;
};

struct tBinPiece {
  int32_t Level = 0;
  eBinSide Entry = kInside, Exit = kInside;
  std::vector<tLonLat> Points;  // from its entry to its exit
};

struct tBin {
  double West = 0, South = 0;  // degrees, West 0..360
  // The corners' levels: south-west, south-east, north-east, north-west.
  int32_t CornerLevels[4] = {};
  std::vector<tBinPiece> Pieces;
};

struct tGshhgResolution {
  double BinDegrees = 0;
  int32_t Columns = 0, Rows = 0;
  std::vector<tBin> Bins;  // row by row from the north, west to east
  std::string Version;
};

// Reads one binned file (binned_GSHHS_<c|l|i|h|f>.nc); false with a reason
// when it cannot. The Antarctic pieces kept are those of its ice front.
// A piece keeps land on its left: the area of an odd level on its left,
// of an even level on its right.
bool ReadGshhgBins(const std::string& path, tGshhgResolution& out, std::string& error);

}  // namespace basemap
