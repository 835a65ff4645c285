#pragma once
// Raster and three-dimensional features: the raster tile attributes with
// their compressed pixels and mask runs, and the 3D grids.
//
// A data field of size S is kept only inside its limits; a size outside
// them is not consumed. A size inside the limits that exceeds the field's
// buffer (height x (width + 1) x 2 bytes, both dimensions positive and at
// most kLargestRasterSide) is skipped whole. A size the stream cannot hold, or a buffer that cannot be
// had, ends the read there with S 0.
//
// Thread ownership: see FeatureAttributes.h. The decoder fills Decoded.

#include <cstdint>

#include "database/da5/FeatureAttributes.h"
#include "kernel/Ref.h"

class tSerialize;

// A buffer of bytes read from the file, with its size.
struct tDataBuffer {
  int32_t Size = 0;
  int32_t Capacity = 0;  // the bytes allocated (a sized field's whole buffer)
  tRef<uint8_t> Bytes;
};

class tRasterAttributes : public tFeatureAttributes {
public:
  static constexpr int32_t kCompressedPixels = 0x800;
  static constexpr int32_t kMaskRuns = 0x1000;
  static constexpr int32_t kExtraData = 0x400;

  void Read(tSerialize& stream, int32_t flags) override;

  uint32_t Value4 = 0;
  uint32_t Compression = 0;  // low byte: 0 JPEG 2000, 1 DXT1, 15 bit-packed grid, 240 compressed grid
  uint32_t Value1 = 0;
  int16_t Width = 0;
  int16_t Height = 0;
  double Value10 = 0;
  double Scale = 0;
  double Values[4] = {};
  tDataBuffer Extra;
  tDataBuffer Compressed;
  tDataBuffer MaskRuns;
  int16_t FlagsRead = 0;
  tRef<uint8_t> Decoded;
};

class t3DAttributes : public tFeatureAttributes {
public:
  void Read(tSerialize& stream, int32_t flags) override;

  int32_t Kind = 0;
  double Values[6] = {};
  double MoreValues[2] = {};
  int16_t GridWidth = 0;
  int16_t GridHeight = 0;
  tDataBuffer FirstGrid;
  tDataBuffer SecondGrid;
  int16_t FlagsRead = 0;
};
