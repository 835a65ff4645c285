// The line searches of the cursor selection: route legs and trails, in
// Mercator metres against the radius the view's scale makes of the pixels.

#include <algorithm>

#include "events/RouteNavigator.h"
#include "gps/CourseLine.h"
#include "plotter/MapSettings.h"
#include "plotter/PackagePlotter.h"
#include "plotter/PlotterLayers.h"
#include "search/CancelState.h"
#include "search/CursorSelection.h"
#include "search/SelectionGeometry.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

// The storage result that counts as a successful read; any other value is treated as unreadable.
constexpr int32_t kLineRead = 0;

// Relaxed order is enough: the flag only ends a loop and no other data is handed over through it.
bool LineSearchCancelled() { return SelectionCancelFlag.load(std::memory_order_relaxed); }

// The map settings' modes that show one route: building one (from the chart
// or from the list), showing one, and showing one of its points.
bool ModeShowsRoute(int32_t mode) {
  return mode == kChartModeBuildRoute || mode == kChartModeShowRoute ||
         mode == kChartModeBuildRouteFromList || mode == kChartModeShowRoutePoint;
}

// Keeps the nearest hit over all lines tested. radius_.Best starts as the search limit and shrinks
// to the distance of each hit, so later lines must be at least as near. With Best at 60, a line at
// 60 replaces the hit and one at 61 does not. Distances are squared and scaled by the radius's
// Shift, so they compare only with each other.
class tLineScan {
public:
  explicit tLineScan(const tCursorQuery& query)
      : query_(query), radius_(MetricRadius(query.View, query.Radius)) {}

  // The legs of one route; a route of fewer than 2 readable points has none.
  void TestRoute(int16_t route);
  void TestTrail(int16_t trail);
  const tLineHit& Hit() const { return hit_; }

private:
  bool WaypointPosition(int16_t route, int32_t index, tMercatorPoint& position);
  // Both callers pass a distance no larger than the current Best, so Best can only shrink.
  void Take(int16_t slot, const tMercatorPoint& point, int64_t distance) {
    hit_.Found = true;
    hit_.Slot = slot;
    hit_.Point = point;
    radius_.Best = int32_t(distance);
  }
  void TestSegment(int16_t slot, const tMercatorPoint& a, const tMercatorPoint& b);
  void TestPoint(int16_t slot, const tMercatorPoint& p);

  // Held by reference: the query must outlive the scan.
  const tCursorQuery& query_;
  tMetricRadius radius_;
  tInterfaceDataStorage storage_;
  tLineHit hit_;
};

// Two reads: the route leg gives the waypoint's slot, the slot its record. The position is left
// unchanged when either fails.
bool tLineScan::WaypointPosition(int16_t route, int32_t index, tMercatorPoint& position) {
  int16_t slot = -1;
  tWaypointRecord record;
  if (storage_.GetRouteLeg(route, index, slot) != kLineRead ||
      storage_.GetWaypoint(slot, record) != kLineRead)
    return false;
  position = record.Position;
  return true;
}

void tLineScan::TestSegment(int16_t slot, const tMercatorPoint& a, const tMercatorPoint& b) {
  int32_t distance = 0;
  tMercatorPoint nearest;
  SegmentDistanceSquared(radius_.Shift, a, b, query_.Cursor, &distance, &nearest);
  // The hit carries the nearest point on the segment, not one of its ends.
  if (distance <= radius_.Best) Take(slot, nearest, distance);
}

void tLineScan::TestPoint(int16_t slot, const tMercatorPoint& p) {
  int64_t distance = 0;
  if (PointDistanceSquared(p, query_.Cursor, radius_.Shift, distance) && distance <= radius_.Best)
    Take(slot, p, distance);
}

void tLineScan::TestRoute(int16_t route) {
  // No squared distance can lie within a negative limit, so the storage reads are spared.
  if (radius_.Best < 0) return;
  int16_t points = 0;
  if (storage_.GetRouteLegCount(route, points) != kLineRead || points < 2) return;
  tMercatorPoint previous;
  bool havePrevious = WaypointPosition(route, 0, previous);
  for (int32_t i = 1; i < points; ++i) {
    tMercatorPoint next;
    // A point that cannot be read breaks the route there.
    const bool haveNext = WaypointPosition(route, i, next);
    // Both ends must be readable. With points 0 to 3 and point 2 unreadable, only the leg 0-1 is
    // tested, because 1-2 and 2-3 each lack an end.
    if (havePrevious && haveNext) TestSegment(route, previous, next);
    previous = next;
    havePrevious = haveNext;
  }
}

void tLineScan::TestTrail(int16_t trail) {
  if (radius_.Best < 0) return;
  int16_t count = 0;
  if (storage_.GetTrailPointCount(trail, count) != kLineRead) return;
  tTrailPoints chunk;
  tMercatorPoint previous;
  for (int32_t first = 0; first < count; first += kTrailChunk) {
    const int32_t n = std::min<int32_t>(kTrailChunk, count - first);
    // A chunk that fails or comes back empty ends this trail, but hits from earlier chunks stay.
    if (storage_.GetTrailPoints(trail, first, n, chunk) != kLineRead || chunk.GetCount() <= 0) return;
    for (int32_t i = 0; i < chunk.GetCount(); ++i) {
      const tMercatorPoint point = chunk.PointAt(i);
      // The first point of a later chunk joins the last of the chunk before.
      if ((first > 0 || i > 0) && chunk.IsConnected(i))
        TestSegment(trail, previous, point);
      else
        TestPoint(trail, point);
      // Kept outside the chunk loop, since the next chunk overwrites the points read here.
      previous = point;
    }
  }
}

}  // namespace

tLineHit FindSelectedRoute(const tCursorQuery& query) {
  // Clears a cancel left from before this search. The flag is then looked at between routes, so a
  // route already begun is tested to its end.
  SelectionCancelFlag.store(false, std::memory_order_relaxed);
  tMapSettings settings;
  GetMapSettings(query.Window, settings);
  uint8_t layers[kOptions31Size];
  tPackagePlotter().ReadOptions31(query.Window, layers);
  tLineScan scan(query);
  tInterfaceDataStorage storage;
  if (layers[kShowRoutes] && ShowAllRoutesAtScale(query.View)) {
    tRouteNavigationState navigation;
    LoadRouteNavigationState(navigation);
    // The route being navigated is tested even when it is marked hidden; -1 stands for none.
    const int16_t navigated =
        navigation.Navigating && navigation.RouteMode ? navigation.RouteSlot : int16_t(-1);
    int16_t count = 0;
    storage.GetRouteCount(count);
    for (int32_t position = 0; position < count && !LineSearchCancelled(); ++position) {
      int16_t route = -1;
      uint8_t visible = 0;
      if (storage.GetRouteSlot(position, route) != kLineRead) continue;
      storage.GetRouteVisible(route, visible);
      if (visible || route == navigated) scan.TestRoute(route);
    }
  } else if (ModeShowsRoute(settings.mode) && settings.routeSlot >= 0) {
    // With the general display off, only the route of the current mode is tested, without asking
    // for its visible flag.
    scan.TestRoute(settings.routeSlot);
  }
  // A cancelled search returns the nearest hit found so far.
  return scan.Hit();
}

tLineHit FindSelectedTrail(const tCursorQuery& query) {
  SelectionCancelFlag.store(false, std::memory_order_relaxed);
  uint8_t layers[kOptions31Size];
  tPackagePlotter().ReadOptions31(query.Window, layers);
  tLineScan scan(query);
  // With trails switched off or not drawn at this scale, the hit comes back as not found without
  // reading any trail.
  if (!layers[kShowTrails] || !ShowTrailsAtScale(query.View)) return scan.Hit();
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetTrailCount(count);
  for (int32_t position = 0; position < count && !LineSearchCancelled(); ++position) {
    int16_t trail = -1;
    uint8_t shown = 0;
    // A trail whose slot or flag cannot be read is passed over like a hidden one, and the search
    // goes on with the next.
    if (storage.GetTrailSlot(position, trail) != kLineRead ||
        storage.GetTrailFlag(trail, shown) != kLineRead || !shown)
      continue;
    scan.TestTrail(trail);
  }
  return scan.Hit();
}
