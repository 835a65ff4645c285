#pragma once
// The features of the current cell near a point, for the point query under
// the cursor: up to four searches (points, lines, areas, and one more for
// class 78 areas alone), each nearest first, keeping the features whose
// layer is visible, until the caller's array is full.
//
// The request leaves the chart context as it found it, on every path (an
// error of a search included): the scale rules, the searches' cell
// positioning and the classes switched for a search are all undone.
//
// Plain function over the caller's records; the thread that owns the chart
// data set.

#include <cstdint>

#include "chartlib/core/NavNearList.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavVisibility.h"

namespace Orvane {

inline constexpr uint32_t kNavNothingFound = 0x1000812Bu;

// Search flags.
inline constexpr int32_t kNavFindPointMarks = 0x01;
inline constexpr int32_t kNavFindSoundingMarks = 0x02;
inline constexpr int32_t kNavFindLines = 0x04;
inline constexpr int32_t kNavFindAreas = 0x08;  // and the class-78 search
inline constexpr int32_t kNavFindAbsolute = 0x10;

// What is kept of one feature found.
struct NavFoundFeature {
  uint8_t ClassByte = 0;     // the object class byte the search gave it
  uint8_t FeatureClass = 0;  // the feature's class
  uint8_t Geometry = 0;      // 0 point, 1 line, 2 area
  NavFeatureRef Ref;
  NavGeoPoint Point;    // the feature's point
  NavGeoPoint Nearest;  // the nearest point of the feature to the query
  float Distance = 0.0f;
};

// The caller's query record: the searches' record and the states the
// layer test reads (no layer test while either is null).
struct NavFindQuery {
  NavQueryRecord Search;
  NavFoundFeature Found;
  int32_t Mode = 0;
  const NavDrawOptions* Options = nullptr;
  const NavLayerStateTable* States = nullptr;
};

// Searches the context's current cell around (x, y) within radius metres.
// count holds the capacity of results on entry and the number found on
// exit. kNavOk when something was found (or the last layer test's success),
// kNavNothingFound when nothing was (or the cell has no objects), an error
// of the projection, a search or the layer test as it came.
uint32_t NavCoreFindObjectsNear(NavChartContext& context, NavFindQuery& query, int32_t x, int32_t y,
                                int32_t radius, int32_t flags, NavFoundFeature* results, int32_t& count);

}  // namespace Orvane
