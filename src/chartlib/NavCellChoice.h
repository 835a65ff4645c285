#pragma once
// Which cells a view needs: every cell whose outline meets the view at a
// scale it serves, in the listing's order, each then claiming the raster
// rectangles that it alone is to draw. A finer cell takes the common area
// from a coarser one listed before it; what nothing claims stays undrawn.
//
// Plain functions over caller records; the chart context belongs to the
// data set and the thread that draws it.

#include <array>
#include <cstdint>

#include "chartlib/NavView.h"
#include "chartlib/NavZoom.h"
#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavRect.h"

namespace Orvane {

struct NavComponentSummary;

inline constexpr int32_t kNavCellRectangles = 10;
inline constexpr int32_t kNavVisibleCellCapacity = 100;

// Up to ten pixel rectangles (x0, y0 inclusive; x1, y1 exclusive edges as
// the raster's area claims meet them).
struct NavRectList {
  std::array<NavRect, kNavCellRectangles> Rects{};
  int32_t Count = 0;
};

struct NavVisibleCell {
  uint16_t SummaryIndex = 0;
  uint16_t CellNumber = 0;
  uint16_t FileSlot = 0;
  NavRectList Area;
  float LowerScale = 0.0f;
  float UpperScale = 0.0f;
};

// What a choice of cells covers: the ground they must meet (Mercator
// metres) and the pixels they share, in the view's unturned pixels. For a
// view drawn as it lies, its extent and its raster; a turned view shows
// ground beyond the raster's edges, which its reach adds.
struct NavCellReach {
  NavRect Ground;
  NavRect Pixels;
};

inline bool NavSameReach(const NavCellReach& a, const NavCellReach& b) {
  return NavSameRect(a.Ground, b.Ground) && NavSameRect(a.Pixels, b.Pixels);
}

// The view's own extent and raster.
NavCellReach NavRasterReach(const NavViewExtent& view);
// The raster and the pixels beyond it that lie within `pixels`, with the
// ground under them (whole metres, rounded outward).
NavCellReach NavPixelReach(const NavViewExtent& view, const NavRect& pixels);

// Adds a piece unless a rectangle of the list absorbs it; a full list
// drops it (that raster area is then drawn by no cell). True when kept.
bool NavRectListAdd(NavRectList& list, const NavRect& piece);
// Moves what of the source meets c into the entry's list, leaving the parts
// outside c in the source.
void NavRectListClaim(NavRectList& source, const NavRect& c, NavRectList& entry);

// Whether entry a draws over entry b at the detail scale.
bool NavCoreCellPriority(const NavVisibleCell& a, const NavVisibleCell& b, float detailScale);

// capacityCount: the list's room in, the entries kept out. kNavOk, or
// kNavNoVisibleCell with 0. Mode 3 or 2 offsets the cells' zoom limits.
// Without a reach, the view's own (NavRasterReach).
uint32_t NavCoreSelectVisibleCells(NavChartContext& context, const NavComponentSummary* summaries,
                                   int32_t summaryCount, const NavViewExtent& view, NavVisibleCell* cells,
                                   int32_t& capacityCount, int32_t mode);
uint32_t NavCoreSelectVisibleCells(NavChartContext& context, const NavComponentSummary* summaries,
                                   int32_t summaryCount, const NavViewExtent& view, const NavCellReach& reach,
                                   NavVisibleCell* cells, int32_t& capacityCount, int32_t mode);
// Area claiming over the chosen entries, of the reach's pixels; the count
// of entries left. The cells' pixels are the view's whatever the reach.
int32_t NavCoreClipVisibleCells(NavChartContext& context, const NavComponentSummary* summaries,
                                int32_t summaryCount, const NavViewExtent& view, NavVisibleCell* cells,
                                int32_t count);
int32_t NavCoreClipVisibleCells(NavChartContext& context, const NavComponentSummary* summaries,
                                int32_t summaryCount, const NavViewExtent& view, const NavCellReach& reach,
                                NavVisibleCell* cells, int32_t count);

}  // namespace Orvane
