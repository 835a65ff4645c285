#pragma once
// Route changes the chart page makes from its questions: one leg out of a
// route, a whole route, the route's show-on-chart flag.
//
// LEAST VERSIONS until the route pages are built here: each goes straight
// to data storage and saves the route; the chart's user-data cache has
// nothing to refresh yet.
//
// Any task; every step goes through the DataStorage proxy.

#include <cstdint>

// Removes leg (the waypoint at that index) from the route; a route point
// (not a listed waypoint) that no route uses any more is deleted, and the
// route's unnamed points are named again by their order. False when the
// route has no such leg.
bool DeleteRoutePoint(int32_t routeSlot, int32_t leg);
void DeleteRoute(int32_t routeSlot);
void SetRouteVisible(int32_t routeSlot, bool visible);
