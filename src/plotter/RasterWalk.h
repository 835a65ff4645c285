#pragma once
// Raster tiles placed into a (possibly turned) chart view: the walk over
// the view's pixels that steps through the tile's sample grid in 10-bit
// fixed point, and the five things drawn with it (a picture, relief
// shading, the elevation samples themselves, a grey picture, and another
// canvas seen through a second view).
//
// A tile that has no pixels, no extent in either direction, or fewer
// samples than width x height draws nothing; samples outside the tile are
// never read, and a row stops where it leaves the tile after entering it.
//
// Pure functions of their arguments; they write only the target given, on
// the caller's thread.

#include <cstdint>

#include "plotter/Viewport.h"

class tCanvas;

// A tile of samples and where it lies: Second is its pixel origin (sample
// 0 of row 0), First the opposite corner, both Mercator metres.
struct tRasterTile {
  tMercatorPoint First;
  tMercatorPoint Second;
  int32_t Width = 0;
  int32_t Height = 0;
  const uint16_t* Samples16 = nullptr;
  const uint8_t* Samples8 = nullptr;
  int64_t SampleCount = 0;  // the samples the array holds
};

// The walk's fixed-point terms, worked out once per tile and view (read by
// the tests): the step of u and v per screen column and per screen row,
// and u and v at screen pixel (0, 0), all with 10 fractional bits.
struct tRasterWalk {
  bool Valid = false;
  int64_t UPerColumn = 0, VPerColumn = 0;
  int64_t UPerRow = 0, VPerRow = 0;
  int64_t UStart = 0, VStart = 0;
};
tRasterWalk PrepareRasterWalk(const tViewport& view, const tRasterTile& tile);

// RGB555 samples; 255 is transparent (the canvas pixel stays).
void DrawRasterPicture(tCanvas& target, const tViewport& view, const tRasterTile& tile);
// 8-bit grey samples as RGB555 greys.
void DrawRasterGrey(tCanvas& target, const tViewport& view, const tRasterTile& tile);

// Relief shading of elevation samples (top two bits a class, low 14 bits
// the elevation). Water samples (0xC000) draw blue when draw is set and the
// raster type is not 2 or 3; others draw the relief ramp when draw is set
// and not (modeWord 2 and type 2 or 3).
struct tReliefParameters {
  int32_t Base = 0;
  int32_t Step = 0;
  int32_t RasterType = 0;
  bool Draw = true;
  int32_t ModeWord = 0;
  bool Dim = false;
};
void DrawRasterRelief(tCanvas& target, const tViewport& view, const tRasterTile& tile,
                      const tReliefParameters& relief);
// The ramp's ceiling for a tile: cos(latitude of its centre) x 4572 rounded.
int32_t ReliefCeiling(const tRasterTile& tile);

// The raw samples into a buffer of one sample per view pixel (the view's
// screen width a row); bufferCount is its size in samples.
void DrawRasterElevationBuffer(uint16_t* buffer, int64_t bufferCount, const tViewport& view,
                               const tRasterTile& tile);

// The target filled with colour 38, then the source canvas's pixels as seen
// through the source view, scaled without rotation into the target view.
void DrawRasterCanvasScaled(tCanvas& target, const tViewport& targetView, const tCanvas& source,
                            const tViewport& sourceView);
