#include "graphics/PixelBuffer.h"

#include <cstring>

tPixelBuffer::tPixelBuffer(uint32_t packedSize, const tPixelArray& pixels, uint8_t flag) {
  Assign(packedSize, pixels, flag);
}

tPixelBuffer::tPixelBuffer(uint32_t packedSize, uint8_t flag) { SetSize(packedSize, flag, 0); }

void tPixelBuffer::TakeSize(uint32_t packedSize, uint8_t flag) {
  flag_ = flag;
  width_ = static_cast<int16_t>(packedSize & 0xFFFF);
  height_ = static_cast<int16_t>(packedSize >> 16);
  rowPitch_ = width_;
  copyPitch_ = width_;
}

void tPixelBuffer::Assign(uint32_t packedSize, const tPixelArray& pixels, uint8_t flag) {
  TakeSize(packedSize, flag);
  pixels_ = pixels;  // the same array changes no count
}

void tPixelBuffer::SetSize(uint32_t packedSize, uint8_t flag, uint8_t eightBit) {
  eightBit_ = eightBit;
  TakeSize(packedSize, flag);
  // A negative side (a packed value above 32767) is as unusable as a zero
  // one: allocating for it would give an array that matches no pitch.
  if (width_ > 0 && height_ > 0)
    AllocatePixels(WordCount());
  else
    pixels_.Clear();
}

void tPixelBuffer::AllocatePixels(int32_t words) {
  // A failed allocation leaves the buffer without an array; callers test for it.
  pixels_.Allocate(words);
}

int32_t tPixelBuffer::WordCount() const {
  if (width_ <= 0 || height_ <= 0) return 0;
  const int32_t pixels = int32_t(width_) * height_;
  return eightBit_ ? (pixels + 1) / 2 : pixels;
}

uintptr_t tPixelBuffer::GetPixelBase() const {
  const auto address = reinterpret_cast<uintptr_t>(pixels_.Get());
  return eightBit_ ? address : address / 2;
}

const void* tPixelBuffer::End() const {
  if (!pixels_.Get()) return nullptr;
  return pixels_.Get() + WordCount();
}

void FillPixels16(uint16_t* dest, uint16_t colour, int32_t n) {
  if (n <= 0) return;
  // Align to a 32-bit boundary, then store four pixels per 64-bit word; the
  // compiler turns the copy into plain (vector) stores.
  if (reinterpret_cast<uintptr_t>(dest) & 2) {
    *dest++ = colour;
    --n;
  }
  const uint64_t four = uint64_t(colour) * 0x0001000100010001ull;
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) std::memcpy(dest + i, &four, sizeof four);
  if (i + 2 <= n) {
    const uint32_t two = uint32_t(colour) * 65537u;
    std::memcpy(dest + i, &two, sizeof two);
    i += 2;
  }
  if (i < n) dest[i] = colour;
}
