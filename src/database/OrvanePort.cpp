// The card scan task and the raster hooks of the Orvane chart library.

#include "database/OrvanePort.h"

#include <algorithm>
#include <mutex>

#include "chartlib/NavDraw.h"
#include "chartlib/NavRasterCopy.h"
#include "chartlib/core/NavRasterContext.h"
#include "database/Database.h"
#include "database/DatabaseTasks.h"
#include "graphics/Canvas.h"
#include "graphics/Colours.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "platform/Clock.h"

namespace {

tRef<tCanvas> CanvasOf(const tResourceID& id) {
  tPackageGraphics graphics;
  graphics.SetTarget(id);
  tRef<tCanvas> canvas;
  if (tCanvas* found = graphics.GetCanvas()) canvas = tRef<tCanvas>(found);
  return canvas;
}

// The library's pixel x of a row (16 bits each, the first in the low half).
inline uint32_t HalfAt(const uint32_t* row, int32_t x) { return (row[x >> 1] >> ((x & 1) * 16)) & 0xFFFFu; }

inline uint16_t Convert(uint32_t word, bool dim) {
  uint8_t r = uint8_t((word >> 11) * 8), g = uint8_t(((word >> 5) & 63) * 4), b = uint8_t((word & 31) * 8);
  if (dim && (r + g + b) / 3 > 16) r >>= 1, g >>= 1, b >>= 1;
  return uint16_t((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
}

Orvane::NavRasterContext libraryContext, screenContext;

void HostPixelCopy(const Orvane::NavHostCopyRecord& record) {
  tChartCopyRecord copy;
  copy.Left = record.SourceX0;
  copy.Top = record.SourceRow0;
  copy.Right = record.SourceX1;
  copy.Bottom = record.SourceRow1;
  copy.RowBytes = record.SourceStride;
  copy.Pixels = record.SourcePixels;
  copy.DestinationX = record.DestinationX;
  copy.DestinationY = record.DestinationRow;
  CopyChartRasterToCanvas(copy);
}

}  // namespace

// --- the card scan

void tOrvaneFileScan::RunOnce() {
  wake_.WaitAndReset();
  if (Sleep) Sleep(kOrvaneScanDelay);
  if (SetUp) SetUp();
}

tOrvaneFileScan& OrvaneFileScan() {
  static tOrvaneFileScan scan;
  static std::once_flag once;
  std::call_once(once, [] {
    scan.Sleep = [](uint32_t ms) { SleepMilliseconds(ms); };
    scan.SetUp = [] { GetDatabase().SetupMaps(); };
  });
  return scan;
}

void TriggerOrvaneFileScan() { OrvaneFileScan().Trigger(); }

void OrvaneFileScanTask(void*) {
  tOrvaneFileScan& scan = OrvaneFileScan();
  TaskStartedEvent.Set();
  for (;;) {
    if (IsShuttingDown()) {
      SleepMilliseconds(50);
      continue;
    }
    scan.RunOnce();
  }
}

// --- the raster hooks

tChartRasterPort& ChartRasterPort() {
  static tChartRasterPort port{{}, {}, &libraryContext, &screenContext};
  return port;
}

bool BindChartCanvas(uint8_t drawModeThree, const tResourceID& id, int16_t width, int16_t height) {
  tChartRasterPort& port = ChartRasterPort();
  port.Bound = CanvasOf(id);
  if (port.Present.Get() != port.Bound.Get()) port.Present = port.Bound;
  if (!port.Bound) return false;
  if (drawModeThree) {
    Orvane::NavRasterInit(*port.Library, Orvane::kRasterWidth, Orvane::kRasterHeight, port.Library->pixels);
    Orvane::NavRasterInit(*port.Screen, width, height, nullptr);
    Orvane::NavRasterAbort(*port.Screen);
  }
  return true;
}

void SetChartOverlayCanvas(const tResourceID& id) { ChartRasterPort().Present = CanvasOf(id); }

void ReleaseChartCanvases() {
  tChartRasterPort& port = ChartRasterPort();
  port.Bound.Clear();
  port.Present.Clear();
}

uint16_t ChartPixelToCanvasColour(uint8_t, const uint32_t* pixels, int32_t column, int32_t row,
                                  int32_t rowBytes) {
  const uint32_t* line = pixels + int64_t(row) * (rowBytes / 4);
  return Convert(HalfAt(line, column), GraphicsState.ColourTheme == kNightTheme);
}

void CopyChartRasterToCanvas(const tChartCopyRecord& record) {
  tChartRasterPort& port = ChartRasterPort();
  if (!port.Bound || !record.Pixels) return;
  tCanvas* canvas = port.Present ? port.Present.Get() : port.Bound.Get();
  tPixelBuffer& buffer = canvas->GetPixels();
  if (buffer.HasPixels() && !buffer.IsEightBit()) {
    const int32_t pitch = buffer.GetPitch(), height = buffer.GetHeight();
    // Only the pixels that land inside the canvas: the rectangle is cut
    // once, so the rows below copy without a test per pixel.
    const int32_t shiftX = record.DestinationX - record.Left, shiftY = record.DestinationY - record.Top;
    const int32_t left = std::max(record.Left, -shiftX), right = std::min(record.Right, pitch - shiftX);
    const int32_t top = std::max(record.Top, -shiftY), bottom = std::min(record.Bottom, height - shiftY);
    const bool dim = GraphicsState.ColourTheme == kNightTheme;
    const int32_t words = record.RowBytes / 4;
    for (int32_t r = top; r < bottom; ++r) {
      const uint32_t* line = record.Pixels + int64_t(r) * words;
      uint16_t* out = buffer.PixelAt(buffer.IndexOf(shiftX, r + shiftY));
      for (int32_t c = left; c < right; ++c) out[c] = Convert(HalfAt(line, c), dim);
    }
  }
}

void InstallChartRasterHooks() { Orvane::NavSetHostPixelCopy(&HostPixelCopy); }
