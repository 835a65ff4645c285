#pragma once
// Turning pixel positions with the view's rotation, and the oversampled
// (double-size) raster. Forward (chart to screen) turns the point about the
// rotation centre and then adds the view offsets; back takes the offsets
// and the centre off first, turns back and adds the centre. The quotients
// by 1024 round half away from zero, so forward then back lands within a
// pixel of the start.
//
// Point lists are {x, y} pairs, turned in place. Plain functions over the
// caller's records; the drawing thread that owns them.

#include <cstdint>
#include <vector>

#include "chartlib/core/NavRasterContext.h"
#include "chartlib/core/NavRotation.h"

namespace Orvane {

inline constexpr int32_t kNavScaleNormal = 1;
inline constexpr int32_t kNavScaleDouble = 2;

// The view block of a drawing context: the rotation, the store of the
// second raster, the two raster sizes and the scale mode (the caller sets
// the mode; NavViewSetScaleMode sets up what follows from it).
struct NavViewBlock {
  NavRotationRecord Projection;
  std::vector<uint16_t> SecondStore;
  int32_t NormalWidth = 0;
  int32_t NormalHeight = 0;
  int32_t DoubleWidth = 0;
  int32_t DoubleHeight = 0;
  int32_t ScaleMode = kNavScaleNormal;
};

uint32_t NavViewToScreen(const NavRotationRecord& projection, int32_t x, int32_t y, int32_t& outX,
                         int32_t& outY);
uint32_t NavViewFromScreen(const NavRotationRecord& projection, int32_t x, int32_t y, int32_t& outX,
                           int32_t& outY);

// In the double-size mode: both coordinates times 2, or divided by 2
// toward zero; in any other mode nothing changes.
uint32_t NavViewDoublePoint(const NavViewBlock& view, int32_t& x, int32_t& y);
uint32_t NavViewHalvePoint(const NavViewBlock& view, int32_t& x, int32_t& y);

// Mode 2 takes the double size, any other the normal one: the raster is set
// up again on its own pixels at that size (its failure is returned), the
// rotation centre and limits follow the size, and the second store is
// re-sized when resizeStore is 1; otherwise the offsets are doubled (mode
// 2) or halved toward zero.
uint32_t NavViewSetScaleMode(NavViewBlock& view, NavRasterContext& raster, int32_t mode, int32_t resizeStore);

inline constexpr int32_t kNavTurnForward = 1;
inline constexpr int32_t kNavTurnBack = 0;

// One point; any direction other than 1 turns back.
uint32_t NavTurnPoint(const NavRotationRecord& projection, int32_t x, int32_t y, int32_t direction,
                      int32_t& outX, int32_t& outY);
// pairs {x, y} in place; nothing when the angle in whole degrees is 0.
uint32_t NavTurnPoints(const NavRotationRecord& projection, int32_t* points, int32_t pairs,
                       int32_t direction);

// The same on the oversampled raster: turned at the normal size (the
// raster switched to it and back around the turning). A single point is
// then doubled (forward) or halved first (back). The offsets come back
// exactly as they were, odd ones too.
uint32_t NavTurnPointsOversampled(NavViewBlock& view, NavRasterContext& raster, int32_t* points,
                                  int32_t pairs, int32_t direction);

}  // namespace Orvane
