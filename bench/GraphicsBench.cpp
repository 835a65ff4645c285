// The graphics package's frame path and area primitives on an 800 x 480
// screen canvas: presenting a finished frame to the shell, a full-screen
// blit, box styles, and (below) polygons and circles reaching past the
// canvas.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "device/ScreenPresent.h"
#include "graphics/Canvas.h"
#include "graphics/ImageStore.h"

namespace {

constexpr int32_t kWidth = 800, kHeight = 480;

void BM_PresentFullFrame(benchmark::State& state) {
  CreateScreenBuffer();
  tCanvas screen(PackSize(kWidth, kHeight), 0, 0, 0);
  screen.FillRect(0, 0, kWidth - 1, kHeight - 1, 0x1234);
  for (auto _ : state) {
    screen.Present();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
  ReleaseScreenBuffer();
}
BENCHMARK(BM_PresentFullFrame);

void BM_BlitFullScreen(benchmark::State& state) {
  tCanvas screen(PackSize(kWidth, kHeight), 0, 0, 0);
  tPixelBuffer image(PackSize(kWidth, kHeight), 0);
  FillPixels16(image.Pixels16(), 0x4321, kWidth * kHeight);
  const bool transparent = state.range(0) != 0;
  for (auto _ : state) {
    screen.DrawBitmap(0, 0, image, 255, transparent);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_BlitFullScreen)->Arg(0)->Arg(1)->ArgName("transparent");

void BM_BoxStyleWindow(benchmark::State& state) {
  tCanvas screen(PackSize(kWidth, kHeight), 0, 0, 0);
  const int32_t style = int32_t(state.range(0));
  for (auto _ : state) {
    screen.DrawBox(10, 10, 789, 469, style);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BoxStyleWindow)->Arg(4)->Arg(25)->Arg(28)->ArgName("style");

// A frame that changes every time, against the same frame again (which the
// shell is not handed a second time).
void BM_PresentChangedFrame(benchmark::State& state) {
  CreateScreenBuffer();
  tCanvas screen(PackSize(kWidth, kHeight), 0, 0, 0);
  uint16_t colour = 0;
  for (auto _ : state) {
    screen.FillRect(0, 0, kWidth - 1, kHeight - 1, ++colour);
    screen.Present();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
  ReleaseScreenBuffer();
}
BENCHMARK(BM_PresentChangedFrame);

// The hatched pattern (box style 13) over the whole screen, against its
// baseline: one row of the pattern built and copied into every row.
void BM_BoxPatternFullScreen(benchmark::State& state) {
  ReserveImageSet(40, 1, 0);
  tBitmap16 pattern;
  pattern.SetSize(PackSize(8, 8));
  for (int32_t i = 0; i < 64; ++i) pattern.GetPixels()[i] = (i % 8 + i / 8) % 4 == 0 ? 0x7FFF : 0x0421;
  SetImage16(40, 0, pattern, 0);
  tCanvas screen(PackSize(kWidth, kHeight), 0, 0, 0);
  screen.SelectImageSet(40);
  screen.SetFillPattern(0);
  screen.SetClipRect({0, 0, kWidth - 1, kHeight - 1});
  for (auto _ : state) {
    screen.DrawBox(0, 0, kWidth - 1, kHeight - 1, 13);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_BoxPatternFullScreen);

void BM_TiledRowCopyFullScreen(benchmark::State& state) {
  std::vector<uint16_t> screen(size_t(kWidth) * kHeight);
  std::vector<uint16_t> row(kWidth);
  for (auto _ : state) {
    for (int32_t x = 0; x < kWidth; ++x) row[size_t(x)] = x % 4 == 0 ? 0x7FFF : 0x0421;
    for (int32_t y = 0; y < kHeight; ++y)
      std::memcpy(screen.data() + size_t(y) * kWidth, row.data(), size_t(kWidth) * 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_TiledRowCopyFullScreen);

// A 400-vertex star whose points reach far past the canvas on every side,
// as chart areas do.
void BM_FillPolygon400VerticesPastTheCanvas(benchmark::State& state) {
  tCanvas screen(PackSize(kWidth, kHeight), 0, 0, 0);
  screen.SetColour(5, 0x03E0);
  int32_t points[401][2];
  for (int32_t i = 0; i < 400; ++i) {
    const double angle = i * 2 * M_PI / 400, radius = i % 2 ? 300.0 : 3000.0;
    points[i][0] = int32_t(400 + radius * std::sin(angle));
    points[i][1] = int32_t(240 - radius * std::cos(angle));
  }
  points[400][0] = points[0][0], points[400][1] = points[0][1];
  for (auto _ : state) {
    screen.BeginPolygon();
    screen.SetFillMode(0);
    for (const auto& p : points) screen.PolygonLineTo(p[0], p[1]);
    screen.ClosePolygon();
    screen.FillPolygon();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillPolygon400VerticesPastTheCanvas);

// 1,000 circles of radius 5..60 at random places, some past the edges.
void BM_Circles1000(benchmark::State& state) {
  tCanvas screen(PackSize(kWidth, kHeight), 0, 0, 0);
  screen.SetColour(0, 0x7FFF);
  screen.SetColour(5, 0x001F);
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> x(-50, kWidth + 50), y(-50, kHeight + 50), r(5, 60);
  struct tCircle {
    int32_t x, y, r;
  };
  std::vector<tCircle> circles(1000);
  for (tCircle& c : circles) c = {x(random), y(random), r(random)};
  const int32_t style = int32_t(state.range(0));
  for (auto _ : state) {
    for (const tCircle& c : circles) screen.DrawCircle(c.x, c.y, c.r, style);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_Circles1000)->Arg(0)->Arg(4)->Arg(5)->ArgName("style");

}  // namespace
