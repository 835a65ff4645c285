#pragma once
// The pixel memory under every canvas, image, bitmap and sonar column: a
// rectangle of 16-bit RGB555 pixels (one word a pixel) or of 8-bit colour
// table indices (one byte a pixel). Pixel (x, y) is at index x + y * pitch.
//
// The array is a counted arena block shared through reference handles, so
// several buffers (and the shell's screen) can draw into one array. A buffer
// has no lock: handle counts are atomic, pixels are written by whichever
// task draws.

#include <cstddef>
#include <cstdint>

#include "kernel/Ref.h"

// The counted array of 16-bit words under a pixel buffer or a mask plane.
using tPixelArray = tRef<uint16_t>;

// Width in the low 16 bits, height in the high 16 bits.
inline constexpr uint32_t PackSize(int32_t width, int32_t height) {
  return (uint32_t(width) & 0xFFFF) | (uint32_t(height) & 0xFFFF) << 16;
}

class tPixelBuffer {
public:
  tPixelBuffer() = default;
  // Shares the given array (16-bit mode).
  tPixelBuffer(uint32_t packedSize, const tPixelArray& pixels, uint8_t flag);
  // A 16-bit buffer with an array of its own (contents not cleared).
  tPixelBuffer(uint32_t packedSize, uint8_t flag);

  // Takes the size and shares the array; the eight-bit mode is kept.
  void Assign(uint32_t packedSize, const tPixelArray& pixels, uint8_t flag);
  // Takes the size and mode and allocates a new array (contents not cleared);
  // a zero width or height leaves the buffer without an array.
  void SetSize(uint32_t packedSize, uint8_t flag, uint8_t eightBit);
  // Replaces the array by one of n words (one word when n is below 2).
  void AllocatePixels(int32_t words);

  void GetSize(int16_t& width, int16_t& height) const {
    width = width_;
    height = height_;
  }
  void GetSize2(int16_t& width, int16_t& height) const { GetSize(width, height); }
  int16_t GetWidth() const { return width_; }
  int16_t GetHeight() const { return height_; }
  int32_t IndexOf(int32_t x, int32_t y) const { return x + y * rowPitch_; }
  uint16_t* PixelAt(int32_t index) const { return pixels_.Get() + index; }
  int32_t GetPitch() const { return rowPitch_; }
  int32_t GetRowPitch() const { return copyPitch_; }
  // The array's address in pixel units: the byte address halved for 16-bit
  // pixels, the byte address itself for 8-bit ones.
  uintptr_t GetPixelBase() const;
  // The address just behind the last word of the array.
  const void* End() const;
  // Words in the array: width x height, or (width x height + 1) / 2 for 8-bit.
  int32_t WordCount() const;

  bool IsEightBit() const { return eightBit_ != 0; }
  void SetEightBit(uint8_t eightBit) { eightBit_ = eightBit; }
  uint8_t GetFlag() const { return flag_; }
  bool HasPixels() const { return pixels_.Get() != nullptr; }
  const tPixelArray& GetArray() const { return pixels_; }
  tPixelArray& GetArray() { return pixels_; }
  uint16_t* Pixels16() const { return pixels_.Get(); }
  uint8_t* Pixels8() const { return reinterpret_cast<uint8_t*>(pixels_.Get()); }

private:
  void TakeSize(uint32_t packedSize, uint8_t flag);

  tPixelArray pixels_;
  int16_t width_ = 0;
  int16_t height_ = 0;
  int32_t rowPitch_ = 0;
  int32_t copyPitch_ = 0;
  uint8_t eightBit_ = 0;
  uint8_t flag_ = 0;
};

// Writes n copies of a 16-bit colour from dest on; n <= 0 writes nothing.
void FillPixels16(uint16_t* dest, uint16_t colour, int32_t n);
