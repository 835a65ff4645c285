#pragma once
// The raster tile decoder: one process-wide slot holding the work buffer and
// the code tree of compressed grids, and the steps of each compression type.
//
// The chart files carry no code-tree weights, so the tree of compressed
// grids (type 240) is built from weights of our own (GridCodeWeight): tiles
// written with that tree decode, tiles of other origin decode to noise and
// are bounded like any damaged tile.
//
// Thread ownership: the slot is claimed and freed under the kernel lock
// (see RasterTiles.h); the claimer alone uses the work buffer and the tree.

#include <cstdint>

#include "kernel/Ref.h"

// The work buffer holds the JPEG 2000 decoder's 0x80000 bytes and the
// (width + 1) x height 16-bit samples of the largest grid.
inline constexpr int32_t kRasterWorkBufferSize = 513 * 512 * 2;
inline constexpr int32_t kCodeTreeLeaves = 256;
inline constexpr int32_t kCodeTreeNodes = 2 * kCodeTreeLeaves - 1;

// The weight of byte value b in the code tree of compressed grids: the
// bytes of small sample steps are the common ones, the run marker 0x80 next.
constexpr int32_t GridCodeWeight(int32_t b) {
  if (b == 0x80) return 1 << 12;
  const int32_t step = b < 0x80 ? b : 0x100 - b;
  return step >= 15 ? 1 : 1 << (15 - step);
}

// A node of the code tree; a node without a first child is a leaf.
struct tCodeTreeNode {
  uint8_t ByteValue = 0;
  int32_t Weight = 0;
  int16_t Parent = -1;
  int16_t FirstChild = -1;
  int16_t SecondChild = -1;
};

// Four input bits from an inner node of the tree: where they end and the
// bytes they complete on the way (at most four).
struct tCodeTreeStep {
  int16_t Next = -1;
  uint8_t Count = 0;
  uint8_t Bytes[4] = {};
};

class tRasterDecoder {
public:
  // Keeps buffer (size bytes) as the work buffer, releasing the old one.
  void SetWorkBuffer(tRef<uint8_t> buffer, int32_t size);
  // Builds the code tree from 256 weights (leaf i weighs weights[i]),
  // releasing the old tree; false when the arena has no room.
  bool BuildCodeTree(const int32_t* weights);
  bool IsReady() const { return WorkBuffer && WorkSize >= kRasterWorkBufferSize && Tree; }

  // The tile being decoded.
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t SampleCount = 0;
  tRef<uint8_t> WorkBuffer;
  int32_t WorkSize = 0;
  tRef<tCodeTreeNode> Tree;  // kCodeTreeNodes nodes
  int16_t Root = -1;
  // Per inner node (number - kCodeTreeLeaves) and nibble: the tree walked
  // four bits at a time.
  tRef<tCodeTreeStep> Steps;
};

// The steps of the grid types, each bounded by its output's size.
namespace grid {
// Type 15: bits per sample and shift in the first two bytes, then the
// samples; false (nothing written) when bits and shift leave 16 bits.
bool DecodeBitPacked(const uint8_t* in, int32_t size, uint16_t* samples, int32_t count);
// Type 240 step 1: bytes decoded with the tree until the input ends or the
// output is full; the number written.
int32_t DecodeHuffman(const tRasterDecoder& decoder, const uint8_t* in, int32_t size, uint8_t* out,
                      int32_t capacity);
// Step 2: the run-length form (a 32-bit length L, four bytes copied, then
// bytes up to L + 3 with 0x80 n repeating the last byte n more times); the
// number written.
int32_t ExpandRuns(const uint8_t* in, int32_t size, uint8_t* out, int32_t capacity);
// Step 3: the sample steps into columns x rows samples; missing steps are 0.
void DecodeDeltas(const uint8_t* in, int32_t size, int32_t columns, int32_t rows, uint16_t* samples);
// Marks rises (bit 15) and falls (bit 14) against the left neighbour and
// copies each row's samples 1..width out: width x height cells.
void MarkSlopes(const uint16_t* samples, int32_t width, int32_t height, uint16_t* cells);
// Sets bits 14 and 15 on the cells the mask runs cover.
void ApplyMaskRuns(const uint8_t* mask, int32_t size, uint16_t* cells, int32_t count);
}  // namespace grid

// DXT1: the RGB555 word of an RGB565 word (the table is made once).
uint16_t Rgb565ToRaster555(uint16_t rgb565);
