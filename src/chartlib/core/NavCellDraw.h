#pragma once
// One cell of the chart drawn object by object: each call reads the next
// object, tests its class and hands it to the point, line or area drawing;
// a second pass over the cell's depth areas fills what the first left for
// it. The caller makes the cell current and calls until the cell reports
// no more objects.
//
// Plain functions over the caller's records; the thread that owns them.

#include <array>
#include <cstdint>

#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavDrawContext.h"
#include "chartlib/core/NavLabelLists.h"
#include "chartlib/core/NavTextTable.h"

namespace Orvane {

// Zeroed by the caller per cell: [0] the geometry of the last object not
// drawn, [1] cleared by every call, [2] 1 when the cell has depth areas for
// the second pass.
using NavCellDrawState = std::array<int32_t, 3>;

// kNavOk after one object, kNavNoMoreObjects when the cell has no more (also
// when the object walk stops on a count past the cell's records), or the
// first error.
uint32_t NavCoreDrawCell(NavDrawContext& draw, NavChartContext& chart, const NavTextTable* texts,
                         const NavDrawOptions& options, int32_t first, NavCellDrawState& state,
                         NavLabelLists* labels = nullptr);

// kNavOk (an object passed over or drawn), kNavNoMoreFeatures after a depth
// area, kNavNoMoreObjects (more = 1) at the cell's end, or the first error.
uint32_t NavCoreDrawSecondPass(NavDrawContext& draw, NavChartContext& chart, const NavDrawOptions& options,
                               int32_t first, int32_t& more);

// Both passes over the current cell; the first error, else kNavOk.
uint32_t NavCoreDrawWholeCell(NavDrawContext& draw, NavChartContext& chart, const NavTextTable* texts,
                              const NavDrawOptions& options, NavLabelLists* labels = nullptr);

}  // namespace Orvane
