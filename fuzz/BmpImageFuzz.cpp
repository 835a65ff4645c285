// Outside BMP files (skin images, POI icons from a card) through the reader.

#include <cstddef>
#include <cstdint>

#include "images/BmpImage.h"
#include "images/SkinImage.h"

// Traps when the reader's result disagrees with the image reference, or when a refusal leaves any
// of the four sizes nonzero.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tSkinImage record;
  int32_t requestedWidth, requestedHeight, width, height;
  const bool ok = LoadBmpFromMemory(record, data, size, requestedWidth, requestedHeight, width, height);
  if (ok != bool(record.Image) || (!ok && (width | height | requestedWidth | requestedHeight) != 0))
    __builtin_trap();
  if (ok) {
    // Reading every claimed pixel exposes a too-small buffer under a sanitizer; the volatile sum
    // keeps the loop from being optimised away.
    volatile uint16_t sum = 0;
    const uint16_t* p = record.Image->Pixels16();
    for (int64_t i = 0; i < int64_t(width) * height; ++i) sum = uint16_t(sum + p[i]);
  }
  return 0;
}
