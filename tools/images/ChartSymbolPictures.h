#pragma once
// The chart database's 27 symbol pictures (image set 2), drawn from simple
// geometry at the sizes and anchors database/ChartSymbols.h gives: 8-bit
// colour-table entries, 255 outside each symbol's outline.

#include <cstdint>
#include <vector>

struct tSymbolPicture {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;  // row by row from the top
};

std::vector<tSymbolPicture> DrawChartSymbolPictures();
