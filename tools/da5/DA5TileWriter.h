#pragma once
// Writers of raster tiles for DA5 chart files: raster definitions, tile
// records, and the pixel encodings of each compression type (DXT1 through
// libsquish, JPEG 2000 through OpenJPEG, and the two grid forms, written
// from the format's description apart from the decoders).

#include <cstdint>
#include <vector>

#include "da5/DA5Bytes.h"
#include "da5/DA5Writer.h"

enum eDA5TileType : uint32_t {
  kTileJpeg2000 = 0,
  kTileDxt1 = 1,
  kTileBitPackedGrid = 15,
  kTileCompressedGrid = 240,
};

// The flags word raster features of WriteRasterDefinition carry: the
// compression type, the size, the compressed pixels and the mask runs.
inline constexpr int32_t kDA5TileFlags = 0x2 | 0x8 | 0x800 | 0x1000;

// A raster definition whose features are tile records of WriteRasterTile;
// its own record holds the scale (0: taken from a "CoastTexture" name).
tDA5Definition MakeRasterDefinition(uint16_t version, const std::string& name, double scale,
                                    double firstScale, double secondScale);

struct tDA5RasterTile {
  uint32_t Compression = kTileDxt1;
  int16_t Width = 0;
  int16_t Height = 0;
  std::vector<uint8_t> Pixels;  // compressed
  std::vector<uint8_t> Mask;    // empty: no mask runs
};
tDA5Bytes WriteRasterTile(const tDA5RasterTile& tile);

// RGBA pixels, row by row, to DXT1 blocks.
std::vector<uint8_t> EncodeDxt1(const std::vector<uint8_t>& rgba, int width, int height);
// RGB pixels to a lossless JPEG 2000 codestream; empty on failure.
std::vector<uint8_t> EncodeJ2k(const std::vector<uint8_t>& rgb, int width, int height);

// Type 15: bits per sample and shift, then (width + 1) x height samples,
// each (sample >> shift) in bits bits, most significant first.
std::vector<uint8_t> EncodeBitPackedGrid(const std::vector<uint16_t>& samples, int bits, int shift);
// Type 240: the samples' steps (shifted right by shift; every step must be
// a multiple of 1 << shift within -127..127), run-length coded and
// Huffman coded with the decoder's code tree. (width + 1) x height samples.
std::vector<uint8_t> EncodeCompressedGrid(const std::vector<uint16_t>& samples, int width, int height,
                                          int shift);
// Mask runs: {skip, set} pairs of cell counts, each split into bytes.
std::vector<uint8_t> EncodeMaskRuns(const std::vector<std::pair<int, int>>& runs);

// --- Region tile grids (what the chart renderer walks) ---------------------

// One record of a tile: its feature code and body.
struct tDA5TileRecord {
  int16_t Code = 0;
  tDA5Bytes Body;
};
// A tile: tiles nested in it (each with its rectangle) and its records, in
// ascending layer order. The references to the nested tiles lead the
// tile's records, under the nested-tile code of the grid.
struct tDA5Tile {
  struct tNested;
  std::vector<tNested> Nested;
  std::vector<tDA5TileRecord> Records;
};
struct tDA5Tile::tNested {
  int32_t West = 0, South = 0, East = 0, North = 0;
  tDA5Tile Tile;
};
// A region's grid of Columns x Rows cells from the south-west corner, the
// cells row by row from the south; NestedCode is the code of the nested
// tile references.
struct tDA5Grid {
  int32_t OriginEasting = 0, OriginNorthing = 0;
  int32_t CellWidth = 0, CellHeight = 0;
  int16_t Columns = 0, Rows = 0;
  int16_t NestedCode = 0;
  std::vector<tDA5Tile> Cells;
};
// The grid as a block's data: the grid header, the cell entries, then the
// tiles (tools/da5/README.md).
tDA5Bytes WriteTileGrid(const tDA5Grid& grid);
// One record header and body: code, body length, 0.
tDA5Bytes& WriteTileRecord(tDA5Bytes& bytes, const tDA5TileRecord& record);
