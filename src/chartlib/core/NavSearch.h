#pragma once
// Finding the chart objects at or near a point: three drivers (areas,
// lines, points) that hand out the features of the query's cells nearest
// first, one per call, in pages of 70 (NavNearList.h), with the filters
// and the distance measures they use.
//
// Distances are measured in a cell's grid units (the query point brought
// into the cell's grid: fine units shifted right by 14) and handed to the
// list in Mercator metres (grid units times the cell's metres per grid
// unit), so that the hits of cells at different scales compare. Points are
// measured the same way as line and area outlines. A query in screen mode
// measures and lists in view pixels instead: fine units less the view
// origin (the view's lower-left corner in the cell), shifted right by the
// context's zoom shift, the query rectangle being the view.
//
// The drivers move the chart context from cell to cell (its cell, stream
// slot and cell frame) and leave it on the cell of the hit they hand out,
// so that the caller can read that feature's runs; a feature that a cell
// cannot read ends that cell's scan and the next cell is searched.
//
// Plain functions over the caller's records; the thread that owns the
// chart data set.

#include <cstdint>

#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavNearList.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavSegments.h"

namespace Orvane {

inline constexpr int32_t kNavGeometryPoint = 0;
inline constexpr int32_t kNavGeometryLine = 1;
inline constexpr int32_t kNavGeometryArea = 2;
inline constexpr uint8_t kNavSwitchedPointClass = 140;
inline constexpr uint16_t kNavUniqueIdAttribute = 191;

// 1 when an object's class byte passes: a wanted class byte (0: any) must
// match; then the all-classes flag or the class enable set admits it.
int32_t NavClassFilter(const NavChartContext& context, uint8_t classByte, uint8_t wanted, int32_t allClasses);
// 1 when the feature passes the filter record (class, uniqid, marks).
int32_t NavCandidateFilter(const NavChartContext& context, const NavFeatureRecord& feature,
                           const NavCandidateFilterRecord& filter);

// Sets the context on the cell: its descriptor, stream slot, the frame
// that maps Mercator metres onto its fine units, and the view origin (the
// lower-left corner of the context's view rectangle in those fine units).
void NavPositionQueryCell(NavChartContext& context, const NavCellDescriptor& cell);
// The query point in the units the query measures in on the current cell
// (grid units, or view pixels in screen mode).
NavPoint32 NavQueryUnitPoint(const NavChartContext& context, const NavQueryRecord& query);
// Metres per grid unit of the current cell (x axis).
double NavQueryGridMetres(const NavChartContext& context);

// The distance in the query's units from p (in those units) to the
// feature's outline, -1 when it has no segment, or when p lies outside the
// query rectangle (the cell's grid; the view in screen mode) and testAll
// is not set (with testAll, only segments that meet that rectangle count).
// The nearest point goes to the query in Mercator metres. The feature
// must be fresh from NavCoreNextFeature (its runs not yet read).
uint32_t NavNearestDistance(NavChartContext& context, NavObjectRecord& object, NavFeatureRecord& feature,
                            NavQueryRecord& query, NavPoint32 p, int32_t testAll, float& distance);

// Point in area: 0 inside (the query remembers the point), -1 outside. The
// point must lie inside the first ring (odd crossings to its left) and
// outside every later one (islands); a ring of fewer than three points
// encloses nothing. An object of the cell's grid is tested at the zoom
// level's scale, as it is drawn: its runs read in level units (a step that
// does not move at that scale adds no point) and the point brought there;
// an absolute one in grid units. With withDistance, an outside point gets
// the distance to the outline instead (the query's units).
uint32_t NavAreaDistance(NavChartContext& context, NavObjectRecord& object, NavFeatureRecord& feature,
                         NavQueryRecord& query, NavPoint32 p, int32_t withDistance, float& distance);

// The drivers: kNavOk with the next hit read into object and feature;
// kNavNoMoreHits when there is none; kNavQueryNotStarted when the record
// was never started and newQuery is 0. A driver searches the objects whose
// class byte has its geometry (bits 0-1), wanted (0: any) naming one class
// byte. readerMode 1 clips to the context's
// view; layerState admits classes the enable set has off.
uint32_t NavCoreNextAreaHit(NavChartContext& context, uint8_t wanted, NavObjectRecord& object,
                            NavFeatureRecord& feature, NavQueryRecord& query, int32_t newQuery,
                            int32_t readerMode, int32_t layerState, int32_t withDistance);
uint32_t NavCoreNextLineHit(NavChartContext& context, uint8_t wanted, NavObjectRecord& object,
                            NavFeatureRecord& feature, NavQueryRecord& query, int32_t newQuery,
                            int32_t readerMode, int32_t layerState, int32_t withDistance);
uint32_t NavCoreNextPointHit(NavChartContext& context, uint8_t wanted, NavObjectRecord& object,
                             NavFeatureRecord& feature, NavQueryRecord& query, int32_t newQuery,
                             int32_t readerMode, int32_t layerState, int32_t withDistance);

}  // namespace Orvane
