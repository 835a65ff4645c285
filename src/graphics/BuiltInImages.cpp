/*
 * Wraps the entries of the built-in image table in 8-bit or 16-bit bitmaps, all at once on first
 * use, hands them out by number with an empty default for numbers out of range, and copies the run
 * of fish images into an image set.
 */
#include "graphics/BuiltInImages.h"

#include <memory>

#include "graphics/ImageStore.h"

namespace {

struct tBuiltInBitmaps {
  std::unique_ptr<tBitmap8[]> Eight{new tBitmap8[kBuiltInImageCount]};
  std::unique_ptr<tBitmap16[]> Sixteen{new tBitmap16[kBuiltInImageCount]};

  tBuiltInBitmaps() {
    for (int32_t n = 0; n < kBuiltInImageCount; ++n) {
      const tBuiltInImageInfo& info = kBuiltInImageTable[n];
      const uint32_t size = PackSize(info.Width, info.Height);
      // Under the same number, the array of the other depth keeps a default bitmap.
      if (info.Bits == 8)
        Eight[n] = tBitmap8(size, kBuiltInImageData + info.Offset);
      else
        Sixteen[n] = tBitmap16(size, reinterpret_cast<const uint16_t*>(kBuiltInImageData + info.Offset));
    }
  }
};

// Never destroyed: images of the store may still share the pixels at exit.
tBuiltInBitmaps& Bitmaps() {
  static tBuiltInBitmaps* bitmaps = new tBuiltInBitmaps;
  return *bitmaps;
}

}  // namespace

const tBitmap8& BuiltInBitmap8(int32_t number) {
  static const tBitmap8 none;
  return number >= 0 && number < kBuiltInImageCount ? Bitmaps().Eight[number] : none;
}

const tBitmap16& BuiltInBitmap16(int32_t number) {
  static const tBitmap16 none;
  return number >= 0 && number < kBuiltInImageCount ? Bitmaps().Sixteen[number] : none;
}

void StoreFishImages() {
  ReserveImageSet(kFishImageSet, kFishImageCount, 0);
  for (int32_t i = 0; i < kFishImageCount; ++i) {
    const tBitmap8& fish = BuiltInBitmap8(kFirstFishImage + i);
    // The hot spot is the centre, rounded down: a width of 33 gives 16.
    const uint32_t hotSpot = PackSize(fish.GetWidth() / 2, fish.GetHeight() / 2);
    SetImage8(kFishImageSet, i, fish, hotSpot);
  }
}
