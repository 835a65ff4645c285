#pragma once
// Pixels out of the chart core's raster: a rectangle copied into another
// raster context in that context's draw mode, and one pixel read. The
// host's screen context holds no pixels (it is aborted at once after its
// set-up); a copy into it is handed to the host's pixel copy hook, which the
// chart database installs, so the library stays below the database.
//
// Plain functions; a context belongs to one drawing job at a time. The hook
// is installed once, before any copy.

#include <cstdint>

#include "chartlib/core/NavRasterContext.h"

namespace Orvane {

// What the host copies: columns and memory rows of the source (the ends one
// past the last), the row strides in bytes and the buffers, where the
// rectangle goes and in which draw mode.
struct NavHostCopyRecord {
  int32_t SourceX0 = 0, SourceRow0 = 0;
  int32_t SourceX1 = 0, SourceRow1 = 0;
  int32_t SourceStride = 0;
  const uint32_t* SourcePixels = nullptr;
  int32_t DestinationX = 0, DestinationRow = 0;
  int32_t DestinationStride = 0;
  uint32_t* DestinationPixels = nullptr;
  uint8_t DestinationMode = kNavModeReplace;
};

using NavHostPixelCopy = void (*)(const NavHostCopyRecord& record);
// Null removes the hook; copies into a screen context then reach nobody.
void NavSetHostPixelCopy(NavHostPixelCopy hook);

// (x, y) and (dx, dy) are lower-left corners, y upward. kNavOk when copied
// whole, kNavRasterOutside when clipped or nothing is copied (also for a
// width or height below 1), kNavRasterAborted when the source is aborted.
uint32_t NavRasterCopyRect(const NavRasterContext& source, int32_t x, int32_t y, int32_t width,
                           int32_t height, NavRasterContext& destination, int32_t dx, int32_t dy);
// The 16-bit pixel, or 255 when the context is aborted or (x, y) lies
// outside its clip rectangle.
uint32_t NavRasterPixelAt(const NavRasterContext& context, int32_t x, int32_t y);

}  // namespace Orvane
