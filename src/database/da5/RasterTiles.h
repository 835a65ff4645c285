#pragma once
// Raster tiles of the chart libraries: the scale limits between which the
// renderer draws raster features, the process-wide cache of the 40 most
// recently decoded tiles (a refused tile is not kept), and the decoding of a
// tile's pixels.
//
// Decoded pixels by compression type: 0 (JPEG 2000) RGB565 words; 1 (DXT1)
// RGB555 words with bit 15 set (the word of colour 0x00FF without it); 15
// and 240 (grids) 16-bit samples, bit 15 set where a sample rises from its
// left neighbour and bit 14 where it falls, both under the mask runs.
//
// Thread ownership: the limits are set by the library loads (library lock
// held exclusively) and read under it shared. The tile cache and the
// decoder slot are guarded by the kernel lock for their lookups and
// updates; reading and decoding run outside it, and the single decoder slot
// makes a second concurrent decode give up instead of waiting.

#include <cstdint>

class tRasterAttributes;

// The lower limit's value before loading; tiles above it count as coarse.
inline constexpr float kRasterLowerLimitStart = 158983.0f;
inline constexpr int32_t kRasterTileCacheSize = 40;
inline constexpr int32_t kLargestRasterSide = 512;

struct tRasterScaleLimits {
  float Lower = kRasterLowerLimitStart;
  float Upper = 0;
};
tRasterScaleLimits GetRasterScaleLimits();
// The scan sets both before it loads the libraries.
void ResetRasterScaleLimits();
// A definition's raster scale widens the limits (the loads).
void WidenRasterUpperLimit(float scale);
void LowerRasterLowerLimit(float secondScale);

enum class eTileDecode {
  kDecoded,
  kRefused,  // not decodable: no pixels, and none ever will be
  kBusy,     // the decoder slot was taken (or could not be set up): try again
};

// Decodes the tile's compressed pixels into tile.Decoded (the compressed
// buffer is taken over when it is the tile's own and large enough) and
// releases its mask runs; without success tile.Decoded is empty, and a
// refused tile keeps none of its data buffers.
eTileDecode DecodeRasterTile(tRasterAttributes& tile);

// The decoder slot: DecodeRasterTile claims it for one decode; a claim that
// finds it taken fails at once.
bool TryClaimRasterDecoder();
void ReleaseRasterDecoder();

// Empties the tile cache (tests and benchmarks start clean).
void ClearRasterTileCache();
// Tiles read from the file and decoded since the start (cache misses).
int32_t RasterTileDecodeCount();
