/*
 * Chooses which chart cells a view shows and divides the view's pixels among them. Selection walks
 * the summaries, keeps the cells that overlap the ground enough and serve the detail scale, and
 * passes them to the clipping step. Clipping positions the chart context on one cell after another
 * and moves rectangles from a free list, or from cells of lower priority, into that cell's area. A
 * cell left with no rectangle is dropped. The context is shared and is left on the last cell
 * positioned.
 */
#include "chartlib/NavCellChoice.h"

#include <algorithm>
#include <cmath>

#include "chartlib/NavChartDataSet.h"

namespace Orvane {

namespace {

constexpr uint16_t kNoCellNumber = 0xFFFF;

// Overlap of the cell's outline with the ground, x unwrapped across the
// date line; 0 unless the two meet with a positive area.
float OverlapArea(const NavCellDescriptor& cell, const NavRect& v) {
  // Held in 64 bits, so that neither the unwrapped range nor the differences below overflow. Edges
  // that only touch count as no overlap.
  int64_t p = cell.X0, q = cell.X1;
  NavCoreUnwrapRange(v.X0, v.X1, p, q);
  const int64_t x0 = std::max<int64_t>(p, v.X0), x1 = std::min<int64_t>(q, v.X1);
  const int64_t y0 = std::max<int64_t>(cell.Y0, v.Y0), y1 = std::min<int64_t>(cell.Y1, v.Y1);
  if (x1 <= x0 || y1 <= y0) return 0.0f;
  return static_cast<float>(static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0));
}

// Limits only how far s may pass the upper scale; a cell whose lower scale is above s still
// serves. With upper at 4, a cell with a lower zoom limit under 12 serves up to 7.2, others up to
// about 24.8.
bool ServesScale(const NavCellDescriptor& cell, float upper, float s) {
  if (cell.LowerZoomLimit < 12) return s <= upper * 1.8f;
  return s <= upper * 6.2f + 0.001f;
}

// Ranks the fit: 2 within the limits, both included, 1 below them, 0 above. With limits 4 and 8, s
// = 3 gives 1, s = 8 gives 2 and s = 9 gives 0.
int32_t ClassOf(const NavVisibleCell& e, float s) {
  if (s < e.LowerScale) return 1;
  if (s > e.UpperScale) return 0;
  return 2;
}

// A cell's pixel outline from its corners (0, 0) and (A - 1, B - 1).
NavRect PixelOutline(const NavPixelTransform& t, const NavCellDescriptor& cell) {
  const NavFinePoint a = NavPixelFromCell(t, 0, 0);
  const NavFinePoint b = NavPixelFromCell(t, cell.FineWidth / 16384 - 1, cell.FineHeight / 16384 - 1);
  return NavRect{a.X, a.Y, b.X, b.Y};
}

// Keeps the order, which the claim's walk relies on: the next rectangle slides into place i.
void RemoveAt(NavRectList& list, int32_t i) {
  for (int32_t k = i; k + 1 < list.Count; ++k)
    list.Rects[static_cast<size_t>(k)] = list.Rects[static_cast<size_t>(k + 1)];
  --list.Count;
}

}  // namespace

NavCellReach NavRasterReach(const NavViewExtent& view) {
  return NavCellReach{NavRect{view.X1, view.Y1, view.X2, view.Y2},
                      NavRect{0, 0, view.PixelWidth, view.PixelHeight}};
}

NavCellReach NavPixelReach(const NavViewExtent& view, const NavRect& pixels) {
  NavCellReach reach = NavRasterReach(view);
  reach.Pixels = NavRectUnion(reach.Pixels, pixels);
  const NavRect& p = reach.Pixels;
  const double m = view.MetresPerPixel;
  // Rounds outwards so the ground covers whole pixels. With an origin of 100 and 2.5 metres per
  // pixel, pixel -3 lies at 92.5 and gives 92 as a low edge, 93 as a high one.
  const auto at = [&](int32_t origin, int32_t pixel, bool up) {
    const double metres = static_cast<double>(origin) + pixel * m;
    return NavSaturateInt32(up ? std::ceil(metres) : std::floor(metres));
  };
  reach.Ground = NavRectUnion(reach.Ground, NavRect{at(view.X1, p.X0, false), at(view.Y1, p.Y0, false),
                                                    at(view.X1, p.X1, true), at(view.Y1, p.Y1, true)});
  return reach;
}

// Merges n into the first rectangle that shares a full side with it or already holds it: {0, 0,
// 10, 5} and {0, 5, 10, 9} become {0, 0, 10, 9}. The grown rectangle is not compared with the
// others again. False means the list was full and n was not stored.
bool NavRectListAdd(NavRectList& list, const NavRect& n) {
  for (int32_t i = 0; i < list.Count; ++i) {
    NavRect& e = list.Rects[static_cast<size_t>(i)];
    if (e.X0 == n.X0 && e.X1 == n.X1) {
      if (e.Y0 == n.Y1) {
        e.Y0 = n.Y0;
        return true;
      }
      if (e.Y1 == n.Y0) {
        e.Y1 = n.Y1;
        return true;
      }
      if (e.Y0 <= n.Y0 && e.Y1 >= n.Y1) return true;
    }
    if (e.Y0 == n.Y0 && e.Y1 == n.Y1) {
      if (e.X0 == n.X1) {
        e.X0 = n.X0;
        return true;
      }
      if (e.X1 == n.X0) {
        e.X1 = n.X1;
        return true;
      }
      if (e.X0 <= n.X0 && e.X1 >= n.X1) return true;
    }
  }
  if (list.Count >= kNavCellRectangles) return false;
  list.Rects[static_cast<size_t>(list.Count++)] = n;
  return true;
}

// Moves the part of source inside c to entry and gives the rest back to source. If c covers the
// left 60 columns of a rectangle 100 wide, entry gets those and source keeps the right 40. Once
// entry is full, what is left stays in source.
void NavRectListClaim(NavRectList& source, const NavRect& c, NavRectList& entry) {
  int32_t left = source.Count;  // the rectangles held at the start, not yet walked
  int32_t i = 0;
  while (left > 0 && entry.Count < kNavCellRectangles && i < source.Count) {
    // A copy, because the removal below overwrites its slot before the subtraction needs it.
    const NavRect s = source.Rects[static_cast<size_t>(i)];
    --left;
    NavRect inter = s;
    if (NavRectIntersect(c, inter) == 0 || (s.X0 == s.X1 && s.Y0 == s.Y1)) {
      ++i;
      continue;
    }
    entry.Rects[static_cast<size_t>(entry.Count++)] = inter;
    // The index stays, as the next rectangle now sits here. Pieces added at the end lie outside c
    // and are not walked.
    RemoveAt(source, i);
    std::array<NavRect, 4> pieces;
    int32_t count = 0;
    NavRectSubtract(s, c, pieces, count);
    for (int32_t k = 0; k < count; ++k) NavRectListAdd(source, pieces[static_cast<size_t>(k)]);
  }
}

// True when a outranks b. The better class wins; below the limits the smaller lower scale wins,
// being nearer to s, and within them the larger. At s = 5, limits 4 to 8 beat 2 to 8. The indices
// settle ties, so the result does not depend on the argument order.
bool NavCoreCellPriority(const NavVisibleCell& a, const NavVisibleCell& b, float s) {
  const int32_t ca = ClassOf(a, s), cb = ClassOf(b, s);
  if (ca != cb) return ca > cb;
  if (ca == 1) return a.LowerScale < b.LowerScale;
  if (ca == 2 && std::fabs(a.LowerScale - b.LowerScale) > 0.002f) return a.LowerScale > b.LowerScale;
  if (a.SummaryIndex != b.SummaryIndex) return a.SummaryIndex < b.SummaryIndex;
  if (a.FileSlot != b.FileSlot) return a.FileSlot < b.FileSlot;
  return a.CellNumber < b.CellNumber;
}

uint32_t NavCoreSelectVisibleCells(NavChartContext& context, const NavComponentSummary* summaries,
                                   int32_t summaryCount, const NavViewExtent& view, NavVisibleCell* cells,
                                   int32_t& capacityCount, int32_t mode) {
  return NavCoreSelectVisibleCells(context, summaries, summaryCount, view, NavRasterReach(view), cells,
                                   capacityCount, mode);
}

// On entry capacityCount is the room in cells, on return the number kept. Candidates fill the room
// in summary order, before any priority is compared. The result can be kNavOk with a count of 0,
// when clipping leaves no cell an area.
uint32_t NavCoreSelectVisibleCells(NavChartContext& context, const NavComponentSummary* summaries,
                                   int32_t summaryCount, const NavViewExtent& view, const NavCellReach& reach,
                                   NavVisibleCell* cells, int32_t& capacityCount, int32_t mode) {
  const int32_t capacity = std::max(capacityCount, 0);
  const float area = NavRectArea(reach.Ground);
  const float s = view.DetailScale;
  int32_t n = 0;
  for (int32_t i = 0; i < summaryCount && n < capacity; ++i) {
    const NavComponentSummary& summary = summaries[i];
    if (summary.Cells == nullptr) continue;
    for (int32_t c = 0; c < summary.Count && n < capacity; ++c) {
      const NavCellDescriptor& cell = summary.Cells[c];
      if (cell.CellNumber == kNoCellNumber) continue;
      // A zoom limit of 14 with mode 12 gives a scale of 4; each step of mode halves both limits.
      const float lower = std::ldexp(1.0f, std::clamp(cell.LowerZoomLimit - mode, -200, 200));
      const float upper = std::ldexp(1.0f, std::clamp(cell.UpperZoomLimit - mode, -200, 200));
      // An empty view meets nothing (and must not divide by its area).
      if (!(area > 0.0f) || !(OverlapArea(cell, reach.Ground) / area > 5e-6f) || !ServesScale(cell, upper, s))
        continue;
      NavVisibleCell& e = cells[n++];
      e = NavVisibleCell{};
      e.SummaryIndex = static_cast<uint16_t>(i);
      // The index within summary.Cells, not the descriptor's own CellNumber; clipping positions
      // the cell by it.
      e.CellNumber = static_cast<uint16_t>(c);
      e.FileSlot = static_cast<uint16_t>(summary.Slot);
      e.LowerScale = lower;
      e.UpperScale = upper;
    }
  }
  if (n == 0) {
    capacityCount = 0;
    return kNavNoVisibleCell;
  }
  capacityCount =
      std::min(capacity, NavCoreClipVisibleCells(context, summaries, summaryCount, view, reach, cells, n));
  return kNavOk;
}

int32_t NavCoreClipVisibleCells(NavChartContext& context, const NavComponentSummary* summaries,
                                int32_t summaryCount, const NavViewExtent& view, NavVisibleCell* cells,
                                int32_t count) {
  return NavCoreClipVisibleCells(context, summaries, summaryCount, view, NavRasterReach(view), cells, count);
}

// Expects entries with empty areas, since claims add to them. Input order does not decide an
// overlap: a later cell of higher priority takes it back from an earlier one.
int32_t NavCoreClipVisibleCells(NavChartContext& context, const NavComponentSummary* summaries,
                                int32_t summaryCount, const NavViewExtent& view, const NavCellReach& reach,
                                NavVisibleCell* cells, int32_t count) {
  const NavRect whole = reach.Pixels;
  NavRectList free;
  free.Rects[0] = whole;
  free.Count = 1;
  for (int32_t i = 0; i < count; ++i) {
    NavVisibleCell& e = cells[i];
    if (e.SummaryIndex >= summaryCount) continue;
    const NavComponentSummary& summary = summaries[e.SummaryIndex];
    // Must come before the transform and the outline, which read the cell from the context. An
    // entry that fails here claims nothing.
    if (NavCorePositionCell(context, summary, view, e.CellNumber) != kNavOk) continue;
    NavPixelTransform t;
    NavCorePixelTransform(t, context, view);
    const NavRect c = PixelOutline(t, context.Cell);
    NavRectListClaim(free, c, e.Area);
    for (int32_t j = 0; j < i; ++j)
      if (NavCoreCellPriority(e, cells[j], view.DetailScale)) NavRectListClaim(cells[j].Area, c, e.Area);
  }
  // Closes the gaps in place and keeps the order; entries past the returned count are leftovers.
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i)
    if (cells[i].Area.Count > 0) cells[kept++] = cells[i];
  // A lone cell has no neighbour to be kept apart from, so its pieces are replaced by one
  // rectangle over the whole reach.
  if (kept == 1 && cells[0].Area.Count > 1) {
    cells[0].Area = NavRectList{};
    cells[0].Area.Rects[0] = whole;
    cells[0].Area.Count = 1;
  }
  return kept;
}

}  // namespace Orvane
