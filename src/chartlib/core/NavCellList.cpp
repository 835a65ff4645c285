#include "chartlib/core/NavCellList.h"

#include <algorithm>
#include <new>

#include "chartlib/NavChartCache.h"
#include "chartlib/core/NavComponentHeaders.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavStream.h"
#include "chartlib/core/NavTransforms.h"

namespace Orvane {

namespace {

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
  // A list longer than the component is refused before anything is made
  // for it.
  if (list.Length > NavStreamComponentBytes(slot)) return kNavNoCellList;
  const int64_t cells = list.Length / 4;
  const int64_t total = extent.Count + 2 * cells;
  if (total < 1) return kNavCellListEmpty;
  // The list is read whole first: its page and the headers' pages would
  // otherwise take turns in the same cache entries.
  std::vector<uint32_t> positions;
  try {
    extent.Cells.resize(static_cast<size_t>(total));
    positions.resize(static_cast<size_t>(cells));
  } catch (const std::bad_alloc&) {
    return kNavCellListAllocation;
  }
  for (uint32_t& position : positions) position = NavStreamGetU32(list);
  NavPartBounds part;
  if (const NavFileSlot* s = NavChartCache::Instance().SlotOrNull(slot);
      s != nullptr && s->WindowBuffer != nullptr) {
    part.Start = static_cast<uint32_t>(s->WindowFirst);
    part.End = static_cast<uint32_t>(s->WindowLast);
  }
  uint32_t result = kNavOk;
  for (size_t i = 0; i < positions.size(); ++i) {
    NavRecordStream cell;
    NavStreamInit(cell, slot, positions[i]);
    NavCellDescriptor& c = extent.Cells[static_cast<size_t>(extent.Count)];
    result = NavCoreReadCellHeader(cell, static_cast<uint16_t>(i), part, c);
    if (result != kNavOk) break;
    extent.HighestLevel = std::max(extent.HighestLevel, c.UpperZoomLimit);
    extent.LowestLevel = std::min(extent.LowestLevel, c.LowerZoomLimit);
    WidenByCell(extent.Extent, c);
    ++extent.Count;
    if (NeedsDateLineCopy(c)) extent.Cells[static_cast<size_t>(extent.Count++)] = DateLineCopy(c);
  }
  extent.Cells.resize(static_cast<size_t>(extent.Count));
  extent.Cells.shrink_to_fit();
  extent.Slot = slot;
  count = extent.Count;
  return result;
}

}  // namespace Orvane
