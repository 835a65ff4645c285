#pragma once
// Area objects: the style of each feature (a default by base class, then
// the rules of its class byte: hatch lists, land and vegetation fills, the
// depth shade) and the drawing of its fill layers and outline.
//
// Plain functions over the caller's drawing context, options and chart
// context; the thread that owns them.

#include <array>
#include <cstdint>

#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavDrawContext.h"
#include "chartlib/core/NavObjects.h"

namespace Orvane {

inline constexpr int32_t kNavAreaNothing = 1, kNavAreaFillOutline = 2, kNavAreaOutlineOnly = 3,
                         kNavAreaFillOnly = 4;
inline constexpr int32_t kNavStyleSlots = 10;

struct NavStrokeLayer {
  uint16_t Colour = 0;
  uint8_t Dash = 0;  // pattern of set 0; 253-255 the tick and round-pen lines
  uint8_t Spare = 0;
  int32_t Width = 1;
  int32_t Mode = kNavModeReplace;
};

struct NavFillLayer {
  uint16_t Colour = 0;
  uint8_t Set = 1;
  uint8_t Pattern = 99;  // 99 (or set 0 pattern 0) solid
};

struct NavAreaStyle {
  int32_t Kind = kNavAreaNothing;
  uint8_t OutlineCount = 0;
  std::array<NavStrokeLayer, kNavStyleSlots> Outlines = {};
  uint8_t LayerCount = 0;
  std::array<NavFillLayer, kNavStyleSlots> Layers = {};
};

// The default kind of a base class (class byte >> 2); 1 for classes not
// drawn as areas.
int32_t NavAreaDefaultKind(uint8_t classByte);

// The colour of an area of the given depths (tenths of the object's unit,
// kNavNoDepth or more for none): role colour 2 when it dries, the shade
// between role colours 3 and 4 above the shade depth, role colour 5 below.
uint16_t NavAreaDepthColour(const NavDrawOptions& options, int32_t shallow, int32_t deep, int32_t unitKind);
// Depth in tenths of the unit to tenths of a metre, truncated.
int32_t NavDepthTenthsToMetres(int32_t tenths, int32_t unitKind);

uint32_t NavCoreAreaStyle(const NavChartContext& chart, const NavFeatureRecord& feature, uint8_t classByte,
                          const NavObjectRecord* depths, NavAreaStyle& style, const NavDrawOptions& options);

// kNavNoMoreFeatures when the features are drawn, kNavOk at once for a class
// with nothing to draw, or the first error. secondPass is set to 1 when a
// dredged area leaves work for the cell's second pass.
uint32_t NavCoreDrawArea(NavDrawContext& draw, const NavDrawOptions& options, NavChartContext& chart,
                         NavObjectRecord& object, int32_t& secondPass);

}  // namespace Orvane
