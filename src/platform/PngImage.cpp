/*
 * Converts between PNG streams and tightly packed 8-bit pixel rows in memory with libpng's
 * simplified png_image interface; both functions empty their output first, so a failure leaves no
 * partial result.
 */
#include "platform/PngImage.h"

#include <png.h>

#include <cstring>

namespace platform {

bool DecodePngRgba(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height,
                   size_t maxPixels) {
  width = height = 0;
  rgba.clear();
  if (!data || size < 8) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  // Checked on the header's size before the buffer is allocated, so a small stream that claims a
  // huge picture costs no memory.
  if (image.width == 0 || image.height == 0 || size_t(image.width) * image.height > maxPixels) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    rgba.clear();
    return false;
  }
  width = int(image.width);
  height = int(image.height);
  return true;
}

bool EncodePngRgb(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& png) {
  png.clear();
  if (!rgb || width <= 0 || height <= 0) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t bytes = 0;
  // This first pass only measures. It is a macro that takes image and bytes by name, while the
  // real write below takes their addresses and sets bytes to the length written.
  if (!png_image_write_get_memory_size(image, bytes, 0, rgb, 0, nullptr)) return false;
  png.resize(bytes);
  if (!png_image_write_to_memory(&image, png.data(), &bytes, 0, rgb, 0, nullptr)) {
    png.clear();
    return false;
  }
  png.resize(bytes);
  return true;
}

}  // namespace platform
