// The card scan task and the raster hooks of the Orvane chart library.

#include "database/OrvanePort.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

// The same conversion over a run of library pixels (16-bit pixels in
// memory order) into the canvas: no branch and no table, so the compiler
// takes many pixels a step. Convert stays the reference each pixel must
// match.
inline uint16_t SixteenBitsAt(const unsigned char* bytes, int32_t i) {
  uint16_t p;
  std::memcpy(&p, bytes + int64_t(i) * 2, sizeof p);
  return p;
}

void ConvertRunForDay(const unsigned char* from, uint16_t* to, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t p = SixteenBitsAt(from, i);
    to[i] = uint16_t(((p >> 1) & 0x7FE0) | (p & 0x001F));  // green loses its lowest bit
  }
}

inline void ConvertRunForNightIn(const unsigned char* from, uint16_t* to, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint16_t p = SixteenBitsAt(from, i);
    // The 8-bit channels' sum, each taken where it already lies in the pixel.
    const uint16_t sum = uint16_t(((p >> 8) & 0xF8) + ((p >> 3) & 0xFC) + ((p << 3) & 0xF8));
    const uint16_t plain = uint16_t(((p >> 1) & 0x7FE0) | (p & 0x001F));
    const uint16_t halved = uint16_t((plain >> 1) & 0x3DEF);  // each channel's top bits one down
    // Dimmed when their mean is above 16.
    const uint16_t bright = uint16_t(-uint16_t(sum > 50));
    to[i] = uint16_t((halved & bright) | (plain & ~bright));
  }
}

// Twice the lanes where the processor has them: the dimming's few more steps
// a pixel then cost about what the plain copy's memory traffic does. Chosen
// at the first call, not by the loader, so every build and sanitizer runs it.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void ConvertRunForNightWide(const unsigned char* from, uint16_t* to,
                                                            int32_t count) {
  ConvertRunForNightIn(from, to, count);
}
#endif

void ConvertRunForNight(const unsigned char* from, uint16_t* to, int32_t count) {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return ConvertRunForNightWide(from, to, count);
#endif
  ConvertRunForNightIn(from, to, count);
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
  if (IsShuttingDown()) return;
  if (Sleep) Sleep(kOrvaneScanDelay);
  if (SetUp && !IsShuttingDown()) SetUp();
}

tOrvaneFileScan& OrvaneFileScan() {
  static tOrvaneFileScan scan;
  static std::once_flag once;
  std::call_once(once, [] {
    scan.Sleep = [](uint32_t ms) { SleepUnlessShuttingDown(ms); };
    scan.SetUp = [] { GetDatabase().SetupMaps(); };
  });
  return scan;
}

void TriggerOrvaneFileScan() { OrvaneFileScan().Trigger(); }

void OrvaneFileScanTask(void*) {
  tOrvaneFileScan& scan = OrvaneFileScan();
  TaskStartedEvent.Set();
  for (;;) {
    if (IsShuttingDown()) StopTaskForShutdown();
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
  if (!buffer.HasPixels() || buffer.IsEightBit()) return;
  const int32_t pitch = buffer.GetPitch(), height = buffer.GetHeight();
  // Only the pixels that land inside the canvas: the rectangle is cut once,
  // so the rows below copy without a test per pixel.
  const int32_t shiftX = record.DestinationX - record.Left, shiftY = record.DestinationY - record.Top;
  const int32_t left = std::max(record.Left, -shiftX), right = std::min(record.Right, pitch - shiftX);
  const int32_t top = std::max(record.Top, -shiftY), bottom = std::min(record.Bottom, height - shiftY);
  if (left >= right || top >= bottom) return;
  const bool dim = GraphicsState.ColourTheme == kNightTheme;
  const int32_t words = record.RowBytes / 4, count = right - left;
  for (int32_t r = top; r < bottom; ++r) {
    const uint32_t* line = record.Pixels + int64_t(r) * words;
    uint16_t* out = buffer.PixelAt(buffer.IndexOf(left + shiftX, r + shiftY));
    if constexpr (std::endian::native == std::endian::little) {
      // Two pixels a word, the first in the low half: in memory that is a
      // plain run of 16-bit pixels.
      const unsigned char* from = reinterpret_cast<const unsigned char*>(line) + int64_t(left) * 2;
      if (dim)
        ConvertRunForNight(from, out, count);
      else
        ConvertRunForDay(from, out, count);
    } else {
      for (int32_t c = 0; c < count; ++c) out[c] = Convert(HalfAt(line, left + c), dim);
    }
  }
}

void InstallChartRasterHooks() { Orvane::NavSetHostPixelCopy(&HostPixelCopy); }
