#pragma once
// The demo library's lake: a long reservoir in a river valley that runs
// from the harbour, where the simulated boat starts, north-north-east past
// the demonstration tour's chart centre, with side arms where creeks come
// in. One depth field gives everything the charts draw of it, so the
// shore, the depth areas, the contours and the soundings agree at every
// level: the water is deepest along the old river bed and in the south,
// shallower up the arms and near the shore. Around the harbour the east
// shore is the one the second format's demo set draws too
// (DemoLakeShore.h).

#include <cstdint>
#include <utility>
#include <vector>

#include "da5/DemoLakeShore.h"

namespace demolake {

using tLakePoint = std::pair<double, double>;  // easting, northing (Mercator metres)
using tLakeLine = std::vector<tLakePoint>;

// The deepest water of the lake, metres.
inline constexpr double kDeepest = 30;

// Metres of water at a place; 0 or less on land (minus a rough measure of
// how far inland it lies).
double DepthAt(double easting, double northing);
inline bool IsWater(double easting, double northing) { return DepthAt(easting, northing) > 0; }

// Where the depth is `depth` or more within a rectangle, traced on a grid
// of the given spacing (metres): closed rings, each repeating its first
// point last. Rings cut by the rectangle run along its sides; holes (an
// island, a shoal) and specks smaller than a few grid cells are left out,
// so each ring's inside is simply the water at least that deep.
std::vector<tLakeLine> DepthRings(double depth, double west, double south, double east, double north,
                                  double spacing);
// The lines where the depth is `depth` within the rectangle (the shore at
// 0): the rings above without the pieces that run along its sides.
std::vector<tLakeLine> DepthLines(double depth, double west, double south, double east, double north,
                                  double spacing);

// The lake's extent (a rectangle around all its water).
inline constexpr double kLakeWest = kHarbourE - 14000, kLakeEast = kHarbourE + 28000;
inline constexpr double kLakeSouth = kHarbourN - 14000, kLakeNorth = kHarbourN + 52000;

}  // namespace demolake
