#pragma once
// PNG reading and writing in memory on libpng, for the shell's own images and
// the screen copy. Reentrant.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Decodes any PNG into 8-bit RGBA rows. False on a damaged or truncated
// stream, or on a size above maxPixels.
bool DecodePngRgba(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height,
                   size_t maxPixels = size_t(1) << 26);

// Encodes 8-bit RGB rows (3 bytes a pixel, rows top-down) as a PNG.
bool EncodePngRgb(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& png);

}  // namespace platform
