#pragma once
// The magnetic variation from the World Magnetic Model 2025 (degree and
// order 12, epoch 2025.0, five years of life). Each user of the variation
// owns one model: it sets the time, then the position, then reads the
// declination.
//
// One object per owner, used on the owner's task only; no lock of its own
// (the cached sines and cosines take the kernel lock).

#include <cstdint>

#include "kernel/LatLon.h"

inline constexpr int32_t kMagneticModelSize = 13;  // degree 12, plus row 0

struct tMagneticModel {
  tMagneticModel();

  // Radians, east positive; 0 until the first computation.
  double Declination = 0.0;
  // The position (and height, km) the declination was computed for; none
  // at first, so that the first position is always computed.
  tLatLon LastPosition;
  double LastHeight = 0.0;
  // The coefficients at the time last set: [m][n] holds g(n, m) and
  // [n][m - 1] holds h(n, m), premultiplied by the Schmidt factors. The
  // epoch's values until a time is set.
  double Coefficients[kMagneticModelSize][kMagneticModelSize];
  // The expiry warning goes to the trace once per object, not with every
  // time its owner sets.
  bool ExpiryReported = false;
};

// seconds since 2000-01-01, 365-day years. Past the model's five years the
// warning is traced (once); the declination is not recomputed.
void MagneticModelSetTime(tMagneticModel& model, int32_t seconds);
// Recomputes the declination at sea level when the position differs from
// the last one; an equal position costs nothing.
void MagneticModelSetPosition(tMagneticModel& model, const tLatLon& position);
// Sets the time and recomputes the declination at sea level at the
// position, also when the position is the last one.
void MagneticModelSetTimeAndPosition(tMagneticModel& model, int32_t seconds, const tLatLon& position);
// The same at a height above the ellipsoid, in kilometres.
void MagneticModelSetPositionAtHeight(tMagneticModel& model, const tLatLon& position,
                                      double heightKilometres);
