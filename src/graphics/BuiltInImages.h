#pragma once
// The built-in images: 315 bitmaps in the program's read-only data, drawn by
// the image generator at build time. Numbers 0..207 are 8-bit (colour-table
// entries, 254 transparent), 208..308 16-bit RGB555, 309..314 the sonar
// chart's fish symbols (8-bit, smallest first). The bitmap objects are
// built on first use and never released; they only read the data.

#include <cstdint>

class tBitmap8;
class tBitmap16;

struct tBuiltInImageInfo {
  uint8_t Bits;
  int16_t Width;
  int16_t Height;
  uint32_t Offset;  // into kBuiltInImageData
};

inline constexpr int32_t kBuiltInImageCount = 315;
inline constexpr int32_t kBuiltInEightBitCount = 208;
inline constexpr int32_t kBuiltInSixteenBitCount = 101;
inline constexpr int32_t kFirstSixteenBitImage = kBuiltInEightBitCount;
inline constexpr int32_t kFirstFishImage = kBuiltInEightBitCount + kBuiltInSixteenBitCount;
inline constexpr int32_t kFishImageCount = 6;
inline constexpr int32_t kFishImageSet = 1;

extern const tBuiltInImageInfo kBuiltInImageTable[kBuiltInImageCount];
extern "C" const uint8_t kBuiltInImageData[];

// Built-in image n as a bitmap; an empty one for a number of the other kind.
const tBitmap8& BuiltInBitmap8(int32_t number);
const tBitmap16& BuiltInBitmap16(int32_t number);
// The sonar code's start of a chart view: set 1 reserved for the six fish
// symbols, stored as 8-bit images 0..5 with their hot spots at the centre.
void StoreFishImages();
