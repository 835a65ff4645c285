#pragma once
// The lengths of the user's routes as the route pages show them: a whole
// route's and one leg's, great-circle, in nautical miles, between the
// positions of the waypoints the route points name.
//
// Runs on the "DataSearch" task; each data storage read takes the store's
// lock for that call alone.

#include <cstdint>

// The sum of the route's legs (0 for a route of one point). False, with
// nothing to report, when the route, one of its points or a waypoint cannot
// be read: a length with a point missing would be wrong, not short.
bool TotalRouteLength(int32_t route, double& lengthNm);

// The leg from route point leg - 1 to point leg. False for a leg below 1 or
// a point or waypoint that cannot be read.
bool RouteLegLength(int32_t route, int32_t leg, double& lengthNm);
