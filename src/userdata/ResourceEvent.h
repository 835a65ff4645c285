#pragma once
// Navigating to what the current chart page selected: the go-to of the
// chart menus and of the information windows. The selection is the data
// search reply cache's cursor-selection entry of the chart page whose
// cursor is current (its waypoint and its chart feature), read under the
// event generator's lock.
//
// The group manager's task; the event generator and the chart database are
// called through their proxies, each under its own lock.

class tResourceID;
struct tMercatorPoint;

// Starts a go-to through the event generator: to the waypoint when one is
// selected; to the chart feature when the selection found one of kind 1, 6
// or 8 (a non-empty feature that the database knows as a point replaces
// the selection's feature); otherwise to the stored cursor position.
void PostResourceEvent(const tResourceID& feature);

// Starts navigation from the vessel to a position in Mercator metres, in
// the caller's own task (the sonar chart's recorded positions).
void GotoMercatorPosition(tMercatorPoint position);
