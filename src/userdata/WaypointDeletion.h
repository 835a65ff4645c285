#pragma once
// The deletion of a waypoint that keeps routes whole, and the route-point
// naming it uses: the waypoint pages, the chart page and data storage's
// delete-all call it.
//
// Thread ownership: any task; every step goes through the DataStorage proxy.

#include <cstdint>
#include <vector>

// Deletes a user waypoint: each route leg that names it first gets a new
// route point (a copy named "(1)", symbol 10043, kind 1) in its place, then
// the route's points are renamed by their order and the slot is deleted.
// False when the walk stopped early: the renaming failed (the slot is
// still deleted), or no route point could be stored in a leg's place, when
// the waypoint stays so that no leg is left on a freed slot. With notify
// set the navigator hears of the deletion, the windows get the options
// change and event 49.
bool DeleteWaypoint(int32_t slot, bool notify);

// Names a route's unnamed route points "(1)", "(2)"... by their order (from
// the end when the route is reversed); a name the user typed stays. False
// when storing a renamed point failed.
bool RenumberRoutePointNames(int32_t routeSlot, bool notify);

// The number of routes whose legs use the slot, each counted once: the data
// search's count without the route it names.
int32_t CountRoutesUsingWaypoint(int32_t slot);

// Deletes those of the slots that no route uses, as the waypoint list's
// delete-all asks; a waypoint a route uses stays, with its name. The routes
// are walked once, not once per slot. Answers how many were deleted.
int32_t DeleteWaypointsNoRouteUses(const std::vector<int16_t>& slots);
