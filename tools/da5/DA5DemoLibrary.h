#pragma once
// The demo chart library of the built-in chart folder
// (data/demo/charts/tembra/): an invented harbour on an invented lake (a
// reservoir, DemoLake.h) where the simulated boat starts (36.1495 N,
// 95.8430 W, the GPS simulator's default), in three levels: the lake,
// reaching the chart centre of the demo tour (36.4216 N, 95.6743 W), the
// approach and the harbour. Land, depth areas with their depth ranges,
// shore, depth contours, soundings, lateral buoys, lights, the marina, an
// anchorage, a tide and a current station and two highway exits (with
// their exit index), with names; a relief along the shore and a shore
// photograph; one raster tile of each compression type after the lake's
// tile grid. Every table the library load reads is there.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "da5/DA5Writer.h"

inline constexpr const char* kDemoChartFileName = "TembraDemo.da5";

struct tDA5DemoTile {
  uint32_t Compression = 0;
  int32_t Offset = 0;  // from the start of block 0's data
  int16_t Width = 0;
  int16_t Height = 0;
};

struct tDA5DemoContents {
  std::vector<tDA5DemoTile> Tiles;
  int16_t RasterDefinition = 0;  // the definition the tiles belong to
  std::vector<std::string> Icons;
  std::vector<std::string> Definitions;
  // The highway exits on the shore road: where each lies (Mercator metres),
  // in the order of their highway's exit list.
  std::vector<std::pair<int32_t, int32_t>> ExitPositions;  // easting, northing
};

// Where the marina and the lake's light stand (Mercator metres).
struct tDA5DemoPoint {
  int32_t Easting = 0, Northing = 0;
};
tDA5DemoPoint DemoMarina();
tDA5DemoPoint DemoLakeLight();

tDA5FileSpec MakeDemoLibrary(tDA5DemoContents* contents = nullptr);
std::vector<uint8_t> WriteDemoLibrary(tDA5DemoContents* contents = nullptr);
