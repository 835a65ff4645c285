// Outside GIF files (skin and control images) through the decoder and the
// frame composition.

#include <cstddef>
#include <cstdint>

#include "images/GifImage.h"
#include "images/SkinImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tSkinImage record;
  int32_t requestedWidth, requestedHeight, width, height;
  const bool ok = LoadGifFromMemory(record, data, size, requestedWidth, requestedHeight, width, height, 255);
  if (ok != bool(record.Image)) __builtin_trap();
  // The corners of every frame: the address sanitizer checks the rest.
  volatile uint16_t sum = 0;
  for (const tSkinImage* frame = &record; ok && frame; frame = frame->NextFrame.Get()) {
    if (!frame->Image || frame->Image->GetWidth() != width || frame->Image->GetHeight() != height)
      __builtin_trap();
    const uint16_t* p = frame->Image->Pixels16();
    sum = uint16_t(sum + p[0] + p[int64_t(width) * height - 1]);
  }
  return 0;
}
