#pragma once
// JPEG pictures through libjpeg (version 6 interface): decoding into 16-bit
// RGB555 (or 24-bit RGB) pixels with an optional colour key and an optional
// downscale into a requested size, and the graphics package's two screen
// encoders (into an open file, into memory).
//
// Decoders keep no shared state and may run on any task. The memory encoder
// shares one growing block (JpegEncodeBuffer) under a lock of its own.

#include <cstddef>
#include <cstdint>

#include "kernel/Ref.h"

// The most pixels a JPEG may claim: a larger one is refused before any row
// is decoded.
inline constexpr int64_t kJpegLargestSourceArea = int64_t(1) << 26;
// The largest file read whole into memory; larger ones stream from the file.
inline constexpr int64_t kJpegWholeFileLimit = 1572863;
// The memory encoder's first block.
inline constexpr int32_t kJpegEncodeBlockSize = 200000;

// Decodes the open file. bitsPerPixel is 16 or 24. On entry width/height are
// the requested size (used when scale is set); on return the size of the
// buffer in pixels. sourceWidth/sourceHeight receive the picture's size. With
// colourKey, pixels within 18 of keyColour (0x00RRGGBB) in each component
// become replacement. A scaled picture is centred in a buffer filled with
// 0xFF bytes. False, with pixels empty and the four sizes 0, when the file is
// not a complete JPEG picture.
bool LoadJpegFromFile(int32_t handle, int32_t bitsPerPixel, tRef<uint16_t>& pixels, int32_t& width,
                      int32_t& height, int32_t& sourceWidth, int32_t& sourceHeight, bool colourKey,
                      uint32_t keyColour, uint16_t replacement, bool scale);
bool DecodeJpegToPixels(const uint8_t* data, size_t length, int32_t bitsPerPixel, tRef<uint16_t>& pixels,
                        int32_t& width, int32_t& height, int32_t& sourceWidth, int32_t& sourceHeight,
                        bool colourKey, uint32_t keyColour, uint16_t replacement, bool scale);

// Encodes width x height RGB555 pixels at quality 0..100 into the open file
// and commits it. The pixels reference is released. True when every byte
// was written.
bool WriteJpegFile(tRef<uint16_t> pixels, int32_t width, int32_t height, int32_t quality, int32_t handle);
// The same into the shared encode block, which grows when a picture needs
// more than it holds; out shares the block and length is the bytes used.
// False, with out empty and length 0, when memory ran out.
bool EncodeJpegToMemory(tRef<uint16_t> pixels, int32_t width, int32_t height, int32_t quality,
                        tRef<uint8_t>& out, int32_t& length);
