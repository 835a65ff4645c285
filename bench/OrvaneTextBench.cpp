// The chart core's texts and symbols on the host's 1280 x 768 raster:
// 10,000 glyphs plain (opaque, unscaled, the string loop's common case) and
// scaled 2 x 2 with transparency, 2000 symbols of the buoy set by their hot
// spot, and the fixed-point formatter and sounding split on one value.

#include <benchmark/benchmark.h>

#include <vector>

#include "chartlib/core/NavBitmapFont.h"
#include "chartlib/core/NavLabels.h"
#include "chartlib/core/NavNumber.h"
#include "chartlib/core/NavSymbols.h"

namespace {

using namespace Orvane;

// The glyph and symbol benchmarks each build a TextRaster first, so pixel memory, fonts, symbol
// sets and palette are ready before the timed loop and only drawing is measured. Their positions
// and codes come from loop counters, which gives each pass the same work. The number benchmarks
// need no raster; they raise their input a little on each pass, so the library does not see one
// constant value.
constexpr int32_t kWidth = 1280, kHeight = 768;
const uint16_t kTextPalette[16] = {0x0000, 0x8000, 0xADB0, 0x9E60, 0x9E60, 0xF6EF, 0xFF4E, 0x8400,
                                   0x001F, 0xC819, 0x05FD, 0x25BF, 0x25BF, 0xEF5D, 0x94B2, 0xF980};

struct TextRaster {
  // Two 16-bit pixels share a word, so a row takes 640 words and the raster 491,520.
  std::vector<uint32_t> words = std::vector<uint32_t>(size_t(kWidth / 2) * kHeight);
  NavRasterContext c;
  TextRaster() {
    NavRasterInit(c, kWidth, kHeight, words.data());
    NavCoreRegisterFonts(0);
    NavCoreRegisterSymbolSets(c);
    NavRasterSetPalette(c, kTextPalette, 16);
  }
};

// args: font slot, scale (1: plain and opaque; 2: 2 x 2 and transparent)
void BM_OrvaneGlyphs10000(benchmark::State& state) {
  TextRaster r;
  const int32_t font = int32_t(state.range(0)), scale = int32_t(state.range(1));
  NavRasterSelectTextFont(r.c, font);
  NavRasterSetTextScale(r.c, uint8_t(scale), uint8_t(scale));
  r.c.transparent = scale > 1;
  const NavBitmapFont& f = NavCoreBuiltInFont(font);
  // A cell 8 pixels wide would give 160 glyphs a line at scale 1 and 80 at scale 2. The scaled
  // cell must fit the raster: with perLine at 0 the loop below would never end.
  const int32_t perLine = kWidth / (f.cellWidth * scale), lineHeight = f.cellHeight * scale;
  for (auto _ : state) {
    int32_t drawn = 0;
    for (int32_t line = 0; drawn < 10000; ++line) {
      r.c.x = 0;
      r.c.row = kHeight - 1 - (line * lineHeight) % (kHeight - lineHeight);
      for (int32_t i = 0; i < perLine && drawn < 10000; ++i, ++drawn) {
        // Codes cycle through 33 to 126, the printable ASCII characters without the space.
        const uint8_t code = uint8_t(33 + drawn % 94);
        benchmark::DoNotOptimize(scale == 1 ? NavRasterDrawGlyphPlain(r.c, code)
                                            : NavRasterDrawGlyph(r.c, code));
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_OrvaneGlyphs10000)->Args({1, 1})->Args({1, 2})->Args({4, 1})->Unit(benchmark::kMicrosecond);

void BM_OrvaneSymbols2000(benchmark::State& state) {
  TextRaster r;
  for (auto _ : state) {
    // The steps of 37 and 53 scatter the spots within x 20 to 1259 and y 20 to 749: symbol 0 goes
    // to (20, 20), symbol 1 to (57, 73). The last argument cycles from 1 to 178 and is never 0.
    for (int32_t i = 0; i < 2000; ++i)
      benchmark::DoNotOptimize(NavCoreDrawSymbolAt(r.c, 20 + (i * 37) % 1240, 20 + (i * 53) % 730, 16, 1, 50,
                                                   uint8_t(1 + i % 178)));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(BM_OrvaneSymbols2000)->Unit(benchmark::kMicrosecond);

void BM_OrvaneFormatFixed(benchmark::State& state) {
  char buffer[64];
  double value = 12.34;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NavFormatFixed(buffer, sizeof buffer, "% 4.1f", value));
    value += 0.01;
  }
}
BENCHMARK(BM_OrvaneFormatFixed);

void BM_OrvaneNumberText(benchmark::State& state) {
  char buffer[64];
  float value = 7.25f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NavNumberText(buffer, sizeof buffer, value));
    value += 0.01f;
  }
}
BENCHMARK(BM_OrvaneNumberText);

void BM_OrvaneSoundingSplit(benchmark::State& state) {
  NavSoundingParts parts;
  double value = 2.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NavSoundingSplit(value, kNavMetres, kNavFathoms, parts));
    // The result also lies in parts, so it is kept alive along with the return value.
    benchmark::DoNotOptimize(parts);
    value += 0.01;
  }
}
BENCHMARK(BM_OrvaneSoundingSplit);

}  // namespace
