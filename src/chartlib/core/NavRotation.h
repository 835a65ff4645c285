#pragma once
// The view's rotation: the angle the chart is drawn at (course-up turns it),
// the centre it turns about, the offsets added after turning and the pixel
// limits. Every turning of points reads it (NavViewTurn.h), and the view
// set-up writes it through the four setters below.
//
// A plain record owned by its view or drawing context; that owner's thread.

#include <array>
#include <cstdint>

namespace Orvane {

struct NavRotationRecord {
  double Angle = 0.0;     // radians, within (-pi, pi]
  double Residual = 0.0;  // radians: the angle less its quadrant's quarter turns
  int32_t Quadrant = 1;   // 1 to 4
  int32_t CentreX = 0;    // pixels
  int32_t CentreY = 0;
  std::array<uint8_t, 16> Reserved = {};
  int32_t OffsetX = 0;  // added after turning; zero while the angle is 0
  int32_t OffsetY = 0;
  int32_t LimitX = 0;  // width - 1
  int32_t LimitY = 0;  // height - 1
  // Scaled by 1024.
  int32_t Sine = 0;
  int32_t Cosine = 1024;
  int32_t Shear = 0;
  int32_t SecondSine = 0;
};

// Angle 0, centre (0, 0), no offsets or limits. Cosine stays 1024, as
// NavRotationSetAngle(0) leaves it, so that a turning through a fresh
// record is the identity and not a collapse onto the centre.
uint32_t NavRotationInit(NavRotationRecord& r);
// Degrees, folded into (-180, 180]; sets the quadrant, residual and the
// scaled sine, cosine, shear and second sine. Angle 0 clears the offsets.
uint32_t NavRotationSetAngle(NavRotationRecord& r, float degrees);
uint32_t NavRotationSetCentre(NavRotationRecord& r, int32_t x, int32_t y);
uint32_t NavRotationSetLimits(NavRotationRecord& r, int32_t width, int32_t height);

// The angle in whole degrees, truncated: turning is skipped when it is 0.
int32_t NavRotationWholeDegrees(const NavRotationRecord& r);

}  // namespace Orvane
