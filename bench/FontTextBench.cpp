// Text on an 800 x 480 screen: a screen of about 40 lines of 40 characters
// drawn with warm caches and with cold ones (the font engine's faces, sizes,
// bitmaps and glyph metrics flushed before each screen), outlined text
// through the glyph cache, glyph-cache hits, measuring (also Greek, in
// Greek characters and in the font-switch form of the translation files)
// and right-to-left shaping.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "graphics/Canvas.h"
#include "graphics/FontEngine.h"
#include "graphics/GlyphCache.h"
#include "graphics/GlyphSets.h"
#include "graphics/Rtl.h"
#include "graphics/TextFlags.h"
#include "graphics/TextMeasure.h"
#include "kernel/PathsConfig.h"
#include "kernel/String.h"

namespace {

// Times text drawing, measuring and shaping by repeating one prepared workload per benchmark.
// TextScreen runs the warm, cold, outlined and shadowed screens through one loop, so they differ
// only in the flags and in whether the caches are flushed. The line builders make their 40 strings
// before the clock starts. Each benchmark that draws or measures calls UseDemoFonts first.
// DoNotOptimize and ClobberMemory keep the compiler from dropping work whose result nobody reads.
constexpr int32_t kWidth = 800, kHeight = 480, kLines = 40;

// The demo font folder beside this source, linked by scripts/install-fonts.sh.
void UseDemoFonts() {
  // Set before the font check, so the path is written and the warning printed at most once per
  // process; the benchmarks still go on after the warning.
  static bool done = false;
  if (done) return;
  done = true;
  std::string here = FwSourceDir();
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", here.c_str());
  if (!FontsUsable()) std::fprintf(stderr, "fonts unusable: run scripts/install-fonts.sh first\n");
}

// The word index w runs on from line to line, so lines begin at different words: the first uses
// words 0 to 8 and the second starts at word 9, "273°".
std::vector<tString> ScreenLines() {
  const char* words[] = {"Depth", "12.5",    "m",    "Speed", "6.2",     "kn", "Waypoint",
                         "042",   "Bearing", "273°", "Range", "1.85",    "nm", "Water",
                         "Temp",  "18.4",    "°C",   "Route", "Harbour", "ETA"};
  std::vector<tString> lines;
  int32_t w = 0;
  for (int32_t i = 0; i < kLines; ++i) {
    std::string s;
    while (s.size() < 40) s += std::string(words[w++ % 20]) + " ";
    // The limit is 40 UTF-8 bytes, not characters. The first line gathers 47 bytes and is cut
    // after the B of "Bearing"; the second comes to exactly 40 bytes but 38 characters, as each of
    // its two degree signs takes two bytes.
    lines.emplace_back(s.substr(0, 40).c_str());
  }
  return lines;
}

void DrawScreen(tCanvas& canvas, const std::vector<tString>& lines, uint32_t flags) {
  // Two columns of 20 lines, 24 pixels apart, in the 12-point font.
  for (int32_t i = 0; i < kLines; ++i)
    canvas.DrawTextEx(4 + (i / 20) * 400, (i % 20) * 24, flags, 0, lines[i], false);
}

void TextScreen(benchmark::State& state, uint32_t flags, bool cold) {
  UseDemoFonts();
  tCanvas canvas(PackSize(kWidth, kHeight), 0, 0, 0);
  canvas.SelectFont(5);
  canvas.SetColour(1, 0x7FFF);
  canvas.SetColour(2, 0x001F);
  const std::vector<tString> lines = ScreenLines();
  // An untimed first screen, so that a warm run does not count the first filling of the caches.
  DrawScreen(canvas, lines, flags);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      // The flush and the new font selection both happen with the clock stopped; the timed part is
      // the drawing that has to fill the caches again.
      FlushFontCaches();
      canvas.SelectFont(5);
      state.ResumeTiming();
    }
    DrawScreen(canvas, lines, flags);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLines);  // strings
  // The inverted rate is time / (iterations x 40), in seconds: a screen that takes 400
  // microseconds gives 0.00001, which is 10 microseconds a string.
  state.counters["us_per_string"] = benchmark::Counter(
      double(kLines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TextScreenWarm(benchmark::State& state) { TextScreen(state, 0, false); }
BENCHMARK(BM_TextScreenWarm)->Unit(benchmark::kMicrosecond);

void BM_TextScreenCold(benchmark::State& state) { TextScreen(state, 0, true); }
BENCHMARK(BM_TextScreenCold)->Unit(benchmark::kMicrosecond);

void BM_TextScreenOutlinedWarm(benchmark::State& state) { TextScreen(state, kTextOutline, false); }
BENCHMARK(BM_TextScreenOutlinedWarm)->Unit(benchmark::kMicrosecond);

void BM_TextScreenShadowedWarm(benchmark::State& state) { TextScreen(state, kTextShadow, false); }
BENCHMARK(BM_TextScreenShadowedWarm)->Unit(benchmark::kMicrosecond);

// Places the strings four to a row instead of using DrawScreen: the first starts at (40, 120) and
// the last, i = 39, at (580, 444).
void BM_TextScreenTurned30Warm(benchmark::State& state) {
  UseDemoFonts();
  tCanvas canvas(PackSize(kWidth, kHeight), 0, 0, 0);
  canvas.SelectFont(5);
  canvas.SetColour(1, 0x7FFF);
  const std::vector<tString> lines = ScreenLines();
  for (auto _ : state) {
    for (int32_t i = 0; i < kLines; ++i)
      canvas.DrawTextEx(40 + (i % 4) * 180, 120 + (i / 4) * 36, 0, 30, lines[i], false);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_TextScreenTurned30Warm)->Unit(benchmark::kMicrosecond);

void BM_GlyphCacheFindHit(benchmark::State& state) {
  UseDemoFonts();
  tCanvas canvas(PackSize(16, 16), 0, 0, 0);
  // Find below is asked only for the 26 characters entered here, with the same second argument, 7.
  // Changing one side alone would turn the hits into misses.
  for (int32_t c = 'A'; c <= 'Z'; ++c) GlyphCache().Lookup(canvas, c, 7);
  int32_t c = 'A';
  for (auto _ : state) {
    benchmark::DoNotOptimize(GlyphCache().Find(c, 7));
    c = c == 'Z' ? 'A' : c + 1;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_GlyphCacheFindHit);

// Each iteration measures one string and moves to the next, so the reported time is per string,
// averaged over the set. The vector must hold at least kLines entries.
void MeasureLines(benchmark::State& state, const std::vector<tString>& lines) {
  UseDemoFonts();
  tShortPair size;
  int32_t i = 0;
  for (auto _ : state) {
    MeasureTextWidth(5, lines[i++ % kLines], size, false, false);
    benchmark::DoNotOptimize(size);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
void BM_MeasureTextWidth40(benchmark::State& state) { MeasureLines(state, ScreenLines()); }
BENCHMARK(BM_MeasureTextWidth40);

// Forty-unit lines of Greek words with digits, as the screen lines above;
// marked: each line one run of glyph set 1, as a Greek translation file
// holds it.
std::vector<tString> GreekLines(bool marked) {
  const uint16_t words[] = {0x0392, 0x03AC, 0x03B8, 0x03BF, 0x03C2, ' ',    '1',    '2',    ',',    '5',
                            ' ',    0x03BC, ' ',    0x03A4, 0x03B1, 0x03C7, 0x03CD, 0x03C4, 0x03B7, 0x03C4,
                            0x03B1, ' ',    '6',    ' ',    0x03C0, 0x03BF, 0x03C1, 0x03B5, 0x03AF, 0x03B1,
                            ' ',    '0',    '4',    '5',    ' ',    0x039D, 0x03B1, 0x03B9, ' ',    'A'};
  std::vector<tString> lines;
  for (int32_t i = 0; i < kLines; ++i) {
    tString line(marked ? "|1|" : "");
    // Line i starts at unit i and wraps round, so every line has the same 40 characters in a
    // different rotation. A marked line is 46 units long with its two three-unit marks.
    for (int32_t k = 0; k < 40; ++k) {
      const uint16_t c = words[(i + k) % 40];
      const uint16_t code = marked ? CodeInGlyphSet(kGreekGlyphSetNumber, c) : 0;
      // A code of 0 means the character goes in unchanged; that covers every unmarked line and
      // whatever has no code in the set.
      line.AppendUnit(MakeUnit(code != 0 ? code : c));
    }
    if (marked) line += tString("|0|");
    lines.push_back(line);
  }
  return lines;
}

void BM_MeasureTextWidth40Greek(benchmark::State& state) { MeasureLines(state, GreekLines(false)); }
BENCHMARK(BM_MeasureTextWidth40Greek);
// Measures the same characters as the unmarked run, so the difference between the two is the cost
// of the marked form.
void BM_MeasureTextWidth40GreekMarked(benchmark::State& state) { MeasureLines(state, GreekLines(true)); }
BENCHMARK(BM_MeasureTextWidth40GreekMarked);

void BM_TextScreenGreekMarkedWarm(benchmark::State& state) {
  UseDemoFonts();
  tCanvas canvas(PackSize(kWidth, kHeight), 0, 0, 0);
  canvas.SelectFont(5);
  canvas.SetColour(1, 0x7FFF);
  const std::vector<tString> lines = GreekLines(true);
  DrawScreen(canvas, lines, 0);
  for (auto _ : state) {
    DrawScreen(canvas, lines, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_TextScreenGreekMarkedWarm)->Unit(benchmark::kMicrosecond);

// Needs no fonts, as only the text is passed in. The 12 units repeat to 40, giving 25 Arabic
// letters, 6 spaces and 9 Latin letters or digits, so both writing directions are mixed.
void BM_ShapeRightToLeft40(benchmark::State& state) {
  tString text;
  const uint16_t letters[] = {0x0633, 0x0644, 0x0627, 0x0645, ' ', 0x0628,
                              0x062D, 0x0631, ' ',    'N',    '1', '2'};
  for (int32_t i = 0; i < 40; ++i) text.AppendUnit(MakeUnit(letters[i % 12]));
  for (auto _ : state) benchmark::DoNotOptimize(ShapeRightToLeftText(text, false));
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ShapeRightToLeft40);

}  // namespace
