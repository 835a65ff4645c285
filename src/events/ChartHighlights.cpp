/*
 * Collects the points to highlight from either the chart page's route or the current navigation,
 * then hands them over as two lists. Each suitable waypoint goes into one list only: as a feature
 * id for the database when the search can name its feature, otherwise as a slot for the plotter.
 * SendChartHighlights picks the source by page mode, tHighlights gathers the points and Send
 * delivers both lists.
 */
#include "events/ChartHighlights.h"

#include <vector>

#include "database/GrowableArray.h"
#include "database/PackageDatabase.h"
#include "events/RouteNavigator.h"
#include "gps/Positions.h"
#include "plotter/MapSettings.h"
#include "plotter/PackagePlotter.h"
#include "search/PackageDataSearch.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

// The waypoint kind of a point made from a chart feature.
constexpr int32_t kFeatureWaypointKind = 2;

bool PageModeKeepsHighlights(int32_t mode) {
  return mode == 4 || mode == 7 || mode == 9 || mode == 10 || mode == 11;
}
bool PageModeShowsItsRoute(int32_t mode) { return mode == 2 || mode == 3 || mode == 6 || mode == 8; }

struct tHighlights {
  std::vector<tResourceID> Features;
  std::vector<int16_t> Waypoints;

  // Storage calls answer 0 on success. A negative route or an unreadable leg count adds nothing,
  // while a single unreadable leg is skipped and the rest still count. A waypoint used by two legs
  // is added twice.
  void AddRoute(int16_t route) {
    tInterfaceDataStorage storage;
    int16_t legs = 0;
    if (route < 0 || storage.GetRouteLegCount(route, legs) != 0) return;
    for (int32_t leg = 0; leg < legs; ++leg) {
      int16_t slot = -1;
      if (storage.GetRouteLeg(route, leg, slot) == 0) AddWaypoint(slot);
    }
  }
  void AddWaypoint(int16_t slot) {
    tWaypointRecord record;
    if (tInterfaceDataStorage().GetWaypoint(slot, record) != 0 || record.Kind != kFeatureWaypointKind) return;
    tResourceID feature;
    if (Named(record, feature))
      Features.push_back(feature);
    else
      Waypoints.push_back(slot);
  }
  // A feature goto's destination has no waypoint to fall back on.
  void AddDestination(const tMercatorPoint& position, const tString& name) {
    tResourceID feature;
    if (tPackageDataSearch().FindFeatureName(position, name, feature) == 0 && feature.IsSet())
      Features.push_back(feature);
  }
  // The chart feature a point was made at: the one of its name at its place.
  static bool Named(const tWaypointRecord& record, tResourceID& feature) {
    // Both tests are needed: a result of 0 counts only when it also filled in an id.
    return tPackageDataSearch().FindFeatureName(record.Position, record.Name, feature) == 0 &&
           feature.IsSet();
  }
};

void Send(const tHighlights& highlights) {
  const int32_t features = int32_t(highlights.Features.size());
  tRef<tResourceID> ids;
  if (features > 0 && tResourceIDArray::Create(ids, features))
    for (int32_t i = 0; i < features; ++i) ids[i] = highlights.Features[size_t(i)];
  // The count follows the array: if the array could not be made, 0 is sent with the empty
  // reference, so the database is not told of ids that do not exist.
  tPackageDatabase().SetSelectedFeatures(ids ? features : 0, ids);

  tHighlightedWaypoints waypoints;
  const int32_t count = int32_t(highlights.Waypoints.size());
  if (count > 0 && waypoints.slots.Create(count)) {
    for (int32_t i = 0; i < count; ++i) waypoints.slots[i] = highlights.Waypoints[size_t(i)];
    // Set only once the slot array exists, so the count cannot promise slots that are missing.
    waypoints.count = int16_t(count);
    waypoints.owned = 1;
  }
  tPackagePlotter().SetHighlightedWaypoints(waypoints);
}

}  // namespace

void SendChartHighlights() {
  tMapSettings page;
  GetMapSettings(0, page);
  if (PageModeKeepsHighlights(page.mode)) return;
  tHighlights highlights;
  if (PageModeShowsItsRoute(page.mode)) {
    highlights.AddRoute(page.routeSlot);
  } else {
    tRouteNavigationState state;
    LoadRouteNavigationState(state);
    // Following a route takes precedence; a destination is looked up only for a goto to a chart
    // feature. In all other cases both lists stay empty, and sending them still replaces the
    // earlier selection.
    if (state.Navigating && state.RouteMode)
      highlights.AddRoute(state.RouteSlot);
    else if (state.Navigating && state.GotoKind == kGotoMapFeatureKind)
      highlights.AddDestination(LatLonToMercator(state.Destination), state.DestinationName);
  }
  Send(highlights);
}
