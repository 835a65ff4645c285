#pragma once
// Line objects: the style of each feature (one or two stroked layers from a
// default by base class and the rules of its class and attributes), the
// scale class the rules test, and the drawing in passes so that every
// feature's second layer lies over every feature's first. In chart modes 3
// and 4 road and conveyor lines also get their decorations.
//
// Plain functions over the caller's drawing context, options and chart
// context; the thread that owns them. The decoration flags live in the
// drawing context, so two contexts draw on two threads.

#include <array>
#include <cstdint>

#include "chartlib/core/NavAreas.h"
#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavDrawContext.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavTextTable.h"

namespace Orvane {

inline constexpr uint32_t kNavNoChart = 33039;
inline constexpr uint8_t kNavDashNotDrawn = 8;

struct NavLineStyle {
  uint8_t LayerCount = 0;
  std::array<NavStrokeLayer, kNavStyleSlots> Layers = {};
};

// The scale class: the current scale snapped to 1/32 .. 1 when near one of
// them, else rounded. kNavNoChart for a context without a cell.
uint32_t NavCoreViewScale(const NavChartContext& chart, float& scale);
// The dash of a base class's default (8: not drawn as a line).
uint8_t NavLineDefaultDash(uint8_t classByte);

uint32_t NavCoreLineStyle(const NavDrawOptions& options, const NavChartContext& chart,
                          const NavFeatureRecord& feature, uint8_t classByte, float scale,
                          NavLineDecorations& decorations, NavLineStyle& style);

// kNavNoMoreFeatures when the last pass is done, kNavOk at once for a class
// not drawn as lines, or the first error. texts may be null (no boxed
// labels then).
uint32_t NavCoreDrawLine(NavDrawContext& draw, const NavDrawOptions& options, NavChartContext& chart,
                         const NavTextTable* texts, NavObjectRecord& object);

}  // namespace Orvane
