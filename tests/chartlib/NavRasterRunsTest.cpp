// The square pen, the hatch span and the dashed line write whole runs and
// words; these tests hold them, pixel for pixel, to the plain routines that
// plot one pixel at a time (kept here as the reference), on a noisy
// background so that every mode shows a difference.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "RasterTestSupport.h"
#include "chartlib/core/NavRasterContext.h"
#include "chartlib/core/NavRasterSpans.h"

namespace {

using namespace Orvane;
using raster_test::Raster;

class NavRasterRunsTest : public raster_test::tRasterRegistryTest {};

constexpr uint8_t kRunModes[] = {kNavModeReplace, kNavModeAnd, kNavModeOr, kNavModeXor};

void FillNoise(Raster& r, uint32_t seed) {
  for (int32_t i = 0; i < r.size; ++i)
    r.words[size_t(raster_test::kGuardWords + i)] = seed = seed * 1664525u + 1013904223u;
}

// The reference square: every pixel of it on its own.
void PerPixelSquare(NavRasterContext& c, int32_t x, int32_t row) {
  if (!NavCanDraw(c)) return;
  const int64_t reach = int64_t(std::max(c.lineWidth, 1)) - 1;
  for (int64_t r = std::max<int64_t>(row - reach, c.clipRow0);
       r <= std::min<int64_t>(row + reach, c.clipRow1); ++r)
    for (int64_t col = std::max<int64_t>(x - reach, c.clipX0); col <= std::min<int64_t>(x + reach, c.clipX1);
         ++col)
      NavPut(c, int32_t(col), int32_t(r));
}

// The reference walk between two clipped ends: every point but the first
// of a reversed line (the clipper's far end then comes first), in the order
// the line is drawn.
template <class tVisit>
void WalkPoints(int32_t x0, int32_t row0, int32_t x1, int32_t row1, int32_t reversed, tVisit visit) {
  const int64_t dx = std::llabs(int64_t(x1) - x0), dy = std::llabs(int64_t(row1) - row0);
  const int64_t sx = x1 >= x0 ? 1 : -1, sy = row1 >= row0 ? 1 : -1;
  int64_t x = x0, r = row0;
  int64_t e = dx >= dy ? 2 * dy - dx : 2 * dx - dy;
  for (int64_t n = 0; n < std::max(dx, dy); ++n) {
    if (n || !reversed) visit(int32_t(x), int32_t(r));
    if (dx >= dy) {
      if (dx == dy || e >= 0)
        r += sy, e += 2 * dy - 2 * dx;
      else
        e += 2 * dy;
      x += sx;
    } else {
      if (e >= 0)
        x += sx, e += 2 * dx - 2 * dy;
      else
        e += 2 * dx;
      r += sy;
    }
  }
}

// The reference thick line: a square at every point of the walk.
uint32_t PerPixelThickLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1) {
  c.x = x1, c.row = row1;
  if (!NavCanDraw(c)) return kNavRasterOutside;
  if ((x0 < c.clipX0 && x1 < c.clipX0) || (x0 > c.clipX1 && x1 > c.clipX1) ||
      (row0 < c.clipRow0 && row1 < c.clipRow0) || (row0 > c.clipRow1 && row1 > c.clipRow1))
    return kNavRasterOutside;
  if (std::llabs(int64_t(x1) - x0) <= 1 && std::llabs(int64_t(row1) - row0) <= 1) {
    if (!NavInClip(c, x0, row0)) return kNavRasterOutside;
    PerPixelSquare(c, x0, row0);
    return kNavOk;
  }
  NavRasterContext reach = c;
  const int64_t w = int64_t(c.lineWidth) - 1;
  reach.clipX0 = NavSaturate64(c.clipX0 - w), reach.clipX1 = NavSaturate64(c.clipX1 + w);
  reach.clipRow0 = NavSaturate64(c.clipRow0 - w), reach.clipRow1 = NavSaturate64(c.clipRow1 + w);
  int32_t clipped = 0, reversed = 0;
  if (NavRasterClipLine(reach, x0, row0, x1, row1, clipped, reversed) != kNavOk) return kNavRasterOutside;
  WalkPoints(x0, row0, x1, row1, reversed, [&](int32_t x, int32_t r) { PerPixelSquare(c, x, r); });
  if (clipped) PerPixelSquare(c, x1, row1);
  return kNavOk;
}

// The reference hatch span: one pattern bit per pixel.
void PerPixelPatternSpan(NavRasterContext& c, int32_t x, int32_t row, int32_t count) {
  NavRasterResetPattern(c);
  if (!NavCanDraw(c) || row < c.clipRow0 || row > c.clipRow1) return;
  int64_t first = x, last = int64_t(x) + count;
  if (count < 0) first = int64_t(x) + count + 1, last = int64_t(x) + 1;
  const int64_t patternRow = std::llabs(int64_t(row) - c.row);
  const int64_t distance = std::llabs(first - c.x) - first;
  for (int64_t col = std::max<int64_t>(first, c.clipX0); col <= std::min<int64_t>(last, c.clipX1); ++col)
    if (NavPatternBit(c, distance + col, patternRow)) NavPut(c, int32_t(col), row);
}

struct RunsClip {
  int32_t x, y, w, h;
};
// The whole raster, and odd and even borders inside it; the hatch's raster
// is wider, for spans past 64 pixels.
constexpr RunsClip kPenClips[] = {{0, 0, 41, 30}, {3, 4, 30, 21}, {6, 7, 25, 16}};
constexpr RunsClip kHatchClips[] = {{0, 0, 150, 30}, {3, 4, 130, 21}, {6, 7, 131, 16}};

TEST_F(NavRasterRunsTest, SquarePenMatchesASquareAtEveryPoint) {
  // Segments: every direction, steep and shallow, level and upright, a point
  // and a step, ends outside each border and both ends outside.
  std::vector<std::array<int32_t, 4>> segments = {
      {5, 5, 30, 9},    {30, 9, 5, 5},    {8, 2, 12, 27},  {12, 27, 8, 2},   {4, 20, 36, 20},
      {20, 1, 20, 28},  {7, 7, 7, 7},     {9, 9, 10, 10},  {10, 10, 20, 20}, {-8, 12, 50, 17},
      {20, -6, 25, 40}, {-5, -5, 45, 35}, {38, 3, 45, 25}, {1, 28, -3, 33},  {-20, 40, 60, -10},
      {2, 15, 39, 14},  {15, 2, 16, 29}};
  uint32_t seed = 99;
  for (int32_t i = 0; i < 60; ++i) {
    std::array<int32_t, 4> s;
    for (int32_t& v : s) v = int32_t((seed = seed * 1103515245u + 12345u) >> 16) % 60 - 10;
    segments.push_back(s);
  }
  for (int32_t width = 1; width <= 4; ++width)
    for (uint8_t mode : kRunModes)
      for (const RunsClip& clip : kPenClips)
        for (const auto& s : segments) {
          SCOPED_TRACE(::testing::Message()
                       << "pen " << width << " mode " << int(mode) << " clip x " << clip.x << " line " << s[0]
                       << "," << s[1] << " to " << s[2] << "," << s[3]);
          Raster fast(41, 30), slow(41, 30);
          FillNoise(fast, 7), FillNoise(slow, 7);
          for (Raster* r : {&fast, &slow}) {
            NavRasterSetClip(r->c, clip.x, clip.y, clip.w, clip.h);
            NavRasterSetDrawMode(r->c, mode);
            NavRasterSetLineWidth(r->c, width);
            NavRasterSetForeground(r->c, 0x5A3C);
          }
          EXPECT_EQ(NavRasterThickLine(fast.c, s[0], s[1], s[2], s[3]),
                    PerPixelThickLine(slow.c, s[0], s[1], s[2], s[3]));
          EXPECT_EQ(fast.words, slow.words);
          EXPECT_EQ(std::make_pair(fast.c.x, fast.c.row), std::make_pair(slow.c.x, slow.c.row));
          // The square alone at the line's start, over the line.
          NavRasterPlotSquare(fast.c, s[0], s[1]);
          PerPixelSquare(slow.c, s[0], s[1]);
          ASSERT_EQ(fast.words, slow.words);
        }
}

// The reference one-pixel line: the clipper, then a pixel at every point of
// the walk.
uint32_t PerPixelSolidLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1) {
  c.x = x1, c.row = row1;
  if (std::llabs(int64_t(x1) - x0) <= 1 && std::llabs(int64_t(row1) - row0) <= 1) {
    if (!NavInClip(c, x0, row0)) return kNavRasterOutside;
    NavPut(c, x0, row0);
    return kNavOk;
  }
  int32_t clipped = 0, reversed = 0;
  const uint32_t result = NavRasterClipLine(c, x0, row0, x1, row1, clipped, reversed);
  if (result != kNavOk) return result;
  const int64_t dx = std::llabs(int64_t(x1) - x0), dy = std::llabs(int64_t(row1) - row0);
  const int64_t sx = x1 >= x0 ? 1 : -1, sy = row1 >= row0 ? 1 : -1;
  int64_t x = x0, r = row0;
  if (dx == 0 || dy == 0) {
    // Level and upright lines are spans: every pixel between the ends.
    for (int64_t n = 0; n < std::max(dx, dy); ++n, x += dx ? sx : 0, r += dy ? sy : 0)
      NavPut(c, int32_t(x), int32_t(r));
  } else {
    WalkPoints(x0, row0, x1, row1, reversed, [&](int32_t px, int32_t pr) { NavPut(c, px, pr); });
  }
  if (clipped) NavPut(c, x1, row1);
  return kNavOk;
}

TEST_F(NavRasterRunsTest, SolidLineMatchesAPixelAtEveryPoint) {
  // Shallow lines are written a row's run at a time: long and short runs,
  // both directions, 45 degrees, nearly level, and ends cut by the clip.
  std::vector<std::array<int32_t, 4>> segments = {
      {2, 3, 38, 9},    {38, 9, 2, 3},  {3, 25, 39, 24}, {39, 24, 3, 25}, {5, 5, 25, 25},
      {25, 25, 5, 5},   {1, 28, 29, 0}, {4, 10, 36, 18}, {36, 11, 4, 19}, {-9, 12, 55, 20},
      {50, 2, -12, 27}, {8, 2, 12, 27}, {0, 0, 40, 29},  {6, 14, 9, 15},  {10, 7, 40, 7}};
  uint32_t seed = 41;
  for (int32_t i = 0; i < 80; ++i) {
    std::array<int32_t, 4> s;
    for (int32_t& v : s) v = int32_t((seed = seed * 1103515245u + 12345u) >> 16) % 64 - 12;
    segments.push_back(s);
  }
  for (uint8_t mode : kRunModes)
    for (const RunsClip& clip : kPenClips)
      for (const auto& s : segments) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " clip x " << clip.x << " line " << s[0]
                                          << "," << s[1] << " to " << s[2] << "," << s[3]);
        Raster fast(41, 30), slow(41, 30);
        FillNoise(fast, 11), FillNoise(slow, 11);
        for (Raster* r : {&fast, &slow}) {
          NavRasterSetClip(r->c, clip.x, clip.y, clip.w, clip.h);
          NavRasterSetDrawMode(r->c, mode);
          NavRasterSetForeground(r->c, 0x3CA5);
        }
        EXPECT_EQ(NavRasterSolidLine(fast.c, s[0], s[1], s[2], s[3], 1),
                  PerPixelSolidLine(slow.c, s[0], s[1], s[2], s[3]));
        ASSERT_EQ(fast.words, slow.words);
      }
}

// Pattern sets of this test in slots no other test uses: 8 wide, 7 wide
// (bits padded at the low end), 12 wide, 105 wide (a period longer than the
// words of a span), 16 wide with data that stops inside its fourth row, and
// 1030 wide.
struct RunsPattern {
  uint8_t slot;
  int32_t width, height, bytes;
};
constexpr RunsPattern kRunsPatterns[] = {{40, 8, 8, 8},     {41, 7, 5, 5},  {42, 12, 6, 12},
                                         {43, 105, 9, 126}, {44, 16, 8, 7}, {45, 1030, 2, 258}};

TEST_F(NavRasterRunsTest, HatchSpanMatchesAPatternBitPerPixel) {
  std::vector<uint8_t> noise(512);
  uint32_t seed = 5;
  for (uint8_t& b : noise) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  for (const RunsPattern& p : kRunsPatterns)
    NavRasterRegisterPatternSet(noise.data(), p.slot, p.width, p.height, p.bytes, 1);
  struct Span {
    int32_t x, row, count;
  };
  // Odd and even starts and ends, a single pixel, backward counts, ends cut
  // by the clip, and spans wholly outside it.
  const Span spans[] = {{0, 0, 40},   {1, 3, 38},   {2, 5, 37},   {5, 6, 0},    {6, 7, 0},   {20, 8, -9},
                        {21, 9, -12}, {-7, 10, 20}, {30, 11, 25}, {-9, 12, 70}, {50, 13, 4}, {-30, 14, 5},
                        {3, 2, 1},    {4, 1, 2},    {7, 15, 3},   {13, 40, 5},  {13, -1, 5}, {39, 4, -39}};
  // Hatch origins left of, inside and right of the spans.
  const std::pair<int32_t, int32_t> origins[] = {{0, 0}, {11, 3}, {-17, 25}, {60, -4}};
  for (const RunsPattern& p : kRunsPatterns)
    for (uint8_t mode : kRunModes)
      for (const RunsClip& clip : kHatchClips)
        for (const auto& [ox, orow] : origins) {
          SCOPED_TRACE(::testing::Message() << "pattern width " << p.width << " mode " << int(mode)
                                            << " clip x " << clip.x << " origin " << ox << "," << orow);
          Raster fast(150, 30), slow(150, 30);
          FillNoise(fast, 3), FillNoise(slow, 3);
          for (Raster* r : {&fast, &slow}) {
            NavRasterSetClip(r->c, clip.x, clip.y, clip.w, clip.h);
            NavRasterSetDrawMode(r->c, mode);
            NavRasterSetForeground(r->c, 0xC3A5);
            NavRasterSelectPatternSet(r->c, p.slot);
            NavRasterSetPatternMode(r->c, 1);
            r->c.x = ox, r->c.row = orow;
          }
          for (const Span& s : spans) {
            NavRasterPatternSpan(fast.c, s.x, s.row, s.count);
            PerPixelPatternSpan(slow.c, s.x, s.row, s.count);
          }
          ASSERT_EQ(fast.words, slow.words);
        }
  // No pattern behind the selection: the span is solid.
  Raster fast(150, 30), slow(150, 30);
  FillNoise(fast, 4), FillNoise(slow, 4);
  for (Raster* r : {&fast, &slow}) {
    NavRasterSelectPatternSet(r->c, 40);
    NavRasterSelectPattern(r->c, 3);  // past the set's one pattern
  }
  for (const Span& s : spans) NavRasterPatternSpan(fast.c, s.x, s.row, s.count);
  for (const Span& s : spans) PerPixelPatternSpan(slow.c, s.x, s.row, s.count);
  EXPECT_EQ(fast.words, slow.words);
  for (const RunsPattern& p : kRunsPatterns) NavRasterRegisterPatternSet(nullptr, p.slot, 0, 0, 0, 0);
}

TEST_F(NavRasterRunsTest, HatchSpanFollowsAPatternRegisteredAgain) {
  // The same buffer and sizes registered again after its bits changed: the
  // span draws the new bits, in every mode, on rows drawn before and not.
  constexpr uint8_t kSlot = 46;
  constexpr int32_t kWidth = 13, kHeight = 5, kBytes = 10;
  std::vector<uint8_t> bits(kBytes, 0x5A);
  for (uint8_t mode : kRunModes) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(mode));
    Raster fast(150, 30), slow(150, 30);
    FillNoise(fast, 8), FillNoise(slow, 8);
    for (Raster* r : {&fast, &slow}) NavRasterSetDrawMode(r->c, mode);
    auto draw = [&](uint32_t seed) {
      for (uint8_t& b : bits) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
      NavRasterRegisterPatternSet(bits.data(), kSlot, kWidth, kHeight, kBytes, 1);
      for (Raster* r : {&fast, &slow}) {
        NavRasterSetForeground(r->c, uint16_t(0x1234 + seed));
        NavRasterSelectPatternSet(r->c, kSlot);
        NavRasterSetPatternMode(r->c, 1);
      }
      for (int32_t row = 0; row < 2 * kHeight; ++row) {
        NavRasterPatternSpan(fast.c, row, row, 120);
        PerPixelPatternSpan(slow.c, row, row, 120);
      }
    };
    draw(1);
    draw(2);
    ASSERT_EQ(fast.words, slow.words);
  }
  NavRasterRegisterPatternSet(nullptr, kSlot, 0, 0, 0, 0);
}

// The reference dashed line: every point of the walk asks the pattern for
// its next bit, one at a time.
uint32_t PerPixelDashedLine(NavRasterContext& c, int32_t x0, int32_t row0, int32_t x1, int32_t row1) {
  c.x = x1, c.row = row1;
  if (!NavCanDraw(c)) return kNavRasterOutside;
  if (std::llabs(int64_t(x1) - x0) <= 1 && std::llabs(int64_t(row1) - row0) <= 1) {
    if (!NavInClip(c, x0, row0) || !NavRasterNextDashBit(c)) return kNavRasterOutside;
    NavPut(c, x0, row0);
    return kNavOk;
  }
  int32_t clipped = 0, reversed = 0;
  const uint32_t result = NavRasterClipLine(c, x0, row0, x1, row1, clipped, reversed);
  if (result != kNavOk) return result;
  WalkPoints(x0, row0, x1, row1, reversed, [&](int32_t x, int32_t r) {
    if (NavRasterNextDashBit(c)) NavPut(c, x, r);
  });
  if (clipped) NavPut(c, x1, row1);
  return kNavOk;
}

// Dash patterns in slots no other test keeps: one byte, one word (runs that
// cross bytes, all set, all clear, a lone bit, single-pixel dashes) and 300
// bytes (runs of every length up to 20, read past 256 bytes, where the
// phase's byte index wraps).
struct DashSet {
  uint8_t slot;
  int32_t bytes;
  std::vector<std::vector<uint8_t>> patterns;
};
std::vector<DashSet> DashSets() {
  std::vector<DashSet> sets = {{46, 1, {{0x0F}, {0x01}, {0xFE}}},
                               {47,
                                8,
                                {{0x3F, 0x7E, 0xFC, 0xF8, 0xE1, 0x87, 0x1F, 0x3E},
                                 std::vector<uint8_t>(8, 0xFF),
                                 std::vector<uint8_t>(8, 0x00),
                                 {0, 0, 0, 0, 0, 0, 0, 0x80},
                                 std::vector<uint8_t>(8, 0x55)}},
                               {48, 300, {std::vector<uint8_t>(300), std::vector<uint8_t>(300)}}};
  uint32_t seed = 5;
  for (std::vector<uint8_t>& bits : sets[2].patterns) {
    int32_t at = 0;
    bool on = &bits == &sets[2].patterns[0];
    while (at < 300 * 8) {
      const int32_t run = 1 + int32_t((seed = seed * 1103515245u + 12345u) >> 16) % 20;
      for (int32_t k = at; k < std::min(at + run, 300 * 8); ++k)
        if (on) bits[size_t(k >> 3)] |= uint8_t(1u << (k & 7));
      at += run, on = !on;
    }
  }
  return sets;
}

TEST_F(NavRasterRunsTest, DashedLineMatchesAPatternBitPerPoint) {
  // Paths drawn end to end, so that the dash phase carries over every join:
  // many short segments (single points among them), segments shorter than a
  // dash, long lines in every direction, lines entering and leaving the clip
  // across each of its edges or missing it, and random segments.
  std::vector<std::vector<std::array<int32_t, 2>>> paths;
  uint32_t seed = 77;
  auto next = [&seed](int32_t range) { return int32_t((seed = seed * 1103515245u + 12345u) >> 16) % range; };
  for (int32_t reach : {2, 5}) {
    std::vector<std::array<int32_t, 2>> path = {{20, 15}};
    for (int32_t i = 0; i < 120; ++i)
      path.push_back({std::clamp(path.back()[0] + next(2 * reach + 1) - reach, -3, 43),
                      std::clamp(path.back()[1] + next(2 * reach + 1) - reach, -3, 32)});
    paths.push_back(path);
  }
  paths.push_back({{20, 15}, {40, 17}, {38, 29}, {2, 27}, {0, 1}, {39, 0}, {21, 14}, {7, 3}, {33, 25}});
  paths.push_back({{-9, 12},
                   {55, 20},
                   {20, -8},
                   {22, 40},
                   {-5, -5},
                   {50, 36},
                   {45, 2},
                   {-4, 26},
                   {20, 15},
                   {20, 45},
                   {-20, 15},
                   {60, 15},
                   {20, -30},
                   {-2, 29},
                   {-30, 40}});
  std::vector<std::array<int32_t, 2>> random;
  for (int32_t i = 0; i < 80; ++i) random.push_back({next(64) - 12, next(64) - 12});
  paths.push_back(random);
  const std::vector<DashSet> sets = DashSets();
  for (const DashSet& set : sets) {
    std::vector<uint8_t> data;
    for (const std::vector<uint8_t>& p : set.patterns) data.insert(data.end(), p.begin(), p.end());
    NavRasterRegisterPatternSet(data.data(), set.slot, set.bytes * 8, 1, set.bytes,
                                int32_t(set.patterns.size()));
    // Start phases: the first bit, a byte's last, the last byte's last
    // (the next point wraps), and a byte index past the pattern.
    const std::array<int32_t, 2> phases[] = {
        {0, 0}, {0, 7}, {std::min(set.bytes, 256) - 1, 7}, {set.bytes / 2, 3}, {set.bytes, 1}};
    for (uint8_t pattern = 0; pattern < set.patterns.size(); ++pattern)
      for (const auto& [byteIndex, bitIndex] : phases)
        for (uint8_t mode : kRunModes)
          for (const RunsClip& clip : kPenClips)
            for (size_t p = 0; p < paths.size(); ++p) {
              SCOPED_TRACE(::testing::Message() << "set " << int(set.slot) << " pattern " << int(pattern)
                                                << " phase " << byteIndex << "." << bitIndex << " mode "
                                                << int(mode) << " clip x " << clip.x << " path " << p);
              Raster fast(41, 30), slow(41, 30);
              FillNoise(fast, 13), FillNoise(slow, 13);
              for (Raster* r : {&fast, &slow}) {
                NavRasterSetClip(r->c, clip.x, clip.y, clip.w, clip.h);
                NavRasterSetDrawMode(r->c, mode);
                NavRasterSetForeground(r->c, 0x5AC3);
                NavRasterSelectPatternSet(r->c, set.slot);
                NavRasterSelectPattern(r->c, pattern);
                NavRasterSetPatternMode(r->c, 1);
                r->c.phase.byteIndex = uint8_t(byteIndex), r->c.phase.bitIndex = uint8_t(bitIndex);
                r->c.x = paths[p][0][0], r->c.row = paths[p][0][1];
              }
              for (size_t k = 1; k < paths[p].size(); ++k) {
                const auto [x, row] = paths[p][k];
                ASSERT_EQ(NavRasterLineToRow(fast.c, x, row),
                          PerPixelDashedLine(slow.c, slow.c.x, slow.c.row, x, row))
                    << "segment " << k;
                ASSERT_EQ(
                    std::make_tuple(fast.c.phase.byteIndex, fast.c.phase.bitIndex, fast.c.phase.counter),
                    std::make_tuple(slow.c.phase.byteIndex, slow.c.phase.bitIndex, slow.c.phase.counter))
                    << "segment " << k;
                ASSERT_EQ(fast.words, slow.words) << "segment " << k;
              }
            }
    NavRasterRegisterPatternSet(nullptr, set.slot, 0, 0, 0, 0);
  }
}

}  // namespace
