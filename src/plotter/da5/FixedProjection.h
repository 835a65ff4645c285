#pragma once
// The chart renderer's integer projection: for one chart region it derives
// integer terms from the view once, then maps each point (metres relative
// to the view origin) to screen coordinates with n fractional bits, n as
// large as the region allows (4..16). The products are taken in 64 bits,
// so no point, however far, overflows; results saturate to 32 bits.
//
// A plain value of its draw job.

#include <cstdint>

#include "plotter/Viewport.h"

// The step used when a region gives none (or a nonsensical one).
inline constexpr int32_t kDefaultRegionStep = 3;

class tFixedProjection {
public:
  // Derives the terms for a region of extent a metres and coordinate step e
  // metres; nothing changes when (a, e) and the view are those of the last
  // call. An extent or step of 0 or less never divides: a step becomes 3, an
  // extent 1.
  void Set(const tViewport& view, int32_t extent, int32_t step);
  // Fixed-point screen x and y of a point (y, x relative to the view origin).
  tScreenPoint32 Project(int32_t y, int32_t x) const;
  // Fixed-point to pixels (rounding toward minus infinity).
  int32_t ToPixel(int32_t fixed) const { return fixed >> Shift; }
  tScreenPoint32 ToPixels(tScreenPoint32 fixed) const { return {fixed.x >> Shift, fixed.y >> Shift}; }

  // The cached key and the terms (read by the tests).
  int32_t Step = 0;
  int32_t Extent = 0;
  const tViewport* View = nullptr;
  int32_t Shift = 4;
  int32_t Unit = 16;
  int64_t CentreX = 0, CentreY = 0;
  int64_t Kxc = 0, Kxs = 0, Kys = 0, Kyc = 0;
  int64_t LimitX = 0, LimitY = 0;
  tMercatorPoint RotationCentre;

private:
  bool valid_ = false;
};
