#pragma once
// What lies under the chart page's cursor: a user waypoint or route point
// (with the route through it), a route line, a user icon, a trail, or a
// chart feature. Each search tests the candidates against the cursor in the
// request's chart view, within the radius, and keeps the nearest; of two
// equally near the later one in the list wins, and a candidate exactly on
// the radius counts.
//
// Run on the "DataSearch" task, one at a time. Each data-storage read takes
// the store's lock for that call alone; the layer flags, map settings and
// navigation state are read once per search. A cancel of the selection
// (SelectionCancelFlag) stops a scan after its current candidate, and the
// search answers what it had found by then.

#include <cstdint>
#include <vector>

#include "kernel/MercatorPoint.h"
#include "plotter/Viewport.h"

class tMsgDRFindSelectedMapFeature;
class tMsgDRMapFeatureSelected;
struct tIconRecord;

// What a selection request gives: the chart window (0..3: its layer flags,
// its map settings, its view slot), the cursor, the view and the radius in
// pixels.
struct tCursorQuery {
  int16_t Window = 0;
  tMercatorPoint Cursor;
  tViewport View;
  int32_t Radius = 0;
};

// A waypoint or route point. A route point found names its route (the
// latest in the route list that uses the point) and its waypoint slot.
struct tWaypointHit {
  bool WaypointFound = false;
  int16_t Waypoint = -1;
  bool RoutePointFound = false;
  int16_t Route = -1;
  int16_t RoutePoint = -1;
  // The route reply is due whenever anything was found.
  bool RouteReplyDue() const { return WaypointFound || RoutePointFound; }
};

// A route or trail line: the slot and, for trails, the nearest point of the
// line to the cursor.
struct tLineHit {
  bool Found = false;
  int16_t Slot = -1;
  tMercatorPoint Point;
};

struct tIconHit {
  bool Found = false;
  int16_t Icon = 0;  // index in the icon list
};

// User waypoints when the waypoint layer is on; route points of routes
// shown on the chart or navigated when the route layer is on (both at
// scales where those layers draw); then the plotter's highlighted
// waypoints, whatever their kind, at the scales where they draw.
tWaypointHit FindSelectedWaypoint(const tCursorQuery& query);

// The legs of the routes shown or navigated while the route layer is on;
// with the layer off, in the map settings' route modes, the legs of the
// route the chart page shows.
tLineHit FindSelectedRoute(const tCursorQuery& query);

// User icons, at every scale, while the icon layer is on.
tIconHit FindSelectedIcon(const tCursorQuery& query);
// The scan of FindSelectedIcon over a list of icons (the store's, read
// beforehand; a model whose store keeps no icons has none).
tIconHit FindIconAmong(const tCursorQuery& query, const std::vector<tIconRecord>& icons);

// The segments and lone points of the trails shown on the chart, read in
// chunks of at most kTrailChunk points.
inline constexpr int32_t kTrailChunk = 1000;
tLineHit FindSelectedTrail(const tCursorQuery& query);

// The chart renderer's hit test for the request's view slot, with the
// database's highlighted features first; fills the reply's found flag,
// feature, texts (name, second name, value), kind and flags.
void FindSelectedMapFeature(const tMsgDRFindSelectedMapFeature& request, tMsgDRMapFeatureSelected& reply);
