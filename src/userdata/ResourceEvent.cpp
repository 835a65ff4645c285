#include "userdata/ResourceEvent.h"

#include "database/PackageDatabase.h"
#include "events/CursorTarget.h"
#include "events/PackageEventGenerator.h"
#include "kernel/MercatorPoint.h"
#include "kernel/ResourceID.h"

namespace {

// The chart feature kinds a go-to steers to.
enum : int32_t {
  kPointFeature = 1,
  kOrvanePointFeature = 6,
  kHighwayExitFeature = 8,
};

// A kind the go-to steers to, and only when the search found it: a search
// that was cancelled keeps the kind of its last answer without a feature.
bool IsGotoFeature(const tCursorTarget& target) {
  return target.HasFeature && target.Feature.IsSet() &&
         (target.Kind == kPointFeature || target.Kind == kOrvanePointFeature ||
          target.Kind == kHighwayExitFeature);
}

}  // namespace

void PostResourceEvent(const tResourceID& feature) {
  tPackageEventGenerator events;
  tCursorTarget target;
  events.GetCursorTarget(tPackageEventGenerator::GetChartCursor().Instance, target);
  int32_t kind = 0;
  if (feature.IsSet() && tPackageDatabase().GetObjectKind(feature, kind) == 0 && kind == kPointFeature) {
    target.HasFeature = 1;
    target.Kind = kPointFeature;
    target.Feature = feature;
  }
  if (target.IsWaypoint) {
    events.GotoWaypoint(target.WaypointSlot);
  } else if (IsGotoFeature(target)) {
    events.GotoMapFeature(target.Feature);
  } else {
    events.GotoStoredPosition();
  }
}

void GotoMercatorPosition(tMercatorPoint position) { tPackageEventGenerator().GotoPosition(position); }
