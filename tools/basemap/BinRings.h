#pragma once
// The areas of one bin of shoreline pieces as closed rings: each piece
// that crosses the bin is joined to the next piece of its level along the
// bin's sides, the corners passed on the way included, so that every ring
// bounds the area of its level within the bin. Drawn level
// after level over the bin's base level (land over sea, lakes over land,
// islands in lakes over lakes), the rings give the bin's picture.

#include <cstdint>
#include <vector>

#include "basemap/GshhgBins.h"

namespace basemap {

struct tRing {
  int32_t Level = 0;
  std::vector<tLonLat> Points;  // closed: the last point repeats the first
};

struct tBinAreas {
  int32_t BaseLevel = 0;     // the level of the bin where no ring lies
  std::vector<tRing> Rings;  // by level, lowest first
};

tBinAreas AssembleBin(const tBin& bin, double binDegrees);

}  // namespace basemap
