#pragma once
// A decoded PNG picture for the slide viewer: RGB555 pixels (dimmed in the
// night colour scheme) and an alpha map (255 = opaque), through libpng.
// Palette pictures, low bit depths and tRNS chunks are expanded; 16-bit
// samples are reduced to 8 bits.
//
// Thread ownership: Decode and Reset run under the object's own lock; the
// hand-outs run under the kernel lock.

#include <cstddef>
#include <cstdint>

#include "kernel/CriticalSection.h"
#include "kernel/Ref.h"

// The most pixels a PNG may claim, and its longest side (sizes are kept in
// 16 bits): a larger one is refused before any row is read.
inline constexpr int64_t kPngLargestArea = int64_t(1) << 24;
inline constexpr uint32_t kPngLargestSide = 32767;

// Decodes a PNG straight into RGB555 pixels (as tPngImage's, without the
// alpha map), reading one row at a time: it holds the output and one row.
// A picture larger than maxWidth x maxHeight (0: no bound) is sampled down
// by rows and columns to fit, its aspect kept. An interlaced picture comes
// in passes over the whole picture and is read whole first, only when its
// rows take at most interlacedBytes. False, with pixels empty and the sizes
// 0, for anything else and for anything but a whole, valid PNG.
bool DecodePngPixels(const uint8_t* data, size_t length, int32_t maxWidth, int32_t maxHeight,
                     int64_t interlacedBytes, tRef<uint16_t>& pixels, int32_t& width, int32_t& height);

class tPngImage {
public:
  tPngImage() = default;
  tPngImage(const uint8_t* data, size_t length) { Decode(data, length); }
  tPngImage(const tPngImage&) = delete;
  tPngImage& operator=(const tPngImage&) = delete;

  void Reset();
  // False, with the object reset, for anything but a whole, valid PNG.
  bool Decode(const uint8_t* data, size_t length);
  void GetPixels(tRef<uint16_t>& pixels, int16_t& width, int16_t& height);
  void GetAlpha(tRef<uint8_t>& alpha, int16_t& width, int16_t& height);
  bool IsDecoded() const { return decoded_ != 0; }

private:
  tCriticalSection lock_{30100, "ComponentServer"};
  uint8_t decoded_ = 0;
  tRef<uint16_t> pixels_;
  int16_t pixelsWidth_ = 0;
  int16_t pixelsHeight_ = 0;
  tRef<uint8_t> alpha_;
  int16_t alphaWidth_ = 0;
  int16_t alphaHeight_ = 0;
};
