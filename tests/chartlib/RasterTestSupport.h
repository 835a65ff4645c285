#pragma once
// A raster of the chart core on a buffer with guard words before and after
// it, so that a write outside the buffer shows without the sanitizers, and a
// few pattern sets registered for the tests.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "chartlib/core/NavRasterContext.h"

namespace raster_test {

using namespace Orvane;

inline constexpr uint32_t kGuard = 0xA5A55A5Au;
inline constexpr int32_t kGuardWords = 64;

struct Raster {
  std::vector<uint32_t> words;
  NavRasterContext c;
  int32_t size = 0;

  Raster(int32_t width, int32_t height, uint16_t background = 0) {
    const int32_t perRow = width / 2 + (width & 1);
    size = perRow * height;
    words.assign(size_t(size + 2 * kGuardWords), kGuard);
    std::fill(words.begin() + kGuardWords, words.begin() + kGuardWords + size,
              uint32_t(background) * 0x10001u);
    NavRasterInit(c, width, height, words.data() + kGuardWords);
  }
  uint16_t At(int32_t x, int32_t row) const { return uint16_t(NavRasterGetPixel(c, x, row)); }
  // Pixels (x, row) that differ from `background`.
  std::set<std::pair<int32_t, int32_t>> Drawn(uint16_t background = 0) const {
    std::set<std::pair<int32_t, int32_t>> out;
    for (int32_t r = 0; r < c.height; ++r)
      for (int32_t x = 0; x < c.width; ++x)
        if (At(x, r) != background) out.insert({x, r});
    return out;
  }
  bool GuardsIntact() const {
    for (int32_t i = 0; i < kGuardWords; ++i)
      if (words[size_t(i)] != kGuard || words[size_t(kGuardWords + size + i)] != kGuard) return false;
    return true;
  }
  std::vector<uint32_t> Pixels() const {
    return {words.begin() + kGuardWords, words.begin() + kGuardWords + size};
  }
};

// Pattern sets of the tests: set 0 of 8 x 8 patterns (0 all set, 1 every
// other pixel: 0x55 rows, 2 first two bits of every byte: 0x03, 3 a single
// bit 0 of byte 0), set 2 of 16 x 20 patterns and set 5 of 105 x 105 (all set).
inline void RegisterTestPatterns() {
  static const std::vector<uint8_t> set0 = [] {
    std::vector<uint8_t> bytes(4 * 8, 0);
    for (int32_t i = 0; i < 8; ++i)
      bytes[size_t(i)] = 0xFF, bytes[size_t(8 + i)] = 0x55, bytes[size_t(16 + i)] = 0x03;
    bytes[24] = 0x01;
    return bytes;
  }();
  static const std::vector<uint8_t> set2 = [] {
    std::vector<uint8_t> bytes(40, 0);
    for (int32_t r = 0; r < 20; ++r) bytes[size_t(2 * r + 1)] = uint8_t(r);  // second byte: columns 8-15
    return bytes;
  }();
  static const std::vector<uint8_t> set5(1470, 0xFF);
  NavRasterRegisterPatternSet(set0.data(), 0, 8, 8, 8, 4);
  NavRasterRegisterPatternSet(set2.data(), 2, 16, 20, 40, 1);
  NavRasterRegisterPatternSet(set5.data(), 5, 105, 105, 1470, 1);
}

// The raster's registries (fonts, symbol sets, pattern sets, the glyph
// routine) are process-wide, and the chart drawing fills them once, with its
// first drawing context: a test that registers its own puts back what it
// found, or a later drawing in the same program would draw with the test's
// sets, or with no glyph routine draw no text at all.
class tKeptRegistries {
public:
  tKeptRegistries() : glyphs_(NavRasterGlyphRoutine()) {
    for (int32_t i = 0; i < kNavFontSlots; ++i) fonts_[size_t(i)] = NavRasterFontSlot(i);
    for (int32_t i = 0; i < kNavSymbolSetSlots; ++i) symbols_[size_t(i)] = *NavRasterSymbolSetSlot(i);
    for (int32_t i = 0; i < kNavPatternSetSlots; ++i) patterns_[size_t(i)] = *NavRasterPatternSetSlot(i);
  }
  ~tKeptRegistries() {
    NavRasterSetGlyphRoutine(glyphs_);
    for (int32_t i = 0; i < kNavFontSlots; ++i) NavRasterRegisterTextFont(fonts_[size_t(i)], i);
    NavRasterContext scratch;
    for (int32_t i = 0; i < kNavSymbolSetSlots; ++i) {
      const NavSymbolSet& s = symbols_[size_t(i)];
      NavRasterRegisterSymbolSet(scratch, s.data, uint8_t(i), s.width, s.height, s.bytesPerSymbol);
      NavRasterSetSymbolDepth(i, s.bitsPerPixel);
    }
    for (int32_t i = 0; i < kNavPatternSetSlots; ++i) {
      const NavPatternSet& p = patterns_[size_t(i)];
      NavRasterRegisterPatternSet(p.data, uint8_t(i), p.width, p.height, p.bytesPerPattern, p.count);
    }
  }
  tKeptRegistries(const tKeptRegistries&) = delete;
  tKeptRegistries& operator=(const tKeptRegistries&) = delete;

private:
  NavGlyphRoutine glyphs_;
  std::array<const NavBitmapFont*, kNavFontSlots> fonts_{};
  std::array<NavSymbolSet, kNavSymbolSetSlots> symbols_{};
  std::array<NavPatternSet, kNavPatternSetSlots> patterns_{};
};

// The fixture of the suites that register fonts, sets or a glyph routine of
// their own: the registries are put back after each case, its TearDown
// included.
class tRasterRegistryTest : public ::testing::Test {
private:
  tKeptRegistries kept_;
};

}  // namespace raster_test
