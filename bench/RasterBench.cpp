// Raster primitives on an 800 x 480 screen canvas: rectangle and span fills
// (two pixels and more per store; a full-screen fill moves 768,000 bytes) and
// random lines, most of them reaching past the canvas and clipped, per width.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "graphics/Canvas.h"

namespace {

constexpr int32_t kWidth = 800, kHeight = 480;

void BM_FillRectFullScreen(benchmark::State& state) {
  tCanvas canvas(PackSize(kWidth, kHeight), 0, 0, 0);
  uint16_t colour = 0;
  for (auto _ : state) {
    canvas.FillRect(0, 0, kWidth - 1, kHeight - 1, colour++);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_FillRectFullScreen);

void BM_FillPixels16Screen(benchmark::State& state) {
  tCanvas canvas(PackSize(kWidth, kHeight), 0, 0, 0);
  uint16_t colour = 0;
  for (auto _ : state) {
    FillPixels16(canvas.GetPixels().Pixels16(), colour++, kWidth * kHeight);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_FillPixels16Screen);

void BM_HorizontalSpanClipped(benchmark::State& state) {
  tCanvas canvas(PackSize(kWidth, kHeight), 0, 0, 0);
  canvas.SetColour(0, 0x7FFF);
  const int32_t length = int32_t(state.range(0));
  int32_t y = 0;
  for (auto _ : state) {
    canvas.DrawHorizontalSpanClipped(-10, y, length - 11);
    y = y == kHeight - 1 ? 0 : y + 1;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * (length - 10) * 2);
}
BENCHMARK(BM_HorizontalSpanClipped)->Arg(16)->Arg(128)->Arg(810);

struct tLine {
  int32_t x1, y1, x2, y2;
};

std::vector<tLine> RandomLines() {
  // End points from a box three times the canvas: most lines are clipped.
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> x(-kWidth, 2 * kWidth), y(-kHeight, 2 * kHeight);
  std::vector<tLine> lines(10000);
  for (tLine& line : lines) line = {x(random), y(random), x(random), y(random)};
  return lines;
}

// args: style, line width
void BM_RandomClippedLines(benchmark::State& state) {
  tCanvas canvas(PackSize(kWidth, kHeight), 0, 0, 0);
  canvas.SetColour(0, 0x7FFF);
  canvas.SetColour(17, 0x001F);
  canvas.SetLineStyle(0b00111, 5);
  canvas.SetLineWidth(int32_t(state.range(1)));
  const int32_t style = int32_t(state.range(0));
  const std::vector<tLine> lines = RandomLines();
  for (auto _ : state) {
    for (const tLine& l : lines) canvas.DrawStyledLine(l.x1, l.y1, l.x2, l.y2, style, true);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
}
BENCHMARK(BM_RandomClippedLines)
    ->ArgNames({"style", "width"})
    ->Args({0, 1})
    ->Args({1, 2})
    ->Args({2, 3})
    ->Args({3, 4})
    ->Args({4, 1})
    ->Args({8, 3})
    ->Args({8, 7})
    ->Args({8, 15})
    ->Unit(benchmark::kMillisecond);

}  // namespace
