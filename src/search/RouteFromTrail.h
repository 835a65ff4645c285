#pragma once
// A route made from a recorded trail: the trail's points thinned by line
// simplification with a tolerance that tightens pass by pass, until the
// route is close enough to the trail or has 20 points. No pass may need 30
// points; one that would keeps the pass before it (at worst the trail's
// first and last points), so a route from a trail has at most 29 points.
//
// Runs on the "DataSearch" task; the trail is read in one data-storage call.

#include <cstdint>
#include <vector>

#include "kernel/MercatorPoint.h"

inline constexpr int32_t kRouteFromTrailWorkList = 30;

// The route's points in trail order from the trail's own points; empty for
// no points, the one point for one.
std::vector<tMercatorPoint> SimplifyTrail(const std::vector<tMercatorPoint>& trail);

// The trail's points read from data storage, simplified; empty when the
// trail cannot be read or has no point.
std::vector<tMercatorPoint> CreateRouteFromTrail(int32_t trail);
