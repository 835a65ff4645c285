#pragma once
// The texture band of the chart render settings and the raster scale
// limits, as a job takes them from the chart database: raster features are
// drawn only for view scales strictly between the limits the loaded
// libraries' raster definitions set (the library loads, database/da5/
// RasterTiles.h); over the same band, with raster features and the texture
// option (a 3D texture file listed) on, the definitions that "da5.xml"
// lists are drawn by their alpha (-1 an outlined texture area, 255 plainly,
// any other value not at all) and unlisted areas are left out.
//
// Taken by a job under the library lock held shared (the scan writes both
// under it held exclusively); the layer list stays the database's.

#include <cstdint>

#include "database/da5/RasterTiles.h"

class tString;
struct tLayerList;

inline constexpr int32_t kTextureNotListed = -2;

struct tRenderTextures {
  float Lower = kRasterLowerLimitStart;
  float Upper = 0.0f;
  const tLayerList* Layers = nullptr;

  // Whether a view scale lies strictly between the limits.
  bool Holds(float scale) const { return Lower < scale && scale < Upper; }
  // The alpha the render settings give a definition's name (its layer
  // key), kTextureNotListed when they do not list it.
  int32_t AlphaOf(const tString& name) const;
};

// The chart database's limits and render settings as they stand now.
tRenderTextures RenderTextures();
