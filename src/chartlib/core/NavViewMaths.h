#pragma once
// Two helpers of the view maths that every cell header needs first: the
// ground distance between two Mercator rows and the next power of two.
//
// Plain functions; any thread.

#include <cstdint>

namespace Orvane {

// The ground distance in metres between the latitudes of the rows y1 and y2,
// divided by 2^(a - b): kNavOk, or kNavWorldOutside with 0 when a row lies
// beyond ±15433198.
uint32_t NavCoreGroundDistance(int32_t y1, int32_t y2, int32_t a, int32_t b, float& metres);

// 2^ceil(log2 x) exactly, so a power of two maps to itself (the logarithm
// by a rounded ln 2 would map 2 to 4 and 8 to 16). 0 for x not above 0.
void NavPowerOfTwoAbove(double x, float& out);

}  // namespace Orvane
