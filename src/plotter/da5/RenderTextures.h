#pragma once
// The texture band of the chart render settings: between its lower and
// upper view scale, with raster features and the texture option on, the
// listed definitions are drawn by their alpha (-1 an outlined texture
// area, 255 plainly, any other value not at all) and unlisted areas are
// left out.
//
// LEAST VERSION: the render settings file is read by the library scan;
// until it fills this, the band keeps its defaults (lower 158983, upper 0)
// and is never active.
//
// Written by the database task under the library lock held exclusively;
// read by the drawing under the library lock shared.

#include <cstdint>

class tString;

inline constexpr int32_t kTextureNotListed = -2;

struct tRenderTextures {
  float Lower = 158983.0f;
  float Upper = 0.0f;
  // The alpha of a definition's tag, kTextureNotListed when not listed.
  int32_t AlphaOf(const tString&) const { return kTextureNotListed; }
};

const tRenderTextures& RenderTextures();
