#pragma once
// The chart core's result codes, named once. 0x80000000 is success, codes
// below 0x10000000 are errors, and 0x1xxxxxxx codes are conditions the
// caller tests for (a missing text, an exhausted index, a clamped value).
//
// Plain constants; any thread.

#include <cstdint>

#include "chartlib/NavPositions.h"

namespace Orvane {

// Success (kNavOk) and the position codes 8193/8194 come from the class
// layer's positions.
inline constexpr bool NavIsError(uint32_t result) { return result < 0x10000000u; }

// Component and cell headers.
inline constexpr uint32_t kNavNoComponentHeader = 0x8124;
inline constexpr uint32_t kNavComponentHeaderShort = 0x8109;
inline constexpr uint32_t kNavComponentModeA = 0x1000811Fu;  // mode 6 or 7, kinds 0-2
inline constexpr uint32_t kNavComponentModeB = 0x10010027u;  // mode 6 or 7, kinds 4-6
inline constexpr uint32_t kNavNoCellHeader = 0x8118;         // also: a cell list of no cells

// Texts.
inline constexpr uint32_t kNavNoTextTable = 0x811C;
inline constexpr uint32_t kNavTextBlockBeyond = 0x8126;
inline constexpr uint32_t kNavTooManyTextRanges = 0x10008128u;
inline constexpr uint32_t kNavTextNotFound = 0x10008114u;
inline constexpr uint32_t kNavBuiltInText = 0x10008115u;

// The kind-3 index.
inline constexpr uint32_t kNavIndexMissing = 0x10008126u;
inline constexpr uint32_t kNavIndexExhausted = 0x10008127u;

// Transforms.
inline constexpr uint32_t kNavWorldOutside = 0x8105;  // |y| beyond the limit
inline constexpr uint32_t kNavFineClamped = 0x1000810Fu;
inline constexpr uint32_t kNavOutsideCell = 0x10008104u;
inline constexpr uint32_t kNavRhumbBearing = 8197;

// Cell lists.
inline constexpr uint32_t kNavNoCellList = 33025;
inline constexpr uint32_t kNavCellListEmpty = 33048;
inline constexpr uint32_t kNavCellListAllocation = 0x10008105u;

// The raster (codes below 0x10000000 stop the caller).
inline constexpr uint32_t kNavRasterOutside = 0x10000401u;  // partly or wholly outside the clip
inline constexpr uint32_t kNavRasterXorWhileThick = 0x10000404u;
inline constexpr uint32_t kNavRasterThickWhileXor = 0x10000405u;
inline constexpr uint32_t kNavRasterBoxOutside = 0x10000407u;  // an area fill with nothing to draw
inline constexpr uint32_t kNavRasterNoPalette = 1025;
inline constexpr uint32_t kNavRasterAborted = 1027;
inline constexpr uint32_t kNavRasterBadFont = 1028;
inline constexpr uint32_t kNavRasterBadSymbolSet = 1029;
inline constexpr uint32_t kNavRasterBadWidth = 1049;
inline constexpr uint32_t kNavRasterBadArrowKind = 1050;
inline constexpr uint32_t kNavRasterArrowTooNarrow = 1051;
inline constexpr uint32_t kNavRasterArrowTooShort = 1052;
inline constexpr uint32_t kNavRasterBadAngle = 1053;
inline constexpr uint32_t kNavRasterTooManyEdges = 1054;
inline constexpr uint32_t kNavRasterBadDepth = 1058;
inline constexpr uint32_t kNavRasterBadPalette = 1059;

// Tide and current prediction: a series or value answers kNavPredictionOk,
// or kNavBeyondNodalTables for a time outside the nodal series (2000 to
// January 2051).
inline constexpr uint32_t kNavPredictionOk = 0x80000000u;
inline constexpr uint32_t kNavBeyondNodalTables = 0x10021;

}  // namespace Orvane
