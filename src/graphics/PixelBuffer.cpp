#include "graphics/PixelBuffer.h"

#include <cstring>

tPixelBuffer::tPixelBuffer(uint32_t packedSize, const tPixelArray& pixels, uint8_t flag) {
  Assign(packedSize, pixels, flag);
}

tPixelBuffer::tPixelBuffer(uint32_t packedSize, uint8_t flag) { SetSize(packedSize, flag, 0); }

void tPixelBuffer::TakeSize(uint32_t packedSize, uint8_t flag) {
  Flag = flag;
  Width = static_cast<int16_t>(packedSize & 0xFFFF);
  Height = static_cast<int16_t>(packedSize >> 16);
  RowPitch = Width;
  CopyPitch = Width;
}

void tPixelBuffer::Assign(uint32_t packedSize, const tPixelArray& pixels, uint8_t flag) {
  TakeSize(packedSize, flag);
  Pixels = pixels;  // the same array changes no count
}

void tPixelBuffer::SetSize(uint32_t packedSize, uint8_t flag, uint8_t eightBit) {
  EightBit = eightBit;
  TakeSize(packedSize, flag);
  // A negative side (a packed value above 32767) is as unusable as a zero
  // one: allocating for it would give an array that matches no pitch.
  if (Width > 0 && Height > 0)
    AllocatePixels(WordCount());
  else
    Pixels.Clear();
}

void tPixelBuffer::AllocatePixels(int32_t words) {
  // A failed allocation leaves the buffer without an array; callers test for it.
  Pixels.Allocate(words);
}

int32_t tPixelBuffer::WordCount() const {
  if (Width <= 0 || Height <= 0) return 0;
  const int32_t pixels = int32_t(Width) * Height;
  return EightBit ? (pixels + 1) / 2 : pixels;
}

uintptr_t tPixelBuffer::GetPixelBase() const {
  const auto address = reinterpret_cast<uintptr_t>(Pixels.Get());
  return EightBit ? address : address / 2;
}

const void* tPixelBuffer::End() const {
  if (!Pixels.Get()) return nullptr;
  return Pixels.Get() + WordCount();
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
