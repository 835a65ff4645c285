#pragma once
// The host side of the Orvane chart library that the database supplies:
// the "OrvaneFileScan" task, which sets the card's chart sets up on
// request, and the raster hooks through which the library's off-screen
// raster reaches a chart layer's canvas.
//
// The scan's trigger is an event: any task may set it; the task runs one
// set-up for every wake-up, so triggers that arrive while it sleeps or
// sets up collapse into one further run. The raster hooks run on the
// "DatabaseDrawing" task under the database's Orvane claim (map drawing),
// one draw at a time.

#include <cstdint>
#include <functional>

#include "kernel/Event.h"
#include "kernel/Ref.h"

class tCanvas;
class tResourceID;
namespace Orvane {
struct NavHostCopyRecord;
struct NavRasterContext;
}  // namespace Orvane

// --- the card scan

inline constexpr uint32_t kOrvaneScanDelay = 2000;  // ms between a trigger and the set-up

// The scan's loop with its waits made replaceable: Sleep waits the delay
// (the tests' clock), SetUp runs the chart set-up.
class tOrvaneFileScan {
public:
  std::function<void(uint32_t ms)> Sleep;
  std::function<void()> SetUp;

  void Trigger() { wake_.Set(); }
  // Waits for a trigger, sleeps the delay, sets up once.
  void RunOnce();
  // Whether a trigger is waiting (without taking it).
  bool Pending() const { return wake_.IsSignalled(); }

private:
  tEvent wake_;
};

// The process's scan, whose set-up is SetupMaps.
tOrvaneFileScan& OrvaneFileScan();
void TriggerOrvaneFileScan();

// --- the raster hooks

// A copy out of the library's raster: source columns left..right - 1 and
// memory rows top..bottom - 1, its row length in bytes and its pixels, and
// where the rectangle's first pixel goes on the canvas.
struct tChartCopyRecord {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t RowBytes = 0;
  const uint32_t* Pixels = nullptr;
  int32_t DestinationX = 0, DestinationY = 0;
};

// The raster hooks' state: the bound canvas and the one copies go to (the
// bound one while it is empty), the library's off-screen context and the
// screen context, which holds no pixels and hands every copy into it to
// CopyChartRasterToCanvas.
struct tChartRasterPort {
  tRef<tCanvas> Bound;
  tRef<tCanvas> Present;
  Orvane::NavRasterContext* Library = nullptr;
  Orvane::NavRasterContext* Screen = nullptr;
};
tChartRasterPort& ChartRasterPort();

// Binds the canvas behind id; with the draw-mode-3 byte also sets the two
// raster contexts up for the view's size. False without a canvas.
bool BindChartCanvas(uint8_t drawModeThree, const tResourceID& canvas, int16_t width, int16_t height);
// Makes the canvas behind id the one copies go to.
void SetChartOverlayCanvas(const tResourceID& canvas);
// Drops both canvas handles.
void ReleaseChartCanvases();
void CopyChartRasterToCanvas(const tChartCopyRecord& record);
// The canvas colour (RGB555, dimmed in the night theme) of a library pixel
// (RGB565) at column, row of a raster rowBytes bytes wide.
uint16_t ChartPixelToCanvasColour(uint8_t convert, const uint32_t* pixels, int32_t column, int32_t row,
                                  int32_t rowBytes);
// Installs the library's copy hook (once, before the first draw).
void InstallChartRasterHooks();
