// Outside PNG files (slide viewer) through the decoder, twice on one object
// so a failure leaves it usable; and (picture viewer) through the row-by-row
// decoder into small bounds, which its output never exceeds.

#include <cstddef>
#include <cstdint>

#include "images/PngImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tPngImage image;
  const bool ok = image.Decode(data, size);
  tRef<uint16_t> pixels;
  tRef<uint8_t> alpha;
  int16_t width, height, alphaWidth, alphaHeight;
  image.GetPixels(pixels, width, height);
  image.GetAlpha(alpha, alphaWidth, alphaHeight);
  if (ok != bool(pixels) || ok != bool(alpha) || width != alphaWidth || height != alphaHeight)
    __builtin_trap();
  if (ok) {
    volatile uint32_t sum = 0;
    for (int32_t i = 0; i < int32_t(width) * height; ++i) sum = sum + pixels[i] + alpha[i];
  }

  tRef<uint16_t> rows;
  int32_t rowsWidth = -1, rowsHeight = -1;
  const bool read = DecodePngPixels(data, size, 64, 48, 1 << 16, rows, rowsWidth, rowsHeight);
  if (read != bool(rows) || (!read && (rowsWidth | rowsHeight) != 0)) __builtin_trap();
  if (read && (rowsWidth < 1 || rowsHeight < 1 || rowsWidth > 64 || rowsHeight > 48)) __builtin_trap();
  if (read) {
    volatile uint16_t last = rows[int64_t(rowsWidth) * rowsHeight - 1];
    (void)last;
  }
  return 0;
}
