/*
 * Resets a chart data set's working record and edits its current cell and its set of enabled
 * classes.
 */
#include "chartlib/core/NavChartContext.h"

#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

uint32_t NavCoreInitChartContext(NavChartContext& context, int32_t width, int32_t height) {
  context = NavChartContext{};
  // Must follow the reset, which leaves every class bit clear.
  context.Classes.fill(0xFFFFFFFFu);
  context.ViewWidth = width;
  context.ViewHeight = height;
  context.ZoomShift = 14;
  return kNavOk;
}

uint32_t NavCoreSetCellDescriptor(NavChartContext& context, const NavCellDescriptor& cell) {
  context.Cell = cell;
  return kNavOk;
}

uint32_t NavCoreEnableClass(NavChartContext& context, uint8_t n) {
  // The upper three bits choose the word, the lower five the bit: class 70 is bit 6 of word 2.
  context.Classes[n >> 5] |= 1u << (n & 31);
  return kNavOk;
}

uint32_t NavCoreDisableClass(NavChartContext& context, uint8_t n) {
  context.Classes[n >> 5] &= ~(1u << (n & 31));
  return kNavOk;
}

int32_t NavCoreIsClassEnabled(const NavChartContext& context, uint8_t n) {
  return (context.Classes[n >> 5] >> (n & 31)) & 1u;
}

uint32_t NavCoreClearClassSet(NavChartContext& context) {
  context.Classes.fill(0);
  return kNavOk;
}

}  // namespace Orvane
