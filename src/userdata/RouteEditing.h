#pragma once
// Route changes shared by the route pages and the chart page: one point out
// of a route, a whole route, the route started in one direction.
//
// Any task; every step goes through the DataStorage proxy, the navigator
// hears of each change and the windows get the options change.

#include <cstdint>

// Removes the leg from the route and tells the navigator; a route point
// (kind 1) that no route uses any more is deleted (a merged file may share
// one between routes, or a route may pass it twice), and the route's
// unnamed points are named again by their order. Waypoints and chart-feature
// points stay stored. False when the route has no such leg.
bool DeleteRoutePoint(int32_t routeSlot, int32_t leg);

// Deletes the route and the route and chart-feature points that no other
// route uses; the navigator stops when it follows the route.
void DeleteRoute(int32_t routeSlot);

// Stores the route's direction (only when it differs) and starts following
// the route from its first leg.
void SetRouteVisible(int32_t routeSlot, bool reversed);
