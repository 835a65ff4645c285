/*
 * Finds what lies under the cursor: a waypoint and route point, an icon or a chart feature. For
 * waypoints and icons the best squared distance starts at the squared radius and shrinks with each
 * hit, so a candidate must lie within the radius and no farther than the last one taken. The three
 * FindSelected functions first clear the selection flag, which the scan loops check before each
 * candidate; a cancelled scan returns what it has so far. Chart features go to the renderer's hit
 * test, which watches the cancel count instead.
 */
#include "search/CursorSelection.h"

#include "database/Database.h"
#include "events/RouteNavigator.h"
#include "groups/InterfaceGroupManager.h"
#include "plotter/PackagePlotter.h"
#include "plotter/PlotterLayers.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/CancelState.h"
#include "search/DataSearchMessages.h"
#include "search/PackageDataSearch.h"
#include "search/SelectionGeometry.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

constexpr int32_t kCandidateRead = 0;
constexpr int32_t kUserWaypoint = 0;
constexpr int32_t kRoutePoint = 1;
constexpr int32_t kDefaultLanguageIndex = 34;

bool SelectionCancelled() { return SelectionCancelFlag.load(std::memory_order_relaxed); }

// The waypoint scan's two bests: any waypoint against best, route points
// also against routeBest.
class tWaypointScan {
public:
  explicit tWaypointScan(const tCursorQuery& query)
      : proximity_(query.View, query.Cursor, query.Radius),
        best_(proximity_.RadiusSquared()),
        routeBest_(best_) {}

  void ScanList(bool waypointsOn, bool routesOn);
  void ScanHighlighted(const tHighlightedWaypoints& list);
  // A waypoint found that routes use stands for the route point too.
  void TakeRouteOfWaypoint();
  const tWaypointHit& Hit() const { return hit_; }

private:
  void OfferRoutePoint(int16_t slot, int64_t distance);
  bool RouteShown(int16_t route);

  tInterfaceDataStorage storage_;
  tPackageDataSearch search_;
  // Must stay declared above best_ and routeBest_: members are initialised in declaration order,
  // and both start from its radius.
  tScreenProximity proximity_;
  int64_t best_;
  int64_t routeBest_;
  bool navigationLoaded_ = false;
  int16_t navigatedRoute_ = -1;
  tWaypointHit hit_;
};

// A route counts as shown when it is visible or is the one being navigated. The navigation state
// is loaded once per scan, and only when a route that is not visible comes up.
bool tWaypointScan::RouteShown(int16_t route) {
  if (route < 0) return false;
  uint8_t visible = 0;
  if (storage_.GetRouteVisible(route, visible) == kCandidateRead && visible) return true;
  if (!navigationLoaded_) {
    tRouteNavigationState navigation;
    LoadRouteNavigationState(navigation);
    // As the route layer draws it: the route of a route navigation only.
    navigatedRoute_ = navigation.Navigating && navigation.RouteMode ? navigation.RouteSlot : int16_t(-1);
    navigationLoaded_ = true;
  }
  // The -1 that stands for no navigated route cannot match, as negative routes have returned
  // above.
  return route == navigatedRoute_;
}

// A route point competes twice, as route point and as plain waypoint. With a user waypoint already
// found at 25 and routeBest_ still 100, a route point at 49 becomes the route point but leaves the
// waypoint alone.
void tWaypointScan::OfferRoutePoint(int16_t slot, int64_t distance) {
  int16_t count = 0, route = -1;
  search_.CountRoutesUsingWaypoint(slot, count, route);
  // A point of a hidden route that is not navigated is no candidate at all.
  if (!RouteShown(route)) return;
  if (distance <= routeBest_ && count > 0) {
    hit_.RoutePointFound = true;
    hit_.Route = route;
    hit_.RoutePoint = slot;
    routeBest_ = distance;
  }
  if (distance <= best_) {
    hit_.WaypointFound = true;
    hit_.Waypoint = slot;
    best_ = distance;
  }
}

void tWaypointScan::ScanList(bool waypointsOn, bool routesOn) {
  int16_t count = 0;
  storage_.GetWaypointCount(count);
  for (int32_t position = 0; position < count && !SelectionCancelled(); ++position) {
    // The position runs through the list and the slot names the stored record; the hit keeps the
    // slot. An entry that cannot be read is skipped and the scan goes on.
    int16_t slot = -1;
    tWaypointRecord record;
    int64_t distance = 0;
    if (storage_.GetWaypointSlot(position, slot) != kCandidateRead ||
        storage_.GetWaypoint(slot, record) != kCandidateRead)
      continue;
    if (record.Kind == kUserWaypoint && waypointsOn) {
      if (proximity_.SquaredDistance(record.Position, distance) && distance <= best_) {
        hit_.WaypointFound = true;
        hit_.Waypoint = slot;
        best_ = distance;
      }
    } else if (record.Kind == kRoutePoint && routesOn) {
      // The distance is tested first so that the routes are looked up only for points that could
      // still win.
      if (proximity_.SquaredDistance(record.Position, distance) &&
          (distance <= best_ || distance <= routeBest_))
        OfferRoutePoint(slot, distance);
    }
  }
}

void tWaypointScan::TakeRouteOfWaypoint() {
  if (!hit_.WaypointFound) return;
  int16_t count = 0, route = -1;
  search_.CountRoutesUsingWaypoint(hit_.Waypoint, count, route);
  if (count <= 0) return;
  // The waypoint replaces a route point only when strictly nearer: with the waypoint at 25 and the
  // route point at 49 it takes over, at equal distance the route point stays.
  if (!hit_.RoutePointFound || best_ < routeBest_) {
    hit_.RoutePointFound = true;
    hit_.Route = route;
    hit_.RoutePoint = hit_.Waypoint;
  }
}

// Uses the best distance left by ScanList, so a highlighted waypoint wins when nearer or equally
// near. It changes only the waypoint, never the route point.
void tWaypointScan::ScanHighlighted(const tHighlightedWaypoints& list) {
  for (int32_t i = 0; i < list.count && list.slots && !SelectionCancelled(); ++i) {
    const int16_t slot = list.slots[i];
    tWaypointRecord record;
    int64_t distance = 0;
    if (storage_.GetWaypoint(slot, record) != kCandidateRead) continue;
    if (proximity_.SquaredDistance(record.Position, distance) && distance <= best_) {
      hit_.WaypointFound = true;
      hit_.Waypoint = slot;
      best_ = distance;
    }
  }
}

int32_t SelectionLanguage() {
  int32_t language = 0;
  tInterfaceGroupManager().GetLanguage(language);
  return language == kDefaultLanguageIndex ? 0 : language;
}

}  // namespace

tWaypointHit FindSelectedWaypoint(const tCursorQuery& query) {
  // A cancel meant for an earlier search would otherwise stop this one at its first check.
  SelectionCancelFlag.store(false, std::memory_order_relaxed);
  uint8_t layers[kOptions31Size];
  tPackagePlotter plotter;
  plotter.ReadOptions31(query.Window, layers);
  tHighlightedWaypoints highlighted;
  plotter.GetHighlightedWaypoints(highlighted);
  tWaypointScan scan(query);
  const bool waypointsOn = layers[kShowWaypoints] && ShowWaypointsAtScale(query.View);
  const bool routesOn = layers[kShowRoutes] && ShowAllRoutesAtScale(query.View);
  if (waypointsOn || routesOn) {
    scan.ScanList(layers[kShowWaypoints] != 0, layers[kShowRoutes] != 0);
    // Runs after the whole list, since it compares the final distances of both kinds.
    scan.TakeRouteOfWaypoint();
  }
  if (ShowHighlightedWaypointsAtScale(query.View)) scan.ScanHighlighted(highlighted);
  return scan.Hit();
}

tIconHit FindIconAmong(const tCursorQuery& query, const std::vector<tIconRecord>& icons) {
  tIconHit hit;
  const tScreenProximity proximity(query.View, query.Cursor, query.Radius);
  int64_t best = proximity.RadiusSquared();
  for (size_t i = 0; i < icons.size() && !SelectionCancelled(); ++i) {
    int64_t distance = 0;
    // A tie goes to the later icon in the list, because an equal distance is accepted.
    if (proximity.SquaredDistance(tMercatorPoint{icons[i].y, icons[i].x}, distance) && distance <= best) {
      hit.Found = true;
      hit.Icon = int16_t(i);
      best = distance;
    }
  }
  return hit;
}

tIconHit FindSelectedIcon(const tCursorQuery& query) {
  SelectionCancelFlag.store(false, std::memory_order_relaxed);
  uint8_t layers[kOptions31Size];
  tPackagePlotter().ReadOptions31(query.Window, layers);
  if (!layers[kShowIcons]) return {};
  tInterfaceDataStorage storage;
  int16_t count = 0;
  storage.GetIconCount(count);
  // Icons are read by their place in the list: one that cannot be read
  // is past its end, the list having shrunk meanwhile.
  std::vector<tIconRecord> icons;
  tIconRecord icon;
  // Stopping at the first unreadable icon, rather than skipping it, keeps each index in icons
  // equal to the icon's place in the list, which is what the hit returns.
  for (int32_t i = 0; i < count && storage.GetIcon(i, icon) == kCandidateRead; ++i) icons.push_back(icon);
  return FindIconAmong(query, icons);
}

void FindSelectedMapFeature(const tMsgDRFindSelectedMapFeature& request, tMsgDRMapFeatureSelected& reply) {
  SelectionCancelFlag.store(false, std::memory_order_relaxed);
  tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
  // Without a job or with a window index that is no view slot, the reply stays as the caller
  // filled it.
  if (!job || !IsViewSlot(request.windowIndex)) return;
  job->ViewSlot = request.windowIndex;
  job->Viewport = request.view;
  job->PerspectiveFlag = request.view.perspective;
  job->Language = SelectionLanguage();
  // The renderer's passes stop at the next record once a cancel moves the
  // count away from what it was when the test began.
  job->Search.CancelMark = &SelectionCancelCount;
  // Read before the hit test starts, so that a cancel arriving during it shows as a changed count.
  job->Search.CancelSeen = SelectionCancelCount.load(std::memory_order_relaxed);
  GetDatabase().HighlightSelectedFeatures(*job);
  const tMapDrawJob::tHitResult hit = job->HitTest(
      request.cursor, tScreenPoint{request.offsetX, request.offsetY}, request.radius, request.secondRadius);
  reply.found = hit.Found ? 1 : 0;
  reply.feature = hit.Id;
  reply.texts[0] = hit.Name;
  reply.texts[1] = hit.SecondName;
  reply.texts[2] = hit.ValueText;
  reply.featureKind = hit.Kind;
  reply.value = hit.Flags;
}
