#pragma once
// A canvas whose pixels live in an exact-size heap array rather than the
// arena, so that AddressSanitizer sees any write past its ends.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/Canvas.h"

class tTestCanvas {
public:
  tTestCanvas(int32_t width, int32_t height, bool eightBit = false)
      : canvas_(PackSize(width, height), 0, 0, eightBit ? 1 : 0) {
    const size_t words = eightBit ? (size_t(width) * height + 1) / 2 : size_t(width) * height;
    storage_.reset(new uint16_t[words]());
    canvas_.GetPixels().Assign(PackSize(width, height), tRef<uint16_t>(storage_.get()), 1);
  }
  ~tTestCanvas() { canvas_.GetPixels().Assign(0, tRef<uint16_t>(), 0); }

  tCanvas* operator->() { return &canvas_; }
  tCanvas& operator*() { return canvas_; }

  uint16_t At(int32_t x, int32_t y) const { return canvas_.ReadPixel(x, y); }
  int32_t Width() const { return canvas_.GetWidth(); }
  int32_t Height() const { return canvas_.GetHeight(); }
  int32_t Count(uint16_t colour) const {
    int32_t n = 0;
    for (int32_t y = 0; y < canvas_.GetHeight(); ++y)
      for (int32_t x = 0; x < canvas_.GetWidth(); ++x) n += At(x, y) == colour;
    return n;
  }
  // One character a pixel of row y from x1 to x2: '#' for colour, '.' for 0, '?' else.
  std::string Row(int32_t y, int32_t x1, int32_t x2, uint16_t colour) const {
    std::string s;
    for (int32_t x = x1; x <= x2; ++x) s += At(x, y) == colour ? '#' : At(x, y) == 0 ? '.' : '?';
    return s;
  }
  void Clear() { canvas_.FillRect(0, 0, canvas_.GetWidth() - 1, canvas_.GetHeight() - 1, 0); }
  bool SameAs(const tTestCanvas& other) const {
    for (int32_t y = 0; y < canvas_.GetHeight(); ++y)
      for (int32_t x = 0; x < canvas_.GetWidth(); ++x)
        if (At(x, y) != other.At(x, y)) return false;
    return true;
  }

private:
  std::unique_ptr<uint16_t[]> storage_;
  tCanvas canvas_;
};
