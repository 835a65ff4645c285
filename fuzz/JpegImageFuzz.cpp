// Outside JPEG files (skin images, the picture and slide viewers) through
// the decoder, plain and scaled, at 16 and 24 bits a pixel. The first byte
// picks the options; the rest is the file.

#include <cstddef>
#include <cstdint>

#include "images/JpegImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  const bool scale = options & 1;
  const int32_t bits = options & 2 ? 24 : 16;
  int32_t width = 1 + (options >> 2 & 7) * 37, height = 1 + (options >> 5) * 29;
  int32_t sourceWidth = 0, sourceHeight = 0;
  tRef<uint16_t> pixels;
  const bool ok = DecodeJpegToPixels(data + 1, size - 1, bits, pixels, width, height, sourceWidth,
                                     sourceHeight, true, 0xFF00FF, 255, scale);
  if (ok != bool(pixels) || (!ok && (width | height) != 0)) __builtin_trap();
  if (ok) {
    // The ends of the buffer: the address sanitizer checks the rest.
    volatile uint8_t sum = 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(pixels.Get());
    sum = uint8_t(p[0] + p[int64_t(width) * height * bits / 8 - 1]);
  }
  return 0;
}
