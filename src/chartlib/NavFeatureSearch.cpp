/*
 * Collects the chart features around a point into the caller's array: point features first, then
 * lines, then areas, as the flags ask. NavCoreFindObjectsNear prepares the context and the query,
 * RunSearches goes through the kinds, and RunSearch pulls hits one at a time from a core function.
 * All of them share one tFindRequest, whose count refers to the caller's variable. The searches
 * alter the context until the entry function restores it, so nothing else may use that context
 * meanwhile.
 */
#include "chartlib/NavFeatureSearch.h"

#include <cstdint>

#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavDescriptions.h"
#include "chartlib/core/NavDrawContext.h"
#include "chartlib/core/NavLines.h"
#include "chartlib/core/NavSearch.h"
#include "chartlib/core/NavTransforms.h"

namespace Orvane {

namespace {

constexpr uint8_t kOffForPointsClass = 16;    // switched off while points are searched
constexpr uint8_t kSeparateAreaClass = 78;    // searched on its own after the areas
constexpr uint8_t kSeparateAreaMarker = 212;  // the feature class that search looks for
constexpr uint8_t kNeverFoundClass = 76;

using tFindNext = uint32_t (*)(NavChartContext&, uint8_t, NavObjectRecord&, NavFeatureRecord&,
                               NavQueryRecord&, int32_t, int32_t, int32_t, int32_t);

// LastVisible keeps the result of the latest layer test, which can become the result of the whole
// request.
struct tFindRequest {
  NavChartContext& Context;
  NavFindQuery& Query;
  NavGeoPoint At;
  float Radius;
  NavFoundFeature* Results;
  int32_t Capacity;
  int32_t& Count;
  uint32_t LastVisible = kNavOk;
  // With a capacity of zero this holds from the start, so nothing is written to a null array.
  bool Full() const { return Count >= Capacity; }
};

// Does not check the capacity itself, so callers must test Full() first. The query's Found is
// reset before it is filled and afterwards still holds the last feature kept.
void KeepFound(tFindRequest& r, const NavFeatureRecord& feature, uint8_t classByte, uint8_t geometry,
               float distance) {
  NavFoundFeature& found = r.Query.Found;
  found = NavFoundFeature{};
  found.ClassByte = classByte;
  found.FeatureClass = feature.FeatureClass;
  found.Geometry = geometry;
  found.Ref = NavFeatureRef{feature.ObjectPosition, feature.RecordPosition, feature.EntryPosition};
  found.Point = feature.Point;
  found.Nearest = r.Query.Search.Nearest;
  found.Distance = distance;
  found.Continuation = feature.TagFlag;
  r.Results[r.Count++] = found;
}

// One search, nearest first, until its hits pass the radius or run out, or
// the array is full. once: one call only, its hit kept without a layer test.
uint32_t RunSearch(tFindRequest& r, tFindNext next, uint8_t geometry, uint8_t marker, bool once) {
  NavQueryRecord& q = r.Query.Search;
  for (int32_t first = 1;; first = 0) {
    // Filter and point are written anew before each core call. The value 1 in first starts the
    // search, and 0 continues it.
    q.Filter = NavCandidateFilterRecord{marker, 0, r.Query.Mode};
    q.Point = r.At;
    NavObjectRecord object;
    NavFeatureRecord feature;
    const uint32_t result = next(r.Context, 0, object, feature, q, first, 0, 0, 1);
    if (NavIsError(result)) return result;
    // A result that is neither an error nor kNavOk means that the hits have run out, which is a
    // normal end.
    if (result != kNavOk) return kNavOk;
    // The current hit lies one slot before the read index: an index of 3 refers to Slots[2]. An
    // index of 0 counts as distance 0. A hit exactly at the radius is still kept.
    const float distance = q.ReadIndex > 0 ? q.Slots[static_cast<size_t>(q.ReadIndex - 1)].Distance : 0.0f;
    if (distance > r.Radius) return kNavOk;  // the rest lie farther still
    const auto classByte = static_cast<uint8_t>(NavCoreFeatureObjectClass(feature.FeatureClass) +
                                                static_cast<int32_t>(geometry));
    if (once) {
      if (!r.Full()) KeepFound(r, feature, classByte, geometry, distance);
      return kNavOk;
    }
    if (classByte == kNeverFoundClass) continue;
    int32_t visible = 1;
    // Layers are tested only when the query has both options and states. Otherwise each hit that
    // gets this far counts as visible.
    if (r.Query.Options != nullptr && r.Query.States != nullptr) {
      r.LastVisible = NavCoreFeatureLayerVisible(*r.Query.Options, r.Context, feature, classByte,
                                                 *r.Query.States, visible);
      if (NavIsError(r.LastVisible)) return r.LastVisible;
    }
    if (visible == 0) continue;
    if (r.Full()) return kNavOk;
    KeepFound(r, feature, classByte, geometry, distance);
  }
}

// Runs the search with the class switched on or off for it, as it was after.
uint32_t SearchWithClass(tFindRequest& r, tFindNext next, uint8_t geometry, uint8_t cls, bool on,
                         uint8_t marker, bool once) {
  // The class state is noted first and put back whatever the search returned, so an error does not
  // leave the class switched for the next search.
  NavChartContext& c = r.Context;
  const bool was = NavCoreIsClassEnabled(c, cls) != 0;
  if (on && !was) NavCoreEnableClass(c, cls);
  if (!on && was) NavCoreDisableClass(c, cls);
  const uint32_t result = RunSearch(r, next, geometry, marker, once);
  if (was)
    NavCoreEnableClass(c, cls);
  else
    NavCoreDisableClass(c, cls);
  return result;
}

uint32_t RunSearches(tFindRequest& r, int32_t flags) {
  NavChartContext& c = r.Context;
  const int32_t absolute = (flags & kNavFindAbsolute) != 0 ? kNavReaderAbsolute : 0;
  if ((flags & (kNavFindPointMarks | kNavFindSoundingMarks)) != 0) {
    // Only the point search takes the low two flag bits into its mode. Lines and areas use the
    // absolute part alone.
    r.Query.Mode = (flags & 3) | absolute;
    const uint32_t result =
        SearchWithClass(r, NavCoreNextPointHit, kNavGeometryPoint, kOffForPointsClass, false, 0, false);
    if (NavIsError(result)) return result;
    // A full array ends the request here, so points take precedence over lines, and lines over
    // areas.
    if (r.Full()) return kNavOk;
  }
  r.Query.Mode = absolute;
  if ((flags & kNavFindLines) != 0) {
    const uint32_t result = RunSearch(r, NavCoreNextLineHit, kNavGeometryLine, 0, false);
    if (NavIsError(result)) return result;
    if (r.Full()) return kNavOk;
  }
  if ((flags & kNavFindAreas) != 0) {
    uint32_t result =
        SearchWithClass(r, NavCoreNextAreaHit, kNavGeometryArea, kSeparateAreaClass, false, 0, false);
    if (NavIsError(result)) return result;
    if (r.Full()) return kNavOk;
    // Class 78 was off in the pass above. Now it is on, the marker narrows the search to 212, and
    // at most one hit is added.
    result = SearchWithClass(r, NavCoreNextAreaHit, kNavGeometryArea, kSeparateAreaClass, true,
                             kSeparateAreaMarker, true);
    if (NavIsError(result)) return result;
  }
  (void)c;
  // An array that is not full passes on the last layer test's result, which may differ from kNavOk
  // without being an error.
  if (r.Count == 0) return kNavNothingFound;
  return r.Full() ? kNavOk : r.LastVisible;
}

}  // namespace

// On entry count holds the capacity of results, and on return the number of features stored.
uint32_t NavCoreFindObjectsNear(NavChartContext& context, NavFindQuery& query, int32_t x, int32_t y,
                                int32_t radius, int32_t flags, NavFoundFeature* results, int32_t& count) {
  const int32_t capacity = results == nullptr ? 0 : count;
  count = 0;
  if (context.ObjectCounter == 0) return kNavNothingFound;
  // Everything the request changes is put back however it ends: the scale
  // rules' classes, the cell the searches move to, the classes switched.
  const NavChartContext saved = context;
  // The query points to this copy, which stays the same while the searches move the context's own
  // cell.
  const NavCellDescriptor cell = context.Cell;
  uint32_t result = kNavOk;
  float scale = 0.0f;
  result = NavCoreViewScale(context, scale);
  if (!NavIsError(result)) {
    const NavDrawOptions defaults{};
    NavCoreApplyScaleRules(context, query.Options != nullptr ? *query.Options : defaults, scale);
    NavFinePoint low, high;
    // A negative radius counts as 0. The sums use 64 bits and are then clamped, so x at INT32_MAX
    // with radius 10 stays at INT32_MAX instead of overflowing.
    const int64_t r = radius < 0 ? 0 : radius;
    const auto clamp = [](int64_t v) {
      return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    result = NavCoreWorldToScreen(context, NavGeoPoint{clamp(int64_t{x} - r), clamp(int64_t{y} - r)}, low);
    if (!NavIsError(result))
      result = NavCoreWorldToScreen(context, NavGeoPoint{clamp(int64_t{x} + r), clamp(int64_t{y} + r)}, high);
  }
  if (!NavIsError(result)) {
    query.Search.Cells = &cell;
    query.Search.CellCount = 1;
    query.Search.ScreenMode = 0;
    tFindRequest request{
        context,  query, NavGeoPoint{x, y}, static_cast<float>(radius < 0 ? 0 : radius), results,
        capacity, count};
    result = RunSearches(request, flags);
  }
  // The cell is a local variable, so the query must not keep its address after the return.
  query.Search.Cells = nullptr;
  query.Search.CellCount = 0;
  context = saved;
  return result;
}

}  // namespace Orvane
