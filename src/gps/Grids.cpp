#include "gps/Grids.h"

namespace {
constexpr double Degrees(double d) { return d * 3.141592653589793 / 180.0; }
}  // namespace

const tGridDefinition GridDefinitions[kGridCount] = {
    // E min    N min    E max    N max    origin lat              central lon             false E  false N
    // scale
    {0, 0, 700000, 1200000, 0.8552113334772214, Degrees(-2.0), 400000, -100000,
     0.9996012717},                                                                  // British National Grid
    {0, 0, 500000, 500000, Degrees(53.5), Degrees(-8.0), 200000, 250000, 1.000035},  // Irish Grid
    {2000000, 5000000, 5000000, 9000000, 0.0, Degrees(27.0), 3500000, 0, 1.0},       // Finnish uniform grid
    {0, 4000000, 9999999, 8000000, 0.0, 0.0, 500000, 0, 1.0},                        // German Gauss-Krueger
    {1000000, 4000000, 3999999, 7999999, Degrees(-41.0), Degrees(173.0), 2510000, 6023150,
     1.0},                                                                     // New Zealand Map Grid
    {0, 5000000, 3000000, 9000000, 0.0, 0.2759064963308598, 1500000, 0, 1.0},  // Swedish grid
    {0, 0, 999999, 999999, 0.819474068753692, 0.1298452241373437, 600000, 200000, 1.0},  // Swiss grid
    {0, 0, 500000, 9000000, 0.0, Degrees(121.0), 250000, 0, 0.9999},                     // Taiwan grid
    {0, 3000000, 1000000, 5000000, 0.0, Degrees(24.0), 500000, 0, 0.9996},               // Greek grid
};

bool FormatKindToGridIndex(int32_t kind, int32_t* gridIndex) {
  bool grid = kind >= 8 && kind <= 16;
  if (gridIndex != nullptr) *gridIndex = grid ? kind - 8 : 0;
  return grid;
}
