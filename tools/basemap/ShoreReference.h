#pragma once
// The level of the shoreline data at every pixel of a view, found without
// the converter's rings: each pixel row is a line of latitude, and along it
// the level starts from the bin's south-west corner, changes at every
// piece end met walking up the bin's west side to the row, and then at
// every piece the row crosses. A piece of level L lies between the levels
// L - 1 and L, so each crossing steps between them whatever the piece's
// direction. The base map's pictures are checked against it.

#include <cstdint>
#include <string>
#include <vector>

#include "basemap/GshhgBins.h"

namespace basemap {

// A view as the renderer's north-up views are laid out: Width x Height
// pixels centred on a Mercator point (the unit's sphere, metres) with
// MetresPerPixel of Mercator metres each way.
struct tReferenceView {
  double CentreEasting = 0, CentreNorthing = 0;
  double MetresPerPixel = 1;
  int32_t Width = 800, Height = 480;
};

// The folder of the GSHHG files the build converts.
std::string ShorelineFolder();

// Levels row by row from the top (0 sea, 1 land, 2 lake, 3 island in a
// lake, 4 pond), taken at each pixel's centre.
std::vector<uint8_t> ReferenceLevels(const tGshhgResolution& shores, const tReferenceView& view);

}  // namespace basemap
