#pragma once
// A cell component's cells and extent: the component's cell list read into
// cell descriptors, with the extent and the level range of its cells. A
// cell that may be seen across the date line at its scale gets a second
// descriptor one turn along, with its own cell number, so that disabling a
// cell by number disables both.
//
// Thread ownership: owned by one chart data set; its opening thread.

#include <cstdint>
#include <vector>

#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavRect.h"

namespace Orvane {

struct NavCellComponent {
  NavRect Extent;
  uint16_t HighestLevel = 0;
  uint16_t LowestLevel = 18;
  int32_t Count = 0;
  int32_t Slot = -1;
  std::vector<NavCellDescriptor> Cells;
};

// The empty extent (its minimum above its maximum), no cells, no slot.
uint32_t NavExtentInit(NavCellComponent& extent);
// The most cells a list may hold: cell numbers are 16 bits wide and 0xFFFF
// marks a disabled cell.
inline constexpr uint32_t kNavMostCells = 0xFFFF;

// Appends the component's cells: kNavOk with the new count, kNavNoCellList
// (no cell-list record, or one longer than the component or than
// kNavMostCells), kNavCellListEmpty, kNavCellListAllocation, or a cell
// header's error.
uint32_t NavCoreReadCellList(int32_t slot, NavCellComponent& extent, int32_t& count);
void NavCoreFreeCellList(NavCellComponent& extent);

}  // namespace Orvane
