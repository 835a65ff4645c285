#pragma once
// What the chart core draws: the class enable set rebuilt from the 50
// layer states through the point, line and area class tables, the scale
// rules by base class, and the per-feature layer decision. The states hide
// with the value 1 and show with any other (2 is the usual "on").
//
// Plain functions over the caller's records; the thread that draws them.

#include <array>
#include <cstdint>

#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavDrawContext.h"
#include "chartlib/core/NavObjects.h"

namespace Orvane {

using NavLayerStateTable = std::array<int32_t, kNavLayerStates>;

struct NavLayerClassEntry {
  int32_t ClassByte;
  std::array<int32_t, 8> Layers;  // unused slots 0
};

extern const std::array<NavLayerClassEntry, 37> kNavPointClasses;
extern const std::array<NavLayerClassEntry, 32> kNavLineClasses;
extern const std::array<NavLayerClassEntry, 36> kNavAreaClasses;
extern const NavLayerStateTable kNavCommonLayerDefaults;

// The index of the state that decides a feature when no rule applies.
inline constexpr int32_t kNavDefaultLayer = 49;

uint32_t NavCoreApplyClassStates(NavDrawContext& draw, NavChartContext& chart,
                                 const NavLayerStateTable& states);
// Chart modes 3 and 4 show everything; other modes take the common table.
int32_t NavCoreDefaultTable(int32_t chartMode, int32_t* out, int32_t count);
void NavCoreDefaultDrawOptions(NavDrawContext& draw, NavDrawOptions& options);

int32_t NavCoreIsObjectVisible(const NavChartContext& chart, const NavDrawOptions& options, uint8_t classByte,
                               float scale);
void NavCoreApplyScaleRules(NavChartContext& chart, const NavDrawOptions& options, float scale);

// The layer index that decides the feature, or -1 when it is hidden
// whatever the states say; an attribute reader error is returned as is.
uint32_t NavCoreFeatureLayer(const NavDrawOptions& options, const NavChartContext& chart,
                             const NavFeatureRecord& feature, uint8_t classByte,
                             const NavLayerStateTable& states, int32_t& layer);
uint32_t NavCoreFeatureLayerVisible(const NavDrawOptions& options, const NavChartContext& chart,
                                    const NavFeatureRecord& feature, uint8_t classByte,
                                    const NavLayerStateTable& states, int32_t& visible);

// A number from an attribute value of any numeric kind (enumerations and
// words included).
double NavAttributeNumber(const NavAttributeValue& value);
// Whether a list (or enumeration) value holds v within its first 15 values.
bool NavAttributeLists(const NavAttributeValue& value, uint8_t v);

}  // namespace Orvane
