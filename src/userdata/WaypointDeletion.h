#pragma once
// The waypoint pages' own deletion of a waypoint, which keeps routes whole,
// and the route-point naming it uses. The least of the waypoint pages that
// data storage needs until those pages are built here.
//
// Thread ownership: any task; every step goes through the DataStorage proxy.

#include <cstdint>

// Deletes a user waypoint: each route leg that names it first gets a new
// route point (a copy named "(1)", symbol 10043, kind 1) in its place, then
// the route's points are renamed by their order and the slot is deleted.
// False when the renaming failed and the walk stopped early. With notify
// set the pages would also tell the navigator and send notification 49;
// those parts come with the navigator and the event generator.
bool DeleteWaypoint(int32_t slot, bool notify);

// Names a route's unnamed route points "(1)", "(2)"... by their order (from
// the end when the route is reversed); a name the user typed stays. False
// when storing a renamed point failed.
bool RenumberRoutePointNames(int32_t routeSlot, bool notify);

// The number of routes whose legs use the slot, each counted once: the data
// search's count without the route it names.
int32_t CountRoutesUsingWaypoint(int32_t slot);
