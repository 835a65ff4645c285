/*
 * Turns an angle in degrees into the record's radians, quadrant and 1024-scaled integer factors,
 * and stores the centre and pixel limits. Each setter writes its own fields, but NavRotationInit
 * resets them all, so it must come first.
 */
#include "chartlib/core/NavRotation.h"

#include <cmath>

#include "chartlib/core/NavCoreResult.h"

namespace Orvane {

namespace {

constexpr double kRotationRadiansPerDegree = 0.017453292520882225;

}  // namespace

uint32_t NavRotationInit(NavRotationRecord& r) {
  r = NavRotationRecord{};
  return kNavOk;
}

uint32_t NavRotationSetAngle(NavRotationRecord& r, float degrees) {
  float a = degrees;
  if (!std::isfinite(a)) a = 0.0f;
  if (a > 360.0f) a -= std::trunc(a / 360.0f) * 360.0f;
  // -180 becomes 180, and -720 becomes 360, which the next line takes to 0.
  if (a <= -180.0f) a += (1.0f - std::trunc(a / 360.0f)) * 360.0f;
  if (a > 180.0f) a -= 360.0f;
  r.Angle = static_cast<double>(a) * kRotationRadiansPerDegree;
  float residual = a;
  if (a >= -45.0f && a < 45.0f) {
    r.Quadrant = 1;
  } else if (a >= 45.0f && a < 135.0f) {
    r.Quadrant = 2;
    residual = a - 90.0f;
  } else if (a >= -135.0f && a < -45.0f) {
    r.Quadrant = 4;
    residual = a + 90.0f;
  } else {
    r.Quadrant = 3;
    residual = a > 0.0f ? a - 180.0f : a + 180.0f;
  }
  r.Residual = static_cast<double>(residual) * kRotationRadiansPerDegree;
  r.Sine = static_cast<int32_t>(std::trunc(std::sin(r.Angle) * 1024.0));
  r.Cosine = static_cast<int32_t>(std::trunc(std::cos(r.Angle) * 1024.0));
  // The residual stays within 45 degrees either way, which keeps the half-angle tangent small. For
  // 100 degrees the quadrant is 2 and the residual 10, giving shear -89 and second sine 177.
  r.Shear = static_cast<int32_t>(std::trunc(std::tan(r.Residual / 2.0) * -1024.0));
  r.SecondSine = static_cast<int32_t>(std::trunc(std::sin(r.Residual) * 1024.0));
  // Other angles keep the offsets already stored.
  if (r.Angle == 0.0) r.OffsetX = r.OffsetY = 0;
  return kNavOk;
}

uint32_t NavRotationSetCentre(NavRotationRecord& r, int32_t x, int32_t y) {
  r.CentreX = x;
  r.CentreY = y;
  return kNavOk;
}

uint32_t NavRotationSetLimits(NavRotationRecord& r, int32_t width, int32_t height) {
  r.LimitX = width - 1;
  r.LimitY = height - 1;
  return kNavOk;
}

int32_t NavRotationWholeDegrees(const NavRotationRecord& r) {
  return static_cast<int32_t>(std::trunc(r.Angle / kRotationRadiansPerDegree));
}

}  // namespace Orvane
