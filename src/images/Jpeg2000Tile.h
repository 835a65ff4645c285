#pragma once
// The JPEG 2000 tile glue of the raster charts: runs the decoder kit
// (platform/Jpeg2000Decoder.h) over one compressed tile, gives it memory
// from a 1 MB work buffer by pointer bumping, feeds it the tile and packs
// its samples into RGB565 pixels of the caller's buffer.
//
// Thread ownership: one process-wide object; Jp2DecodeTile holds its lock
// for the whole decode, so tiles are decoded one at a time whatever task
// asks.

#include <cstddef>
#include <cstdint>

#include "kernel/CriticalSection.h"

struct tJp2Decoder;

inline constexpr int32_t kJp2WorkBufferSize = 0x100000;
// The caller's tile buffer: cleared before each decode, never written past.
inline constexpr int32_t kJp2TilePixels = 0x80000 / 2;

struct Jp2TileDecoder {
  uint8_t* WorkStart = nullptr;
  uint8_t* WorkEnd = nullptr;
  size_t WorkUsed = 0;  // bytes handed out (may pass the end after a refusal)
  const uint8_t* Input = nullptr;
  int32_t InputSize = 0;
  uint16_t* Output = nullptr;
  int32_t OutputStride = 0;
  tCriticalSection Lock{30000, "ComponentServer"};
  tJp2Decoder* Decoder = nullptr;
};

// The object, made with its work buffer on the first call; null when it
// cannot be allocated.
Jp2TileDecoder* Jp2DecoderInstance();
// Decodes data into output (kJp2TilePixels pixels, stride pixels a row):
// true when the decoder reported success. The output is cleared first, so a
// failed tile is black.
bool Jp2DecodeTile(const uint8_t* data, int32_t length, int32_t stride, uint16_t* output);
void DestroyJp2TileDecoder();

// The callbacks handed to the decoder.
void* Jp2Allocate(size_t size, void* context);
int32_t Jp2Release(void* block, void* context);
int32_t Jp2Read(uint8_t* buffer, int64_t offset, int32_t count, void* context);
int32_t Jp2Output(const uint8_t* samples, int32_t component, int32_t row, int32_t column, int32_t count,
                  void* context);
