#pragma once
// The rotation record a chart view is drawn through: pixel points turn about
// a centre by the view's angle, held as sines and cosines × 1024.
//
// LEAST VERSION until the point turning lands here: only the record and the
// forward turning that the view calls.
//
// Plain record and functions; owned by one chart drawing context.

#include <cstdint>

#include "chartlib/NavPositions.h"
#include "chartlib/core/NavTransforms.h"

namespace Orvane {

struct NavRotationRecord {
  double Angle = 0.0;     // radians
  double Residual = 0.0;  // radians
  int32_t Quadrant = 1;
  int32_t CentreX = 0, CentreY = 0;
  uint8_t Reserved[16] = {};
  int32_t OffsetX = 0, OffsetY = 0;
  int32_t LimitX = 0, LimitY = 0;
  int32_t Sine = 0, Cosine = 1024, Shear = 0, SecondSine = 0;
};

// Subtracts the centre, turns the offset by the angle, adds the centre and
// the two offsets.
inline uint32_t NavRotationForward(const NavRotationRecord& r, int32_t x, int32_t y, NavFinePoint& out) {
  const int64_t dx = int64_t{x} - r.CentreX;
  const int64_t dy = int64_t{y} - r.CentreY;
  const int64_t tx = (dx * r.Cosine - dy * r.Sine) / 1024;
  const int64_t ty = (dx * r.Sine + dy * r.Cosine) / 1024;
  out.X = static_cast<int32_t>(tx + r.CentreX + r.OffsetX);
  out.Y = static_cast<int32_t>(ty + r.CentreY + r.OffsetY);
  return kNavOk;
}

}  // namespace Orvane
