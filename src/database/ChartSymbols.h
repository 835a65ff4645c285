#pragma once
// The chart symbols the database gives the graphics package as image set 2:
// 27 built-in 8-bit pictures (colour-table entries, 255 outside a
// symbol's outline) with the pixel each places on its position. The image
// generator (tools/images) draws them at build time from the shapes below
// into kChartSymbolTable; StoreChartSymbols stores them when the graphics
// package registers.
//
// Constant data; StoreChartSymbols runs on the "Database" task.

#include <cstdint>

#include "graphics/BuiltInImages.h"

inline constexpr int32_t kChartSymbolImageSet = 2;
inline constexpr int32_t kChartSymbolCount = 27;
inline constexpr uint8_t kChartSymbolOutside = 255;

struct tChartSymbolShape {
  int16_t Width;
  int16_t Height;
  // A centred symbol is anchored at (width / 2, height / 2).
  bool Centred;
  int16_t AnchorX;
  int16_t AnchorY;
};

inline constexpr tChartSymbolShape kChartSymbolShapes[kChartSymbolCount] = {
    {25, 25, true, 0, 0},  // a framed square with a line figure
    {34, 35, true, 0, 0},  // a gauge, rising
    {34, 35, true, 0, 0},  // a gauge, falling
    {18, 27, false, 9, 23},  {18, 27, false, 9, 23}, {18, 27, false, 9, 23}, {18, 27, false, 9, 23},
    {18, 27, false, 9, 23},  {18, 27, false, 9, 23}, {18, 27, false, 9, 23},  // sail and base
    {13, 19, false, 6, 12},  {13, 19, false, 6, 12}, {13, 19, false, 6, 12}, {13, 19, false, 6, 12},
    {13, 19, false, 6, 12},   // pennant over a drum
    {16, 26, false, 8, 22},   // post with a cross-bar
    {22, 19, false, 10, 15},  // wide rounded outline
    {7, 7, false, 3, 3},      // small circle
    {28, 28, false, 14, 14},  // ring with a centre dot
    {13, 24, false, 6, 20},   // needle with a knob
    {18, 18, false, 3, 14},  {18, 18, false, 3, 14}, {18, 18, false, 3, 14}, {18, 18, false, 3, 14},
    {18, 18, false, 3, 14},  // teardrop from a small circle
    {17, 20, true, 0, 0},    // tide station: T
    {17, 20, true, 0, 0},    // current station: C
};

constexpr int16_t ChartSymbolAnchorX(const tChartSymbolShape& shape) {
  return shape.Centred ? int16_t(shape.Width / 2) : shape.AnchorX;
}
constexpr int16_t ChartSymbolAnchorY(const tChartSymbolShape& shape) {
  return shape.Centred ? int16_t(shape.Height / 2) : shape.AnchorY;
}

// Written by the image generator: each symbol's size and place in the
// built-in image data.
extern const tBuiltInImageInfo kChartSymbolTable[kChartSymbolCount];

// Reserves image set 2 for the symbols and stores them with their anchors.
void StoreChartSymbols();
