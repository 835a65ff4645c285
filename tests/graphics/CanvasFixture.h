#pragma once
// A canvas whose pixels live in a heap array of their own rather than the
// arena, with guard bands before and after them: GuardsIntact tells whether
// any write strayed outside the pixels (in every build, not only under the
// sanitizers). Each band is at least as large as the pixels, so that a
// writer that takes bytes for words or a row for another still lands in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Canvas.h"

class tTestCanvas {
public:
  tTestCanvas(int32_t width, int32_t height, bool eightBit = false)
      : canvas_(PackSize(width, height), 0, 0, eightBit ? 1 : 0) {
    words_ = eightBit ? (size_t(width) * height + 1) / 2 : size_t(width) * height;
    guard_ = std::max<size_t>(words_, 256);
    storage_.reset(new uint16_t[words_ + 2 * guard_]);
    std::fill_n(storage_.get(), words_ + 2 * guard_, kGuardWord);
    std::fill_n(storage_.get() + guard_, words_, uint16_t(0));
    // The spare byte after an odd number of 8-bit pixels belongs to no pixel.
    oddByte_ = eightBit && (size_t(width) * height) % 2 != 0;
    if (oddByte_) SpareByte() = kGuardByte;
    canvas_.GetPixels().Assign(PackSize(width, height), tRef<uint16_t>(storage_.get() + guard_), 1);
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
  // A copy of every pixel, row by row.
  std::vector<uint16_t> Pixels() const {
    std::vector<uint16_t> pixels;
    pixels.reserve(size_t(canvas_.GetWidth()) * size_t(canvas_.GetHeight()));
    for (int32_t y = 0; y < canvas_.GetHeight(); ++y)
      for (int32_t x = 0; x < canvas_.GetWidth(); ++x) pixels.push_back(At(x, y));
    return pixels;
  }
  bool SameAs(const tTestCanvas& other) const {
    for (int32_t y = 0; y < canvas_.GetHeight(); ++y)
      for (int32_t x = 0; x < canvas_.GetWidth(); ++x)
        if (At(x, y) != other.At(x, y)) return false;
    return true;
  }
  // No byte around the pixels has changed.
  bool GuardsIntact() const {
    const uint16_t* p = storage_.get();
    const auto untouched = [](uint16_t w) { return w == kGuardWord; };
    return std::all_of(p, p + guard_, untouched) &&
           std::all_of(p + guard_ + words_, p + 2 * guard_ + words_, untouched) &&
           (!oddByte_ || SpareByte() == kGuardByte);
  }

private:
  static constexpr uint16_t kGuardWord = 0xA5A5;
  static constexpr uint8_t kGuardByte = 0xA5;
  uint8_t& SpareByte() const {
    return reinterpret_cast<uint8_t*>(storage_.get() +
                                      guard_)[size_t(canvas_.GetWidth()) * canvas_.GetHeight()];
  }

  size_t words_ = 0;
  size_t guard_ = 0;
  bool oddByte_ = false;
  std::unique_ptr<uint16_t[]> storage_;
  tCanvas canvas_;
};
