#pragma once
// Windows BMP files: the reader for skin images (uncompressed 1, 4, 8 and
// 24 bits a pixel, bottom-up) and the writer of screen and palette images.
//
// The reader checks every size and offset of the header against the file
// before it allocates or reads, so a damaged or hostile file ends the load
// with no picture and the sizes 0. No shared state: any task may call.

#include <cstddef>
#include <cstdint>

class tSkinImage;

// Reads the open file into record.Image (bits a pixel must be 16). The four
// sizes receive the picture's width and height, or 0 when no picture was
// made. True when a picture was made.
bool LoadBmpFile(tSkinImage& record, int32_t handle, int32_t bitsPerPixel, int32_t& requestedWidth,
                 int32_t& requestedHeight, int32_t& width, int32_t& height);
// The same from a memory block.
bool LoadBmpFromMemory(tSkinImage& record, const uint8_t* data, size_t size, int32_t& requestedWidth,
                       int32_t& requestedHeight, int32_t& width, int32_t& height);

// Writes a BMP file (atomically: a new file is renamed over the old one).
// 16 bits a pixel: pixels are RGB555 words, written as a 24-bit BMP. 1, 4
// or 8 bits: pixels are one palette index a byte, written packed with the
// palette of paletteSize entries (0x00RRGGBB each). 24 bits writes nothing.
// True when the whole file was written.
bool WriteBmpFile(const char* path, const void* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                  int32_t paletteSize, const uint32_t* palette);
