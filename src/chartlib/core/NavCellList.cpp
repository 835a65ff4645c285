#include "chartlib/core/NavCellList.h"

#include <algorithm>
#include <array>
#include <new>

#include "chartlib/NavChartCache.h"
#include "chartlib/core/NavComponentHeaders.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavStream.h"
#include "chartlib/core/NavTransforms.h"

namespace Orvane {

namespace {

// Cell positions read from the list at a time.
constexpr uint32_t kCellListBatch = 512;

int32_t HeldInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void WidenExtent(NavRect& extent, int64_t x0, int64_t x1, int32_t y0, int32_t y1) {
  extent.X0 = std::min(extent.X0, HeldInt32(x0));
  extent.X1 = std::max(extent.X1, HeldInt32(x1));
  extent.Y0 = std::min(extent.Y0, y0);
  extent.Y1 = std::max(extent.Y1, y1);
}

void WidenByCell(NavRect& extent, const NavCellDescriptor& c) {
  if (c.X1 < c.X0) {
    const int64_t x0 = NavWrapX(c.X0);
    const int64_t x1 = NavWrapX(c.X1);
    WidenExtent(extent, x0, x1, c.Y0, c.Y1);
    WidenExtent(extent, x0 - kNavTurn, x1 - kNavTurn, c.Y0, c.Y1);
  } else {
    WidenExtent(extent, c.X0, c.X1, c.Y0, c.Y1);
  }
}

// The copy one turn along of a cell that is seen across the date line.
bool NeedsDateLineCopy(const NavCellDescriptor& c) {
  int64_t w = static_cast<int64_t>(c.X1) - c.X0;
  if (w < 0) w += kNavTurn;
  return c.Scale1 >= static_cast<float>((kNavTurn - w) / 2048 * 512);
}

NavCellDescriptor DateLineCopy(const NavCellDescriptor& c) {
  NavCellDescriptor copy = c;
  if (c.X1 < c.X0) {
    copy.X1 = HeldInt32(NavWrapX(c.X1));
  } else {
    copy.X0 = HeldInt32(static_cast<int64_t>(c.X0) + kNavTurn);
    copy.X1 = HeldInt32(static_cast<int64_t>(c.X1) + kNavTurn);
  }
  return copy;
}

}  // namespace

uint32_t NavExtentInit(NavCellComponent& extent) {
  extent.Extent = NavRect{kNavHalfTurn, kNavHalfTurn, -kNavHalfTurn, -kNavHalfTurn};
  extent.HighestLevel = 0;
  extent.LowestLevel = 18;
  extent.Count = 0;
  extent.Slot = -1;
  extent.Cells = {};
  return kNavOk;
}

void NavCoreFreeCellList(NavCellComponent& extent) {
  extent.Cells = {};
  extent.Count = 0;
}

uint32_t NavCoreReadCellList(int32_t slot, NavCellComponent& extent, int32_t& count) {
  NavRecordStream list;
  NavStreamInit(list, slot, 0);
  if (NavStreamSeekRecord(list, kNavCellListCode) != kNavCellListCode) return kNavNoCellList;
  // A list longer than the component, or than the cell numbers reach, is
  // refused before anything is made for it.
  if (list.Length > NavStreamComponentBytes(slot)) return kNavNoCellList;
  const uint32_t cells = list.Length / 4;
  if (cells > kNavMostCells) return kNavNoCellList;
  if (extent.Count + 2 * int64_t{cells} < 1) return kNavCellListEmpty;
  NavPartBounds part;
  if (const NavFileSlot* s = NavChartCache::Instance().SlotOrNull(slot);
      s != nullptr && s->WindowBuffer != nullptr) {
    part.Start = static_cast<uint32_t>(s->WindowFirst);
    part.End = static_cast<uint32_t>(s->WindowLast);
  }
  // The descriptors grow with the headers read, never with what the list
  // claims: a list of positions that lead nowhere costs nothing. The list is
  // read a batch of positions at a time before their headers, so that its
  // page and the headers' pages do not take turns in the same cache entries
  // at every cell.
  std::array<uint32_t, kCellListBatch> positions;
  uint32_t result = kNavOk;
  try {
    for (uint32_t first = 0; first < cells && result == kNavOk; first += kCellListBatch) {
      const uint32_t batch = std::min<uint32_t>(kCellListBatch, cells - first);
      for (uint32_t i = 0; i < batch; ++i) positions[i] = NavStreamGetU32(list);
      for (uint32_t i = 0; i < batch; ++i) {
        NavRecordStream cell;
        NavStreamInit(cell, slot, positions[i]);
        NavCellDescriptor c;
        result = NavCoreReadCellHeader(cell, static_cast<uint16_t>(first + i), part, c);
        if (result != kNavOk) break;
        extent.HighestLevel = std::max(extent.HighestLevel, c.UpperZoomLimit);
        extent.LowestLevel = std::min(extent.LowestLevel, c.LowerZoomLimit);
        WidenByCell(extent.Extent, c);
        extent.Cells.push_back(c);
        if (NeedsDateLineCopy(c)) extent.Cells.push_back(DateLineCopy(c));
        extent.Count = static_cast<int32_t>(extent.Cells.size());
      }
    }
  } catch (const std::bad_alloc&) {
    result = kNavCellListAllocation;
  }
  extent.Cells.resize(static_cast<size_t>(extent.Count));
  extent.Cells.shrink_to_fit();
  extent.Slot = slot;
  count = extent.Count;
  return result;
}

}  // namespace Orvane
