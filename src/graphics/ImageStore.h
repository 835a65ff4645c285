#pragma once
// The image store: 100 image sets of icons, symbols, button faces and fill
// patterns, addressed by (set, image number), each with a list of aliases
// (number 10000 + k stands for alias k's target; a target of 20000 is no
// image). Set 0 holds the built-in window images. Every operation but
// ClearImageSet runs under the graphics-state lock; ClearImageSet is called
// by a set's owner while nobody draws from the set.

#include <cstdint>
#include <vector>

#include "graphics/PixelBuffer.h"

inline constexpr int32_t kImageSetCount = 100;
inline constexpr int16_t kImageTransparentValue = 254;
inline constexpr int32_t kFirstAliasNumber = 10000;
inline constexpr int32_t kAliasNumberCount = 89;
inline constexpr int32_t kNoImageNumber = 20000;

// 8-bit colour numbers, row by row from the top. Copies share the pixels; a
// bitmap built on read-only data refers to it without copying.
class tBitmap8 {
public:
  tBitmap8() = default;
  tBitmap8(uint32_t packedSize, const uint8_t* pixels);
  tBitmap8(uint32_t packedSize, const tRef<uint8_t>& pixels);
  // A new array of width x height pixels when both are non-zero, else none.
  void SetSize(uint32_t packedSize);
  uint32_t GetSize() const { return PackSize(width_, height_); }
  int16_t GetWidth() const { return width_; }
  int16_t GetHeight() const { return height_; }
  const tRef<uint8_t>& GetPixels() const { return pixels_; }
  bool IsEmpty() const { return !pixels_ || width_ <= 0 || height_ <= 0; }

private:
  tRef<uint8_t> pixels_;
  int16_t width_ = 0;
  int16_t height_ = 0;
};

// RGB555 words, row by row from the top.
class tBitmap16 {
public:
  tBitmap16() = default;
  tBitmap16(uint32_t packedSize, const uint16_t* pixels);
  tBitmap16(uint32_t packedSize, const tRef<uint16_t>& pixels);
  void SetSize(uint32_t packedSize);
  uint32_t GetSize() const { return PackSize(width_, height_); }
  int16_t GetWidth() const { return width_; }
  int16_t GetHeight() const { return height_; }
  const tRef<uint16_t>& GetPixels() const { return pixels_; }
  bool IsEmpty() const { return !pixels_ || width_ <= 0 || height_ <= 0; }

private:
  tRef<uint16_t> pixels_;
  int16_t width_ = 0;
  int16_t height_ = 0;
};

struct tImageEntry {
  tPixelBuffer Pixels;  // without pixels for an empty slot
  tBitmap8 Source;      // the colour indices of an indexed image, else empty
  int16_t HotSpotX = 0;
  int16_t HotSpotY = 0;
  int16_t Transparent = kImageTransparentValue;
};

class tImageSet {
public:
  int32_t EntryCount() const;
  int32_t AliasCount() const;
  // A copy of entry i (sharing its pixels); an empty entry outside the set.
  tImageEntry EntryAt(int32_t index) const;
  // Grows the set to at least n images and m aliases (new slots empty, new
  // aliases no image); never shrinks.
  void Reserve(int32_t images, int32_t aliases = 0);
  // Stores an entry; false for a number outside the set.
  bool SetEntry(int32_t index, const tImageEntry& entry);
  void Clear();
  // Image number -> entry through the aliases: 0..count-1 directly,
  // 10000 + k through alias k. False when it names no image.
  bool Resolve(int32_t number, tImageEntry& entry) const;

private:
  friend void RebuildIndexedImages();
  friend int32_t SetImageAlias(int32_t set, int32_t image, int32_t alias);
  friend int32_t GetImageSize(int32_t set, int32_t image, int16_t& width, int16_t& height);
  std::vector<tImageEntry> images_;
  std::vector<int32_t> aliases_;
};

// Row n of the image store, or null above 99.
tImageSet* GetImageSet(int32_t row);
// Set 0: the built-in window images.
tImageSet& BuiltInImageSet();

// Package services; results: 0 done, 1 bad image number, 2 bad set (see each).
int32_t ReserveImageSet(int32_t set, int32_t images, int32_t aliases);
int32_t SetImage8(int32_t set, int32_t image, const tBitmap8& bitmap, uint32_t hotSpot);
int32_t SetImage16(int32_t set, int32_t image, const tBitmap16& bitmap, uint32_t hotSpot);
int32_t SetImage8Indexed(int32_t set, int32_t image, const tBitmap8& bitmap, uint32_t hotSpot);
// 1 alias outside 10000..10000 + alias count - 1, 2 bad image, 3 bad set.
int32_t SetImageAlias(int32_t set, int32_t image, int32_t alias);
int32_t GetImageSize(int32_t set, int32_t image, int16_t& width, int16_t& height);
void ClearImageSet(int32_t set);
// Converts every indexed image again through the current theme and bank.
void RebuildIndexedImages();
