#pragma once
// The sonar data the sonar benchmarks scroll: columns of 1920 levels with
// surface clutter and a bottom that rises and falls along the chart, and the
// data views of both channels filled with them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel/ResourceID.h"
#include "sonar/Sonar.h"
#include "sonar/SonarMessages.h"

constexpr int16_t kBenchSonarColumns = 1547;

// Column x; with fish, a band of strong echoes drifting down the water.
inline std::vector<uint8_t> BenchSonarColumn(int32_t x, bool fish = false) {
  std::vector<uint8_t> cells(1920, 0);
  for (int32_t i = 0; i < 80; ++i) cells[size_t(i)] = uint8_t(200 - 2 * i);
  const int32_t bottom = 1200 + int32_t(200 * std::sin(x / 40.0));
  for (int32_t i = bottom; i < 1920; ++i) cells[size_t(i)] = uint8_t(std::max(60, 250 - (i - bottom) / 4));
  if (fish)
    for (int32_t i = 600 + x % 300; i < 640 + x % 300; ++i) cells[size_t(i)] = 220;
  return cells;
}

// Both channels' data views made and scrolled full, the bottom at depth.
inline void FillBenchSonarCharts(tResourceID (&data)[2], float depth) {
  for (int32_t slot = 0; slot < 2; ++slot)
    Sonar().CreateChart({kBenchSonarColumns, 1920}, 2, true, slot, 0, 0, 0, 0, 0, data[slot]);
  Sonar().OnDepthUpdate(depth, true, 0);
  for (int32_t x = -1; x < kBenchSonarColumns; ++x) {
    const std::vector<uint8_t> cells = BenchSonarColumn(x);
    for (int32_t slot = 0; slot < 2; ++slot)
      Sonar().AddColumn(slot, 101.9f, tRangeCellArray::CopyOf(cells.data(), 1920), x);
    Sonar().OnScrollChart();
  }
}
