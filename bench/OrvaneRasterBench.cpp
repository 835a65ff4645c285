// The chart core's raster on the host's 1280 x 768 picture: a block fill of
// the whole raster (bytes per second against the canvas's full-screen
// fill), 100,000 clipped segments solid and dashed (per segment against the
// canvas's random clipped lines: ends in a box three times the raster, most
// of them cut), and one area of 10,000 edges.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "chartlib/core/NavRasterContext.h"

namespace {

using namespace Orvane;

constexpr int32_t kWidth = 1280, kHeight = 768;

struct HostRaster {
  std::vector<uint32_t> words = std::vector<uint32_t>(size_t(kWidth / 2) * kHeight);
  NavRasterContext c;
  HostRaster() { NavRasterInit(c, kWidth, kHeight, words.data()); }
};

// args: raster width and height (the host's, and the canvas's of BM_FillRectFullScreen)
void BM_OrvaneFillBlockFullRaster(benchmark::State& state) {
  const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
  std::vector<uint32_t> words(size_t(width / 2) * size_t(height));
  NavRasterContext c;
  NavRasterInit(c, width, height, words.data());
  uint16_t colour = 0;
  for (auto _ : state) {
    NavRasterSetForeground(c, colour++);
    NavRasterFillRect(c, 0, 0, width, height);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 2);
}
BENCHMARK(BM_OrvaneFillBlockFullRaster)
    ->ArgNames({"width", "height"})
    ->Args({kWidth, kHeight})
    ->Args({800, 480});

// args: dashed, raster width and height (the host's, and the canvas's of
// BM_RandomClippedLines for a like-for-like ratio per segment)
void BM_OrvaneClippedSegments(benchmark::State& state) {
  static const std::vector<uint8_t> dashes(8, 0x3F);
  NavRasterRegisterPatternSet(dashes.data(), 0, 8, 8, 8, 1);
  const int32_t width = int32_t(state.range(1)), height = int32_t(state.range(2));
  std::vector<uint32_t> words(size_t(width / 2) * size_t(height));
  NavRasterContext c;
  NavRasterInit(c, width, height, words.data());
  NavRasterSetPatternMode(c, int32_t(state.range(0)));
  NavRasterSelectPattern(c, 0);
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> x(-width, 2 * width), y(-height, 2 * height);
  std::vector<int32_t> ends(4 * 100000);
  for (size_t i = 0; i < ends.size(); ++i) ends[i] = i % 2 ? y(random) : x(random);
  for (auto _ : state) {
    for (size_t i = 0; i < ends.size(); i += 4) {
      NavRasterMoveTo(c, ends[i], ends[i + 1]);
      NavRasterLineTo(c, ends[i + 2], ends[i + 3]);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_OrvaneClippedSegments)
    ->ArgNames({"dashed", "width", "height"})
    ->Args({0, kWidth, kHeight})
    ->Args({1, kWidth, kHeight})
    ->Args({0, 800, 480})
    ->Args({1, 800, 480})
    ->Unit(benchmark::kMillisecond);

// A coastline of 10,000 edges around most of the raster.
void BM_OrvaneAreaOf10000Edges(benchmark::State& state) {
  HostRaster r;
  auto fill = std::make_unique<NavAreaFill>();
  NavAreaSetUp(*fill, kWidth, kHeight);
  std::vector<int32_t> points;
  for (int32_t i = 0; i <= 9998; ++i) {
    const double a = 2 * 3.14159265358979 * i / 9998;
    const double radius = 340 + 12 * std::sin(37 * a) + 5 * std::sin(211 * a) + (i % 2 ? 2 : 0);
    points.push_back(640 + int32_t(std::lround(radius * 1.7 * std::cos(a))));
    points.push_back(384 + int32_t(std::lround(radius * std::sin(a))));
  }
  NavCellOutline cell;
  cell.maxX = kWidth, cell.maxY = kHeight;
  for (auto _ : state) {
    NavAreaBegin(*fill, nullptr);
    NavAreaAddChunk(*fill, points.data(), int32_t(points.size() / 2));
    NavAreaFillObject(*fill, r.c, 0x1234, &cell, 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 9998);
}
BENCHMARK(BM_OrvaneAreaOf10000Edges)->Unit(benchmark::kMicrosecond);

}  // namespace
